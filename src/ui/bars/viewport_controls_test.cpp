#include "ui/bars/viewport_controls.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace quodra::ui {
namespace {

TEST(ViewportScales, ListsEndWithTheirLastGroup) {
  const std::vector<ScaleEntry> metric = viewport_scale_list(true), all = viewport_scale_list(false);
  ASSERT_EQ(metric.size(), 20u);
  EXPECT_EQ(metric.back().label, "100:1");
  ASSERT_EQ(all.size(), 43u);
  EXPECT_EQ(all.back().label, "1\" = 100'-0\"");
  EXPECT_EQ(all.back().scale, 1.0 / 1200);
  // A scale in two groups is named by the first.
  EXPECT_EQ(all.front().label, "1:1");
}

TEST(ViewportScales, LabelsNameListedScalesElseTheRatio) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double scale;
    bool metric;
    const char* label;
  } cases[] = {
      {0.01, false, "1:100"},
      {0.01 * (1 + 1e-8), false, "1:100"},  // within a millionth
      {1.0 / 3, false, "1:3"},
      {3, false, "3:1"},
      {2.5, false, "2.5:1"},
      {1 / 3.25, false, "1:3.25"},
      {0.0007, false, "1:1428.571"},
      {1.0 / 96, false, "1/8\" = 1'-0\""},
      {1.0 / 96, true, "1:96"},
      {1, false, "1:1"},
      {0, false, "?"},
      {-0.5, false, "?"},
      {inf, false, "?"},
      {std::nan(""), true, "?"},
  };
  for (const Case& c : cases) EXPECT_EQ(viewport_scale_label(c.scale, c.metric), c.label) << c.scale;
}

}  // namespace
}  // namespace quodra::ui
