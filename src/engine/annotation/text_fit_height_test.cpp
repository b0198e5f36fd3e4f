#include "engine/annotation/text_fit_height.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace quodra::engine {
namespace {

TEST(NiceFloor, LargestSeriesValueAtMost) {
  const std::vector<std::pair<double, double>> cases = {{7.5, 7.0}, {0.1, 0.1}, {1.0, 1.0}, {999, 800}, {0.0123, 0.012}};
  for (auto [x, expected] : cases) {
    auto v = nice_floor(x);
    ASSERT_TRUE(v) << x;
    EXPECT_NEAR(v->value(), expected, expected * 1e-12) << x;
  }
  for (double bad : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::nan("")}) EXPECT_FALSE(nice_floor(bad));
}

TEST(FitTextHeight, FirstCandidateMinimumAndLimits) {
  // One line as wide as its height: a box 10 high and wide takes the first candidate.
  auto one_line = [](double h) { return std::pair<std::size_t, double>{1, h}; };
  EXPECT_DOUBLE_EQ(*fit_text_height(10, 10, 1, one_line), 7.0);
  // Nothing fits: the minimum, H / 100 on the series.
  auto never = [](double) { return std::pair<std::size_t, double>{1, 1e9}; };
  EXPECT_NEAR(*fit_text_height(10, 10, 1, never), 0.1, 1e-12);
  // Three lines need (2 × 5/3 + 4/3) × h = 14/3 h ≤ 10: 2.0 is the first that fits.
  auto three = [](double) { return std::pair<std::size_t, double>{3, 0}; };
  EXPECT_DOUBLE_EQ(*fit_text_height(10, 10, 1, three), 2.0);
  for (double bad : {0.0, -2.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
    EXPECT_FALSE(fit_text_height(bad, 10, 1, one_line));
    EXPECT_FALSE(fit_text_height(10, bad, 1, one_line));
  }
}

// The probe keeps the width it was given and answers the widest line wrapped to it:
// narrower widths wrap more words and never answer a wider line.
TEST(MTextWidthProbe, WrapsToTheGivenWidth) {
  const doc::Drawing d = doc::new_drawing();
  doc::MText m;
  m.height = 2.5;
  m.contents = "one two three four five six";
  const double unwrapped = mtext_width_probe(d, m, 0);
  ASSERT_GT(unwrapped, 10.0);
  const double half = mtext_width_probe(d, m, unwrapped / 2);
  EXPECT_EQ(m.width, unwrapped / 2);
  EXPECT_GT(half, 0.0);
  EXPECT_LE(half, unwrapped / 2 + 1e-9);
  EXPECT_LE(mtext_width_probe(d, m, unwrapped / 4), half + 1e-9);

  // The width a growing text takes holds it on one line; blanks show nothing to hold.
  EXPECT_EQ(mtext_fit_width(d, m), unwrapped);
  m.contents = "   ";
  EXPECT_FALSE(mtext_fit_width(d, m));
}

}  // namespace
}  // namespace quodra::engine
