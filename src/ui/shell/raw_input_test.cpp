#include "ui/shell/raw_input.h"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

#include "engine/session/operations.h"
#include "ui/cmdline/command_line.h"
#include "ui/menus/keyboard_shortcuts.h"
#include "ui/shell/app_state.h"
#include "ui/shell/keys.h"
#include "ui/shell/window_frame.h"

namespace quodra::ui {
namespace {

KeyEvent key(int code, bool pressed, KeyRole role = KeyRole::Other) { return KeyEvent{code, 0, role, pressed, false, {}}; }

// A running routine holds typing back, unless the assistant is at work on the drawing or
// several drawings are being closed.
TEST(RawInput, ARunningRoutineIsBusyOnlyOutsideTheAssistantAndTheClosing) {
  auto app = new_app_state(engine::new_session());
  EXPECT_FALSE(input_must_wait(*app));
  app->session.lisp_running = true;
  EXPECT_TRUE(input_must_wait(*app));
  app->assistant_turn = AssistantTurn{};
  EXPECT_FALSE(input_must_wait(*app));
  app->assistant_turn.reset();
  app->exit_after_close_flow = true;
  EXPECT_FALSE(input_must_wait(*app));
}

TEST(RawInput, TabBecomesTextOnlyWithoutAFocusedField) {
  auto app = new_app_state(engine::new_session());
  std::vector<RawEvent> events = {key(9, true, KeyRole::Tab), key(9, false, KeyRole::Tab), key(65, true)};
  std::vector<RawEvent> focused = events;
  raw_input_hook(*app, events, false);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(std::get<TextEvent>(events[0]).code_point, U'\t');
  EXPECT_EQ(std::get<KeyEvent>(events[1]).key, 65);
  raw_input_hook(*app, focused, true);
  EXPECT_EQ(focused.size(), 3u);
  EXPECT_EQ(app->input_batch, 2u);
}

// Escape with a modifier is another key combination: it is left for whoever answers it.
TEST(RawInput, OnlyEscapeWithoutModifiersIsConsumed) {
  struct Case {
    Modifiers held;
    bool pressed;
    bool consumed;
  };
  const Case cases[] = {
      {{}, true, true},
      {{.caps = true}, true, true},  // a lock, not a modifier
      {{}, false, false},            // a release
      {{.shift = true}, true, false},
      {{.ctrl = true}, true, false},
      {{.alt = true}, true, false},
      {{.super = true}, true, false},
  };
  for (const Case& c : cases) {
    std::vector<RawEvent> events = {key(65, true), KeyEvent{kKeyEscape, 0, KeyRole::Escape, c.pressed, false, c.held}};
    EXPECT_EQ(consume_escape(events), c.consumed) << c.held.shift << c.held.ctrl << c.held.alt << c.held.super;
    EXPECT_EQ(events.size(), c.consumed ? 1u : 2u);
    EXPECT_EQ(std::get<KeyEvent>(events[0]).key, 65);
  }
}

TEST(RawInput, MenuEventsFeedOneStepPerFrame) {
  auto app = new_app_state(engine::new_session());
  app->menu_events = {key(65, true), key(65, false), key(66, true), key(66, false)};
  std::vector<RawEvent> frame;
  raw_input_hook(*app, frame, true);
  EXPECT_EQ(frame.size(), 2u);
  EXPECT_TRUE(app->menu_events_fed);
  std::vector<RawEvent> same_frame;
  raw_input_hook(*app, same_frame, true);
  EXPECT_TRUE(same_frame.empty());  // the build has not cleared the flag yet
  app->menu_events_fed = false;
  raw_input_hook(*app, same_frame, true);
  EXPECT_EQ(std::get<KeyEvent>(same_frame[0]).key, 66);

  app->menu_events = {PointerButtonEvent{5, 6, 0, true, Modifiers{true}}};
  app->menu_events_fed = false;
  std::vector<RawEvent> click;
  raw_input_hook(*app, click, true);
  ASSERT_EQ(click.size(), 3u);
  EXPECT_EQ(std::get<PointerMoveEvent>(click[0]).x, 5);
  EXPECT_TRUE(std::get<ModifierEvent>(click[1]).modifiers.ctrl);
}

TEST(RawInput, InjectedModifiersAreReplayedInTheNextPlainFrame) {
  auto app = new_app_state(engine::new_session());
  queue_injected_events(*app, {key(70, true)}, std::nullopt, Modifiers{true});
  std::vector<RawEvent> frame = {ModifierEvent{Modifiers{false, true}}};
  raw_input_hook(*app, frame, true);
  EXPECT_EQ(frame.size(), 2u);
  ASSERT_TRUE(app->replay_event);
  EXPECT_TRUE(app->replay_event->shift);
  std::vector<RawEvent> next;
  raw_input_hook(*app, next, true);
  ASSERT_EQ(next.size(), 1u);
  EXPECT_TRUE(std::get<ModifierEvent>(next[0]).modifiers.shift);
}

TEST(RawInput, InputIsHeldWhileAControlRequestWaitsAndEscapeDropsIt) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  ASSERT_TRUE(engine::start_command(app->session, "line"));
  std::vector<RawEvent> typing = {key(65, true)};
  raw_input_hook(*app, typing, true);
  EXPECT_EQ(typing.size(), 1u);  // a running command takes the user's input
  app->waiting_control_request = WaitingControlRequest{};
  std::vector<RawEvent> frame = {key(65, true), PointerMoveEvent{1, 2}};
  raw_input_hook(*app, frame, true);
  EXPECT_EQ(frame.size(), 1u);  // the move passes, the key waits
  EXPECT_EQ(app->held_input.size(), 1u);
  std::vector<RawEvent> escape = {key(256, true, KeyRole::Escape)};
  raw_input_hook(*app, escape, true);
  EXPECT_TRUE(app->held_input.empty());
  EXPECT_FALSE(app->session.running);

  app->waiting_control_request.reset();
  app->held_input.emplace_back(1, key(66, true));
  std::vector<RawEvent> later = {key(67, true)};
  raw_input_hook(*app, later, true);
  ASSERT_EQ(later.size(), 2u);
  EXPECT_EQ(std::get<KeyEvent>(later[0]).key, 66);  // released in order, before the new input
  EXPECT_TRUE(app->held_input_released);
}

TEST(RawInput, PointerInputWhileASaveRunsIsWithheldAndNeverDeliveredLater) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  bool saving = true;
  app->services.background_save_running = [&](const AppState&) { return saving; };
  constexpr int kLeft = 0, kMiddle = 2;
  std::vector<RawEvent> frame = {PointerButtonEvent{300, 300, kLeft, true, {}}, ScrollEvent{0, 1},
                                 PointerButtonEvent{300, 300, kMiddle, true, {}}, key(65, true),
                                 PointerMoveEvent{310, 300}};
  raw_input_hook(*app, frame, true);
  ASSERT_EQ(frame.size(), 1u);  // the move passes; the key waits; the rest is gone
  EXPECT_TRUE(std::holds_alternative<PointerMoveEvent>(frame[0]));
  EXPECT_EQ(app->held_input.size(), 1u);
  // The save ends: the typing comes back, the releases of the withheld presses do not.
  saving = false;
  std::vector<RawEvent> after = {PointerButtonEvent{300, 300, kLeft, false, {}},
                                 PointerButtonEvent{300, 300, kMiddle, false, {}}};
  raw_input_hook(*app, after, true);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(std::get<KeyEvent>(after[0]).key, 65);
  EXPECT_TRUE(app->withheld_buttons.empty());
}

TEST(RawInput, WhileOtherWorkRunsTheWheelTheMiddleButtonAndTheWindowButtonsWork) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  app->waiting_control_request = WaitingControlRequest{};
  app->window_frame = std::make_shared<WindowFrame>();
  app->window.inner_size = [] { return std::pair{1200.0f, 800.0f}; };
  std::vector<RawEvent> frame = {ScrollEvent{0, 1}, PointerButtonEvent{600, 400, 2, true, {}},
                                 PointerButtonEvent{1190, 10, 0, true, {}},  // close
                                 PointerButtonEvent{600, 400, 0, true, {}}, PointerButtonEvent{2, 400, 0, true, {}}};
  raw_input_hook(*app, frame, true);
  ASSERT_EQ(frame.size(), 4u);  // all but the press on the drawing; the left edge resizes
  EXPECT_EQ(std::get<PointerButtonEvent>(frame[3]).x, 2);
  // With the system's frame the program's own caption is not there.
  app->window_frame->decorations = true;
  std::vector<RawEvent> framed = {PointerButtonEvent{1190, 10, 0, true, {}}};
  raw_input_hook(*app, framed, true);
  EXPECT_TRUE(framed.empty());
}

TEST(RawInput, WhileASaveRunsTheCaptionTakesAnyButtonButOnlyThePrimaryResizes) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  app->services.background_save_running = [](const AppState&) { return true; };
  app->window_frame = std::make_shared<WindowFrame>();
  app->window_frame->drag_area = dock::ScreenRect{0, 0, 1062, 30};
  app->window_frame->drag_area_buttons = {dock::ScreenRect{100, 0, 130, 30}};
  app->window.inner_size = [] { return std::pair{1200.0f, 800.0f}; };
  struct Case {
    const char* what;
    double x, y;
    int button;
    bool passes;
  };
  const Case cases[] = {
      {"right press on the caption", 500, 15, kMouseButtonRight, true},
      {"right press on the caption buttons", 1190, 10, kMouseButtonRight, true},
      {"right press on a caption control", 110, 15, kMouseButtonRight, false},
      {"right press on the drawing", 600, 400, kMouseButtonRight, false},
      {"right press on the left border", 2, 400, kMouseButtonRight, false},
      {"primary press on the left border", 2, 400, kMouseButtonLeft, true},
  };
  for (const Case& c : cases) {
    app->withheld_buttons.clear();
    std::vector<RawEvent> frame = {PointerButtonEvent{c.x, c.y, c.button, true, {}}};
    raw_input_hook(*app, frame, true);
    EXPECT_EQ(frame.size() == 1, c.passes) << c.what;
    EXPECT_EQ(app->withheld_buttons.empty(), c.passes) << c.what;
  }
}

TEST(RawInput, WhileWorkRunsACompositionWaitsWithTheTypingAndATouchZoomActsLikeTheWheel) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  bool saving = false;
  app->services.background_save_running = [&](const AppState&) { return saving; };
  app->waiting_control_request = WaitingControlRequest{};
  std::vector<RawEvent> frame = {CompositionEvent{"ka", 2}, TouchZoomEvent{2, 10, 10}, TextEvent{U'x'}};
  raw_input_hook(*app, frame, true);
  ASSERT_EQ(frame.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<TouchZoomEvent>(frame[0]));
  EXPECT_EQ(app->held_input.size(), 2u);
  saving = true;
  std::vector<RawEvent> during_save = {TouchZoomEvent{2, 10, 10}};
  raw_input_hook(*app, during_save, true);
  EXPECT_TRUE(during_save.empty());
  // The work is done: the composition comes back before what it committed.
  saving = false;
  app->waiting_control_request.reset();
  std::vector<RawEvent> after;
  raw_input_hook(*app, after, true);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(std::get<CompositionEvent>(after[0]).text, "ka");
  EXPECT_EQ(std::get<TextEvent>(after[1]).code_point, U'x');
  // The canvas and the in-canvas editor read them from the frame's events.
  EXPECT_EQ(command_line_state(*app).frame_events.size(), 2u);
}

TEST(RawInput, EscapeWhileBusyCancelsTheCommandAndClearsTheTypedLine) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  ASSERT_TRUE(engine::start_command(app->session, "line"));
  app->waiting_control_request = WaitingControlRequest{};
  command_line_state(*app).line = "10,1";
  command_line_state(*app).option_rows.push_back({CmdRect{0, 0, 40, 18}, "Undo"});
  std::vector<RawEvent> escape = {key(256, true, KeyRole::Escape)};
  raw_input_hook(*app, escape, true);
  EXPECT_TRUE(escape.empty());
  EXPECT_FALSE(app->session.running);
  EXPECT_EQ(command_line_state(*app).line, "");
  EXPECT_TRUE(command_line_state(*app).option_rows.empty());
}

TEST(RawInput, EscapeStopsALispRunGoingOnOverFrames) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  app->session.interactive = true;
  (void)engine::submit_typed_line(app->session, "(while t)");
  ASSERT_TRUE(app->session.lisp_yielded);
  command_line_state(*app).line = "typed";
  std::vector<RawEvent> frame = {key(65, true), key(256, true, KeyRole::Escape)};
  raw_input_hook(*app, frame, true);
  EXPECT_FALSE(app->session.lisp_running);
  EXPECT_TRUE(app->held_input.empty()) << "what was typed while it ran goes with it";
  EXPECT_EQ(command_line_state(*app).line, "");
  EXPECT_EQ(app->session.history.back(), "; error: Function cancelled");
}

// While work holds the typing back, the quit key asks to close as the window's close
// button does (the close flow waits for the work), and an Esc after it, which stops the
// work and drops the typing, keeps the close asked for.
TEST(RawInput, TheQuitKeyWhileWorkRunsAsksToCloseAsTheCloseButtonDoes) {
  KeyEvent quit = key(81, true);  // Ctrl+Q
  quit.modifiers.ctrl = true;
  for (const bool lisp : {false, true}) {
    SCOPED_TRACE(lisp ? "a LISP run" : "a save");
    auto app = new_app_state(engine::new_session());
    engine::new_drawing_document(app->session, true);
    bool saving = !lisp;
    app->services.background_save_running = [&](const AppState&) { return saving; };
    if (lisp) {
      app->session.interactive = true;
      (void)engine::submit_typed_line(app->session, "(while t)");
      ASSERT_TRUE(app->session.lisp_yielded);
    }
    std::vector<RawEvent> typed = {key(65, true), quit, key(256, true, KeyRole::Escape)};
    raw_input_hook(*app, typed, true);
    EXPECT_TRUE(app->close_requested);
    EXPECT_TRUE(app->held_input.empty());
    EXPECT_FALSE(app->session.lisp_running);
    saving = false;
  }
  // With nothing at work the key is the shortcut, taken in its turn.
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  std::vector<RawEvent> idle = {quit};
  raw_input_hook(*app, idle, true);
  EXPECT_FALSE(app->close_requested);
  ASSERT_EQ(idle.size(), 1u);
}

TEST(RawInput, TypingHeldDuringASaveIsReplayedAKeyAFrameWithItsRelease) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  bool saving = true;
  app->services.background_save_running = [&](const AppState&) { return saving; };
  // L and I let go during the save, N still down when it ends.
  std::vector<RawEvent> busy = {key(76, true), TextEvent{U'l'}, key(76, false), key(73, true), TextEvent{U'i'},
                                key(73, false), key(78, true), TextEvent{U'n'}};
  raw_input_hook(*app, busy, true);
  ASSERT_EQ(busy.size(), 2u);  // the releases pass
  EXPECT_EQ(app->held_input.size(), 6u);
  saving = false;
  std::vector<std::vector<RawEvent>> frames;
  for (int f = 0; f < 4; ++f) {
    std::vector<RawEvent> frame;
    if (f == 0) frame = {key(257, true)};  // Enter, typed while the replay runs, waits its turn
    raw_input_hook(*app, frame, true);
    frames.push_back(std::move(frame));
  }
  const auto word = [](const RawEvent& e) {
    if (const auto* k = std::get_if<KeyEvent>(&e)) return (k->pressed ? "+" : "-") + std::to_string(k->key);
    return "'" + std::string(1, char(std::get<TextEvent>(e).code_point));
  };
  std::vector<std::string> seen;
  for (const auto& frame : frames) {
    std::string words;
    for (const RawEvent& e : frame) words += (words.empty() ? "" : " ") + word(e);
    seen.push_back(words);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"+76 'l -76", "+73 'i -73", "+78 'n", "+257"}));
  EXPECT_TRUE(app->held_input.empty());
}

TEST(RawInput, EscapeDuringTheReplayDropsTheRestWithoutCancelling) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  ASSERT_TRUE(engine::start_command(app->session, "line"));
  app->held_input.emplace_back(1, key(65, true));
  app->held_input.emplace_back(1, key(66, true));
  std::vector<RawEvent> frame = {key(256, true, KeyRole::Escape)};
  raw_input_hook(*app, frame, true);
  ASSERT_EQ(frame.size(), 1u);  // the Esc goes on to the command
  EXPECT_TRUE(app->held_input.empty());
  EXPECT_TRUE(app->session.running);
}

TEST(RawInput, TypingAfterADeferredControlRequestWaitsForIt) {
  auto app = new_app_state(engine::new_session());
  app->held_input.emplace_back(1, TextEvent{U'a'});
  app->held_input.emplace_back(3, TextEvent{U'b'});
  app->deferred_control_requests.emplace_back(2, UiRequest{});
  std::vector<RawEvent> frame;
  raw_input_hook(*app, frame, true);
  ASSERT_EQ(frame.size(), 1u);
  EXPECT_EQ(std::get<TextEvent>(frame[0]).code_point, U'a');
  app->deferred_control_requests.clear();
  std::vector<RawEvent> next;
  raw_input_hook(*app, next, true);
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(std::get<TextEvent>(next[0]).code_point, U'b');
}

// A burst typed on a slow frame: the Enter that closes a dialog, then a command and its
// Enter. The command line gets the keys in the frames the toolkit gets them, so the keys
// after the dialog's Enter reach it once the dialog has let the keyboard go; taken all in
// the dialog's frame, they were dropped there.
TEST(RawInput, KeysTypedOnASlowFrameReachTheCommandLineInTheToolkitsFrames) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  std::vector<RawEvent> burst = {key(kKeyEnter, true), key(kKeyEnter, false)};
  for (char c : std::string_view("line")) {
    const int code = kKeyA + (c - 'a');
    burst.insert(burst.end(), {key(code, true), TextEvent{char32_t(c)}, key(code, false)});
  }
  burst.insert(burst.end(), {key(kKeyEnter, true), key(kKeyEnter, false)});
  InputFrames frames;
  std::vector<RawEvent> toolkit;
  for (int frame = 0; frame < 20; ++frame) {
    std::vector<RawEvent> events = frame == 0 ? burst : std::vector<RawEvent>{};
    raw_input_hook(*app, events, frame == 0, &frames, frame * 0.5);
    EXPECT_EQ(command_line_state(*app).frame_events.size(), events.size()) << frame;
    toolkit.insert(toolkit.end(), events.begin(), events.end());
    // The dialog holds the keyboard in the first frame only: its Enter closes it.
    command_line_keys(*app, std::exchange(command_line_state(*app).frame_events, {}), frame > 0);
  }
  EXPECT_EQ(toolkit.size(), burst.size());
  EXPECT_EQ(command_line_prompt_view(*app).label, "LINE");
}

// Each frame's events as short words: "+27" a press of key 27, "-27" its release, "'x"
// the text x, "move" a pointer move, "b0+" and "b0-" a press and a release of button 0;
// "[b0]" ends a frame that shows button 0 down.
std::vector<std::string> frames_of(std::vector<std::vector<RawEvent>> batches, int frames) {
  InputFrames input;
  std::vector<std::string> out;
  for (int f = 0; f < frames; ++f) {
    std::string words;
    for (const RawEvent& e : input.take(f < int(batches.size()) ? batches[std::size_t(f)] : std::vector<RawEvent>{})) {
      if (!words.empty()) words += ' ';
      if (const auto* k = std::get_if<KeyEvent>(&e)) words += (k->pressed ? "+" : "-") + std::to_string(k->key);
      else if (const auto* t = std::get_if<TextEvent>(&e)) words += "'" + std::string(1, char(t->code_point));
      else if (const auto* b = std::get_if<PointerButtonEvent>(&e))
        words += "b" + std::to_string(b->button) + (b->pressed ? "+" : "-");
      else if (const auto* c = std::get_if<CompositionEvent>(&e)) words += "~" + c->text;
      else if (std::holds_alternative<TouchZoomEvent>(e)) words += "pinch";
      else words += "move";
    }
    if (input.shown_down(0)) words += words.empty() ? "[b0]" : " [b0]";
    out.push_back(words);
  }
  return out;
}

RawEvent click(int button, bool down) { return PointerButtonEvent{0, 0, button, down, {}}; }

TEST(InputFrames, EveryPressIsDownForAFrameAndTypingKeepsItsOrder) {
  using B = std::vector<RawEvent>;
  using F = std::vector<std::string>;
  const struct {
    const char* what;
    std::vector<B> batches;
    F frames;
  } cases[] = {
      {"a quick tap", {B{key(256, true), key(256, false)}}, F{"+256", "-256", ""}},
      {"a chord let go at once",
       {B{key(341, true), key(83, true), key(83, false), key(341, false)}},
       F{"+341 +83", "-83 -341", ""}},
      {"two taps, then text, with a pointer move beside",
       {B{key(259, true), key(259, false), PointerMoveEvent{1, 2}, key(259, true), key(259, false), TextEvent{U'x'}}},
       F{"+259 move", "-259", "+259", "-259 'x", ""}},
      {"text before the tap is not held", {B{TextEvent{U'a'}, key(259, true), key(259, false)}}, F{"'a +259", "-259"}},
      {"a key held over frames", {B{key(65, true)}, B{}, B{key(65, false)}}, F{"+65", "", "-65"}},
      {"Shift let go in the frame Right went down waits, so that Right is seen with Shift held",
       {B{key(340, true)}, B{key(262, true), key(340, false), key(262, false), key(341, true)}},
       F{"+340", "+262", "-340 -262 +341", ""}},
      {"a fast double click in one frame",
       {B{click(0, true), click(0, false), click(0, true), click(0, false)}},
       F{"b0+ b0- [b0]", "", "b0+ b0- [b0]", ""}},
      {"the second click in the frame after the first",
       {B{click(0, true), click(0, false)}, B{click(0, true), click(0, false)}},
       F{"b0+ b0- [b0]", "", "b0+ b0- [b0]", ""}},
      {"a press held over frames and its release are not delayed",
       {B{click(0, true)}, B{}, B{click(0, false)}},
       F{"b0+ [b0]", "[b0]", "b0-", ""}},
      {"a click right after typing waits behind the typing",
       {B{key(65, true), TextEvent{U'a'}, key(65, false), key(66, true), TextEvent{U'b'}, key(66, false),
          click(0, true), click(0, false)}},
       F{"+65 'a", "-65 +66 'b", "-66 b0+ b0- [b0]", ""}},
      {"a composition and its commit keep their place behind a waiting key, a touch zoom does not wait",
       {B{key(65, true), key(65, false), CompositionEvent{"k", 1}, TouchZoomEvent{1.5, 3, 4}, TextEvent{U'K'}}},
       F{"+65 pinch", "-65 ~k 'K", ""}},
      {"typing after a waiting click waits behind it and for the frame after it, a move does not",
       {B{click(0, true), click(0, false), click(0, true), PointerMoveEvent{5, 5}, TextEvent{U'a'}, click(1, true),
          click(0, false)}},
       F{"b0+ b0- move [b0]", "", "b0+ [b0]", "'a b1+ b0-", ""}},
      {"a key typed right after a click, and a modifier let go after it, wait for the next frame",
       {B{key(341, true), click(0, true), click(0, false), key(341, false), key(78, true), TextEvent{U'n'},
          key(78, false)}},
       F{"+341 b0+ b0- [b0]", "-341 +78 'n", "-78", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(frames_of(c.batches, int(c.frames.size())), c.frames) << c.what;
}

TEST(InputFrames, EachFrameShowsThePointerWhereItsButtonChanged) {
  // One slow frame took a click on Discard, a move to Add and a click there: each click
  // must be seen where it was made, not where the pointer went after it.
  const auto at = [](double x, bool down) { return RawEvent{PointerButtonEvent{x, 5, 0, down, {}}}; };
  InputFrames input;
  std::vector<std::optional<std::array<double, 2>>> shown;
  for (auto batch : {std::vector<RawEvent>{at(10, true), at(11, false), PointerMoveEvent{40, 5, true}, at(40, true),
                                           at(40, false)},
                     std::vector<RawEvent>{}, std::vector<RawEvent>{}, std::vector<RawEvent>{}, std::vector<RawEvent>{}}) {
    (void)input.take(batch, 0);
    shown.push_back(input.shown_pointer());
  }
  using P = std::array<double, 2>;
  const std::vector<std::optional<P>> want{P{10, 5}, P{11, 5}, P{40, 5}, P{40, 5}, std::nullopt};
  EXPECT_EQ(shown, want);

  // A press held over frames shows its release where it was let go; moves alone leave
  // the pointer to the window system.
  InputFrames held;
  (void)held.take({at(1, true)}, 0);
  (void)held.take({PointerMoveEvent{7, 5, true}}, 0);
  EXPECT_EQ(held.shown_pointer(), std::nullopt);
  (void)held.take({at(9, false)}, 0);
  EXPECT_EQ(held.shown_pointer(), (P{9, 5}));
}

TEST(InputFrames, ADoubleClickHeldBackBySlowFramesIsTimedFromItsArrival) {
  // Frames of 200 ms: the toolkit sees the two presses of a quick double click 400 ms
  // apart, past its double-click time, unless it allows for the wait.
  {
    InputFrames input;
    (void)input.take({click(0, true), click(0, false), click(0, true), click(0, false)}, 10.0);
    EXPECT_EQ(input.double_click_allowance(), 0.0);
    (void)input.take({}, 10.2);
    auto third = input.take({}, 10.4);
    ASSERT_FALSE(third.empty());
    EXPECT_TRUE(std::get<PointerButtonEvent>(third.front()).pressed);
    EXPECT_NEAR(input.double_click_allowance(), 0.4, 1e-9);
    (void)input.take({}, 10.6);
    EXPECT_EQ(input.double_click_allowance(), 0.0);
  }
  // Two presses that each came in their own frame, or that both waited as long, are as
  // far apart as their frames; a press that waited less than the one before allows nothing.
  const struct {
    const char* what;
    std::vector<std::pair<double, std::vector<RawEvent>>> frames;
    double allowance;  // in the last frame
  } cases[] = {
      {"no wait", {{1.0, {click(0, true), click(0, false)}}, {1.2, {}}, {1.4, {click(0, true)}}}, 0.0},
      {"both waited alike",
       {{1.0, {click(0, true), click(0, false), click(0, true), click(0, false)}},
        {1.1, {}},
        {1.2, {click(0, true), click(0, false)}},
        {1.3, {}},
        {1.4, {}}},
       0.0},
      {"another button's wait counts for itself",
       {{1.0, {click(1, true), click(1, false), click(1, true), click(1, false)}},
        {1.1, {}},
        {1.2, {}},
        {1.3, {click(0, true)}}},
       0.0},
  };
  for (const auto& c : cases) {
    InputFrames input;
    for (const auto& [at, batch] : c.frames) (void)input.take(batch, at);
    EXPECT_NEAR(input.double_click_allowance(), c.allowance, 1e-9) << c.what;
  }
}

}  // namespace
}  // namespace quodra::ui
