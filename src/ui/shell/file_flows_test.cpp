// The interface's file flows as the command ids reach them: which calls may ask the
// user for a file (and so get a dialog), and what each flow does with the answer.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "engine/session/operations.h"
#include "engine/session/prompt.h"
#include "engine/session/session.h"
#include "ui/canvas/canvas.h"
#include "ui/control/control_dispatch.h"
#include "ui/documents/document_services.h"
#include "ui/documents/file_dialogs.h"
#include "ui/look/translation.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"
#include "ui/shell/ui_request.h"
#include "ui/shell/ui_commands.h"

namespace quodra::ui {
namespace {

using Json = nlohmann::json;
using K = UiCommandResult::Kind;
namespace fs = std::filesystem;

std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct FileFlows : ::testing::Test {
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  UiState settings = default_ui_state();
  fs::path dir;

  FileFlows() {
    dir = fs::temp_directory_path() / ("quodra-flows-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                       "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    install();
    engine::new_drawing_document(app->session, true);
  }
  ~FileFlows() override { std::filesystem::remove_all(dir); }

  // Every file dialog drawn in the window, unless a dialog program is given.
  void install(std::optional<std::string> program = std::nullopt) {
    install_document_services(*app, &settings, std::move(program));
  }
  // A dialog program that chooses `path`, whatever it is asked.
  void answer_dialogs_with(const fs::path& path) {
    const fs::path script = dir / "choose.sh";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' '" << path.string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    install(script.string());
  }
  const FileDialogRequest* dialog() const { return app->services.in_window_file_dialog(*app); }
  // The frames go on until `done` holds (the dialog's answer and any background save).
  bool settle(const std::function<bool()>& done) {
    for (int i = 0; i < 500; ++i) {
      app->services.finish_background_work(*app);
      if (done() && !app->services.background_save_running(*app)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  engine::DocumentSlot& drawing() { return *app->session.current_document(); }
  void saved_as(const fs::path& path) {
    drawing().path = path.string();
    drawing().title = path.filename().string();
  }
  std::string last_line() const { return app->session.history.empty() ? "" : app->session.history.back(); }
};

TEST(InteractiveCall, OnlyCallsWithoutAFileMayAsk) {
  struct Case {
    const char* id;
    Json params;
    bool interactive;
  };
  const Case cases[] = {
      {"la", nullptr, true},
      {"la", Json::object(), false},
      {"saveas", nullptr, true},
      {"saveas", Json::object(), false},
      {"ui.saveas", Json::object(), true},
      {"ui.saveas", {{"format", "dxf"}}, true},
      {"ui.saveas", {{"path", "/d/a.dxf"}}, false},
      {"ui.open", {{"data", ""}}, false},
      {"ui.open", {{"path", nullptr}}, false},
      {"ui", Json::object(), false},
      {"UI.open", Json::object(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(interactive_call(c.id, base::JsonValue(c.params)), c.interactive) << c.id << c.params;
}

// A call with a file of its own never gets a dialog: it is left to the engine's command.
TEST_F(FileFlows, DialogsOpenOnlyForCallsThatMayAsk) {
  struct Case {
    const char* id;
    Json params;
    K kind;
    std::optional<FileDialogKind> dialog;
  };
  const Json path = {{"path", (fs::temp_directory_path() / "quodra-no-such.dxf").string()}};
  const Case cases[] = {
      {"open", nullptr, K::Done, FileDialogKind::Open},
      {"ui.open", Json::object(), K::Done, FileDialogKind::Open},
      {"open", path, K::NotHandled, std::nullopt},
      {"ui.open", path, K::NotHandled, std::nullopt},
      {"ui.newtemplate", nullptr, K::Done, FileDialogKind::Open},
      {"ui.newtemplate", path, K::NotHandled, std::nullopt},
      {"recover", nullptr, K::Done, FileDialogKind::Open},
      {"recover", path, K::NotHandled, std::nullopt},
      {"saveas", nullptr, K::Done, FileDialogKind::Save},
      {"saveas", Json::object(), K::NotHandled, std::nullopt},
      {"saveas", path, K::NotHandled, std::nullopt},
      {"ui.saveas", nullptr, K::Done, FileDialogKind::Save},
      {"ui.saveas", {{"data", "AAAA"}}, K::NotHandled, std::nullopt},
      {"qsave", nullptr, K::Done, FileDialogKind::Save},  // never saved: Save As
      {"qsave", Json::object(), K::NotHandled, std::nullopt},
      {"exportpdf", nullptr, K::Done, FileDialogKind::Save},
      {"exportpdf", Json::object(), K::NotHandled, std::nullopt},
      {"appload", nullptr, K::Done, FileDialogKind::Open},
      {"ap", path, K::NotHandled, std::nullopt},
      {"drawingrecovery", nullptr, K::Done, std::nullopt},
      {"drawingrecovery", Json::object(), K::NotHandled, std::nullopt},
  };
  for (const Case& c : cases) {
    install();  // no dialog left open by the case before
    const UiCommandResult a = handle_ui_command(*app, c.id, c.params);
    EXPECT_EQ(a.kind, c.kind) << c.id << c.params;
    EXPECT_EQ(dialog() ? std::optional(dialog()->kind) : std::nullopt, c.dialog) << c.id << c.params;
  }
  EXPECT_EQ(last_line(), "No autosaved drawings are waiting to be recovered.");
  // FILEDIA 0: a typed command asks for its file on the command line; the interface's
  // own ids still show their dialogs.
  app->session.settings.filedia = false;
  for (const char* id : {"open", "recover", "exportpdf", "appload", "ap"}) {
    install();
    EXPECT_EQ(handle_ui_command(*app, id, base::JsonValue()).kind, K::NotHandled) << id;
    EXPECT_EQ(dialog(), nullptr) << id;
  }
  install();
  EXPECT_EQ(handle_ui_command(*app, "ui.open", base::JsonValue()).kind, K::Done);
  EXPECT_NE(dialog(), nullptr);
  app->session.settings.filedia = true;
  // The user's file dialog never answers the assistant: a drawing without a file is not
  // saved through one, and the engine refuses the file command instead.
  install();
  {
    const engine::AssistantScope on_its_behalf(true);
    EXPECT_EQ(handle_ui_command(*app, "qsave", base::JsonValue()).kind, K::NotHandled);
    EXPECT_EQ(handle_ui_command(*app, "ui.saveas", base::JsonValue()).kind, K::Failed);
  }
  EXPECT_EQ(dialog(), nullptr);
  for (const char* line : {"QSAVE", "saveas", "EXPORTPDF", "open", "recover", "ap", "ui.open", "ui.newtemplate"}) {
    auto [request, waiter] = new_ui_request("cmdline.input", Json{{"text", line}}, true);
    ControlOutcome outcome = run_control_request(*app, request);
    const auto* now = std::get_if<ReplyNow>(&outcome);
    ASSERT_NE(now, nullptr) << line;
    const Json& answer = now->answer.get();
    EXPECT_EQ(answer["ok"], false) << line << answer;
    EXPECT_NE(answer.value("error", "").find("Scrivel can't do that"), std::string::npos) << line << answer;
    EXPECT_EQ(dialog(), nullptr) << line;
    EXPECT_FALSE(drawing().path) << line;
  }
}

TEST_F(FileFlows, SaveDialogsSuggestTheDrawingsNameInItsFolder) {
  settings.save_format = SaveFormat::Dwg;
  struct Case {
    const char* id;
    std::optional<fs::path> file;  // the drawing's file; none: the sample, never saved
    std::string name;
    std::string folder;
  };
  const Case cases[] = {
      {"saveas", dir / "Part.dxf", "Part.dwg", dir.string()},
      {"saveas", dir / "Part.step", "Part.step", dir.string()},
      {"saveas", dir / "gone" / "Part.DXF", "Part.dwg", ""},  // its folder no longer there
      {"saveas", std::nullopt, "Bracket.dwg", ""},
      {"exportpdf", dir / "Part.dxf", "Part.pdf", dir.string()},
      {"exportpdf", std::nullopt, "Bracket.pdf", ""},
  };
  for (const Case& c : cases) {
    install();
    if (c.file) saved_as(*c.file);
    else ASSERT_EQ(handle_ui_command(*app, "ui.sample", base::JsonValue()).kind, K::Done);
    ASSERT_EQ(handle_ui_command(*app, c.id, base::JsonValue()).kind, K::Done) << c.id;
    ASSERT_NE(dialog(), nullptr) << c.id;
    EXPECT_EQ(dialog()->file_name, c.name) << c.id;
    EXPECT_EQ(dialog()->folder, c.folder) << c.id;
  }
  // The dialog speaks the interface's language.
  const ScopedInterfaceLanguage german("de");
  install();
  ASSERT_EQ(handle_ui_command(*app, "exportpdf", base::JsonValue()).kind, K::Done);
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(dialog()->title, "Als PDF exportieren");
}

// The default version goes with a drawing's first file only; a script's Save As with a
// path is the engine's, written at once without a dialog.
TEST_F(FileFlows, TheFirstSaveIsWrittenInTheDefaultVersion) {
  settings.save_version = "2013";
  const fs::path first = dir / "first.dxf";
  answer_dialogs_with(first);
  start_command_from_ui(*app, "qsave");
  ASSERT_TRUE(settle([&] { return fs::exists(first); }));
  EXPECT_EQ(drawing().path, first.string());
  EXPECT_NE(file_text(first).find("AC1027"), std::string::npos);

  settings.save_version = "2000";
  const fs::path second = dir / "second.dxf";
  answer_dialogs_with(second);
  start_command_from_ui(*app, "saveas");
  ASSERT_TRUE(settle([&] { return fs::exists(second); }));
  EXPECT_EQ(file_text(second).find("AC1015"), std::string::npos);

  install();
  const fs::path scripted = dir / "scripted.dxf";
  ASSERT_TRUE(run_command_from_ui(*app, "saveas", Json{{"path", scripted.string()}}));
  EXPECT_TRUE(fs::exists(scripted));
  EXPECT_EQ(dialog(), nullptr);
}

TEST_F(FileFlows, ChosenFilesGoToTheirCommands) {
  ASSERT_TRUE(engine::submit_typed_line(app->session, "LINE 0,0 10,10 "));
  const fs::path pdf = dir / "out.pdf";
  answer_dialogs_with(pdf);
  ASSERT_EQ(handle_ui_command(*app, "exportpdf", base::JsonValue()).kind, K::Done);
  ASSERT_TRUE(settle([&] { return fs::exists(pdf); }));
  EXPECT_EQ(last_line(), "Plotted to " + pdf.string());
  // A file that cannot be written is reported on the command line too.
  const fs::path unwritable = pdf / "inside-a-file.pdf";
  answer_dialogs_with(unwritable);
  ASSERT_EQ(handle_ui_command(*app, "exportpdf", base::JsonValue()).kind, K::Done);
  ASSERT_TRUE(settle([&] { return last_line() != "Plotted to " + pdf.string(); }));
  EXPECT_FALSE(fs::exists(unwritable));
  EXPECT_EQ(last_line().find("Plotted to"), std::string::npos) << last_line();
  EXPECT_EQ(std::ranges::count(app->session.history, last_line()), 1) << last_line();
  ASSERT_NE(app->status_notice.text, std::nullopt);
  EXPECT_EQ(*app->status_notice.text, last_line());

  // A template makes a new drawing; the sample made here serves as one.
  const fs::path templ = dir / "base.dxf";
  ASSERT_TRUE(run_command_from_ui(*app, "saveas", Json{{"path", templ.string()}}));
  const std::size_t before = app->session.documents.size();
  answer_dialogs_with(templ);
  ASSERT_EQ(handle_ui_command(*app, "ui.newtemplate", base::JsonValue()).kind, K::Done);
  ASSERT_TRUE(settle([&] { return app->session.documents.size() == before + 1; }));
  EXPECT_FALSE(drawing().path);

  // RECOVER opens what it reads as a drawing of its own and puts it first in the list.
  app->flags.start_tab = true;
  answer_dialogs_with(templ);
  ASSERT_EQ(handle_ui_command(*app, "recover", base::JsonValue()).kind, K::Done);
  ASSERT_TRUE(settle([&] { return app->session.documents.size() == before + 2; }));
  EXPECT_FALSE(app->flags.start_tab);

  // APPLOAD: the routine file answers the command's own prompt, and its folder is where
  // the next dialog starts.
  fs::create_directories(dir / "lisp");
  const fs::path routine = dir / "lisp" / "mark.lsp";
  std::ofstream(routine) << "(setq qz-flows-mark 42)\n";
  answer_dialogs_with(routine);
  ASSERT_EQ(handle_ui_command(*app, "ap", base::JsonValue()).kind, K::Done);
  ASSERT_TRUE(settle([&] { return settings.last_lisp_dir.has_value(); }));
  EXPECT_EQ(settings.last_lisp_dir, (dir / "lisp").string());
  EXPECT_TRUE(engine::submit_typed_line(app->session, "(princ qz-flows-mark)"));
  EXPECT_NE(last_line().find("42"), std::string::npos) << last_line();
  install();
  ASSERT_EQ(handle_ui_command(*app, "appload", base::JsonValue()).kind, K::Done);
  EXPECT_EQ(dialog()->folder, (dir / "lisp").string());
}

// A prompt that wants a file opens the dialog once, and the frame that opens it waits
// for it; the chosen file answers it as typed, a cancel as Enter; with FILEDIA 0 the
// prompt waits for the name to be typed.
TEST_F(FileFlows, AFilePromptIsAnsweredFromTheDialog) {
  const fs::path script = dir / "mark.scr";
  std::ofstream(script) << "(setq qz-script-mark 7)\n";
  answer_dialogs_with(script);
  ASSERT_TRUE(engine::submit_typed_line(app->session, "SCRIPT"));
  app->services.finish_background_work(*app);  // one frame: the file is taken in it
  const std::optional<engine::Prompt> after = engine::active_prompt(app->session);
  EXPECT_FALSE(after && after->file_request);
  ASSERT_TRUE(settle([&] { return !app->session.running && app->session.pending_inputs.empty(); }));
  EXPECT_TRUE(engine::submit_typed_line(app->session, "(princ qz-script-mark)"));
  EXPECT_NE(last_line().find('7'), std::string::npos) << last_line();

  // Cancelled: Enter, which ends SCRIPT; the dialog program ran once.
  const fs::path asked = dir / "asked";
  const fs::path cancel = dir / "cancel.sh";
  std::ofstream(cancel) << "#!/bin/sh\necho x >> '" << asked.string() << "'\nexit 1\n";
  fs::permissions(cancel, fs::perms::owner_all);
  install(cancel.string());
  ASSERT_TRUE(engine::submit_typed_line(app->session, "SCRIPT"));
  ASSERT_TRUE(settle([&] { return !app->session.running; }));
  for (int i = 0; i < 5; ++i) app->services.finish_background_work(*app);
  EXPECT_EQ(file_text(asked), "x\n");

  install();  // the in-window dialog: it shows until answered
  app->session.settings.filedia = false;
  ASSERT_TRUE(engine::submit_typed_line(app->session, "SCRIPT"));
  app->services.finish_background_work(*app);
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_TRUE(app->session.running);
  app->session.settings.filedia = true;
  app->services.finish_background_work(*app);
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(dialog()->filters, (std::vector<FileFilter>{{"SCR files", {"scr"}}}));
}

// A file chosen in the dialog, which has already asked whether to replace it, is not
// asked about again on the command line.
TEST_F(FileFlows, AFileReplacedThroughTheDialogIsNotAskedAboutAgain) {
  const fs::path points = dir / "points.txt";
  std::ofstream(points) << "old\n";
  ASSERT_TRUE(engine::submit_typed_line(app->session, "POINT"));
  ASSERT_TRUE(engine::submit_typed_line(app->session, "1,2,10"));
  if (app->session.running) engine::cancel_command(app->session);
  answer_dialogs_with(points);
  ASSERT_TRUE(engine::submit_typed_line(app->session, "SURVEYEXPORT"));
  ASSERT_TRUE(engine::submit_typed_line(app->session, "L"));
  ASSERT_TRUE(engine::submit_typed_line(app->session, ""));
  ASSERT_TRUE(engine::submit_typed_line(app->session, ""));  // PENZD
  ASSERT_TRUE(settle([&] { return !app->session.running; })) << last_line();
  EXPECT_EQ(file_text(points), "1,1.000,2.000,10.000,\r\n");
}

TEST_F(FileFlows, TheSampleIsANewBracketShownWhole) {
  app->flags.start_tab = true;
  ASSERT_EQ(handle_ui_command(*app, "ui.sample", base::JsonValue()).kind, K::Done);
  EXPECT_EQ(drawing().title, "Bracket");
  EXPECT_FALSE(drawing().path);
  EXPECT_FALSE(app->flags.start_tab);
  EXPECT_TRUE(app->zoom_extents_pending);
}

}  // namespace
}  // namespace quodra::ui
