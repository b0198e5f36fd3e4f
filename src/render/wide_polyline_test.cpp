// Wide polyline bands.
#include "render/wide_polyline.h"

#include <gtest/gtest.h>

namespace quodra::render {
namespace {

using geom::Vec2;

TEST(WidePolyline, BandsPerSegment) {
  doc::LwPolyline straight;
  straight.vertices = {{{0, 0}}, {{10, 0}}};
  straight.const_width = 2;
  EXPECT_EQ(wide_polyline_triangles(straight, 0.01),
            (std::vector<Vec2>{{0, 1}, {0, -1}, {10, -1}, {0, 1}, {10, -1}, {10, 1}}));

  doc::LwPolyline wedge;
  wedge.vertices = {{{0, 0}, 0, 0, 4}, {{10, 0}}};
  auto w = wide_polyline_triangles(wedge, 0.01);
  ASSERT_EQ(w.size(), 6u);
  EXPECT_EQ(w[0], (Vec2{0, 0}));
  EXPECT_EQ(w[5], (Vec2{10, 2}));

  // The closing segment of a closed polyline takes the last vertex's widths; a
  // zero-length piece between does not shift them.
  doc::LwPolyline closed;
  closed.vertices = {{{0, 0}, 0, 1, 1}, {{10, 0}, 0, 1, 1}, {{10, 0}, 0, 9, 9}, {{10, 10}, 0, 3, 3}};
  closed.closed = true;
  auto c = wide_polyline_triangles(closed, 0.01);
  ASSERT_EQ(c.size(), 18u);  // three pieces of one quad each
  EXPECT_NEAR(geom::length(c[12] - c[13]), 3, 1e-12);

  doc::LwPolyline arc;
  arc.vertices = {{{0, 0}, 1, 1, 1}, {{10, 0}}};
  EXPECT_GT(wide_polyline_triangles(arc, 0.01).size(), 60u);  // follows the flattened arc
}

}  // namespace
}  // namespace quodra::render
