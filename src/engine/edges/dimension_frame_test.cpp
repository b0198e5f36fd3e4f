// The measuring frame of linear and aligned dimensions.
#include "engine/edges/dimension_frame.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quodra::engine {
namespace {

// Builds a flat dimension at height zero; its marks keep their defaults, so a case that needs an
// oblique angle sets it afterwards.
doc::Dimension dim(doc::DimKind kind, geom::Vec2 p13, geom::Vec2 p14, geom::Vec2 on) {
  doc::Dimension d;
  d.kind = std::move(kind);
  d.p13 = {p13.x, p13.y, 0};
  d.p14 = {p14.x, p14.y, 0};
  d.defpt = {on.x, on.y, 0};
  return d;
}

TEST(DimensionFrame, DirectionEndsAndMeasurement) {
  struct Case {
    const char* what;
    doc::Dimension d;
    geom::Vec2 direction, first, second;
    double measurement;
  };
  doc::Dimension oblique = dim({doc::DimKind::Linear{0}}, {0, 0}, {10, 0}, {0, 5});
  // At 45 degrees the lines from (0, 0) and (10, 0) climb 5 and so shift 5 to the right, meeting y
  // = 5 at x = 5 and x = 15. The measurement stays 10.
  oblique.marks.oblique = M_PI / 4;
  doc::Dimension along = dim({doc::DimKind::Linear{0}}, {0, 0}, {10, 0}, {0, 5});
  along.marks.oblique = 1e-9;  // parallel to the measuring direction: ignored
  // In the aligned case (-4, 3) is perpendicular to (3, 4), so the first end is that point itself
  // and the second is (-4, 3) + (3, 4) = (-1, 7).
  const Case cases[] = {
      {"rotated, first point on the right", dim({doc::DimKind::Linear{0}}, {10, 0}, {0, 3}, {0, 5}), {-1, 0}, {10, 5},
       {0, 5}, 10},
      {"aligned", dim({doc::DimKind::Aligned{}}, {0, 0}, {3, 4}, {-4, 3}), {0.6, 0.8}, {-4, 3}, {-1, 7}, 5},
      {"oblique extension lines", oblique, {1, 0}, {5, 5}, {15, 5}, 10},
      {"an oblique along the dimension counts as none", along, {1, 0}, {0, 5}, {10, 5}, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto f = dimension_frame(c.d);
    // Stops the test before the frame is read, since an expected holding an error has no value to
    // dereference.
    ASSERT_TRUE(f) << f.error().text();
    EXPECT_NEAR(f->direction.x, c.direction.x, 1e-12);
    EXPECT_NEAR(f->direction.y, c.direction.y, 1e-12);
    EXPECT_NEAR(f->first_end.x, c.first.x, 1e-9);
    EXPECT_NEAR(f->first_end.y, c.first.y, 1e-9);
    EXPECT_NEAR(f->second_end.x, c.second.x, 1e-9);
    EXPECT_NEAR(f->second_end.y, c.second.y, 1e-9);
    EXPECT_NEAR(f->measurement, c.measurement, 1e-12);
  }
}

TEST(DimensionFrame, Refusals) {
  const std::string nothing = "The dimension measures nothing.";
  struct Case {
    doc::Dimension d;
    std::string message;
  };
  // The first three fail at different steps: coinciding points leave no direction, a quarter-turn
  // rotation projects the 10 units to almost nothing, below the 1e-9 limit, and a coordinate that
  // is not a number fails the finite check. The last two are refused for their kind before their
  // points are looked at.
  const Case cases[] = {
      {dim({doc::DimKind::Aligned{}}, {1, 1}, {1, 1}, {0, 5}), nothing},
      {dim({doc::DimKind::Linear{M_PI / 2}}, {0, 0}, {10, 0}, {0, 5}), nothing},
      {dim({doc::DimKind::Linear{0}}, {0, NAN}, {10, 0}, {0, 5}), nothing},
      {dim({doc::DimKind::Angular{}}, {0, 0}, {10, 0}, {0, 5}),
       "Only linear and aligned dimensions can be trimmed or extended."},
      {dim({doc::DimKind::Radius{}}, {0, 0}, {10, 0}, {0, 5}),
       "Only linear and aligned dimensions can be trimmed or extended."},
  };
  for (const Case& c : cases) {
    auto f = dimension_frame(c.d);
    ASSERT_FALSE(f);
    EXPECT_EQ(f.error().text(), c.message);
  }
}

}  // namespace
}  // namespace quodra::engine
