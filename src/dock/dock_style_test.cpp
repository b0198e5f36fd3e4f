/*
 * Checks the limits of a valid style and the colour derived for the blocked overlay. The bad
 * values are applied one at a time to a default style that is first shown to pass.
 */
#include "dock/dock_style.h"

#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

namespace quodra::dock {
namespace {

TEST(DockStyle, DefaultPassesAndBadValuesFail) {
  // An empty theme will do, because validity depends on sizes and not on colours.
  const DockStyle base = default_dock_style({});
  EXPECT_TRUE(dock_style_valid(base));
  struct Case {
    const char* name;
    // Each row changes a single field, so a wrong verdict points to that field's rule.
    std::function<void(DockStyle&)> change;
    bool valid;
  } cases[] = {
      {"drop fraction 0.6", [](DockStyle& s) { s.drop_fraction = 0.6f; }, false},
      {"metric 3 zero", [](DockStyle& s) { s.metrics[2] = 0.0f; }, false},
      {"iconic min above max", [](DockStyle& s) { s.iconic_min_width = 300.0f; }, false},
      {"NaN separator", [](DockStyle& s) { s.separator_thickness = std::nanf(""); }, false},
      {"negative min tab width", [](DockStyle& s) { s.min_tab_width = -1.0f; }, false},
      {"font size 5000", [](DockStyle& s) { s.font.size = 5000.0f; }, false},
      {"tab bar height 0", [](DockStyle& s) { s.tab_bar_height = 0.0f; }, false},
      {"infinite stroke", [](DockStyle& s) { s.strokes[1].width = std::numeric_limits<float>::infinity(); }, false},
      {"NaN window border", [](DockStyle& s) { s.window_stroke.width = std::nanf(""); }, false},
      {"separator 0", [](DockStyle& s) { s.separator_thickness = 0.0f; }, true},
      {"negative zero reserve", [](DockStyle& s) { s.tab_header_reserve = -0.0f; }, true},
      {"drop fraction 0.5", [](DockStyle& s) { s.drop_fraction = 0.5f; }, true},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case keeps one bad value from failing the next.
    DockStyle s = base;
    c.change(s);
    EXPECT_EQ(dock_style_valid(s), c.valid) << c.name;
  }
}

TEST(DockStyle, BlockedOverlayIsTheBaseScaled) {
  DockThemeColors theme;
  theme.base = {200, 100, 50, 255};
  // At 0.6 the channels become 120, 60 and 30, and alpha is scaled too: 255 becomes 153.
  EXPECT_EQ(default_dock_style(theme).blocked_overlay, (DockColor{120, 60, 30, 153}));
}

}  // namespace
}  // namespace quodra::dock
