// -XREF, XATTACH and XBIND typed at the command line.
#include <gtest/gtest.h>

#include "engine/cmd/xref/xref_commands.h"
#include "engine/cmd/xref/xref_test_support.h"

namespace quodra::engine::testing {
namespace {

struct XrefTyped : XrefFixture {
  // Reads the live prompt of the running command, not the echo, so a command that ended too early
  // shows up as "(no command)" in the failed comparison.
  std::string prompt_text() {
    return s.running ? s.running->command->prompt(s).text : std::string("(no command)");
  }
  bool running() { return s.running.has_value(); }
};

TEST_F(XrefTyped, AttachByEnterThenPlaceTheReference) {
  const std::string file = write("door.dxf", part());
  type("-xref");
  EXPECT_EQ(prompt_text(), "Enter an option");
  enter();
  EXPECT_EQ(prompt_text(), "Enter name of file to attach");
  // A file that can't be attached is reported in the echo and the command stays at its file
  // prompt, ready for another name.
  type(path("missing.dxf"));
  EXPECT_EQ(last_echo(), path("missing.dxf") + " can't be attached: " + path("missing.dxf") + ": file not found");
  EXPECT_EQ(prompt_text(), "Enter name of file to attach");
  enter();  // no file named yet: the prompt stays
  EXPECT_EQ(prompt_text(), "Enter name of file to attach");
  type(file);
  ASSERT_TRUE(block("door"));
  // The click answers the insertion point prompt, which is why the reference is expected at x = 3
  // below.
  click(3, 4);
  while (running()) enter();  // the remaining placement prompts take their defaults
  // Counting the inserts, instead of stopping at the first one, also catches a reference that was
  // placed twice.
  std::size_t references = 0;
  drawing().model.for_each([&](const doc::Entity& e) {
    if (const auto* ins = e.kind.get_if<doc::Insert>()) {
      EXPECT_EQ(ins->block, "door");
      EXPECT_EQ(ins->insert.x, 3);
      ++references;
    }
  });
  EXPECT_EQ(references, 1u);
}

TEST_F(XrefTyped, OverlayListDetachAndPathSteps) {
  const std::string a = write("a.dxf", part());
  const std::string b = write("b.dxf", part());
  type("xattach");
  EXPECT_EQ(prompt_text(), "Enter name of file to attach");
  // Cancelling here and after the overlay prompt attaches nothing, so the total listed below
  // counts just the two files attached by parameters.
  input(CommandInput::cancel());
  type("-xref");
  type("o");
  EXPECT_EQ(prompt_text(), "Enter name of file to overlay");
  input(CommandInput::cancel());
  ASSERT_TRUE(call("xattach", {{"path", a}}));
  ASSERT_TRUE(call("xattach", {{"path", b}}));

  type("-xref");
  type("?");
  EXPECT_EQ(prompt_text(), "Enter xref(s) to list");
  enter();
  EXPECT_EQ(last_echo(), "Total xref(s): 2");
  EXPECT_FALSE(running());

  type("-xref");
  input(CommandInput::keyword("Detach"));
  // Enter without a name at the detach prompt ends the command and leaves "a" attached.
  enter();
  EXPECT_FALSE(running());
  EXPECT_TRUE(block("a"));

  type("-xref");
  type("reload");
  type("zz");
  // A name without a match ends the command, unlike a missing file at the attach prompt, which is
  // asked for again.
  EXPECT_EQ(last_echo(), "no xref matches \"zz\"");
  EXPECT_FALSE(running());

  type("-xref");
  type("p");
  // A comma list gives one path prompt per name, in the order typed. Enter keeps the path of "a",
  // which is offered as the default; "b" then gets the path of "a", so both blocks end with the
  // same file.
  type("a,b");
  EXPECT_EQ(prompt_text(), "Enter new path for \"a\"");
  EXPECT_EQ(s.running->command->prompt(s).default_keyword, a);
  enter();
  EXPECT_EQ(prompt_text(), "Enter new path for \"b\"");
  type(a);
  EXPECT_FALSE(running());
  EXPECT_EQ(*block("a")->xref_path, a);
  EXPECT_EQ(*block("b")->xref_path, a);

  type("-xref");
  type("x");
  EXPECT_EQ(last_echo(), "Invalid option keyword.");
  EXPECT_EQ(prompt_text(), "Enter an option");
}

TEST_F(XrefTyped, XbindAsksForTheTypeThenTheNames) {
  ASSERT_TRUE(call("xattach", {{"path", write("a.dxf", part())}}));
  type("xbind");
  EXPECT_EQ(prompt_text(), "Enter symbol type to bind");
  type("lt");
  EXPECT_EQ(prompt_text(), "Enter dependent linetype name(s)");
  // The match ignores case: a|dashed finds the linetype DASHED of xref "a". Binding replaces the
  // bar with $0$, which gives a$0$DASHED.
  type("a|dashed");
  EXPECT_FALSE(running());
  EXPECT_EQ(last_echo(), "1 symbol(s) bound.");
  EXPECT_TRUE(doc::linetype_by_name(drawing(), "a$0$DASHED"));

  type("xbind");
  type("la");
  type("nothing|*");
  EXPECT_EQ(last_echo(), "no xref-dependent symbol matches \"nothing|*\"");
  EXPECT_FALSE(running());
}

TEST(XrefCatalog, AliasesPreconditionsAndTheAssistant) {
  const Catalog& catalog = command_catalog();
  for (auto [alias, id] : {std::pair{"-xr", "-xref"}, {"xb", "xbind"}, {"externalreferences", "xref"}, {"xa", "xattach"}})
    EXPECT_EQ(resolve_command_alias(catalog, alias), id);
  Session empty = new_session();
  for (const char* id : {"xattach", "xref", "-xref", "xbind", "xopen"}) {
    const CommandSpec* entry = find_command(catalog, id);
    ASSERT_TRUE(entry) << id;
    EXPECT_EQ(entry->precondition(empty), "no drawing open") << id;
  }
  Session s = new_session();
  new_drawing_document(s, false);
  // The scope lasts until the end of the test. The four commands in the loop fail under it,
  // whereas xbind gets as far as matching names, as its error text shows.
  AssistantScope assistant(true);
  for (const char* id : {"xattach", "xref", "-xref", "xopen"})
    EXPECT_FALSE(run_command_handler(s, id, {{"path", "x.dxf"}})) << id;
  auto bound = run_command_handler(s, "xbind", {{"type", "layer"}, {"names", "*"}});
  EXPECT_EQ(bound.error().text(), "invalid parameters for `xbind`: no xref-dependent symbol matches \"*\"");
}

}  // namespace
}  // namespace quodra::engine::testing
