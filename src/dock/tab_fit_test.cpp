/*
 * Checks the fitting arithmetic on small rows whose results can be worked out by hand, going
 * through full width, narrowing and overflow, then odd input, trailing content and plain rows. The
 * two helpers reduce a fit to its indices and to its summed width.
 */
#include "dock/tab_fit.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace quodra::dock {
namespace {

std::vector<std::uint64_t> indices(const std::vector<FittedTab>& tabs) {
  std::vector<std::uint64_t> out;
  for (auto& t : tabs) out.push_back(t.index);
  return out;
}

// Counts the button and the extra content too, so the result can be held against the whole
// available width.
float total(const TabStripFit& f) {
  float s = f.overflow_width + f.extra_width;
  for (auto& t : f.visible) s += t.width;
  return s;
}

TEST(TabFit, FitsNarrowsOrOverflows) {
  auto all = fit_tabs(std::vector<float>{50, 60, 70}, 0, 200, 54);
  EXPECT_EQ(all.visible, (std::vector<FittedTab>{{0, 50}, {1, 60}, {2, 70}}));
  EXPECT_TRUE(all.hidden.empty());
  EXPECT_EQ(all.overflow_width, 0.0f);

  auto one = fit_tabs(std::vector<float>{300}, 0, 200, 54);
  EXPECT_EQ(one.visible, (std::vector<FittedTab>{{0, 200}}));

  // Three tabs sharing 240 get 80 each, above the minimum of 54, so none is hidden.
  auto narrowed = fit_tabs(std::vector<float>{100, 100, 100}, 0, 240, 54);
  ASSERT_EQ(narrowed.visible.size(), 3u);
  for (auto& t : narrowed.visible) EXPECT_NEAR(t.width, 80.0f, 0.01f);

  std::vector<float> six(6, 100.0f);
  // The button leaves 218. The active tab 4 takes its 54 first, tabs 0 to 2 bring the sum to 216,
  // and 3 and 5 no longer fit. The four shown then share 218, which is 54.5 each.
  auto over = fit_tabs(six, 4, 240, 54);
  EXPECT_EQ(indices(over.visible), (std::vector<std::uint64_t>{0, 1, 2, 4}));
  EXPECT_EQ(over.hidden, (std::vector<std::uint64_t>{3, 5}));
  EXPECT_EQ(over.overflow_width, 22.0f);
  for (auto& t : over.visible) EXPECT_NEAR(t.width, 54.5f, 0.01f);
  EXPECT_NEAR(total(over), 240.0f, 0.05f);

  // An active index past the end keeps the last tab visible.
  auto past = fit_tabs(six, 99, 240, 54);
  EXPECT_EQ(indices(past.visible).back(), 5u);
}

TEST(TabFit, CleansNonFiniteAndHugeWidths) {
  const float inf = std::numeric_limits<float>::infinity();
  auto f = fit_tabs(std::vector<float>{std::nanf(""), inf, 20}, 0, 100, 54);
  EXPECT_EQ(f.visible, (std::vector<FittedTab>{{0, 0}, {1, 0}, {2, 20}}));
  // The tab and the available width are both clamped to a million, so the tab fits exactly.
  auto huge = fit_tabs(std::vector<float>{2e6f}, 0, 2e6f, 54);
  EXPECT_EQ(huge.visible, (std::vector<FittedTab>{{0, 1e6f}}));
}

TEST(TabFit, ExtraContentGetsItsShare) {
  auto fits = fit_tab_strip(std::vector<float>{50, 60}, 0, 200, 30, 54);
  EXPECT_EQ(fits.extra_width, 30.0f);
  EXPECT_EQ(indices(fits.visible), (std::vector<std::uint64_t>{0, 1}));

  std::vector<float> six(6, 100.0f);
  // Setting aside 54 for the extra content leaves 186 for tabs and button. Three tabs share 164
  // beside the 22 of the button, so the extra content gets back at least its 54.
  auto over = fit_tab_strip(six, 0, 240, 100, 54);
  EXPECT_GE(over.extra_width, 54.0f);
  EXPECT_FALSE(over.hidden.empty());
  EXPECT_LE(total(over), 240.05f);

  auto none = fit_tab_strip(std::vector<float>{50}, 0, 200, -5, 54);
  EXPECT_EQ(none.extra_width, 0.0f);
}

TEST(TabFit, RowWithOverflow) {
  // 40 + 10 + 50 is exactly 100; a row that fits needs no room for an overflow control.
  auto exact = fit_row_with_overflow(std::vector<float>{40, 50}, 100, 10, 20);
  ASSERT_TRUE(exact);
  EXPECT_EQ(exact->shown.size(), 2u);
  EXPECT_EQ(exact->reserve, 0.0f);

  auto cut = fit_row_with_overflow(std::vector<float>{40, 50, 30}, 100, 10, 20);
  ASSERT_TRUE(cut);
  EXPECT_EQ(indices(cut->shown), (std::vector<std::uint64_t>{0}));
  EXPECT_EQ(cut->overflowed, (std::vector<std::uint64_t>{1, 2}));
  EXPECT_EQ(cut->reserve, 20.0f);

  EXPECT_FALSE(fit_row_with_overflow(std::vector<float>{40, 50}, 15, 10, 20));       // below the reserve
  EXPECT_FALSE(fit_row_with_overflow(std::vector<float>{0}, 100, 10, 20));           // zero width
  EXPECT_FALSE(fit_row_with_overflow(std::vector<float>{10}, std::nanf(""), 0, 20));  // NaN available
  EXPECT_FALSE(fit_row_with_overflow(std::vector<float>(4097, 1.0f), 1e6f, 0, 20));   // too many items
  // An empty row needs no width, so it succeeds before the reserve is compared with the available
  // 0.
  EXPECT_TRUE(fit_row_with_overflow(std::vector<float>{}, 0, 0, 20));
}

}  // namespace
}  // namespace quodra::dock
