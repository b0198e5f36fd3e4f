// The nearest-candidate choices: ties, unusable candidates and the tolerances that bound them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "engine/detail/numbers.h"
#include "engine/pick/nearest_candidate.h"

namespace quodra::engine {
namespace {

using geom::Vec2;

TEST(NearestCandidate, PointChoices) {
  struct Case {
    const char* what;
    std::vector<Vec2> points;
    std::optional<Vec2> nearest;    // to (0, 0)
    std::optional<Vec2> ahead;      // of (0, 0) along +x, nearest (0, 0)
    std::optional<Vec2> to_two;     // picks (0, 0) and (4, 0)
  };
  const Case cases[] = {
      {"a tie goes to the first", {{3, 0}, {0, 3}, {-3, 0}}, Vec2{3, 0}, Vec2{3, 0}, Vec2{3, 0}},
      {"an infinite coordinate is passed over", {{kInf, 0}, {5, 5}}, Vec2{5, 5}, Vec2{5, 5}, Vec2{5, 5}},
      {"a NaN never wins over a number", {{kNaN, 0}, {9, 0}}, Vec2{9, 0}, Vec2{9, 0}, Vec2{9, 0}},
      {"at the anchor or square to the direction is not ahead", {{0, 0}, {0, 2}, {-1, 0}}, Vec2{0, 0}, std::nullopt,
       Vec2{0, 0}},
      {"with no finite point the first usable one is kept", {{kInf, 0}, {kNaN, 0}}, Vec2{kInf, 0}, Vec2{kInf, 0},
       Vec2{kInf, 0}},
      {"nothing to choose from", {}, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(nearest_point(c.points, {0, 0}), c.nearest);
    EXPECT_EQ(nearest_point_ahead(c.points, {0, 0}, {0, 0}, {1, 0}), c.ahead);
    EXPECT_EQ(nearest_point_to_two(c.points, {0, 0}, {4, 0}), c.to_two);
  }
  // Both picks count: the corner between them beats the one next to the first pick.
  const std::vector<Vec2> corners{{0, 1}, {2, 0}};
  EXPECT_EQ(nearest_point_to_two(corners, {0, 0}, {4, 0}), (Vec2{2, 0}));
  const std::vector<std::pair<Vec2, Vec2>> pairs{{{kInf, 0}, {0, 0}}, {{1, 0}, {3, 0}}, {{0, 0}, {4, 0}}};
  EXPECT_EQ(nearest_pair_to_two(pairs, {0, 0}, {4, 0}), 2u);
}

// Equal sums keep the earlier point; a point with an infinite coordinate never wins,
// and a first point whose sum is not a number loses to any further finite one.
TEST(NearestCandidate, NearestToBoth) {
  const Vec2 a{1, 1}, b{1, -1};
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(nearest_to_both({0, 0}, std::vector<Vec2>{{2, 0}, {inf, 0}}, a, b), (Vec2{0, 0}));
  EXPECT_EQ(nearest_to_both({5, 0}, std::vector<Vec2>{{2, 0}, {1, 0}}, a, b), (Vec2{1, 0}));
  EXPECT_EQ(nearest_to_both({std::nan(""), 0}, std::vector<Vec2>{{9, 9}}, a, b), (Vec2{9, 9}));
  EXPECT_EQ(nearest_to_both({3, 3}, {}, a, b), (Vec2{3, 3}));
}

TEST(NearestCandidate, TangentPointsKeepClearOfTheFarEnd) {
  // The foot on the far point itself (1e-10 away) and one at infinity are not usable,
  // even though each is nearest the pick.
  const std::vector<Vec2> feet{{1e-10, 0}, {kInf, 0}, {3, 0}, {-3, 0}};
  EXPECT_EQ(nearest_tangent_point(feet, {0, 0}, {0.1, 0}, std::nullopt), (Vec2{3, 0}));
  EXPECT_EQ(nearest_tangent_point(std::span(feet).first(2), {0, 0}, {0, 0}, std::nullopt), std::nullopt);
  // With both ends varying the second pick weighs the far end: the pair nearer both wins.
  const std::vector<std::pair<Vec2, Vec2>> pairs{{{0, 1}, {10, 1}}, {{0, -1}, {10, -1}}, {{5, 5}, {5, 5}}};
  EXPECT_EQ(nearest_tangent_pair(pairs, {0, 0}, Vec2{10, -2}), (std::pair<Vec2, Vec2>{{0, -1}, {10, -1}}));
  EXPECT_EQ(nearest_tangent_pair(std::span(pairs).last(1), {5, 5}, std::nullopt), std::nullopt);
}

TEST(NearestCandidate, TurnsAndSegments) {
  const std::vector<Vec2> around{{std::cos(1.5), std::sin(1.5)}, {std::cos(0.5), std::sin(0.5)}, {1, 0}};
  EXPECT_NEAR(smallest_turn(around, {0, 0}, 0, true, 0, kInf), 0.5, 1e-12);  // no turn at angle 0
  // Clockwise from 0 the point at 1.5 is nearer round; a sweep of 5 leaves no room for it.
  EXPECT_NEAR(smallest_turn(around, {0, 0}, 0, false, 0, kInf), geom::kTau - 1.5, 1e-12);
  EXPECT_EQ(smallest_turn(around, {0, 0}, 0, false, 5.0, -1.0), -1.0);

  const geom::ArcSegment ring{{{0, 0}, 5, 0, 0}, true};
  const std::vector<geom::Segment> segs{geom::LineGeom{{0, 10}, {0, 10}}, ring, geom::LineGeom{{0, 6}, {10, 6}}};
  EXPECT_NEAR(segment_distance(ring, {6, 0}), 1, 1e-12);
  EXPECT_EQ(nearest_segment(segs, {6, 0}), 1u);
  EXPECT_EQ(nearest_segment(segs, {0, 10.5}), 0u);  // a point-like line is measured from its start

  const std::vector<geom::Segment> chain{geom::LineGeom{{0, 0}, {1e-13, 0}}, geom::LineGeom{{0, 0}, {2, 0}}};
  auto second = first_long_segment(chain, [](const geom::Segment& s) -> std::optional<Vec2> {
    return std::get<geom::LineGeom>(s).end;
  });
  EXPECT_EQ(second, (Vec2{2, 0}));

  // A circle is not a segment: the clockwise arc after it gives its ends, end angle first.
  const std::vector<geom::Curve> pieces{geom::CircleGeom{{0, 0}, 3},
                                        geom::Segment{geom::ArcSegment{{{0, 0}, 1, 0, geom::kPi / 2}, false}}};
  EXPECT_EQ(first_segment_ends(std::span(pieces).first(1)), std::nullopt);
  const auto [a, b] = *first_segment_ends(pieces);
  EXPECT_NEAR(a.x, 0, 1e-12);
  EXPECT_NEAR(a.y, 1, 1e-12);
  EXPECT_NEAR(b.x, 1, 1e-12);
  EXPECT_NEAR(b.y, 0, 1e-12);
}

// The first candidate that lies in the box (edges count), within the tolerance at a
// finite distance, and passes its own test; later ones are not looked at.
TEST(NearestCandidate, FirstSnapInTheBox) {
  struct Snap {
    Vec2 point;
    bool ok;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<Snap> snaps{{{inf, 0}, true}, {{3, 0}, true}, {{0.5, 0}, false}, {{1, 1}, true}, {{0.2, 0}, true}};
  const auto valid = [](const Snap& s) { return s.ok; };
  const std::span<const Snap> all(snaps);
  EXPECT_EQ(first_snap_in_box(all, {0, 0}, 2, std::nullopt, valid), 3u);  // (1, 1) before the nearer (0.2, 0)
  EXPECT_EQ(first_snap_in_box(all, {0, 0}, 10, std::nullopt, valid), 1u);
  const geom::Extents box{{0, -1}, {1, 0}};
  EXPECT_EQ(first_snap_in_box(all, {0, 0}, 10, box, valid), 4u);  // (1, 1) lies above the box
  EXPECT_EQ(first_snap_in_box(all, {0, 0}, 10, geom::Extents{{0, 0}, {1, 1}}, valid), 3u);  // on its corner
  EXPECT_EQ(first_snap_in_box(all, {0, 0}, 0.1, std::nullopt, valid), std::nullopt);
}

TEST(NearestCandidate, ValueNearestTarget) {
  const double values[] = {1.0, 3.0, 5.0};
  auto at = [&](std::size_t i) -> std::optional<double> { return i < 3 ? std::optional<double>(values[i]) : std::nullopt; };
  constexpr std::size_t kNone = ~std::size_t(0);
  EXPECT_EQ(nearest_candidate_value(0, 4, kNone, kNone, at, 4.0), 3.0);  // a tie keeps the earlier
  EXPECT_EQ(nearest_candidate_value(0, 3, 1, kNone, at, 4.0), 5.0);
  EXPECT_EQ(nearest_candidate_value(2, 2, kNone, kNone, at, 4.0), std::nullopt);
  auto nan_first = [](std::size_t i) -> std::optional<double> { return i == 0 ? kNaN : 100.0; };
  EXPECT_EQ(nearest_candidate_value(0, 2, kNone, kNone, nan_first, 4.0), 100.0);
}

}  // namespace
}  // namespace quodra::engine
