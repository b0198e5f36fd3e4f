// Joining arcs of one ellipse into one arc.
#include "engine/curves/elliptical_arc_union.h"

#include <gtest/gtest.h>

#include "geom/types.h"

namespace quodra::engine {
namespace {

// Each case lists arcs as start and sweep. In the small-gap case 1 to 1.2 stays open by 0.2 but
// 2.2 to 2π by about 4.08, so only the latter remains. In the whole-turn case the second arc
// reaches 6.3, just past 2π.
TEST(EllipticalArcUnion, CoversEverythingButTheLargestGap) {
  struct Case {
    const char* what;
    double reference;
    std::vector<std::pair<double, double>> arcs;
    double start, end;
  };
  const double tau = geom::kTau;
  const Case cases[] = {
      {"end to start", 0.5, {{1.5, 1}, {0.5, 1}}, 0.5, 2.5},
      {"a small gap is filled", 0, {{0, 1}, {1.2, 1}}, 0, 2.2},
      {"the whole turn", 0, {{0, 4}, {3, 3.3}}, 0, tau},
      {"wrapping past the start closes early gaps", 0, {{5, 2}, {1, 1}}, 5, 2},
      {"of two equal gaps the later stays open", 0, {{0, 1}, {2, 1}, {4, tau - 4}}, 4, 3},
      {"a gap of 1e-9 does not count", 0, {{0, 3}, {3 + 1e-10, tau - 3 - 1e-10}}, 0, tau},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The end of the reference is arbitrary, since only its start serves as the origin; centre and
    // ratio must come through unchanged.
    const doc::Ellipse ref{{1, 2, 3}, {4, 0, 0}, 0.5, c.reference, c.reference + 1};
    const doc::Ellipse got = merge_elliptical_arcs(ref, c.arcs);
    EXPECT_NEAR(got.start, c.start, 1e-9);
    EXPECT_NEAR(got.end, c.end, 1e-9);
    EXPECT_EQ(got.center, ref.center);
    EXPECT_EQ(got.ratio, ref.ratio);
  }
}

}  // namespace
}  // namespace quodra::engine
