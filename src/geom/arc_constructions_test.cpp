// The two-point arc constructions: which arc each gives, and when it gives none.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "geom/arc_constructions.h"
#include "geom/test_util.h"

namespace quodra::geom {
namespace {

using testing::near_point;

// One table drives the whole test: each row pairs a deferred construction with the arc it must
// give, or with none when the values define no arc. The loop builds each row in turn, checks first
// whether an arc came back, and only then compares centre, radius and angles.
struct ArcCase {
  const char* what;
  std::function<std::optional<ArcGeom>()> build;
  std::optional<ArcGeom> expected;  // none: the values define no arc
};

TEST(ArcConstructions, ResultsAndRefusals) {
  const double pi = kPi;
  // Height of the centre over the chord in the radius 5 rows: half the chord is 1, and √(5² − 1²)
  // = √24.
  const double r24 = std::sqrt(24.0);
  // atan2 answers a negative angle here, and a full turn brings it into [0, 2π), the range the
  // constructions use.
  const double a24 = std::atan2(-r24, -1.0) + kTau;  // angle of (0,0) seen from (1, √24)
  // Several rows sit at a limit: a chord 5e-10 longer than the diameter is within the 1e-9 slack
  // and still gives the half circle, while 2.1 gives none.
  const ArcCase cases[] = {
      {"sca clamps past a full turn", [] { return arc_start_center_angle({1, 0}, {0, 0}, 7); },
       ArcGeom{{0, 0}, 1, 0, 0}},
      {"sca negative turns clockwise", [&] { return arc_start_center_angle({1, 0}, {0, 0}, -pi / 2); },
       ArcGeom{{0, 0}, 1, 3 * pi / 2, 0}},
      {"sca start on the centre", [] { return arc_start_center_angle({0, 0}, {0, 0}, 1); }, std::nullopt},
      {"sca zero angle", [] { return arc_start_center_angle({1, 0}, {0, 0}, 0); }, std::nullopt},
      {"scl chord 2r", [&] { return arc_start_center_length({1, 0}, {0, 0}, 2); }, ArcGeom{{0, 0}, 1, 0, pi}},
      {"scl chord a hair past 2r", [&] { return arc_start_center_length({1, 0}, {0, 0}, 2 + 5e-10); },
       ArcGeom{{0, 0}, 1, 0, pi}},
      {"scl negative 2r", [&] { return arc_start_center_length({1, 0}, {0, 0}, -2); }, ArcGeom{{0, 0}, 1, 0, pi}},
      {"scl chord too long", [] { return arc_start_center_length({1, 0}, {0, 0}, 2.1); }, std::nullopt},
      {"sea quarter", [&] { return arc_start_end_angle({0, 0}, {2, 0}, pi / 2); },
       ArcGeom{{1, 1}, std::sqrt(2.0), 5 * pi / 4, 7 * pi / 4}},
      {"sea clockwise quarter", [&] { return arc_start_end_angle({0, 0}, {2, 0}, -pi / 2); },
       ArcGeom{{1, -1}, std::sqrt(2.0), pi / 4, 3 * pi / 4}},
      {"sea full turn", [] { return arc_start_end_angle({0, 0}, {2, 0}, kTau); }, std::nullopt},
      {"sed towards the end", [] { return arc_start_end_direction({0, 0}, {2, 0}, {1, 0}); }, std::nullopt},
      {"sed up then over", [&] { return arc_start_end_direction({0, 0}, {2, 0}, {0, 1}); },
       ArcGeom{{1, 0}, 1, 0, pi}},
      {"sed zero direction", [] { return arc_start_end_direction({0, 0}, {2, 0}, {0, 0}); }, std::nullopt},
      {"ser half circle", [&] { return arc_start_end_radius({0, 0}, {2, 0}, 1); }, ArcGeom{{1, 0}, 1, pi, 0}},
      {"ser minor", [&] { return arc_start_end_radius({0, 0}, {2, 0}, 5); },
       ArcGeom{{1, r24}, 5, a24, std::atan2(-r24, 1.0) + kTau}},
      {"ser major", [&] { return arc_start_end_radius({0, 0}, {2, 0}, -5); },
       ArcGeom{{1, -r24}, 5, std::atan2(r24, -1.0), std::atan2(r24, 1.0)}},
      {"ser radius too short", [] { return arc_start_end_radius({0, 0}, {2, 0}, 0.9); }, std::nullopt},
  };
  for (const ArcCase& c : cases) {
    std::optional<ArcGeom> got = c.build();
    // An assertion rather than an expectation, because the checks below dereference both
    // optionals; a mismatch ends the test at that row, and the name tells which one.
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.what;
    if (!got) continue;
    EXPECT_TRUE(near_point(got->center, c.expected->center)) << c.what;
    EXPECT_NEAR(got->radius, c.expected->radius, 1e-9) << c.what;
    // Angles are compared as plain numbers without wrapping, so a row must state 3π/2 and not
    // -π/2.
    EXPECT_NEAR(got->start_angle, c.expected->start_angle, 1e-9) << c.what;
    EXPECT_NEAR(got->end_angle, c.expected->end_angle, 1e-9) << c.what;
  }
}

}  // namespace
}  // namespace quodra::geom
