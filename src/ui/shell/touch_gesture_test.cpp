#include "ui/shell/touch_gesture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quodra::ui {
namespace {

// Two fingers spreading from 100 to 200 points apart about (150, 100): a step that
// doubles, centred between them; the step after is measured from where they got to.
TEST(TouchGesture, TwoFingersSpreadingZoomAboutTheirCentre) {
  TouchGesture g;
  EXPECT_FALSE(g.down(7, 100, 100));
  EXPECT_FALSE(g.moved(7, 100, 100));  // one finger alone is no gesture
  EXPECT_FALSE(g.down(9, 200, 100));
  auto step = g.moved(9, 300, 100);
  ASSERT_TRUE(step);
  EXPECT_DOUBLE_EQ(step->factor, 2);
  EXPECT_DOUBLE_EQ(step->x, 200);
  EXPECT_DOUBLE_EQ(step->y, 100);
  step = g.moved(7, 200, 100);  // pinching back to 100 apart
  ASSERT_TRUE(step);
  EXPECT_DOUBLE_EQ(step->factor, 0.5);
  EXPECT_DOUBLE_EQ(step->x, 250);
}

// A third finger, a lifted one, fingers on one spot and a move that is no number give
// no step; once back to two, the gesture goes on.
TEST(TouchGesture, OnlyTwoFingersApartMakeSteps) {
  TouchGesture g;
  g.down(1, 0, 0);
  g.down(2, 100, 0);
  g.down(3, 50, 50);
  EXPECT_FALSE(g.moved(2, 200, 0));
  g.up(3);
  EXPECT_TRUE(g.moved(2, 100, 0));
  EXPECT_FALSE(g.moved(2, 1, 0));  // too close to measure
  EXPECT_FALSE(g.moved(2, std::nan(""), 0));
  g.up(1);
  EXPECT_FALSE(g.moved(2, 300, 0));
  g.down(4, 0, 0);
  g.moved(2, 100, 0);
  g.reset();
  EXPECT_FALSE(g.moved(2, 200, 0));
}

// One finger held still for the hold time is one long touch at the point it touched;
// moving beyond the slop, a second finger or lifting early makes none.
TEST(TouchGesture, OneFingerHeldStillIsOneLongTouch) {
  TouchGesture g;
  g.down(1, 40, 700, 10.0);
  EXPECT_EQ(g.hold_due(), std::optional<double>(10.5));
  g.moved(1, 45, 705);  // within the slop
  EXPECT_FALSE(g.held(10.49));
  const std::optional<LongTouchEvent> touch = g.held(10.5);
  ASSERT_TRUE(touch);
  EXPECT_DOUBLE_EQ(touch->x, 40);
  EXPECT_DOUBLE_EQ(touch->y, 700);
  EXPECT_FALSE(g.held(12));  // once
  EXPECT_FALSE(g.hold_due());

  struct Case {
    const char* what;
    void (*between)(TouchGesture&);
  };
  const Case cases[] = {
      {"moved beyond the slop", [](TouchGesture& t) { t.moved(1, 49, 700); }},
      {"a second finger, even lifted again", [](TouchGesture& t) { t.down(2, 300, 300, 0.1), t.up(2); }},
      {"lifted early", [](TouchGesture& t) { t.up(1); }},
      {"forgotten", [](TouchGesture& t) { t.reset(); }},
  };
  for (const Case& c : cases) {
    TouchGesture t;
    t.down(1, 40, 700, 0);
    c.between(t);
    EXPECT_FALSE(t.held(5)) << c.what;
  }
}

}  // namespace
}  // namespace quodra::ui
