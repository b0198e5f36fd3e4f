/*
 * Checks publishing through two routes: the one-shot `publish` call and a PublishRun that is
 * stepped until its result is ready. The fixtures build a drawing with two layouts and, where a
 * test draws a line, a model space that counts as a third sheet. Results are judged by the
 * answer's JSON, by the files left in a temporary folder and by bytes read out of the PDFs.
 * Refusal tables pin the exact error texts. The last tests cover sheet previews and commands that
 * answer only with a reason why they can't run.
 */
#include "engine/cmd/plot/publish.h"

#include <filesystem>
#include <chrono>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "engine/cmd/plot/plot_family.h"
#include "engine/cmd/testing/session_fixture.h"
#include "engine/files/base64_text.h"
#include "engine/files/temp_dir_for_tests.h"

namespace quodra::engine {
namespace {

namespace fs = std::filesystem;

// The sheet part has '/' and ':' replaced but keeps its blank, so "A/B: 1" becomes "A_B_ 1". A
// path without a usable stem ("" or "/") falls back to "Drawing" with no folder in front, and a
// leading dot belongs to the stem, not to an extension.
TEST(PublishSheetPath, NamesOneFileASheet) {
  struct Case {
    std::string_view path, sheet, file;
  };
  for (const Case& c : {Case{"/out/Set.pdf", "A/B: 1", "/out/Set-A_B_ 1.pdf"},
                        {"/out/Set.dwg", "Model", "/out/Set-Model.pdf"},
                        {"/out/", "Plan", "/Plan"},
                        {"/", "Plan", "Drawing-Plan.pdf"},
                        {"", "Plan", "Drawing-Plan.pdf"},
                        {"sets/.hidden", "Plan", "sets/.hidden-Plan.pdf"},
                        {"Set.pdf", "Grundriß", "Set-Grundriß.pdf"}}) {
    std::string expected(c.file);
    // A trailing slash makes the folder's own name the stem, so the PDF lands beside "/out" and
    // not inside it. The value compared for this row is set here, not in the table.
    if (c.path == "/out/") expected = "/out-Plan.pdf";
    EXPECT_EQ(publish_sheet_path(c.path, c.sheet), expected) << c.path;
  }
}

struct Publish : testing::SessionFixture {
  TempDir dir;
  void SetUp() override {
    testing::SessionFixture::SetUp();
    doc::Drawing& d = edit();
    // The layouts are stored in the reverse of their tab numbers (2, then 1), so a result in
    // storage order can't pass for one in tab order. Clearing first fixes the sheet count that the
    // tests rely on.
    d.layouts.clear();
    d.layouts.push_back(doc::new_layout("Second", 2));
    d.layouts.push_back(doc::new_layout("First", 1));
  }
  // Keeps the order of the answer and any repeats, so one comparison checks both which sheets were
  // published and in what order.
  std::vector<std::string> layouts_of(const Json& r) {
    std::vector<std::string> out;
    for (const Json& s : r["sheets"]) out.push_back(s["layout"]);
    return out;
  }
};

TEST_F(Publish, SheetsInTabOrderEachItsOwnPdf) {
  auto r = call("publish", {{"path", (dir.path / "Set.pdf").string()}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(layouts_of(*r), (std::vector<std::string>{"First", "Second"}));  // an empty model space is left out
  EXPECT_TRUE(fs::exists(dir.path / "Set-First.pdf"));
  EXPECT_EQ((*r)["message"], "Published 2 sheet(s): " + (dir.path / "Set-First.pdf").string() + ", " +
                                 (dir.path / "Set-Second.pdf").string());
  // Gives model space something to plot; from here on Model can be published as a sheet.
  line(0, 0, 10, 10);
  // Names match whatever their case, and a repeated name is published again, not merged. Without a
  // `path` no file is named in the message and each sheet carries its PDF in `data`.
  auto twice = call("publish", {{"layouts", {"model", "MODEL"}}});
  ASSERT_TRUE(twice) << twice.error().text();
  EXPECT_EQ(layouts_of(*twice), (std::vector<std::string>{"Model", "Model"}));
  EXPECT_TRUE((*twice)["sheets"][0].contains("data"));
  EXPECT_EQ((*twice)["message"], "Published 2 sheet(s)");
}

TEST_F(Publish, SheetsAsPagesOfOnePdf) {
  line(0, 0, 10, 10);
  const fs::path book = dir.path / "Book.pdf";
  auto r = call("publish", {{"path", book.string()}, {"single", true}});
  ASSERT_TRUE(r) << r.error().text();
  // Three pages: Model, which has the line, and the two layouts.
  EXPECT_EQ((*r)["pages"], 3);
  EXPECT_EQ((*r)["sheets"][0], (Json{{"drawing", doc().title}, {"layout", "Model"}}));
  // Binary mode keeps the size read equal to the size on disk where text mode would translate line
  // ends; `bytes` is compared with it below.
  std::ifstream in(book, std::ios::binary);
  std::string pdf(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  EXPECT_EQ(std::size_t((*r)["bytes"]), pdf.size());
}

TEST_F(Publish, Refusals) {
  Json many = Json::array();
  // One more than the limit of 256. Repeats count towards it, so a single layout name is enough to
  // reach it.
  for (int i = 0; i < 257; ++i) many.push_back("First");
  struct Case {
    Json args;
    std::string message;
  };
  // An empty `layouts` list is refused, while leaving `layouts` out publishes what there is. In
  // these braces {"First", 3} becomes a JSON list, so that row tests a wrong element type and not
  // a wrong container.
  for (const Case& c : {Case{{{"layouts", "First"}}, "`layouts` must be a list of layout names"},
                        {{{"layouts", {"First", 3}}}, "`layouts` must be a list of layout names"},
                        {{{"layouts", {"Third"}}}, "no layout `Third`"},
                        {{{"layouts", Json::array()}}, "there are no sheets to publish"},
                        {{{"layouts", many}}, "at most 256 sheets can be published at once"},
                        {{{"single", "yes"}}, "`single` must be true or false"},
                        {{{"drawings", "a.dxf"}}, "`drawings` must be a list of at most 64 drawing files"},
                        {{{"drawings", {(dir.path / "missing.dxf").string()}}},
                         (dir.path / "missing.dxf").string() + ": No such file or directory"}}) {
    auto r = call("publish", c.args);
    ASSERT_FALSE(r) << c.args.dump();
    EXPECT_EQ(r.error().text(), "invalid parameters for `publish`: " + c.message);
  }
  EXPECT_TRUE(fs::is_empty(dir.path));
}

// Steps as a window does, a frame at a time, while a worker may be rendering.
HandlerResult run_to_end(Session& s, PublishRun& run) {
  // Each frame sleeps at least 1 ms, so a run that never ends fails after a minute or more instead
  // of hanging the test.
  for (int frame = 0; run.step(s); ++frame) {
    if (frame > 60000) return std::unexpected(CommandError::message("the run did not end"));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // `result` may be dereferenced here because the loop is left only when step() returned false,
  // which is when the answer is set.
  return *run.result();
}

TEST_F(Publish, RunInStepsAnswersAsTheCall) {
  line(0, 0, 10, 10);
  for (bool single : {false, true}) {
    // A new folder for each pass. The stepped run and the call then share the same arguments,
    // since their messages contain the paths and could not match otherwise.
    TempDir out;
    const Json args{{"path", (out.path / "Set.pdf").string()}, {"single", single}};
    auto run = start_publish(s, args);
    ASSERT_TRUE(run) << run.error().text();
    // Counts sheets, not files: it is 3 for the single book too, and is known before the first
    // step.
    EXPECT_EQ((*run)->total(), 3u);
    auto stepped = run_to_end(s, **run);
    ASSERT_TRUE(stepped) << stepped.error().text();
    EXPECT_EQ((*run)->done(), 3u);
    auto called = call("publish", args);
    ASSERT_TRUE(called) << called.error().text();
    EXPECT_EQ((*stepped)["message"], (*called)["message"]);
    EXPECT_EQ((*stepped)["sheets"].size(), 3u);
  }
  // Bad arguments fail at the start, so there is no run to step.
  auto refused = start_publish(s, {{"layouts", {"Third"}}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), "invalid parameters for `publish`: no layout `Third`");
}

TEST_F(Publish, CancelledRunLeavesNoFileAndTheDrawingAsItWas) {
  line(0, 0, 10, 10);
  // Taken after the line is drawn, so only what the runs do can make a difference at the end.
  const DrawingPtr before = doc().drawing;
  const std::size_t steps = undo_steps();
  // One PDF a sheet, stopped after its first sheet was written, and stopped while its
  // first sheet renders; one PDF of all, stopped before its worker rendered anything.
  struct Case {
    bool single;
    std::size_t sheets_first;
  };
  for (const Case& c : {Case{false, 1}, {false, 0}, {true, 0}}) {
    auto run = start_publish(s, {{"path", (dir.path / "Set.pdf").string()}, {"single", c.single}});
    ASSERT_TRUE(run) << run.error().text();
    const bool single = c.single;
    ASSERT_TRUE((*run)->step(s));  // the first sheet (or the book) goes to the worker
    // Skipped when `sheets_first` is 0, so cancel() follows the first step directly. With 1 it
    // steps until one of three sheets is done; two are still to come, so step() must keep
    // returning true.
    while ((*run)->done() < c.sheets_first) {
      ASSERT_TRUE((*run)->step(s));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Shows that the file really was written, so the empty folder below means it was removed.
    // Model comes first in the order, hence its name.
    if (c.sheets_first > 0) {
      EXPECT_TRUE(fs::exists(dir.path / "Set-Model.pdf"));
    }
    (*run)->cancel();
    // cancel() only asks. The run still has to be stepped until it ends, and only then does it
    // hold the cancelled answer.
    auto r = run_to_end(s, **run);
    ASSERT_FALSE(r) << single;
    EXPECT_EQ(r.error().text(), kPublishCancelled);
    EXPECT_TRUE(fs::is_empty(dir.path)) << single;
  }
  EXPECT_EQ(doc().drawing, before);
  EXPECT_EQ(undo_steps(), steps);
}

// Adds three page setups; the last field tells a model space setup (true) from a layout one
// (false). On the page the 420 mm side becomes the width: 420 / 25.4 * 72 = 1190.55 points, read
// as "1190". The default settings of "Letter" give 792, which is 11 inches.
struct PublishSetups : Publish {
  void SetUp() override {
    Publish::SetUp();
    doc::PlotSettings a3;
    a3.paper = "ISO A3 (420.00 x 297.00 MM)";
    a3.width_mm = 297;
    a3.height_mm = 420;
    a3.paper_mm = true;
    edit().page_setups = {doc::PageSetup{"A3 sheet", a3, false}, doc::PageSetup{"Model A3", a3, true},
                          doc::PageSetup{"Letter", doc::PlotSettings{}, false}};
    line(0, 0, 10, 10);
  }
  // The page widths of the published sheets, in their order.
  std::vector<std::string> widths(const Json& r) {
    std::vector<std::string> out;
    for (const Json& sheet : r["sheets"]) {
      // Works only on answers of calls without a `path`, and the text must decode, as the result
      // is dereferenced unchecked.
      const std::string pdf = *decode_base64_lenient(sheet["data"].get<std::string>());
      const std::size_t at = pdf.find("/MediaBox [0 0 ");
      // 15 is the length of the searched text, so the width runs from there to the next blank. A
      // PDF without the box yields an empty string, which fails the comparison instead of reading
      // out of range.
      const std::string width = at == std::string::npos ? "" : pdf.substr(at + 15, pdf.find(' ', at + 15) - at - 15);
      out.push_back(width.substr(0, width.find('.')));  // whole points
    }
    return out;
  }
};

TEST_F(PublishSetups, NamedPageSetupsHoldForThisPublishOnly) {
  const DrawingPtr before = doc().drawing;
  auto plain = call("publish", Json::object());
  ASSERT_TRUE(plain) << plain.error().text();
  // Model's width is compared with itself, so it isn't pinned here; it serves as the baseline for
  // the calls below.
  EXPECT_EQ(widths(*plain), (std::vector<std::string>{widths(*plain)[0], "792", "792"}));

  // A layout setup goes to every layout, not to the Model tab.
  auto every = call("publish", {{"pageSetup", " a3 SHEET "}});
  ASSERT_TRUE(every) << every.error().text();
  // The name is found despite its outer blanks and different case.
  EXPECT_EQ(widths(*every), (std::vector<std::string>{widths(*plain)[0], "1190", "1190"}));
  // A sheet named in both takes its own; a model space setup goes to Model.
  auto both = call("publish", {{"pageSetup", "A3 sheet"}, {"pageSetups", {{"Second", "Letter"}}}});
  ASSERT_TRUE(both) << both.error().text();
  EXPECT_EQ(widths(*both), (std::vector<std::string>{widths(*plain)[0], "1190", "792"}));
  auto own = call("publish", {{"pageSetups", {{"Model", "Model A3"}, {"Second", "A3 sheet"}}}});
  ASSERT_TRUE(own) << own.error().text();
  // First is not in the map and no general `pageSetup` is given, so it stays at 792.
  EXPECT_EQ(widths(*own), (std::vector<std::string>{"1190", "792", "1190"}));
  EXPECT_EQ(doc().drawing, before);  // the document keeps its own drawing and page setups
}

TEST_F(PublishSetups, RefusalsBeforeAnythingIsPublished) {
  struct Case {
    Json args;
    std::string message;
  };
  const std::string maps = "`pageSetups` maps sheet names to page setup names";
  // An unknown name is quoted as it was typed, trailing blank included. Errors about one entry of
  // the map start with its sheet name. The last row pairs an existing setup and a `path` with an
  // unknown layout, so the folder check below covers a call that could have written files.
  for (const Case& c :
       {Case{{{"pageSetup", 5}}, "`pageSetup` must be a page setup name"},
        {{{"pageSetup", "Nope "}}, "no page setup `Nope `"},
        {{{"pageSetups", Json::array()}}, maps},
        {{{"pageSetups", {{"First", 3}}}}, maps},
        {{{"pageSetups", {{"Model", "A3 sheet"}}}},
         "Model: `A3 sheet` is a layout page setup; the Model tab takes model space page setups"},
        {{{"pageSetups", {{"Third", "A3 sheet"}}}}, "Third: no layout `Third`"},
        {{{"pageSetup", "Model A3"}, {"path", (dir.path / "Set.pdf").string()}, {"layouts", {"Third"}}},
         "no layout `Third`"}}) {
    auto r = call("publish", c.args);
    ASSERT_FALSE(r) << c.args.dump();
    EXPECT_EQ(r.error().text(), "invalid parameters for `publish`: " + c.message);
  }
  EXPECT_TRUE(fs::is_empty(dir.path));
}

TEST_F(Publish, PreviewOfASheet) {
  auto r = call("preview", {{"layout", "first"}, {"width", 300}});
  ASSERT_TRUE(r) << r.error().text();
  // The answer gives the layout's stored spelling, not the "first" that was asked for.
  EXPECT_EQ((*r)["layout"], "First");
  EXPECT_EQ((*r)["width"], 300);
  EXPECT_EQ(std::string((*r)["data"]).substr(0, 4), "iVBO");
  auto unknown = call("preview", {{"layout", "Third"}});
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().text(), "invalid parameters for `preview`: no layout `Third`");

  // PLOTOFFSET is the session's: 1 measures model space's offset from the paper's edge,
  // so the margins no longer push the drawing in.
  line(0, 0, 10, 10);
  // Fit and center are off so that the plot offset decides where the drawing sits and a change of
  // the setting can show in the image.
  const Json model{{"layout", "Model"}, {"fit", false}, {"center", false}, {"width", 300}};
  const std::string from_printable_area = (*call("preview", model))["data"];
  s.settings.plotoffset = 1;
  EXPECT_NE((*call("preview", model))["data"], from_printable_area);
  // Going back to 0 must give the identical image, which shows that the setting is read at each
  // call and that nothing lingers.
  s.settings.plotoffset = 0;
  EXPECT_EQ((*call("preview", model))["data"], from_printable_area);

  auto shared = call("share", Json::object());
  ASSERT_FALSE(shared);
  // Compares just the 27 characters up to the colon, leaving the reason that follows open.
  EXPECT_EQ(shared.error().text().substr(0, 27), "SHARE is not available yet:");
}

// The entries that are listed but not carried out answer with their own message and
// change nothing.
TEST_F(Publish, CommandsNotAvailableYetSayWhy) {
  // Compared at the end together with the undo count, to show that the refused commands left the
  // drawing alone.
  const std::uint64_t seed = drawing().handle_seed;
  auto attach = call("attach", {{"path", "x.png"}});
  ASSERT_FALSE(attach);
  EXPECT_EQ(attach.error().text(),
            "ATTACH is not available yet: raster images and PDF/DWF/DGN underlays can't be shown yet");
  std::vector<CommandSpec> specs = plot_output_command_specs();
  auto orbit = std::find_if(specs.begin(), specs.end(), [](const CommandSpec& e) { return e.id == "3dorbit"; });
  // Must hold before `orbit` is dereferenced below.
  ASSERT_NE(orbit, specs.end());
  EXPECT_EQ(orbit->title, "Orbit");
  EXPECT_EQ(orbit->aliases, (std::vector<std::string_view>{"3do", "orbit"}));
  EXPECT_EQ(orbit->precondition, &require_document);
  EXPECT_FALSE(orbit->edits_drawing);
  // Calls the handler directly, as the catalog would not lead to it.
  HandlerResult r = orbit->handler(s, Json{{"any", 1}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), "3DORBIT is not available yet: Quodra draws in 2D (plan view) only");
  // The plot list supplies the orbit entry, but the catalog withholds it: it cannot be
  // found, typed or called.
  for (const char* name : {"3dorbit", "3DORBIT", "orbit", "3do"}) {
    EXPECT_EQ(find_command(*s.catalog, resolve_command_alias(*s.catalog, name)), nullptr) << name;
    auto typed = run_command_handler(s, resolve_command_alias(*s.catalog, name), Json::object());
    ASSERT_FALSE(typed) << name;
    EXPECT_TRUE(typed.error().text().starts_with("unknown command `")) << name;
  }
  EXPECT_EQ(drawing().handle_seed, seed);
  EXPECT_EQ(undo_steps(), 0u);
  // With no drawing open, the precondition answers before the handler does, so the message differs
  // from the "not available yet" one above.
  Session none = new_session();
  EXPECT_EQ(run_command_handler(none, "attach", Json::object()).error().text(),
            "command `attach` is not available right now: no drawing open");
}

}  // namespace
}  // namespace quodra::engine
