#include "ui/cmdline/command_line.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "base/utf8.h"
#include "doc/drawing.h"
#include "engine/session/operations.h"
#include "ui/cmdline/layout.h"
#include "ui/documents/document_services.h"
#include "ui/documents/file_dialogs.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"
#include "ui/shell/keys.h"
#include "ui/shell/run_commands.h"
#include "ui/shell/ui_commands.h"
#include "ui/shell/workspace_switches.h"

#include <nlohmann/json.hpp>

namespace quodra::ui {
namespace {

struct CommandLineTest : ::testing::Test {
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  CommandLineState& cl = command_line_state(*app);

  CommandLineTest() { engine::new_drawing_document(app->session, true); }

  void type(std::string_view text) { command_line_type(*app, text); }
  void press(std::string_view key) { ASSERT_TRUE(command_line_press(*app, key)); }
  std::size_t entities() const { return app->session.current_document()->drawing->model.count(); }
  doc::Handle first_handle() const {
    doc::Handle h;
    app->session.current_document()->drawing->model.for_each([&](const doc::Entity& e) { h = e.handle; });
    return h;
  }
  std::string running() const { return app->session.running ? app->session.running->name : ""; }
};

TEST_F(CommandLineTest, TypedLineWithBlanksAsEnterDrawsALine) {
  type("LINE 0,0 10,10");
  press("enter");
  EXPECT_EQ(entities(), 1u);
  EXPECT_EQ(running(), "line");
  press("enter");
  EXPECT_EQ(running(), "");
  // An alias reaches its command the same way.
  type("l 0,0 5,0 ");
  type(" ");
  EXPECT_EQ(entities(), 2u);
  EXPECT_EQ(running(), "");
  EXPECT_EQ(cl.recall_list, (std::vector<std::string>{"LINE", "l"}));
}

TEST_F(CommandLineTest, RecallStepsThroughEarlierLines) {
  for (std::string_view word : {"zzfirst", "zzsecond"}) {
    type(word);
    press("enter");
  }
  const std::pair<std::string_view, std::string_view> steps[] = {
      {"up", "zzsecond"}, {"up", "zzfirst"}, {"up", "zzfirst"}, {"down", "zzsecond"}, {"down", ""}};
  for (const auto& [key, line] : steps) {
    press(key);
    EXPECT_EQ(cl.line, line) << key;
  }
  EXPECT_FALSE(cl.recall.has_value());
}

TEST_F(CommandLineTest, RecallKeepsTheNewest200IdleLines) {
  for (int i = 0; i < 205; ++i) {
    type("zz" + std::to_string(i));
    press("enter");
  }
  type("   ");  // blanks alone at the idle prompt are Enters, not lines
  ASSERT_EQ(cl.recall_list.size(), kRecallLimit);
  EXPECT_EQ(cl.recall_list.front(), "zz5");
  EXPECT_EQ(cl.recall_list.back(), "zz204");
  // Answers to a prompt are not recalled.
  type("line ");
  type("1,1 ");
  EXPECT_EQ(cl.recall_list.back(), "line");
  EXPECT_EQ(cl.recent_answers, (std::vector<std::string>{"1,1"}));
}

TEST_F(CommandLineTest, TabCompletesAndEnterFallsBackToTheFirstSuggestion) {
  type("circl");
  press("tab");
  EXPECT_EQ(cl.line, "CIRCLE");
  cl.line = "circl x";
  press("tab");
  EXPECT_EQ(cl.line, "circl x");
  cl.line.clear();
  type("circl");
  press("enter");
  EXPECT_EQ(running(), "circle");
  press("escape");
  EXPECT_EQ(running(), "");
}

TEST_F(CommandLineTest, TabCompletesAKeptRoutineName) {
  app->session.routines = {engine::RoutineFile{"ZzSeven", "", {}}};
  type("zzse");
  press("tab");
  EXPECT_EQ(cl.line, "ZzSeven");
}

TEST_F(CommandLineTest, EditingKeys) {
  type("ab\xE2\x82\xAC");  // the euro sign is three bytes
  press("backspace");
  EXPECT_EQ(cl.line, "ab");
  press("escape");
  EXPECT_EQ(cl.line, "");
  press("backspace");
  EXPECT_EQ(cl.line, "");
  EXPECT_FALSE(command_line_press(*app, "f13").has_value());
}

TEST_F(CommandLineTest, BlankIsTextOnlyAtATextPrompt) {
  type("script ");
  ASSERT_EQ(running(), "script");
  type("my file");
  EXPECT_EQ(cl.line, "my file");
  press("escape");
  EXPECT_EQ(running(), "");
}

// A switch typed with its new value on one line: the blanks stay in the line, so Enter
// sends it whole. Another word still takes a blank as Enter.
TEST_F(CommandLineTest, BlanksAfterASwitchWordAreText) {
  for (std::string_view typed : {"WSCURRENT Tool Sets", "MenuBar 1", "wscurrent  ribbon"}) {
    type(typed);
    EXPECT_EQ(cl.line, typed);
    press("escape");
  }
  type("wscurrentx ");
  EXPECT_EQ(cl.line, "") << "a longer word is not the switch";
}

// A word's blank starts its command at once; a JSON object typed as the next line still
// makes the two one structured call, and the command the word started gives way to it.
TEST_F(CommandLineTest, AJsonObjectAfterACommandWordIsOneStructuredCall) {
  type("tolerance ");
  ASSERT_TRUE(app->session.running);
  type(R"({"at":[0,0], "symbol":"flatness", "tol1":0.05, "line2":{"symbol":"true position", "datums":["A"]}})");
  press("enter");  // its blanks were text
  EXPECT_FALSE(app->session.running);
  EXPECT_EQ(entities(), 1u);
  // An answer of any other kind is the started command's own.
  type("tolerance ");
  type("flatness ");
  ASSERT_TRUE(app->session.running);
  type(R"({"at":[0,0]})");
  press("enter");
  EXPECT_TRUE(app->session.running);  // the first tolerance took it as a value
  press("escape");
  EXPECT_EQ(entities(), 1u);
}

// A LISP expression is one token to the session: its blanks must not end the line
// before it closes. Parentheses inside its strings do not count.
TEST_F(CommandLineTest, BlanksInsideAnOpenLispExpressionAreText) {
  const struct {
    std::string_view typed;  // ends with the blank after the closing parenthesis
    std::string_view echoed;
  } cases[] = {
      {"(+ 1 2) ", "3"},
      {"!(* 2 (+ 1 2)) ", "6"},
      {"(strcat \"a) (\" \"b\\\" (c\") ", "\"a) (b\\\" (c\""},
  };
  for (const auto& c : cases) {
    type(c.typed.substr(0, c.typed.size() - 1));
    EXPECT_EQ(cl.line, c.typed.substr(0, c.typed.size() - 1));
    type(" ");  // after the closing parenthesis a blank is Enter again
    EXPECT_EQ(cl.line, "") << c.typed;
    ASSERT_FALSE(app->session.history.empty());
    EXPECT_EQ(app->session.history.back(), c.echoed) << c.typed;
  }
  // At a point prompt the expression is the answer.
  type("line (list 0 0) (list 3 4)  ");
  EXPECT_EQ(entities(), 1u);
  EXPECT_EQ(running(), "");
}

TEST_F(CommandLineTest, OptionChipsCycleAndSubmit) {
  type("circle ");
  ASSERT_EQ(running(), "circle");
  press("down");
  ASSERT_TRUE(cl.option_chips);
  ASSERT_EQ(cl.option_chips->keywords.size(), 3u);
  press("up");
  EXPECT_EQ(cl.option_chips->highlighted, 2u);
  press("down");
  EXPECT_EQ(cl.option_chips->highlighted, 0u);
  const std::string first = cl.option_chips->keywords[0];
  const std::string before = engine::prompt_line(app->session);
  press("enter");
  EXPECT_FALSE(cl.option_chips);
  EXPECT_EQ(running(), "circle");
  EXPECT_NE(engine::prompt_line(app->session), before) << first;
  // Escape closes the chips and leaves the command running.
  press("down");
  if (cl.option_chips) {
    press("escape");
    EXPECT_FALSE(cl.option_chips);
    EXPECT_EQ(running(), "circle");
  }
}

TEST_F(CommandLineTest, DeleteWithAnEmptyLineErasesTheSelection) {
  type("line 0,0 1,1  ");
  ASSERT_EQ(entities(), 1u);
  engine::set_selection(app->session, {first_handle()});
  type("x");
  press("delete");  // a typed line keeps the selection
  EXPECT_EQ(entities(), 1u);
  press("escape");
  engine::set_selection(app->session, {first_handle()});
  press("delete");
  EXPECT_EQ(entities(), 0u);
}

TEST_F(CommandLineTest, KeysWaitWhileAWidgetHasTheKeyboardOrTheAssistantWorks) {
  const RawEvent text = TextEvent{U'z'};
  command_line_keys(*app, std::span(&text, 1), false);
  EXPECT_EQ(cl.line, "");
  app->assistant_turn = AssistantTurn{};
  command_line_keys(*app, std::span(&text, 1), true);
  EXPECT_EQ(cl.line, "");
  app->assistant_turn.reset();
  // The raw-input hook keeps key and text events in their order for the frame.
  std::vector<RawEvent> events = {TextEvent{U'a'}, KeyEvent{kKeyBackspace, 0, KeyRole::Other, true, false, {}},
                                  KeyEvent{kKeyBackspace, 0, KeyRole::Other, false, false, {}},
                                  PointerMoveEvent{1, 1}, TextEvent{U'b'}};
  keep_command_line_events(*app, events);
  EXPECT_EQ(cl.frame_events.size(), 4u);
  command_line_keys(*app, cl.frame_events, true);
  EXPECT_EQ(cl.line, "b");
}

TEST(CommandLineKeys, AFocusedControlKeepsTheArrowsAndSpace) {
  const auto key = [](int code) { return RawEvent(KeyEvent{code, 0, KeyRole::Other, true, false, {}}); };
  struct Case {
    std::vector<RawEvent> events;
    std::size_t left;  // events the command line still gets
    bool typed;
    bool enter_presses = false;  // the focused control is a button
  };
  const Case cases[] = {
      {{key(kKeyUp), key(kKeyDown), key(kKeyLeft), key(kKeyRight)}, 0, false},
      {{key(kKeySpace), TextEvent{U' '}}, 0, false},  // Space would be Enter at the command line
      {{key(kKeyEnter), key(kKeyTab)}, 2, false},
      {{key(kKeyEnter), key(kKeyKpEnter), key(kKeyTab)}, 1, false, true},  // the button's, not a repeated command
      {{key(kKeyDown), TextEvent{U'l'}, key(kKeyBackspace)}, 2, true},
      {{key(kKeyEscape)}, 1, true},  // which the command line answers too
  };
  for (const Case& c : cases) {
    std::vector<RawEvent> events = c.events;
    EXPECT_EQ(leave_keys_to_controls(events, c.enter_presses), c.typed);
    EXPECT_EQ(events.size(), c.left);
  }
}

TEST_F(CommandLineTest, HistoryToggleAndRowsGoThroughTheirCommands) {
  EXPECT_EQ(run_command_from_ui(*app, "ui.toggle.history", nlohmann::json::object())->get(), (nlohmann::json{{"on", true}}));
  EXPECT_TRUE(command_line_prompt_view(*app).history_expanded);
  EXPECT_EQ(ui_command_checked_state(*app, "ui.toggle.history"), true);  // the menu's check mark
  EXPECT_EQ(run_command_from_ui(*app, "ui.cmdline.lines", nlohmann::json{{"lines", 40}})->get(),
            (nlohmann::json{{"lines", kMaxHistoryRows}}));
  EXPECT_EQ(cl.history_rows, kMaxHistoryRows);
  // A value that is no row count changes nothing and tells the count.
  for (const nlohmann::json& bad : {nlohmann::json(-1), nlohmann::json("5"), nlohmann::json(2.5)})
    EXPECT_EQ(run_command_from_ui(*app, "ui.cmdline.lines", nlohmann::json{{"lines", bad}})->get(),
              (nlohmann::json{{"lines", kMaxHistoryRows}}))
        << bad;
  EXPECT_EQ(run_command_from_ui(*app, "ui.toggle.history", nlohmann::json::object())->get(), (nlohmann::json{{"on", false}}));
}

TEST_F(CommandLineTest, ViewShowsLabelPromptKeywordsAndDefault) {
  type("circle ");
  CommandLineView v = command_line_prompt_view(*app);
  EXPECT_TRUE(v.prompt_shown);
  EXPECT_EQ(v.label, "CIRCLE");
  EXPECT_FALSE(v.prompt.empty());
  EXPECT_EQ(v.keywords.size(), 3u);
  type("ab");
  EXPECT_EQ(command_line_prompt_view(*app).line, "ab");
  // A transparent ZOOM over it reads as nested; back at CIRCLE, the mark goes.
  (void)engine::submit_typed_line(app->session, "'zoom");
  ASSERT_TRUE(app->session.suspended);
  EXPECT_EQ(command_line_prompt_view(*app).label, ">>ZOOM");
  (void)engine::submit_typed_line(app->session, "all");
  ASSERT_FALSE(app->session.suspended);
  EXPECT_EQ(command_line_prompt_view(*app).label, "CIRCLE");
}

// Save As from the command line, with the documents' services in place and every file
// dialog drawn in the window, so that what it asks can be seen.
struct SaveAsTest : CommandLineTest {
  std::filesystem::path dir;

  SaveAsTest() {
    install_document_services(*app, nullptr, std::nullopt);
    dir = std::filesystem::temp_directory_path() /
          ("quodra-saveas-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir / "with blank");
  }
  ~SaveAsTest() override { std::filesystem::remove_all(dir); }

  // The save runs in the background; the frame takes its end.
  bool saved(const std::filesystem::path& path) {
    for (int i = 0; i < 500; ++i) {
      app->services.finish_background_work(*app);
      if (std::filesystem::exists(path) && !app->services.background_save_running(*app)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  const FileDialogRequest* dialog() const { return app->services.in_window_file_dialog(*app); }
};

TEST_F(SaveAsTest, ANameTypedAfterSaveAsIsSavedUnder) {
  const std::filesystem::path path = dir / "with blank" / "a b.dxf";
  type("SAVEAS " + path.string());
  EXPECT_EQ(cl.line, "SAVEAS " + path.string());  // its blanks stay in the line
  press("enter");
  EXPECT_EQ(cl.line, "");
  ASSERT_TRUE(saved(path));
  EXPECT_EQ(app->session.current_document()->path, path.string());
  EXPECT_EQ(dialog(), nullptr);
  std::ifstream in(path);
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(base::trim_unicode(first), "0");
}

TEST_F(SaveAsTest, SaveAsAloneOpensTheFileDialogUnlessFileDialogsAreOff) {
  for (std::string_view typed : {"saveas", "SAVEAS "}) {
    type(typed);
    press("enter");
    ASSERT_NE(dialog(), nullptr) << typed;
    EXPECT_EQ(dialog()->kind, FileDialogKind::Save);
    EXPECT_EQ(running(), "");
    install_document_services(*app, nullptr, std::nullopt);  // a fresh dialog layer for the next form
  }

  // FILEDIA 0: the name is asked on the command line, and blanks are part of it.
  app->session.settings.filedia = false;
  type("SAVEAS");
  press("enter");
  EXPECT_EQ(dialog(), nullptr);
  CommandLineView v = command_line_prompt_view(*app);
  EXPECT_TRUE(v.prompt_shown);
  EXPECT_EQ(v.label, "SAVEAS");
  EXPECT_EQ(v.prompt, "Enter file name");
  const std::filesystem::path path = dir / "with blank" / "typed name.dxf";
  type(path.string());
  EXPECT_EQ(cl.line, path.string());
  press("enter");
  EXPECT_FALSE(command_line_prompt_view(*app).prompt_shown);
  ASSERT_TRUE(saved(path));
  // A name without an extension (a word such as FILEDIA) is saved as the DXF file it is.
  type("SAVEAS");
  press("enter");
  type((dir / "FILEDIA").string());
  press("enter");
  ASSERT_TRUE(saved(dir / "FILEDIA.dxf"));
  EXPECT_FALSE(std::filesystem::exists(dir / "FILEDIA"));
  EXPECT_EQ(app->session.current_document()->path, (dir / "FILEDIA.dxf").string());

  // Escape gives the question up; so does an empty answer, and neither saves.
  type("saveas");
  press("enter");
  press("escape");
  EXPECT_FALSE(command_line_prompt_view(*app).prompt_shown);
  type("zzz ");  // a blank is Enter again
  EXPECT_EQ(cl.line, "");
  type("saveas");
  press("enter");
  press("enter");
  EXPECT_FALSE(command_line_prompt_view(*app).prompt_shown);
  EXPECT_EQ(app->session.history.back(), "*Cancel*");
}

// A drawing that has no file yet is saved as SAVEAS alone saves it: by the dialog, or
// with FILEDIA 0 by the name typed; from then on QSAVE writes that file unasked.
TEST_F(SaveAsTest, QuickSaveOfANewDrawingAsksForItsName) {
  start_command_from_ui(*app, "qsave");  // as Ctrl+S and the menus start it
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(dialog()->kind, FileDialogKind::Save);
  install_document_services(*app, nullptr, std::nullopt);

  app->session.settings.filedia = false;
  type("QSAVE");
  press("enter");
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_EQ(command_line_prompt_view(*app).prompt, "Enter file name");
  const std::filesystem::path path = dir / "first.dxf";
  type(path.string());
  press("enter");
  ASSERT_TRUE(saved(path));
  EXPECT_EQ(app->session.current_document()->path, path.string());

  std::filesystem::remove(path);
  type("LINE 0,0 10,10  ");
  start_command_from_ui(*app, "qsave");
  EXPECT_FALSE(command_line_prompt_view(*app).prompt_shown);
  ASSERT_TRUE(saved(path));
  EXPECT_EQ(app->session.current_document()->path, path.string());
}

// The field shows a switch's question exactly as the history writes it: one closing
// blank, no second colon.
TEST_F(CommandLineTest, ThePendingSwitchQuestionIsShownAsItIs) {
  UiState ui = default_ui_state();
  SwitchPrompt asked = SwitchPrompt::Menubar;
  app->services.pending_prompt = [&](const AppState&) { return pending_prompt_text(ui, asked); };
  const auto shown = [&] {
    std::string text;
    for (const PromptPiece& p : prompt_pieces(command_line_prompt_view(*app))) text += p.text;
    return text;
  };
  EXPECT_EQ(shown(), "Enter new value for MENUBAR <1>: ");
  asked = SwitchPrompt::Wscurrent;
  EXPECT_EQ(shown(), "Enter new value for WSCURRENT <Tool Sets>: ");
  asked = SwitchPrompt::None;
  EXPECT_EQ(shown(), "Type a command");
}

// A routine that writes its whole prompt, options and colon included, is asked once.
TEST_F(CommandLineTest, ARoutinesWholePromptIsShownOnce) {
  type("(initget \"Yes No\") (getkword \"Value or [Yes/No]: \")");
  press("enter");
  std::string text;
  for (const PromptPiece& p : prompt_pieces(command_line_prompt_view(*app))) text += p.text;
  EXPECT_EQ(text, "Value or [Yes/No]:");
}

}  // namespace
}  // namespace quodra::ui
