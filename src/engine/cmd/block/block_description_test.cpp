// Block descriptions: the one-line rule, which block a call reaches, the blocks that
// refuse a description, and BLOCKS.DESCRIPTION typed.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/blocks/block_editor_session.h"
#include "engine/session/operations.h"

namespace quodra::engine {
namespace {

// Runs `blocks.description`, as a structured call and as a typed command, on a small drawing built
// anew by each fixture, and compares the answer, the stored description and the last history line.
// Every block starts with the description "old", so finding "old" afterwards shows that a refused
// or abandoned change wrote nothing. A call without a name takes its block from the selection or
// from the open Block Editor, so the tests set those on the current document first.
struct DescribedBlocks {
  Session s = new_session();
  doc::Handle door_ref, window_ref, line;

  DescribedBlocks() {
    new_drawing_document(s, false);
    doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
    // The returned pointer shares its definition with the map entry, so the fields set through it
    // below land in the stored block.
    auto block = [&](const char* name) {
      auto b = std::make_shared<doc::BlockDefinition>(doc::new_block_definition(name));
      b->description = "old";
      d.blocks[name] = b;
      return b;
    };
    block("Door");
    block("Window");
    // A path of any text is enough: `resolve_description_block` only asks whether there is one.
    block("Site")->xref_path = "site.dwg";
    // The flag and the leading star would each be refused on their own.
    block("*U7")->anonymous = true;
    door_ref = *doc::add_entity(d, doc::Space::model(), doc::Common{}, doc::Insert{.block = "Door"});
    window_ref = *doc::add_entity(d, doc::Space::model(), doc::Common{}, doc::Insert{.block = "Window"});
    line = *doc::add_entity(d, doc::Space::model(), doc::Common{}, doc::Line{{0, 0, 0}, {1, 0, 0}});
  }
  // The lookup is dereferenced unchecked, so the drawing must hold the block asked for.
  std::string description(std::string_view block) const {
    return doc::block_by_name(*s.current_document()->drawing, block)->description;
  }
  // Folds both outcomes into one string, so a single comparison covers the answer or the exact
  // error.
  std::string call(const Json& args) {
    auto r = run_command_handler(s, "blocks.description", args);
    return r ? r->dump() : "error: " + r.error().text();
  }
};

TEST(BlockDescription, OneLineOfAtMost255Characters) {
  const std::string e = "error: invalid parameters for `blocks.description`: ";
  std::string umlauts;
  // Each "ü" takes two bytes in UTF-8, so this text is 510 bytes long and still within the limit.
  for (int i = 0; i < 255; ++i) umlauts += "ü";
  struct Case {
    std::string description;
    std::string answer;
  };
  // An empty answer marks a description that is accepted. The padded one keeps its blanks because
  // the structured call passes the text on untrimmed; the typed command trims it.
  const Case cases[] = {
      {std::string(255, 'x'), ""},
      {umlauts, ""},  // characters are counted, not bytes
      {std::string(256, 'x'), e + "the description can be up to 255 characters"},
      {"two\nlines", e + "the description must be one line"},
      {"carriage\rreturn", e + "the description must be one line"},
      {"  kept as given  ", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    // A new fixture for each case keeps an accepted description from hiding the "old" that a
    // refused one must leave.
    DescribedBlocks b;
    const std::string r = b.call({{"name", "door"}, {"description", c.description}});
    if (c.answer.empty()) {
      // The call says "door" and the answer says "Door", the stored name.
      EXPECT_EQ(r, Json({{"block", "Door"}, {"description", c.description}}).dump());
      EXPECT_EQ(b.description("Door"), c.description);
      EXPECT_EQ(b.s.history.back(), "Description of block \"Door\" changed.");
    } else {
      EXPECT_EQ(r, c.answer);
      EXPECT_EQ(b.description("Door"), "old");
    }
  }
}

TEST(BlockDescription, TheBlockReachedAndTheBlocksThatRefuse) {
  DescribedBlocks b;
  const std::string e = "error: invalid parameters for `blocks.description`: ";
  const std::string no_name =
      e + "`name` is required (or open the block in the Block Editor, or select one block reference)";
  EXPECT_EQ(b.call({{"description", "d"}}), no_name);
  // Two selected references name no single block, which ends like an empty selection.
  b.s.current_document()->selection = {b.door_ref, b.window_ref};
  EXPECT_EQ(b.call({{"description", "d"}}), no_name);
  // One reference among other objects names its block.
  b.s.current_document()->selection = {b.line, b.window_ref};
  EXPECT_EQ(b.call({{"description", "wide"}}), R"({"block":"Window","description":"wide"})");
  // The description is checked before the block is looked up, so this error does not depend on the
  // name.
  EXPECT_EQ(b.call({{"name", "Door"}}), e + "`description` is required");
  // The message quotes the name as trimmed for the lookup.
  EXPECT_EQ(b.call({{"name", " nosuch "}, {"description", "d"}}), e + "Block \"nosuch\" not found.");
  EXPECT_EQ(b.call({{"name", "site"}, {"description", "d"}}),
            e + "\"Site\" is an external reference; its description comes from its drawing.");
  EXPECT_EQ(b.call({{"name", "*u7"}, {"description", "d"}}),
            e + "\"*U7\" is an anonymous block made by another object; it has no description to change.");
  EXPECT_EQ(b.description("Site"), "old");
  EXPECT_EQ(b.description("*U7"), "old");
}

TEST(BlockDescription, SameDescriptionKeepsTheBlockRecord) {
  DescribedBlocks b;
  // The address would change if the record were replaced by a copy. An equal description skips
  // `make_block_unique`, yet the change is still echoed.
  const doc::BlockDefinition* before = doc::block_by_name(*b.s.current_document()->drawing, "Door").get();
  EXPECT_EQ(b.call({{"name", "DOOR"}, {"description", "old"}}), R"({"block":"Door","description":"old"})");
  EXPECT_EQ(doc::block_by_name(*b.s.current_document()->drawing, "Door").get(), before);
  EXPECT_EQ(b.s.history.back(), "Description of block \"Door\" changed.");
}

TEST(BlockDescription, TypedByNameOrByPick) {
  DescribedBlocks b;
  ASSERT_TRUE(start_command(b.s, "blocks.description"));
  EXPECT_NE(prompt_line(b.s).find("Enter block name or select a block reference"), std::string::npos);
  // The submission itself succeeds; the refusal goes to the history and the command keeps asking
  // for a block.
  ASSERT_TRUE(submit_input(b.s, CommandInput::handles({b.line})));
  EXPECT_EQ(b.s.history.back(), "Select a block reference.");
  ASSERT_TRUE(submit_input(b.s, CommandInput::text("site")));
  EXPECT_TRUE(b.s.history.back().ends_with("is an external reference; its description comes from its drawing."));
  ASSERT_TRUE(b.s.running);
  // The handles are tried in order: the line yields no block name and is passed over, so the
  // reference decides.
  ASSERT_TRUE(submit_input(b.s, CommandInput::handles({b.line, b.window_ref})));
  EXPECT_NE(prompt_line(b.s).find("Enter description for block \"Window\""), std::string::npos) << prompt_line(b.s);
  EXPECT_NE(prompt_line(b.s).find("old"), std::string::npos);  // the current description is the default
  // Typed on the command line, the whole line is the description, blanks and all.
  ASSERT_TRUE(submit_typed_line(b.s, "  typed words  "));
  EXPECT_FALSE(b.s.running);
  // The outer blanks are trimmed by the command, the inner one survives because the prompt takes
  // literal text.
  EXPECT_EQ(b.description("Window"), "typed words");

  // A selected reference chooses the block at the start; Enter leaves it unchanged.
  b.s.current_document()->selection = {b.door_ref};
  ASSERT_TRUE(start_command(b.s, "blocks.description"));
  EXPECT_NE(prompt_line(b.s).find("\"Door\""), std::string::npos);
  // Enter finishes the command before any text is read, so the default shown is never written
  // back.
  ASSERT_TRUE(submit_input(b.s, CommandInput::enter()));
  EXPECT_FALSE(b.s.running);
  EXPECT_EQ(b.description("Door"), "old");
}

TEST(BlockDescription, TheBlockEditorsBlockAloneAndSavedWithIt) {
  DescribedBlocks b;
  const std::string e = "error: invalid parameters for `blocks.description`: ";
  ASSERT_TRUE(open_block_editor(*b.s.current_document(), "Door", false));
  EXPECT_EQ(b.call({{"description", "edited"}}), R"({"block":"Door","description":"edited"})");
  EXPECT_EQ(b.s.history.back(), "Description of block \"Door\" changed; BSAVE saves it into the drawing.");
  // A different block is refused even though the drawing has it, because the editor's block is
  // compared first.
  EXPECT_EQ(b.call({{"name", "Window"}, {"description", "d"}}),
            e + "The Block Editor is editing \"Door\"; close it (BCLOSE) to change another block's description.");
  ASSERT_TRUE(close_block_editor(*b.s.current_document(), true));
  EXPECT_EQ(b.description("Door"), "edited");
  EXPECT_EQ(b.description("Window"), "old");

  // A block the editor is defining has no record yet; its description is kept for it.
  ASSERT_TRUE(open_block_editor(*b.s.current_document(), "Gate", true));
  ASSERT_TRUE(start_command(b.s, "blocks.description"));
  EXPECT_NE(prompt_line(b.s).find("Enter description for block \"Gate\""), std::string::npos) << prompt_line(b.s);
  // With no entry for Gate, `set_block_description` creates one holding only the description, and
  // saving on close must keep it.
  ASSERT_TRUE(submit_input(b.s, CommandInput::text("new gate")));
  ASSERT_TRUE(close_block_editor(*b.s.current_document(), true));
  EXPECT_EQ(b.description("Gate"), "new gate");
}

}  // namespace
}  // namespace quodra::engine
