// Templates for new drawings, saving an exported text at a typed path, page-setup
// sources and external references after opening.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "engine/files/export_file_saving.h"
#include "engine/files/file_hooks.h"
#include "engine/files/page_setup_source.h"
#include "engine/files/template_new.h"
#include "engine/files/xref_reload.h"
#include "engine/session/operations.h"
#include "engine/sysvars/sysvar_tables.h"

namespace quodra::engine {
namespace {

namespace fs = std::filesystem;

// Gives a test its own folder, named after the process id so that two test programs running at
// once don't share files. The new-drawing template is set without naming a session, so it outlives
// a test's `Session`; it is reset on both sides of a test to keep one test's choice out of the
// next.
class FileSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("quodra_steps_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    set_qnew_template("");
  }
  void TearDown() override {
    set_qnew_template("");
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

// `new_from_template` answers in two layers. An empty optional means it leaves the call to the
// ordinary `new`; a filled one means it took the call over, and then holds either a result or the
// error. A case with `handled` true and no `error` text is one that goes on to the configured
// template and fails there.
TEST_F(FileSteps, TemplateChoice) {
  Session s = new_session();
  set_qnew_template(".");
  struct Case {
    Json args;
    bool handled;
    const char* error;
  };
  set_qnew_template((dir_ / "missing.dwt").string());
  // The configured template is a missing file, so falling back to it shows up as an error. A dot
  // or blanks, even with a no-break or ideographic space around them, ask for no template and
  // override the configured one, and so does `metric` false. A null `metric`, or arguments that
  // are not an object, count as no choice made and lead to the missing file.
  for (const Case& c : {Case{{{"template", " . "}}, false, nullptr},
                        {{{"template", "   "}}, false, nullptr},
                        {{{"template", "\u00a0.\u3000"}}, false, nullptr},
                        {{{"metric", false}}, false, nullptr},
                        {{{"template", 3}}, true, "invalid parameters for `new`: `template` must be a file path"},
                        {{{"template", true}}, true, "invalid parameters for `new`: `template` must be a file path"},
                        {{{"metric", nullptr}}, true, nullptr},
                        {Json("x"), true, nullptr}}) {
    auto r = new_from_template(s, c.args);
    EXPECT_EQ(r.has_value(), c.handled) << c.args;
    if (r && c.error) { EXPECT_EQ(r->error().text(), c.error); }
    if (r && !c.error) {
      ASSERT_FALSE(*r) << c.args;
      // The hooks are process-wide: a test program without them refuses before reading.
      std::string expected = file_hooks() ? "template " + (dir_ / "missing.dwt").string() + ": "
                                          : std::string(kNoFileFormats);
      EXPECT_NE(r->error().text().find(expected), std::string::npos) << r->error().text();
    }
  }
  // Neither a refused call nor one left to the ordinary `new` may add a document.
  EXPECT_TRUE(s.documents.empty());
}

// Plays the save step as a command would, one input after another. `pending` is the state carried
// between inputs: empty while a file name is awaited, filled while the Yes or No about an existing
// file is awaited.
TEST_F(FileSteps, ExportFileAsksBeforeReplacing) {
  Session s = new_session();
  // The drawing's path need not exist on disk. Its folder receives names typed without one, and
  // its stem "site" goes into the suggested file name.
  add_document(s, std::make_shared<doc::Drawing>(doc::new_drawing()), "d", (dir_ / "site.dxf").string());
  std::optional<fs::path> pending;
  auto step = [&](CommandInput in) { return save_export_file(pending, s, in, "csv", "a,b\n", "Saved the figures to"); };
  // The outer blanks and the quotes are taken off and the missing extension is added, so ` "vol" `
  // becomes vol.csv.
  EXPECT_EQ(*step(CommandInput::text(" \"vol\" ")), Step::Done);
  EXPECT_EQ(s.history.back(), "Saved the figures to " + (dir_ / "vol.csv").string());
  EXPECT_EQ(*step(CommandInput::text("vol")), Step::Continue);
  EXPECT_EQ(s.history.back(), (dir_ / "vol.csv").string() + " already exists.");
  // A wrong answer must leave `pending` as it is. Were it cleared here, the "N" that follows would
  // be read as a file name and saved as N.csv.
  EXPECT_EQ(step(CommandInput::text("yes please")).error().text(), "Enter Yes or No.");
  EXPECT_EQ(*step(CommandInput::text("N")), Step::Continue);
  EXPECT_FALSE(pending);
  EXPECT_EQ(*step(CommandInput::text("vol")), Step::Continue);
  EXPECT_EQ(*step(CommandInput::text("Y")), Step::Done);
  // A trailing dot means the name is complete, so no ".csv" is added. The target is "vol.", a
  // different file from the existing vol.csv, and it is written without a question.
  EXPECT_EQ(*step(CommandInput::text("vol.")), Step::Done);
  EXPECT_TRUE(fs::exists(dir_ / "vol."));
  // Quotes around nothing but blanks count as an empty name. The check after the loop makes sure
  // that a leftover quote mark was not taken for a file name.
  for (const char* blank : {"\" \"", "\" \" \"", " \"\t\"\" "}) {
    s.history.clear();
    EXPECT_EQ(*step(CommandInput::text(blank)), Step::Done) << blank;
    EXPECT_EQ(s.history.back(), "Nothing saved.") << blank;
  }
  EXPECT_FALSE(fs::exists(dir_ / "\".csv"));

  // The name proposed beside the drawing goes only to the save dialog: the prompt has no
  // default answer, and Enter there saves nothing.
  const Prompt name = export_file_prompt(pending, s, "Save Volume as CSV", "volume", "csv");
  EXPECT_EQ(name.text, "Enter file name");
  EXPECT_FALSE(name.default_keyword);
  ASSERT_TRUE(name.file_request);
  EXPECT_EQ(name.file_request->suggested_name, "site-volume.csv");
  // vol.csv exists, so this fills `pending` again, and the same prompt function now gives the
  // replace question. Enter there acts as No and clears `pending`; a second Enter, at the name,
  // ends the command.
  EXPECT_EQ(*step(CommandInput::text("vol")), Step::Continue);
  const Prompt replace = export_file_prompt(pending, s, "Save Volume as CSV", "volume", "csv");
  EXPECT_EQ(replace.text, "Replace it?");
  EXPECT_TRUE(replace.text_input && replace.enter);  // any answer reaches the step, which asks for Yes or No
  EXPECT_EQ(*step(CommandInput::enter()), Step::Continue);  // back to the name
  EXPECT_EQ(*step(CommandInput::enter()), Step::Done);
  EXPECT_EQ(s.history.back(), "Nothing saved.");
  EXPECT_FALSE(fs::exists(dir_ / "site-volume.csv"));
  // A drawing without a path has no stem to put in front, so the suggestion is just "points.txt".
  Session bare = new_session();
  add_document(bare, std::make_shared<doc::Drawing>(doc::new_drawing()), "d", std::nullopt);
  const Prompt bare_name = export_file_prompt(std::nullopt, bare, "Export Survey Points", "points", "txt");
  ASSERT_TRUE(bare_name.file_request);
  EXPECT_EQ(bare_name.file_request->suggested_name, "points.txt");
}

TEST_F(FileSteps, PageSetupSourceArgumentsAndNames) {
  // A `path` that is not a string counts as absent. With `data` beside it, as in the next check,
  // the loader goes on to decode that and fails on its content instead.
  EXPECT_EQ(load_page_setup_source(Json{{"path", 3}}).error().text(),
            "invalid parameters for `psetupin`: `path` or `data` (base64) is required");
  EXPECT_EQ(load_page_setup_source(Json{{"path", 3}, {"data", "*"}}).error().text(),
            "invalid parameters for `psetupin`: invalid base64");
  doc::PageSetup a1{"A1"}, a3{"a3 landscape"}, b{"B"};
  // With the flag false the names are patterns: "a*" takes both "A1" and "a3 landscape", whatever
  // their case. With it true the star is an ordinary character, yet case is still ignored, so "a1"
  // matches "A1". An empty list matches nothing.
  std::vector<std::string> star{"a*"};
  EXPECT_TRUE(page_setup_name_matches(star, false, a1));
  EXPECT_TRUE(page_setup_name_matches(star, false, a3));
  EXPECT_FALSE(page_setup_name_matches(star, true, a1));
  EXPECT_FALSE(page_setup_name_matches(star, false, b));
  EXPECT_TRUE(page_setup_name_matches({"a1"}, true, a1));
  EXPECT_FALSE(page_setup_name_matches({}, false, a1));
}

TEST_F(FileSteps, XrefsAfterOpening) {
  Session s = new_session();
  doc::Drawing plain = doc::new_drawing();
  add_document(s, std::make_shared<doc::Drawing>(plain), "plain", std::nullopt);
  // Keeps the pointer rather than a copy: a drawing without references must stay the very same
  // object, not an equal one put in its place.
  DrawingPtr before = s.documents[0].drawing;
  reload_xrefs_after_open(s, 0);
  EXPECT_EQ(s.documents[0].drawing, before);
  EXPECT_TRUE(s.history.empty());

  doc::Drawing with_refs = doc::new_drawing();
  (void)doc::add_entity(with_refs, doc::Space::model(), doc::default_common(), doc::Line{{0, 0, 0}, {10, 0, 0}});
  // "Site|Trees" has the name of a block nested in another reference. It must not be asked for by
  // itself, which is why the history below has two lines and not three.
  for (const char* name : {"A", "B", "Site|Trees"}) {
    doc::BlockDefinition b;
    b.name = name;
    b.xref_path = std::string(name) + ".dxf";
    with_refs.blocks[name] = std::make_shared<doc::BlockDefinition>(b);
  }
  add_document(s, std::make_shared<doc::Drawing>(with_refs), "refs", std::nullopt);
  // Stands in for reading files: "A" loads and "B" fails. The second field of a result is the file
  // on success and the reason on failure. The loader is installed for the whole process, so it is
  // taken out again right after the call.
  install_xref_loader([](doc::Drawing&, const std::vector<std::string>& names, const std::optional<std::string>&, bool) {
    std::vector<XrefLoadResult> out;
    for (const std::string& n : names) out.push_back({n, n == "A" ? "A.dxf" : "the file was not found", n == "A"});
    return out;
  });
  reload_xrefs_after_open(s, 1);
  install_xref_loader(nullptr);
  ASSERT_EQ(s.history.size(), 2u);
  EXPECT_EQ(s.history[0], "\"A\" loaded from A.dxf.");
  EXPECT_EQ(s.history[1], "Xref \"B\" not loaded: the file was not found.");
  // Loading references while opening is not an edit, so the user is not asked to save. The view is
  // centred on the content: the line runs from x = 0 to x = 10, which puts the centre at 5.
  EXPECT_FALSE(s.documents[1].modified());
  EXPECT_DOUBLE_EQ(current_view(s.documents[1]).center.x, 5.0);
}

}  // namespace
}  // namespace quodra::engine
