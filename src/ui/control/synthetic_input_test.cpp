/*
 * Checks synthetic input on two routes. The raw calls (ui.click, ui.move, ui.drag, ui.key,
 * ui.text) must leave the expected events in app->injected_events, which the tests empty through
 * take() after a call. ui.pointer is checked by its effect on the session instead: the cursor
 * point, the running command, the model and the selection. Steps inside a test build on each
 * other, so a line drawn early is the object picked later.
 */
#include "ui/control/synthetic_input.h"

#include "ui/control/control_test_support.h"

namespace quodra::ui {
namespace {

using testing::ControlFixture;
using testing::Json;

// Gives the window a fixed size of 800 by 600, so that whether a position lies inside it does not
// depend on a real window.
struct SyntheticInput : ControlFixture {
  SyntheticInput() {
    app->window.inner_size = [] { return std::pair<float, float>{800, 600}; };
  }
  // Hands over the queue and leaves it empty in one step, so a later check sees just the events
  // queued since the last take().
  std::vector<RawEvent> take() { return std::exchange(app->injected_events, {}); }
};

TEST_F(SyntheticInput, ClicksQueueRealEventsOntoTheWindow) {
  EXPECT_EQ(call("ui.click", {{"x", 100}, {"y", 50}})["result"], nullptr);
  std::vector<RawEvent> plain = take();
  // A plain click is a move to the position, a press and a release, in that order.
  ASSERT_EQ(plain.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<PointerMoveEvent>(plain[0]));
  EXPECT_TRUE(std::get<PointerButtonEvent>(plain[1]).pressed);
  EXPECT_FALSE(std::get<PointerButtonEvent>(plain[2]).pressed);

  // A click outside the window stays there: pulled onto the edge it would press
  // whatever lies at the edge.
  call("ui.click", {{"x", 5000}, {"y", -20}, {"ctrl", true}, {"button", "right"}});
  std::vector<RawEvent> outside = take();
  ASSERT_EQ(outside.size(), 4u);
  const auto& press = std::get<PointerButtonEvent>(outside[1]);
  // Buttons are numbers in the events: "right" arrives as 1 here, and "middle" as 2 in the drag
  // test below.
  EXPECT_EQ(press.button, 1);
  EXPECT_TRUE(press.modifiers.ctrl);
  EXPECT_EQ(press.x, 5000);
  EXPECT_EQ(press.y, -20);

  // A number in quotes does not count as a coordinate, and the refused call must queue nothing.
  EXPECT_EQ(call("ui.move", {{"x", "1"}, {"y", 2}})["error"], "missing x/y");
  EXPECT_TRUE(take().empty());
}

TEST_F(SyntheticInput, DragsKeysAndText) {
  EXPECT_EQ(call("ui.drag", {{"x", 0}, {"y", 0}, {"to", {100}}})["error"], "missing to: [x, y]");
  EXPECT_EQ(call("ui.drag", {{"to", {1, 2}}})["error"], "missing x/y");
  EXPECT_TRUE(take().empty());
  // The third number in "to" is ignored: the drag ends at (100, 50).
  call("ui.drag", {{"x", 0}, {"y", 0}, {"to", {100, 50, 7}}, {"button", "middle"}});
  std::vector<RawEvent> drag = take();
  // Index 0 comes before the press at 1, the release is at 10, and 2 to 9 leave room for eight
  // moves. Index 5 is the fourth of these, so x is 100 * 4 / 8 = 50.
  ASSERT_EQ(drag.size(), 11u);
  EXPECT_EQ(std::get<PointerButtonEvent>(drag[1]).button, 2);
  const auto& half = std::get<PointerMoveEvent>(drag[5]);
  EXPECT_EQ(half.x, 50);
  const auto& end = std::get<PointerButtonEvent>(drag[10]);
  EXPECT_EQ(std::pair(end.x, end.y), std::pair(100.0, 50.0));

  EXPECT_EQ(call("ui.key", {{"key", "nosuchkey"}})["error"], "unknown key");
  call("ui.key", {{"key", "Escape"}, {"cmd", true}});
  std::vector<RawEvent> keys = take();
  ASSERT_EQ(keys.size(), 2u);
  const auto& down = std::get<KeyEvent>(keys[0]);
  // The request said "cmd", yet the event carries it as the ctrl modifier.
  EXPECT_TRUE(down.pressed && down.modifiers.ctrl && down.role == KeyRole::Escape);
  EXPECT_FALSE(std::get<KeyEvent>(keys[1]).pressed);

  // Three bytes but two characters: the last two bytes are one UTF-8 sequence, so the count shows
  // that text is queued by code point and not by byte.
  call("ui.text", {{"text", "a\xC3\xA9"}});
  std::vector<RawEvent> text = take();
  ASSERT_EQ(text.size(), 2u);
  EXPECT_EQ(std::get<TextEvent>(text[1]).code_point, U'\u00e9');
}

TEST_F(SyntheticInput, PointerAtADrawingPoint) {
  Json moved = call("ui.pointer", {{"x", 10}, {"y", 5}, {"action", "move"}});
  EXPECT_EQ(moved["result"], (Json{{"world", {10.0, 5.0}}}));
  EXPECT_EQ(app->session.cursor_point.x, 10);
  EXPECT_TRUE(take().empty());  // no view yet: nothing to move on the screen

  // Screen points before the canvas has a view count as drawing coordinates.
  EXPECT_EQ(call("ui.pointer", {{"x", 3}, {"y", 4}, {"space", "screen"}, {"action", "move"}})["result"]["world"],
            Json::array({3.0, 4.0}));
  // With a view that divides by ten, the screen point (30, 40) must give the same drawing point
  // (3, 4) that the unconverted call gave above.
  app->control.screen_to_world = [](geom::Vec2 p) { return std::optional(geom::Vec2{p.x / 10, p.y / 10}); };
  EXPECT_EQ(call("ui.pointer", {{"x", 30}, {"y", 40}, {"space", "screen"}, {"action", "move"}})["result"]["world"],
            Json::array({3.0, 4.0}));

  call("cmdline.input", {{"text", "line"}});
  EXPECT_EQ(call("ui.pointer", {{"x", 0}, {"y", 0}})["result"]["world"], Json::array({0.0, 0.0}));
  // The second point completes the segment from (0, 0) to (10, 0), which the picks at (5, 0)
  // further down rely on.
  call("ui.pointer", {{"x", 10}, {"y", 0}});
  EXPECT_EQ(model_count(), 1u);
  call("ui.pointer", {{"x", 0}, {"y", 0}, {"button", "right"}});  // Enter ends the command
  EXPECT_FALSE(app->session.running);

  // No command: a click picks, Shift takes the object out again.
  call("ui.pointer", {{"x", 5}, {"y", 0}});
  EXPECT_EQ(engine::selection_handles(app->session).size(), 1u);
  call("ui.pointer", {{"x", 5}, {"y", 0}, {"shift", true}});
  EXPECT_TRUE(engine::selection_handles(app->session).empty());
}

TEST_F(SyntheticInput, PointerShiftReachesTheRunningCommand) {
  // Sets up a vertical edge at x = 10 and a short line from x = 0 to x = 5 on y = 0; the blank
  // lines end each LINE command.
  call("cmdline.script", {{"text", "line 10,-5 10,5\n\nline 0,0 5,0\n\n"}});
  ASSERT_EQ(model_count(), 2u);
  call("cmdline.input", {{"text", "trim"}});
  // A shift-pick in TRIM extends: the short line grows to the edge.
  call("ui.pointer", {{"x", 4}, {"y", 0}, {"shift", true}});
  double reach = 0;
  app->session.documents.front().drawing->model.for_each([&](const doc::Entity& e) {
    // Looks at lines lying on y = 0, which leaves out the vertical edge with its ends at y = -5
    // and 5. The larger end x is therefore that of the short line: 5 before the pick, 10 after it.
    if (const auto* l = e.kind.get_if<doc::Line>(); l && l->a.y == 0 && l->b.y == 0) reach = std::max(l->a.x, l->b.x);
  });
  EXPECT_DOUBLE_EQ(reach, 10.0);
  // Shift must hold for that one pick and not stay set in the session.
  EXPECT_FALSE(app->session.shift_held);
}

}  // namespace
}  // namespace quodra::ui
