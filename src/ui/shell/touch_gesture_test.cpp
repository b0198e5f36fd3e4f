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

}  // namespace
}  // namespace quodra::ui
