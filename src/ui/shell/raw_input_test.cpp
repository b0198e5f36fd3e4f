#include "ui/shell/raw_input.h"

#include <gtest/gtest.h>

#include "engine/session/operations.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {
namespace {

KeyEvent key(int code, bool pressed, KeyRole role = KeyRole::Other) { return KeyEvent{code, 0, role, pressed, false, {}}; }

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

TEST(RawInput, EscapeStopsALispRunGoingOnOverFrames) {
  auto app = new_app_state(engine::new_session());
  engine::new_drawing_document(app->session, true);
  app->session.interactive = true;
  (void)engine::submit_typed_line(app->session, "(while t)");
  ASSERT_TRUE(app->session.lisp_yielded);
  std::vector<RawEvent> frame = {key(65, true), key(256, true, KeyRole::Escape)};
  raw_input_hook(*app, frame, true);
  EXPECT_FALSE(app->session.lisp_running);
  EXPECT_TRUE(app->held_input.empty()) << "what was typed while it ran goes with it";
  EXPECT_EQ(app->session.history.back(), "; error: Function cancelled");
}

}  // namespace
}  // namespace quodra::ui
