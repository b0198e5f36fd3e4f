#include "engine/snap/iso_grid_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace quodra::engine {
namespace {

constexpr double kPitch = 0.8660254037844386;
const IsoGridRect kTen{0, 0, 10, 10};

// The segments of one family: those whose direction is at `degrees`. A line through a
// corner alone may leave a sliver of rounding, whose direction tells nothing.
bool sliver(const IsoGridSegment& s) { return std::hypot(s.end_x - s.start_x, s.end_y - s.start_y) < 1e-9; }
std::vector<IsoGridSegment> family(const std::vector<IsoGridSegment>& all, double degrees) {
  std::vector<IsoGridSegment> out;
  for (const IsoGridSegment& s : all) {
    if (sliver(s)) continue;
    const double a = std::atan2(s.end_y - s.start_y, s.end_x - s.start_x) * 180 / std::numbers::pi;
    if (std::abs(std::remainder(a - degrees, 180.0)) < 1e-6) out.push_back(s);
  }
  return out;
}

TEST(IsoGridLines, UnusableInputGivesNoGrid) {
  constexpr double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double spacing, origin_x;
    IsoGridRect rect;
  };
  for (const Case& c : {Case{0, 0, kTen}, Case{-1, 0, kTen}, Case{1e-13, 0, kTen}, Case{inf, 0, kTen},
                        Case{nan, 0, kTen}, Case{1, nan, kTen}, Case{1, 0, {0, 0, inf, 10}}})
    EXPECT_TRUE(isometric_grid_lines(c.spacing, c.rect, c.origin_x, 0, 0, 5).empty()) << c.spacing << " " << c.origin_x;
}

TEST(IsoGridLines, VerticalFamilyOverTenByTen) {
  const std::vector<IsoGridSegment> all = isometric_grid_lines(1, kTen, 0, 0, 0, 5);
  const std::vector<IsoGridSegment> vertical = family(all, 90);
  ASSERT_EQ(vertical.size(), 12u);  // x = m × pitch for m = 0..11; 10.39 lies outside
  std::vector<bool> seen(12, false);
  for (const IsoGridSegment& s : vertical) {
    const double m = s.start_x / kPitch;
    const long k = std::lround(m);
    ASSERT_NEAR(m, double(k), 1e-9);
    ASSERT_GE(k, 0);
    ASSERT_LT(k, 12);
    seen[k] = true;
    EXPECT_NEAR(std::fmin(s.start_y, s.end_y), 0, 1e-9);
    EXPECT_NEAR(std::fmax(s.start_y, s.end_y), 10, 1e-9);
    EXPECT_EQ(s.major, k % 5 == 0) << k;
  }
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 12);
  // The families come in the order 30°, 90°, 150°.
  const std::size_t first_vertical = std::size_t(
      std::find_if(all.begin(), all.end(), [&](const IsoGridSegment& s) { return s == vertical.front(); }) -
      all.begin());
  const std::vector<IsoGridSegment> before(all.begin(), all.begin() + first_vertical);
  EXPECT_EQ(family(before, 30).size(), before.size() - std::count_if(before.begin(), before.end(), sliver));
  EXPECT_EQ(family(all, 30).size() + vertical.size() + family(all, 150).size(),
            all.size() - std::count_if(all.begin(), all.end(), sliver));
}

TEST(IsoGridLines, RotationMajorsAndTheLineLimit) {
  // A rotation that is not finite is none; an interval 0 makes every line major.
  EXPECT_EQ(isometric_grid_lines(1, kTen, 0, 0, std::numeric_limits<double>::quiet_NaN(), 5),
            isometric_grid_lines(1, kTen, 0, 0, 0, 5));
  for (const IsoGridSegment& s : isometric_grid_lines(1, kTen, 0, 0, 0, 0)) EXPECT_TRUE(s.major);
  // The rotation turns the families and the origin moves them.
  const std::vector<IsoGridSegment> turned = isometric_grid_lines(1, kTen, 0.25, 0, std::numbers::pi / 6, 5);
  EXPECT_FALSE(family(turned, 60).empty());
  EXPECT_FALSE(family(turned, 0).empty());
  for (const IsoGridSegment& s : family(turned, 0))
    EXPECT_NEAR(std::remainder(s.start_y, kPitch), 0, 1e-9);  // one line through the origin
  // 2000 vertical lines fit, the other families would not: no grid at all.
  EXPECT_FALSE(isometric_grid_lines(1, {0, 0, 1500 * kPitch, 1}, 0, 0, 0, 5).empty());
  EXPECT_TRUE(isometric_grid_lines(1, {0, 0, 10, 2100}, 0, 0, 0, 5).empty());
}

}  // namespace
}  // namespace quodra::engine
