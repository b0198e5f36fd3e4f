/*
 * Checks the front ends that run export, publish and import when the word comes without
 * parameters. One test maps document paths to the file name a dialog suggests; the other takes a
 * single app state through its cases in order: no drawing, no file dialog, a dialog given up, an
 * export that writes and an import that is refused. From the third case on, a fake file dialog
 * records each request and replies with a variable that the test changes between runs.
 */
#include "ui/dialogs/exchange/exchange_front_ends.h"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <unistd.h>

#include <filesystem>

#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "ui/documents/file_dialogs.h"
#include "ui/shell/app_state.h"
#include "ui/shell/ui_command_result.h"

namespace quodra::ui {
namespace {

namespace fs = std::filesystem;
using K = UiCommandResult::Kind;

TEST(ExchangeFrontEnds, SuggestedStems) {
  // Only the last extension is cut, so site.v2.dxf gives site.v2, and a leading dot does not start
  // one, so .hidden stays whole. A path ending in a slash names no file and falls back to Drawing.
  // The byte E4 before a plain n is not valid UTF-8 and becomes U+FFFD.
  const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
      {std::nullopt, "Drawing"},         {"/plans/site.v2.dxf", "site.v2"}, {"/plans/.hidden", ".hidden"},
      {"/plans/..", ".."},               {"/plans/", "Drawing"},            {"/plans/noext", "noext"},
      {"/plans/.dxf.dwg", ".dxf"},       {"/plans/pl\xE4n.dxf", "pl\uFFFDn"},
  };
  for (const auto& [path, stem] : cases) EXPECT_EQ(exchange_file_stem(path), stem) << path.value_or("(none)");
}

TEST(ExchangeFrontEnds, AsksForTheFileThenRunsTheCommand) {
  auto app = new_app_state(engine::new_session());
  // Without a drawing, or for another word, the word is the engine's.
  EXPECT_EQ(run_exchange_command(*app, "export").kind, K::NotHandled);
  engine::new_drawing_document(app->session, true);
  EXPECT_EQ(run_exchange_command(*app, "plot").kind, K::NotHandled);

  // Without a file dialog the user is told how to run it instead.
  const UiCommandResult none = run_exchange_command(*app, "exp");
  EXPECT_EQ(none.kind, K::Failed);
  EXPECT_EQ(none.error, "EXPORT: there is no file dialog here; run it with parameters, e.g. export {\"format\": \"svg\"}");
  EXPECT_EQ(run_exchange_command(*app, "publish").error,
            "PUBLISH: there is no file dialog here; run it with parameters, e.g. publish {}");

  // The process id keeps test processes that run side by side out of each other's directory.
  const fs::path dir = fs::temp_directory_path() / fmt::format("quodra-exchange-{}", ::getpid());
  fs::create_directories(dir);
  std::optional<std::string> answer;
  std::vector<FileDialogRequest> asked;
  // Answers before it returns, and reads answer by reference; no value stands for a dialog given
  // up.
  app->services.choose_file = [&](AppState& a, const FileDialogRequest& r, auto then) {
    asked.push_back(r);
    then(a, answer);
    return true;
  };
  // Given up: nothing runs.
  EXPECT_EQ(run_exchange_command(*app, "publish").kind, K::Done);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].kind, FileDialogKind::Save);
  EXPECT_EQ(asked[0].file_name, "Drawing.pdf");
  EXPECT_EQ(asked[0].filters, save_file_dialog("Drawing.pdf").filters);
  ASSERT_EQ(asked[0].filters.size(), 8u);
  EXPECT_EQ(asked[0].filters[0].label, "PDF");
  EXPECT_TRUE(fs::is_empty(dir));

  answer = (dir / "sheet.svg").string();
  EXPECT_EQ(run_exchange_command(*app, "export").kind, K::Done);
  EXPECT_EQ(asked.back().file_name, "Drawing.svg");
  EXPECT_EQ(asked.back().filters.front(), (FileFilter{"SVG", {"svg", "svgz"}}));
  EXPECT_TRUE(fs::exists(dir / "sheet.svg"));

  // A refused import is said once.
  answer = (dir / "missing.dxf").string();
  // Counted first, so that exactly one added line proves the refusal was not echoed twice.
  const std::size_t lines = app->session.history.size();
  EXPECT_EQ(run_exchange_command(*app, "imp").kind, K::Done);
  EXPECT_EQ(asked.back().kind, FileDialogKind::Open);
  ASSERT_EQ(app->session.history.size(), lines + 1);
  EXPECT_NE(app->session.history.back().find("missing.dxf"), std::string::npos) << app->session.history.back();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace quodra::ui
