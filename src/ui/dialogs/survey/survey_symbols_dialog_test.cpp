/*
 * Exercises the survey symbols dialog from its helper functions up to the placed blocks. Two tests
 * feed hand-made JSON and rows to the helpers and check the rows, the counts line and the Insert
 * arguments. The last drives a session through import, dialog, two drawn frames, insertion and a
 * second scan. Its steps build on one another: the block made from the circle is the one chosen
 * later, and the insertion leaves the choice that the second scan must find again.
 */
#include "ui/dialogs/survey/survey_symbols_dialog.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/cmd/survey/survey_symbols.h"
#include "doc/drawing.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "ui/dialogs/survey/survey_import_dialog.h"
#include "ui/shell/app_state.h"
#include "ui/shell/pointer_frames_for_tests.h"

namespace quodra::ui {
namespace {

namespace fs = std::filesystem;
using K = UiCommandResult::Kind;

TEST(SurveySymbolsRows, FromTheCountingRun) {
  // The input mixes good and bad values: the count of -1 must read as 0 while its row stays, and
  // the text under "ignored" must read as 0.
  const nlohmann::json counted = {{"unmatched", {{"MH", 3}, {"TREE", 12}, {"kerb", -1}}},
                                  {"more_unmatched", 5},
                                  {"no_code", 2},
                                  {"ignored", "x"}};
  // A remembered block differing in case takes the drawing's spelling; one that no longer
  // exists leaves its row without a block.
  const auto d = survey_symbols_from_preview(counted, {"Manhole", "Tree"}, {{"MH", "MANHOLE"}, {"TREE", "Oak"}});
  ASSERT_TRUE(d);
  // Stops the test on a wrong size, since the lines below index the rows.
  ASSERT_EQ(d->rows.size(), 3u);
  EXPECT_EQ(d->rows[0].code, "MH");
  EXPECT_EQ(d->rows[0].block, "Manhole");
  EXPECT_EQ(d->rows[1].code, "TREE");
  EXPECT_EQ(d->rows[1].count, 12u);
  EXPECT_FALSE(d->rows[1].block);
  EXPECT_EQ(d->rows[2].count, 0u);
  EXPECT_EQ(d->more_unmatched, 5u);
  EXPECT_EQ(d->ignored, 0u);
  // 3 + 12 + 0 gives the 15. The 5 under "more_unmatched" is not added, and the part for other
  // objects is left out because its count is 0.
  EXPECT_EQ(survey_code_counts_line(*d), "Points with a code: 15; with no code: 2");

  // No dialog comes from an empty object of codes, a missing "unmatched" key, an array as the
  // whole answer, or an array where the object of codes belongs.
  for (const nlohmann::json& none : {nlohmann::json{{"unmatched", nlohmann::json::object()}}, nlohmann::json{{"x", 1}},
                                     nlohmann::json::array(), nlohmann::json{{"unmatched", {1, 2}}}})
    EXPECT_FALSE(survey_symbols_from_preview(none, {"Tree"}, {})) << none;
}

TEST(SurveySymbolsRows, CountsLineAndInsertArguments) {
  SurveySymbolsDialog d;
  d.handles = {"1A", "1B"};
  d.rows = {{"MH", std::nullopt, 3}, {"TREE", "Tree", 12}};
  d.scale = 2.5;
  // The row without a block counts here too: 3 + 12 = 15.
  EXPECT_EQ(survey_code_counts_line(d), "Points with a code: 15");
  d.ignored = 4;
  EXPECT_EQ(survey_code_counts_line(d), "Points with a code: 15; other objects left out: 4");
  d.no_code = 1;
  EXPECT_EQ(survey_code_counts_line(d), "Points with a code: 15; with no code: 1; other objects left out: 4");
  // Only TREE has a block, so its 12 points count and the 3 of MH do not.
  EXPECT_EQ(survey_blocks_to_insert(d), 12u);
  // A row left at (none) is sent with null, so the block remembered for it is forgotten.
  EXPECT_EQ(survey_symbols_args(d).get(),
            (nlohmann::json{{"handles", {"1A", "1B"}}, {"map", {{"MH", nullptr}, {"TREE", "Tree"}}}, {"scale", 2.5}}));
  // JSON cannot write NaN, and the library would hold it as a number until it is dumped, so the
  // arguments must already carry a real null.
  d.scale = std::nan("");
  EXPECT_TRUE(survey_symbols_args(d).get()["scale"].is_null());
  d.rows[1].block.reset();
  EXPECT_EQ(survey_blocks_to_insert(d), 0u);
}

TEST(SurveySymbolsDialog, OpensForCodedPointsAndInserts) {
  auto app = new_app_state(engine::new_session());
  SurveyDialogs dialogs;
  engine::Session& s = app->session;
  engine::new_drawing_document(s, true);
  // The process id keeps test runs that go on at the same time out of each other's files.
  const fs::path dir = fs::temp_directory_path() / fmt::format("quodra-survey-symbols-{}", ::getpid());
  fs::create_directories(dir);
  // Collects the handles anew at each call, because the commands in between add and remove
  // entities and opening the dialog clears the selection.
  auto select_all = [&] {
    std::vector<doc::Handle> all;
    s.current_document()->drawing->model.for_each([&](const doc::Entity& e) { all.push_back(e.handle); });
    engine::set_selection(s, all);
  };

  // A lone circle is no survey point: no dialog, and the reason.
  ASSERT_TRUE(engine::run_command_handler(s, "circle", {{"center", {0, 0}}, {"radius", 1}}));
  select_all();
  const UiCommandResult refused = open_survey_import(*app, dialogs, "surveysymbols", base::JsonValue());
  EXPECT_EQ(refused.kind, K::Failed);
  EXPECT_EQ(refused.error,
            "None of the selected objects is a survey point with a code (the first word of an imported point's description).");
  EXPECT_FALSE(dialogs.symbols);
  // The circle becomes the block "Tree".
  select_all();
  // The circle is the only entity so far, so the first selected handle is the circle's.
  ASSERT_TRUE(engine::run_command_handler(
      s, "block", {{"name", "Tree"}, {"base", {0, 0}}, {"handles", nlohmann::json::array({doc::handle_hex(s.current_document()->selection[0])})}, {"keep", "delete"}}));

  // Only the first word of a description is the code, and case does not split it: "tree oak" and
  // "TREE" make one row of 2. MH makes a row of 1, and the fourth point has no description and
  // counts as having no code.
  std::ofstream(dir / "in.csv") << "1,10,20,1,tree oak\n2,30,40,2,TREE\n3,50,60,3,MH\n4,70,80,4\n";
  ASSERT_TRUE(engine::run_command_handler(s, "surveyimport", {{"path", (dir / "in.csv").string()}, {"label", false}}));
  select_all();
  EXPECT_EQ(open_survey_import(*app, dialogs, "surveysymbols", base::JsonValue()).kind, K::Done);
  ASSERT_TRUE(dialogs.symbols);
  EXPECT_TRUE(s.current_document()->selection.empty());
  SurveySymbolsDialog& d = *dialogs.symbols;
  ASSERT_EQ(d.rows.size(), 2u);
  EXPECT_EQ(d.rows[0].code, "MH");
  EXPECT_EQ(d.rows[1].code, "TREE");
  EXPECT_EQ(d.rows[1].count, 2u);
  EXPECT_EQ(d.no_code, 1u);
  EXPECT_EQ(d.blocks, std::vector<std::string>{"Tree"});
  EXPECT_EQ(d.scale, 1.0);
  {
    // The counts come first, then how to choose.
    testing::PointerFrames f(*app);
    f.body = [&] { show_survey_symbols(*app, dialogs); };
    // Two frames are built but two notes are expected in all, so the observed list must hold the
    // elements of one frame, not of both.
    f.build();
    f.build();
    std::vector<std::string> notes;
    for (const ObservedElement& e : app->control.observed)
      if (e.label.starts_with("Points with a code") || e.label.starts_with("Choose the block")) notes.push_back(e.label);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0], "Points with a code: 3; with no code: 1");
    EXPECT_TRUE(notes[1].starts_with("Choose the block")) << notes[1];
  }

  // MH stays without a block, so only the two TREE points may receive a symbol.
  d.rows[1].block = "Tree";
  ASSERT_TRUE(engine::run_command_handler(s, "surveysymbols", survey_symbols_args(d).get()));
  std::size_t references = 0;
  // The symbols are told from the imported points by their layer.
  s.current_document()->drawing->model.for_each([&](const doc::Entity& e) {
    if (e.common.layer == engine::kSurveySymbolsLayer) ++references;
  });
  EXPECT_EQ(references, 2u);
  // The next dialog preselects the block remembered for the code.
  select_all();
  ASSERT_TRUE(scan_survey_codes(*app, dialogs, s.current_document()->selection, s.current_document()->id));
  EXPECT_EQ(dialogs.symbols->rows[1].block, "Tree");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace quodra::ui
