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

// Each frame's events as short words: "+27" a press of key 27, "-27" its release, "'x"
// the text x, "move" a pointer move.
std::vector<std::string> frames_of(std::vector<std::vector<RawEvent>> batches, int frames) {
  KeyFrames keys;
  std::vector<std::string> out;
  for (int f = 0; f < frames; ++f) {
    std::string words;
    for (const RawEvent& e : keys.take(f < int(batches.size()) ? batches[std::size_t(f)] : std::vector<RawEvent>{})) {
      if (!words.empty()) words += ' ';
      if (const auto* k = std::get_if<KeyEvent>(&e)) words += (k->pressed ? "+" : "-") + std::to_string(k->key);
      else if (const auto* t = std::get_if<TextEvent>(&e)) words += "'" + std::string(1, char(t->code_point));
      else words += "move";
    }
    out.push_back(words);
  }
  return out;
}

TEST(KeyFrames, EveryPressIsDownForAFrameAndTypingKeepsItsOrder) {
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
  };
  for (const auto& c : cases) EXPECT_EQ(frames_of(c.batches, int(c.frames.size())), c.frames) << c.what;
}

}  // namespace
}  // namespace quodra::ui
