// Routines the assistant wrote, offered under their chat steps and kept as commands
// through `routine.keep` against a routines folder of the test's own; then listed,
// renamed and deleted from the kept routines list.
#include "ui/palettes/assistant/routine_keep.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "doc/drawing.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "ui/frame/frame_logic.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/palettes/assistant/assistant_chat.h"
#include "ui/palettes/assistant/kept_routines_list.h"
#include "ui/shell/app_state.h"
#include "ui/shell/pointer_frames_for_tests.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {
namespace {

namespace fs = std::filesystem;

// Goes through reported_routine, as a worker's report would. The code makes one LINE from (0,0) to
// (7,0), so each run adds exactly one entity. A refused report is recorded as a failure and gives
// an empty routine, so the test goes on without reading an empty optional.
lisp::Routine drawing_routine(std::string name) {
  auto r = reported_routine(name, "(defun " + name + " () (entmake '((0 . \"LINE\") (10 0 0) (11 7 0))) (princ))",
                            "draws a line of 7", "");
  EXPECT_TRUE(r) << name;
  return r.value_or(lisp::Routine{});
}

// The tool name is what attach_recorded_routine looks for, and a state of 1 is what it accepts as
// success.
chat::Activity routine_step(std::uint8_t state) { return chat::Activity{"routine", "", state, {}, {}, {}}; }

// Gives each test a session, chats and a routines folder of its own. The folder's name joins the
// process id and the test's name, so tests running side by side in several processes don't see
// each other's files.
struct KeptRoutines : ::testing::Test {
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  std::map<std::uint64_t, DrawingChat> chats;
  fs::path folder = fs::temp_directory_path() /
                    ("quodra_ui_routines_" + std::to_string(::getpid()) + "_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());

  KeptRoutines() {
    // Needed before chat() or entities() is called, as both follow the current document without
    // checking it.
    engine::new_drawing_document(app->session, true);
    // Clears what an earlier run may have left under the same process id and test name.
    fs::remove_all(folder);
    fs::create_directories(folder);
    app->session.routines_folder = folder;
  }
  ~KeptRoutines() override { fs::remove_all(folder); }

  // Creates the chat on first use, under the same document id by which step_routine looks it up.
  DrawingChat& chat() { return chats[app->session.current_document()->id]; }
  std::size_t step = 0;  ///< the last offer's place in the chat
  // A finished "routine" step carrying the routine, as the assistant's events leave it.
  RecordedRoutine& offer(std::string name) {
    // Opens a new exchange, so a new offer leaves the offers made before it alone.
    push_chat_item(chat(), chat::Instruction{"make a routine", {}});
    push_chat_item(chat(), routine_step(1));
    attach_recorded_routine(chat(), drawing_routine(std::move(name)));
    step = chat().items.size() - 1;
    auto& activity = std::get<chat::Activity>(chat().items.back());
    EXPECT_TRUE(activity.routine);
    // Refers into the chat's list, so a test reads it before it pushes the next offer.
    return *activity.routine;
  }
  std::size_t entities() { return app->session.current_document()->drawing->model.count(); }
};

TEST_F(KeptRoutines, AFreeNameIsKeptAndTypingItRunsTheRoutine) {
  RecordedRoutine& r = offer("Seven");
  EXPECT_EQ(r.routine.name, "SEVEN") << "the name as the engine records it";
  // Without a name the routine is kept under its own.
  keep_step_routine(*app, chats, step, std::nullopt);
  ASSERT_TRUE(std::holds_alternative<keep_state::Kept>(r.keep)) << r.error.value_or("");
  EXPECT_EQ(std::get<keep_state::Kept>(r.keep).name, "SEVEN");
  EXPECT_TRUE(fs::exists(folder / "SEVEN.lsp"));

  // Typed in small letters although the file is SEVEN.lsp: the command line finds the routine
  // whatever the case.
  ASSERT_TRUE(submit_command_line(*app, "seven"));
  // Gives the typed command frames to run in before the entities are counted.
  for (int i = 0; i < 5; ++i) app_logic_frame(*app);
  EXPECT_EQ(entities(), 1u) << "the typed name runs the kept routine";
}

TEST_F(KeptRoutines, ATakenNameAsksForAnotherUntilOneIsFree) {
  // LINE is a command of the program, so the name is taken before any routine has been kept.
  RecordedRoutine& r = offer("LINE");
  keep_routine(*app, chats, r.id, std::nullopt);
  auto* naming = std::get_if<keep_state::Naming>(&r.keep);
  ASSERT_TRUE(naming) << r.error.value_or("");
  EXPECT_EQ(naming->name, "LINE");
  EXPECT_EQ(naming->message, "A command or another routine already has the name LINE.");
  EXPECT_TRUE(r.focus_request);
  // In English the template gives back the sentence its value was taken from.
  EXPECT_EQ(assistant_notice_text(naming->message), naming->message);

  // An invalid name keeps what was typed; a taken one comes back upper case.
  keep_routine(*app, chats, r.id, "9lives");
  naming = std::get_if<keep_state::Naming>(&r.keep);
  ASSERT_TRUE(naming);
  // Validation refuses a leading digit, so there is no clash to recognise and the text stays
  // exactly as typed.
  EXPECT_EQ(naming->name, "9lives");
  EXPECT_NE(naming->message.find("starting with a letter"), std::string::npos) << naming->message;
  // The spaces are trimmed and the name validated to CIRCLE before it is compared with the error,
  // so the clash is recognised and the field shows the engine's spelling.
  keep_routine(*app, chats, r.id, " circle ");
  naming = std::get_if<keep_state::Naming>(&r.keep);
  ASSERT_TRUE(naming);
  EXPECT_EQ(naming->name, "CIRCLE");
  EXPECT_EQ(naming->message, "A command or another routine already has the name CIRCLE.");

  // The same routine goes from Naming straight to Kept once a name is free.
  keep_routine(*app, chats, r.id, " drawseven ");
  ASSERT_TRUE(std::holds_alternative<keep_state::Kept>(r.keep));
  EXPECT_EQ(std::get<keep_state::Kept>(r.keep).name, "DRAWSEVEN");
  EXPECT_TRUE(fs::exists(folder / "DRAWSEVEN.lsp"));

  // A second offer of a kept name asks again; Cancel goes back to the offer.
  RecordedRoutine& again = offer("DrawSeven");
  keep_step_routine(*app, chats, step, std::nullopt);
  // Here the name is taken by the routine kept just before, not by a command.
  ASSERT_TRUE(std::holds_alternative<keep_state::Naming>(again.keep));
  cancel_step_routine_name(*app, chats, step);
  EXPECT_TRUE(std::holds_alternative<keep_state::Idle>(again.keep));
}

TEST_F(KeptRoutines, TheKeepAndCancelRowWrapsInANarrowPanel) {
  RecordedRoutine& r = offer("LINE");
  // The state is set directly, as only the drawing is under test and no command has to run.
  r.keep = keep_state::Naming{"LINE", "A command or another routine already has the name LINE."};
  std::vector<AssistantPanelAction> actions;
  // At 400 both buttons fit on one line; at 60 Cancel has to go under Keep.
  for (const float width : {400.0f, 60.0f}) {
    testing::PointerFrames ui(*app, {width, 400});
    ui.body = [&] { show_routine_keep_section(*app, r, step, false, actions); };
    ui.build();
    ui.build();
    const ObservedElement* keep = ui.find("Keep", "button");
    const ObservedElement* cancel = ui.find("Cancel", "button");
    ASSERT_TRUE(keep && cancel) << width;
    if (width > 100) {
      EXPECT_EQ(cancel->top, keep->top);
      EXPECT_GT(cancel->left, keep->left + keep->width);
    } else {
      // One point of slack, so the check doesn't hang on rounding.
      EXPECT_GT(cancel->top, keep->top + keep->height - 1) << "Cancel goes under Keep";
      EXPECT_EQ(cancel->left, keep->left);
    }
  }
  // Nothing was clicked or typed, so drawing alone must not have queued a request.
  EXPECT_TRUE(actions.empty());
}

TEST_F(KeptRoutines, OtherFailuresStayUnderTheOffer) {
  RecordedRoutine& r = offer("SEVEN");
  // Without a folder the command fails for a reason other than the name.
  app->session.routines_folder.reset();
  keep_routine(*app, chats, r.id, std::nullopt);
  // No name was given and the error is no name clash, so keep_routine leaves the state alone and
  // sets only the error.
  EXPECT_TRUE(std::holds_alternative<keep_state::Idle>(r.keep));
  EXPECT_EQ(r.error, "Quodra has no routines folder.");
  // That id was never handed out, so the call returns before it runs any command.
  keep_routine(*app, chats, r.id + 1000, std::nullopt);  // no such routine: nothing happens
}

TEST_F(KeptRoutines, OnlyTheNewestSucceededStepTakesTheRoutine) {
  DrawingChat c;
  // An empty chat has no step to carry the routine, and none is made up for it.
  attach_recorded_routine(c, drawing_routine("A"));
  EXPECT_TRUE(c.items.empty());
  // State 0 is not a success, so the step must stay without a routine.
  push_chat_item(c, routine_step(0));
  attach_recorded_routine(c, drawing_routine("A"));
  EXPECT_FALSE(std::get<chat::Activity>(c.items.back()).routine) << "a failed step";

  // Offers of the same name in this exchange go, unless being named or kept; earlier
  // exchanges keep theirs.
  c.items.clear();
  // From here the items are: 0 an offer, 1 an instruction, 2 to 5 the steps added through
  // step_with.
  push_chat_item(c, routine_step(1));
  attach_recorded_routine(c, drawing_routine("A"));
  push_chat_item(c, chat::Instruction{"again", {}});
  auto step_with = [&](const char* name) {
    push_chat_item(c, routine_step(1));
    attach_recorded_routine(c, drawing_routine(name));
  };
  // Returns the optional itself by reference, so the test can both change a state and see that a
  // routine is gone.
  auto routine_at = [&](std::size_t i) -> std::optional<RecordedRoutine>& {
    return std::get<chat::Activity>(c.items[i]).routine;
  };
  step_with("a");
  step_with("B");
  // Marked as kept before the next offer of the same name arrives; left idle, it would be dropped
  // then.
  routine_at(2)->keep = keep_state::Kept{"A"};
  step_with("a");
  // Attached to item 5, it sends the search back over the exchange: item 4 is idle with the same
  // name and is dropped, 3 has another name, 2 is kept, and the instruction at 1 ends the search
  // before 0.
  step_with("A");
  EXPECT_TRUE(routine_at(0)) << "before the user's instruction";
  EXPECT_TRUE(routine_at(2)) << "kept";
  EXPECT_TRUE(routine_at(3)) << "another name";
  EXPECT_FALSE(routine_at(4)) << "the older offer of the same name";
  ASSERT_TRUE(routine_at(5));
  const std::uint64_t id = routine_at(5)->id;
  // Item 5 is still the newest routine step and already carries a routine, so the call changes
  // nothing.
  attach_recorded_routine(c, drawing_routine("A"));
  EXPECT_EQ(routine_at(5)->id, id) << "a step carries one routine";
  // Inputs that are not valid JSON make the whole report no routine.
  EXPECT_FALSE(reported_routine("A", "(defun A () 1)", "", "{not json"));
  // A name that starts with a digit is refused when the report is read.
  EXPECT_FALSE(reported_routine("1A", "(defun 1A () 1)", "", ""));
}

TEST_F(KeptRoutines, TheListRenamesAndDeletesAfterAsking) {
  for (const char* name : {"SEVEN", "EIGHT"}) keep_routine(*app, chats, offer(name).id, std::nullopt);
  KeptRoutinesListState list;
  sync_kept_routines(list, app->session.routines);
  ASSERT_EQ(list.routines.size(), 2u);
  // SEVEN was kept first but comes second: the list is in the order of names, not of keeping.
  EXPECT_EQ(list.routines[1].name, "SEVEN");
  EXPECT_EQ(list.routines[1].does, "draws a line of 7");

  // The test queues requests as a drawn row would, then carries them out; the last argument tells
  // whether a turn is running.
  list.requests = {routine_request::Rename{list.routines[1]}};
  run_routine_requests(*app, list, false);
  ASSERT_TRUE(list.rename);
  EXPECT_EQ(kept_row_mode(list, "SEVEN"), KeptRowMode::Rename);
  EXPECT_EQ(kept_row_mode(list, "Seven"), KeptRowMode::Normal) << "names compare byte for byte";

  // The new name comes first, then the routine it is for. EIGHT is taken, so the refusal is filed
  // under SEVEN and its field stays open.
  list.requests = {routine_request::RenameTo{"eight", "SEVEN"}};
  run_routine_requests(*app, list, false);
  ASSERT_TRUE(list.message);
  EXPECT_EQ(list.message->first, "SEVEN");
  EXPECT_EQ(list.message->second, "A command or another routine already has the name EIGHT.");
  EXPECT_TRUE(list.rename) << "a refused name stays in the field";

  // Trimmed and turned to upper case like a name given when keeping: " lucky7 " becomes LUCKY7.
  list.requests = {routine_request::RenameTo{" lucky7 ", "SEVEN"}};
  run_routine_requests(*app, list, false);
  EXPECT_FALSE(list.rename);
  EXPECT_FALSE(list.message);
  EXPECT_TRUE(fs::exists(folder / "LUCKY7.lsp"));
  EXPECT_FALSE(fs::exists(folder / "SEVEN.lsp"));
  // The list is current again without another sync_kept_routines call, and LUCKY7 still sorts
  // after EIGHT.
  ASSERT_EQ(list.routines.size(), 2u);
  EXPECT_EQ(list.routines[1].name, "LUCKY7");

  // Delete asks first; Keep leaves the routine, Delete removes it.
  list.requests = {routine_request::AskDelete{"EIGHT"}};
  run_routine_requests(*app, list, false);
  // Asking only changes the row's mode; the file is still there until Delete itself is carried
  // out.
  EXPECT_EQ(kept_row_mode(list, "EIGHT"), KeptRowMode::ConfirmDelete);
  list.requests = {routine_request::KeepIt{}};
  run_routine_requests(*app, list, false);
  EXPECT_EQ(kept_row_mode(list, "EIGHT"), KeptRowMode::Normal);
  EXPECT_TRUE(fs::exists(folder / "EIGHT.lsp"));
  // Both requests stand in one list and are carried out in order, the question first and then the
  // deletion.
  list.requests = {routine_request::AskDelete{"EIGHT"}, routine_request::Delete{"EIGHT"}};
  run_routine_requests(*app, list, false);
  EXPECT_FALSE(fs::exists(folder / "EIGHT.lsp"));
  ASSERT_EQ(list.routines.size(), 1u);

  // Run starts the routine as typed; not while a turn runs.
  list.requests = {routine_request::Run{list.routines[0]}};
  // With a turn running, Run gives a message instead of starting the routine, and the drawing
  // stays empty.
  run_routine_requests(*app, list, true);
  ASSERT_TRUE(list.message);
  EXPECT_EQ(list.message->second, kAssistantWorking);
  EXPECT_EQ(entities(), 0u);
  list.requests = {routine_request::Run{list.routines[0]}};
  run_routine_requests(*app, list, false);
  for (int i = 0; i < 5; ++i) app_logic_frame(*app);
  // LUCKY7 still holds the code of SEVEN, which makes one line per run.
  EXPECT_EQ(entities(), 1u);
}

// The assistant panel's list shows the description's first line beside the name; the options
// page's rows (the shared body with the flag left off) the day kept.
TEST(KeptRoutineRows, TheRowTextFollowsItsHost) {
  auto app = new_app_state(engine::new_session());
  testing::PointerFrames ui(*app);
  // The line break in the description shows whether a row takes only its first line.
  const std::vector<KeptRoutine> routines = {{"short", "Draws a box\nsecond line", "2026-01-05"}};
  app->session.routines = {{"short", "", {}}};
  KeptRoutinesListState panel{.routines = routines};
  std::vector<RoutineRequest> requests;
  struct Case {
    bool in_panel;
    std::vector<std::string> shown, not_shown;
  };
  // The panel case also rules out "Draws a box second line", which would appear if the break were
  // merely replaced by a space.
  for (const Case& c : {Case{true, {"short", "Draws a box"}, {"2026-01-05", "Draws a box second line"}},
                        Case{false, {"short", "2026-01-05"}, {"Draws a box"}}}) {
    ui.body = [&] {
      // The panel draws through its list, while the options page calls the shared body directly
      // with a default view.
      if (c.in_panel) kept_routines_list(*app, panel);
      else kept_routines_body(*app, routines, KeptRowsView{}, requests);
    };
    ui.build();
    for (const std::string& text : c.shown) EXPECT_TRUE(ui.find(text, "text")) << text << c.in_panel;
    for (const std::string& text : c.not_shown) EXPECT_FALSE(ui.find(text, "text")) << text << c.in_panel;
    const ObservedElement* run = ui.find("Run", "button");
    ASSERT_TRUE(run);
    EXPECT_GE(run->left, 300) << "the buttons start at the column";
  }
}

// In a narrow panel every row's buttons stay inside it: a short row's move left, a row whose
// description fills the width puts them under its text.
TEST(KeptRoutineRows, ButtonsStayInANarrowPanel) {
  auto app = new_app_state(engine::new_session());
  const float width = 360;
  testing::PointerFrames ui(*app, {width, 400});
  // A hundred wide letters need more than the panel's 360 points, so no room is left for buttons
  // beside the text.
  const std::string long_text(100, 'w');
  app->session.routines = {{"LONGNAMEDROUTINE", "", {}}};
  KeptRoutinesListState panel{.routines = {{"LONGNAMEDROUTINE", long_text, ""}}};
  ui.body = [&] { kept_routines_list(*app, panel); };
  ui.build();
  const ObservedElement* text = ui.find(long_text, "text");
  ASSERT_TRUE(text);
  // Each button is checked, as one could run past the edge while the others fit.
  for (const char* caption : {"Run", "Rename", "Delete"}) {
    const ObservedElement* b = ui.find(caption, "button");
    ASSERT_TRUE(b) << caption;
    EXPECT_LE(b->left + b->width, width) << caption;
    EXPECT_GE(b->top, text->top + text->height - 1) << caption << " under the text";
  }
  // The session and the list are changed together, so both name the same routine when the next
  // frame is built.
  app->session.routines = {{"TICK", "", {}}};
  panel.routines = {{"TICK", "draws a tick", ""}};
  ui.build();
  const ObservedElement* run = ui.find("Run", "button");
  const ObservedElement* tick = ui.find("TICK", "text");
  ASSERT_TRUE(run && tick);
  EXPECT_LE(ui.find("Delete", "button")->left + ui.find("Delete", "button")->width, width);
  // A button whose top lies above the text's bottom edge shares its line, whatever their
  // difference in height.
  EXPECT_LT(run->top, tick->top + tick->height) << "on the text's line";
}

TEST(KeptRoutinesReport, NamesTheFilesThatAreNoRoutinesAndTheOnesOverTheLimit) {
  // With no bad files and none over the limit there are no lines at all.
  EXPECT_TRUE(kept_routines_report({}, 0).empty());
  // The second argument counts the routines over the limit, not all that were found.
  EXPECT_EQ(kept_routines_report({"a.lsp", "b.lsp"}, 1000),
            (std::vector<std::string>{"Not routines: a.lsp, b.lsp",
                                      "1000 more routines were not loaded. The limit is 200."}));
}

// Notices travel in English and are shown in the interface language: the templated ones
// carry their value into the translated sentence.
TEST(AssistantNotices, AreShownInTheInterfaceLanguage) {
  // Sets German for this test only; the scope object must stay alive until the last notice is
  // compared.
  ScopedInterfaceLanguage german("de");
  // The pairs with a count follow its parsing: "+05" loses its sign and reads as 0, then 5; "five"
  // fails at its first letter; a lone "+" leaves no digits. The last two come back in English,
  // unchanged.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"We sent a code to ann@example.com.", "Wir haben einen Code an ann@example.com gesendet."},
      {"We sent a code to .", "We sent a code to ."},  // nothing to fill in
      {"Too many tries. Wait +05 minutes and try again.", "Zu viele Versuche. Warten Sie 5 Minuten und versuchen Sie es erneut."},
      {"Too many tries. Wait five minutes and try again.", "Too many tries. Wait five minutes and try again."},
      {"Too many tries. Wait + minutes and try again.", "Too many tries. Wait + minutes and try again."},
      {"Something else entirely.", "Something else entirely."},
      {"Stopped.", "Gestoppt."},
      // A catalogue key that is no notice of the assistant stays as it came.
      {"Cancel", "Cancel"},
      // The three menu-path notices are looked up under keys that write ">".
      {"Sign in from Options \xE2\x96\xB8 Account to use Scrivel.",
       "Melden Sie sich unter Optionen > Konto an, um Scrivel zu verwenden."},
  };
  for (const auto& [notice, shown] : cases) EXPECT_EQ(assistant_notice_text(notice), shown) << notice;
  // The value holds a period of its own, but only the closing one is the suffix: 24 characters
  // less 18 and 1 leave 5.
  EXPECT_EQ(notice_template_value("We sent a code to {email}.", "We sent a code to a@b.c."), "a@b.c");
}

}  // namespace
}  // namespace quodra::ui
