// Tests of the height each kind of object tells at a plan point.
#include "engine/pick/entity_heights.h"

#include <gtest/gtest.h>

#include <limits>

namespace quodra::engine {
namespace {

TEST(EntityHeights, EachKindTellsItsZ) {
  doc::LwPolyline flat, raised;
  flat.vertices = {{{0, 0}}, {{10, 0}}};
  raised = flat;
  raised.elevation = 4;
  // A face that is not flat: its two triangles lie on different planes.
  doc::Face3d face;
  face.corners = {doc::Vec3{0, 0, 0}, {10, 0, 10}, {10, 10, 10}, {0, 10, 20}};
  doc::MText mtext;
  mtext.insert = {1, 1, 6};
  doc::AttDef attdef;
  attdef.text.insert = {1, 1, 9};
  const geom::Vec3 up{0, 0, 1}, down{0, 0, -1}, tilted{1, 0, 0}, flat_z{0, 0, 0};
  struct Case {
    doc::EntityKind kind;
    geom::Vec3 extrusion;
    double x, y;
    std::optional<double> z;
  } cases[] = {
      {doc::Line{{0, 0, 0}, {10, 0, 10}}, up, 4, 3, 4.0},     // nearest point, interpolated
      {doc::Line{{0, 0, 0}, {10, 0, 10}}, up, 20, 0, 10.0},   // clamped to the end
      {doc::Line{{3, 3, 2}, {3, 3, 9}}, up, 0, 0, 2.0},       // no plan length: its start
      {doc::Circle{{0, 0, 2}, 5}, up, 5, 0, 2.0},
      {doc::Polyline3d{{{0, 0, 0}, {10, 0, 0}, {10, 10, 8}}, false}, up, 10, 5, 4.0},
      {face, up, 8, 2, 8.0},     // over the first triangle
      {face, up, 2, 8, 14.0},    // over the second, on its own plane
      {face, up, 5, -5, 5.0},    // outside both: the nearest edge
      {mtext, up, 0, 0, 6.0},
      {attdef, up, 0, 0, 9.0},
      {raised, up, 3, 0, 4.0},
      {flat, up, 3, 0, 0.0},     // elevation 0 is a height like any other
      {raised, down, 3, 0, -4.0},
      {raised, tilted, 3, 0, std::nullopt},
      {raised, flat_z, 3, 0, std::nullopt},
      {doc::Ellipse{}, up, 0, 0, std::nullopt},
      {doc::Point{{0, 0, std::numeric_limits<double>::infinity()}}, up, 0, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    doc::Entity e{doc::Handle{1}, {}, c.kind};
    e.common.set_extrusion(c.extrusion);
    const std::optional<double> z = entity_z_at(e, c.x, c.y);
    ASSERT_EQ(z.has_value(), c.z.has_value()) << c.x << "," << c.y;
    if (z) { EXPECT_NEAR(*z, *c.z, 1e-12) << c.x << "," << c.y; }
  }
}

}  // namespace
}  // namespace quodra::engine
