// The running snap's candidate choice: the endpoint preference, ties, the range, the
// aperture box and the candidates that carry their distance.
#include <gtest/gtest.h>

#include <limits>

#include "engine/snap/osnap_modes.h"
#include "engine/snap/snap_choice.h"

namespace quodra::engine {
namespace {

using geom::Vec2;

TEST(SnapChoice, NearestCandidateByScore) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const geom::Extents box{{-5, -5}, {5, 5}};
  struct Case {
    const char* what;
    std::vector<SnapCandidate> candidates;
    std::optional<std::uint32_t> mode;  // of the choice
    Vec2 point;
  };
  const Case cases[] = {
      {"an endpoint beats a nearest point as far away", {{kOsnapNearest, {1, 0}}, {kOsnapEnd, {0, 1}}}, kOsnapEnd, {0, 1}},
      {"equal scores keep the earlier", {{kOsnapMid, {1, 0}}, {kOsnapCenter, {0, 1}}}, kOsnapMid, {1, 0}},
      {"a nearer midpoint beats an endpoint less than the share nearer",
       {{kOsnapEnd, {2, 0}}, {kOsnapMid, {1, 0}}}, kOsnapMid, {1, 0}},
      {"non-finite, out of range and outside the box are passed over",
       {{kOsnapEnd, {kInf, 0}}, {kOsnapEnd, {0, 4}}, {kOsnapEnd, {6, 0}}, {kOsnapQuadrant, {2, 2}}}, kOsnapQuadrant, {2, 2}},
      {"nothing usable", {{kOsnapEnd, {9, 9}}}, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Range 3.5 about the cursor at the origin, aperture 3 (an endpoint gains 0.45).
    auto win = nearest_snap_candidate(c.candidates, {0, 0}, 3.5, {0, 0}, box, 3.0, std::nullopt);
    ASSERT_EQ(win.has_value(), c.mode.has_value());
    if (!win) continue;
    EXPECT_EQ(win->mode, *c.mode);
    EXPECT_EQ(win->point, c.point);
  }
  // Candidates with their own distance start from the first choice and must beat it.
  const std::vector<SnapCandidate> first{{kOsnapMid, {1, 0}}};
  auto win = nearest_snap_candidate(first, {0, 0}, 3, {0, 0}, std::nullopt, 3, std::nullopt);
  const std::vector<EdgeSnapCandidate> edges{{{0, 0}, kOsnapCenter, 0.5}, {{0, 0}, kOsnapCenter, 3.5}};
  EXPECT_EQ(nearest_snap_candidate(edges, 3, std::nullopt, 3, win)->mode, kOsnapMid);      // 0.5 + 3 > 1
  EXPECT_EQ(nearest_snap_candidate(edges, 3, std::nullopt, 0.25, win)->mode, kOsnapCenter);  // 0.75 < 1
  EXPECT_FALSE(nearest_snap_candidate(std::span(edges).subspan(1), 3, std::nullopt, 0, std::nullopt));
}

}  // namespace
}  // namespace quodra::engine
