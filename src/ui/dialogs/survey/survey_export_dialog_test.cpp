/*
 * These tests pin the text of an export preview, the summary and default file name, and the path
 * from the word `surveyexport` to a written file. ExportFixture runs the engine's own
 * `surveyimport` on a temporary CSV, so the dialog tests work on points that really came from an
 * import. They enter through open_survey_import or open_survey_export and then read and change the
 * shared SurveyDialogs state directly, without drawing a frame. The last test reuses the fixture
 * to check what begin_dialog_command does to a command that is still running.
 */
#include "ui/dialogs/survey/survey_export_dialog.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "ui/dialogs/survey/survey_import_dialog.h"
#include "ui/documents/file_dialogs.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {
namespace {

namespace fs = std::filesystem;
using K = UiCommandResult::Kind;

// `n` counts copies, not bytes: 200 copies of a two-byte letter make 400 bytes.
std::string repeated(std::string_view s, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

TEST(SurveyExportPreview, LinesAreClippedByCharacters) {
  const std::string ellipsis = "\u2026";
  EXPECT_EQ(clip_preview_line(std::string(200, 'x')), std::string(200, 'x'));
  // The ellipsis comes on top of the 200 characters kept, so a clipped line is 201 characters
  // long.
  EXPECT_EQ(clip_preview_line(std::string(201, 'x')), std::string(200, 'x') + ellipsis);
  // Two-byte letters count once each.
  EXPECT_EQ(clip_preview_line(repeated("\xC3\xA9", 200)), repeated("\xC3\xA9", 200));
  // 205 letters are 410 bytes, of which 400 stay. A limit counted in bytes would leave only 100
  // letters.
  EXPECT_EQ(clip_preview_line(repeated("\xC3\xA9", 205)), repeated("\xC3\xA9", 200) + ellipsis);
  EXPECT_EQ(clip_preview_line(""), "");
}

TEST(SurveyExportPreview, ReadsTheAnswerAndSkipsWhatIsNotText) {
  nlohmann::json lines = nlohmann::json::array();
  for (int i = 1; i <= 12; ++i) {
    lines.push_back(fmt::format("{},1.000,2.000,3.000", i));
    // The number lands third in the array. It must not use up one of the eight lines: if it did,
    // the last line shown would be point 7 and not point 8.
    if (i == 2) lines.push_back(7);
  }
  // "1,1.000," fills eight columns, so the tab runs to column twelve and becomes four spaces.
  lines[0] = "1,1.000,\t2.000";
  const SurveyExportPreview p =
      parse_survey_export_preview({{"preview", lines}, {"count", 12}, {"ignored", 3}, {"warning", "Check the levels"}});
  EXPECT_EQ(p.lines, 8u);
  EXPECT_EQ(p.text.substr(0, p.text.find('\n')), "1,1.000,    2.000");
  EXPECT_TRUE(p.text.ends_with("\n8,1.000,2.000,3.000")) << p.text;
  // The count is taken from the answer, not from the lines shown, so it stays 12 beside eight
  // lines.
  EXPECT_EQ(p.count, 12u);
  EXPECT_EQ(p.ignored, 3u);
  EXPECT_EQ(p.warning, "Check the levels");

  // A value of the wrong type counts as absent: a negative or fractional count, a number written
  // as a string, or an array in place of the object.
  for (const nlohmann::json& bad : {nlohmann::json{{"count", -4}, {"ignored", 1.5}, {"preview", "x"}, {"warning", 3}},
                                    nlohmann::json::array(), nlohmann::json{{"count", "12"}}}) {
    const SurveyExportPreview q = parse_survey_export_preview(bad);
    EXPECT_EQ(q.count, 0u) << bad;
    EXPECT_EQ(q.ignored, 0u) << bad;
    EXPECT_EQ(q.lines, 0u) << bad;
    EXPECT_TRUE(q.text.empty()) << bad;
    EXPECT_FALSE(q.warning) << bad;
  }
}

TEST(SurveyExportPreview, SummaryAndFileName) {
  EXPECT_EQ(survey_export_summary({.count = 5}), "Points to write: 5");
  EXPECT_EQ(survey_export_summary({.count = 5, .ignored = 2}), "Points to write: 5; other objects left out: 2");
  // Only the last extension goes, so "site.v2.dxf" keeps ".v2", and a leading dot does not start
  // an extension. Spaces are kept, and an empty or absent name falls back to "survey".
  const std::pair<std::optional<std::string_view>, std::string_view> names[] = {
      {"site.dwg", "site-points.txt"},   {"site.v2.dxf", "site.v2-points.txt"}, {"Drawing1", "Drawing1-points.txt"},
      {".hidden", ".hidden-points.txt"}, {"..", "..-points.txt"},             {"", "survey-points.txt"},
      {std::nullopt, "survey-points.txt"}, {" a .dwg", " a -points.txt"}, {"  .dwg", "  -points.txt"},
  };
  for (const auto& [name, file] : names) EXPECT_EQ(survey_export_file_name(name), file) << name.value_or("(none)");
}

// A drawing holding the imported points of `rows`, with a file dialog that answers `answer`.
struct ExportFixture {
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  SurveyDialogs dialogs;
  // The process id keeps test processes running side by side out of each other's folder. Fixtures
  // within one process reuse the folder one after another, as the destructor removes it.
  fs::path dir = fs::temp_directory_path() / fmt::format("quodra-survey-export-{}", ::getpid());
  // Left empty, it reaches the callback as a file dialog closed without a choice.
  std::optional<std::string> answer;
  std::vector<FileDialogRequest> asked;

  explicit ExportFixture(std::string_view rows) {
    engine::new_drawing_document(app->session, true);
    fs::create_directories(dir);
    const fs::path file = dir / "in.csv";
    // The temporary stream closes at the end of this statement, so the rows are on disk before the
    // import reads them.
    std::ofstream(file) << rows;
    // With labels off no texts are written beside the points, which would otherwise be gathered by
    // select_all too.
    auto imported = engine::run_command_handler(app->session, "surveyimport", {{"path", file.string()}, {"label", false}});
    EXPECT_TRUE(imported) << imported.error().text();
    // The callback runs before choose_file returns. The lambda holds `this`, so a fixture must not
    // be copied or moved.
    app->services.choose_file = [this](AppState& a, const FileDialogRequest& r, auto then) {
      asked.push_back(r);
      then(a, answer);
      return true;
    };
  }
  ~ExportFixture() { fs::remove_all(dir); }
  void select_all() {
    std::vector<doc::Handle> all;
    app->session.current_document()->drawing->model.for_each([&](const doc::Entity& e) { all.push_back(e.handle); });
    engine::set_selection(app->session, all);
  }
};

TEST(SurveyExportDialog, OpensForTheSelectionAndSavesInTheChosenOrder) {
  ExportFixture f("1,100.0,200.0,5.5,TREE\n2,110.0,210.0,6.0,KERB\n");
  AppState& app = *f.app;
  // Calls with arguments, and other words, are the engine's.
  EXPECT_EQ(open_survey_import(app, f.dialogs, "surveyexport", base::JsonValue(nlohmann::json::object())).kind, K::NotHandled);
  EXPECT_EQ(open_survey_import(app, f.dialogs, "line", base::JsonValue()).kind, K::NotHandled);

  f.select_all();
  EXPECT_EQ(open_survey_import(app, f.dialogs, "surveyexport", base::JsonValue()).kind, K::Done);
  ASSERT_TRUE(f.dialogs.export_points);
  // The dialog works from its own handles, and the drawing's selection is emptied when it opens.
  EXPECT_TRUE(app.session.current_document()->selection.empty());
  EXPECT_EQ(app.session.repeat_command, "surveyexport");
  SurveyExportState& s = *f.dialogs.export_points;
  ASSERT_TRUE(s.preview) << s.preview.error();
  EXPECT_EQ(s.preview->count, 2u);
  EXPECT_EQ(s.preview->text, "1,100.000,200.000,5.500,TREE\n2,110.000,210.000,6.000,KERB");
  EXPECT_EQ(s.order, 0);

  // The written file is the one asked for, in the order previewed.
  s.order = 2;
  s.preview = compute_survey_export_preview(app, s.handles, s.order);
  s.previewed_order = 2;
  ASSERT_TRUE(s.preview);
  EXPECT_EQ(s.preview->text, "100.000,200.000,5.500\n110.000,210.000,6.000");

  // A file that cannot be written keeps the dialog open with the reason.
  const std::uint64_t id = app.session.current_document()->id;
  save_survey_export(app, f.dialogs, id, (f.dir / "no-such-folder" / "p.txt").string());
  ASSERT_TRUE(f.dialogs.export_points);
  ASSERT_TRUE(f.dialogs.export_points->error);
  EXPECT_TRUE(f.dialogs.export_points->error->starts_with("Can't write ")) << *f.dialogs.export_points->error;
  // The order is 2 by now, but a failed write does not make it the remembered one.
  EXPECT_EQ(f.dialogs.last_export_order, 0);
  // A dialog of another drawing writes nothing.
  save_survey_export(app, f.dialogs, id + 1, (f.dir / "other.txt").string());
  EXPECT_FALSE(fs::exists(f.dir / "other.txt"));

  const fs::path out = f.dir / "points.csv";
  save_survey_export(app, f.dialogs, id, out.string());
  EXPECT_TRUE(f.dialogs.export_points->written);
  EXPECT_EQ(f.dialogs.last_export_order, 2);
  // Binary mode keeps the CR LF pairs visible to the comparison. The preview separates its lines
  // with a bare line feed and has none at the end, while the file ends every line with CR LF.
  std::ifstream in(out, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(written, "100.000,200.000,5.500\r\n110.000,210.000,6.000\r\n");

  // The next dialog starts in the order last written.
  f.select_all();
  ASSERT_TRUE(open_survey_export(app, f.dialogs, app.session.current_document()->selection, id));
  EXPECT_EQ(f.dialogs.export_points->order, 2);
}

TEST(SurveyExportDialog, NothingSelectedSelectsFirst) {
  ExportFixture f("1,100.0,200.0,5.5,TREE\n");
  AppState& app = *f.app;
  // Done is returned although no dialog is open yet: `select` has been started and the request
  // waits in `pending`.
  EXPECT_EQ(open_survey_import(app, f.dialogs, "surveyexport", base::JsonValue()).kind, K::Done);
  ASSERT_TRUE(app.session.running);
  EXPECT_EQ(app.session.running->name, "select");
  ASSERT_TRUE(f.dialogs.pending);
  // Still selecting: nothing yet.
  open_pending_survey_dialog(app, f.dialogs);
  EXPECT_TRUE(f.dialogs.pending);
  // The selection ended with the points chosen: the dialog opens for them.
  engine::cancel_command(app.session);
  f.select_all();
  open_pending_survey_dialog(app, f.dialogs);
  EXPECT_FALSE(f.dialogs.pending);
  ASSERT_TRUE(f.dialogs.export_points);
  EXPECT_EQ(f.dialogs.export_points->preview->count, 1u);

  // Another command run instead drops the request; an empty selection opens nothing.
  f.dialogs.export_points.reset();
  f.dialogs.pending = PendingSurveySelection{PendingSurveySelection::Kind::Export, app.session.current_document()->id};
  // `line` is not `select` and suspends none, so the request goes while `line` is still running.
  ASSERT_TRUE(engine::start_command(app.session, "line"));
  open_pending_survey_dialog(app, f.dialogs);
  EXPECT_FALSE(f.dialogs.pending);
  engine::cancel_command(app.session);
  // The selection is empty here because the dialog opened earlier took it over.
  f.dialogs.pending = PendingSurveySelection{PendingSurveySelection::Kind::Export, app.session.current_document()->id};
  open_pending_survey_dialog(app, f.dialogs);
  EXPECT_FALSE(f.dialogs.pending);
  EXPECT_FALSE(f.dialogs.export_points);
}

TEST(SurveyExportDialog, WithoutAFileDialogTheEngineAsks) {
  ExportFixture f("1,100.0,200.0,5.5,TREE\n");
  f.app->services.choose_file = nullptr;
  f.select_all();
  EXPECT_EQ(open_survey_import(*f.app, f.dialogs, "surveyexport", base::JsonValue()).kind, K::NotHandled);
  EXPECT_FALSE(f.dialogs.export_points);
}

}  // namespace
}  // namespace quodra::ui

namespace quodra::ui {
namespace {

TEST(SurveyDialogCommand, TextEditedInPlaceIsCommittedUnlessARoutineWaits) {
  for (const bool routine_waits : {false, true}) {
    ExportFixture f("1,100.0,200.0,5.5,TREE\n");
    engine::Session& s = f.app->session;
    ASSERT_TRUE(engine::start_command(s, "text"));
    for (std::string_view answer : {"0,0", "2.5", "0"})
      if (s.running) {
        ASSERT_TRUE(engine::submit_typed_line(s, answer)) << answer;
      }
    // The command must still be waiting after the three answers, or there would be no text entry
    // to commit.
    ASSERT_TRUE(s.running);
    const std::size_t before = s.current_document()->drawing->model.count();
    engine::set_pending_edited_text(s, "NOTE");
    s.lisp_running = routine_waits;
    EXPECT_TRUE(begin_dialog_command(*f.app, "surveyimport")) << routine_waits;
    s.lisp_running = false;
    EXPECT_FALSE(s.running);
    // Both passes end the `text` command, but only the one without a waiting routine adds the
    // pending "NOTE" as one more object.
    EXPECT_EQ(s.current_document()->drawing->model.count(), before + (routine_waits ? 0 : 1)) << routine_waits;
  }
}

}  // namespace
}  // namespace quodra::ui
