// The box tests of text selection: touching and containment against rectangles,
// polygons and fence segments, with the crossing tolerance at the ends.
#include "engine/pick/text_box_hits.h"

#include <gtest/gtest.h>

#include <vector>

namespace quodra::engine {
namespace {

using geom::Vec2;

const TextBox kBox{Vec2{0, 0}, Vec2{10, 0}, Vec2{10, 2}, Vec2{0, 2}};

TEST(TextBoxHits, RectanglesPolygonsAndSegments) {
  // A rectangle wholly inside the box is found by its corners; one touching an edge
  // counts, bounds included.
  EXPECT_TRUE(text_box_touches_rect(kBox, {4, 0.5}, {5, 1}));
  EXPECT_TRUE(text_box_touches_rect(kBox, {10, 2}, {12, 3}));
  EXPECT_FALSE(text_box_touches_rect(kBox, {11, 0}, {12, 3}));
  EXPECT_TRUE(text_box_touches_rect(kBox, {4, -1}, {5, 3}));  // crossing through, no corner inside

  const std::vector<Vec2> around{{-1, -1}, {11, -1}, {11, 3}, {-1, 3}};
  const std::vector<Vec2> across{{5, -1}, {6, -1}, {6, 3}, {5, 3}};
  EXPECT_TRUE(text_box_inside_polygon(kBox, around));
  EXPECT_FALSE(text_box_inside_polygon(kBox, across));
  EXPECT_FALSE(text_box_inside_polygon(kBox, std::vector<Vec2>{{-1, -1}, {11, 3}}));
  EXPECT_TRUE(text_box_touches_polygon(kBox, across));
  EXPECT_TRUE(text_box_touches_polygon(kBox, std::vector<Vec2>{{5, 1}}));  // a lone vertex inside
  EXPECT_FALSE(text_box_touches_polygon(kBox, std::vector<Vec2>{}));

  // A fence ending within 1e-9 of its length short of an edge still crosses it.
  EXPECT_TRUE(text_box_touches_segment(kBox, {Vec2{5, -1}, Vec2{5, -1e-9}}));
  EXPECT_FALSE(text_box_touches_segment(kBox, {Vec2{5, -1}, Vec2{5, -1e-3}}));
  EXPECT_TRUE(text_box_touches_segment(kBox, {Vec2{5, 1}, Vec2{20, 1}}));
  // Parallel segments never cross, even overlapping an edge.
  const std::vector<BoxSegment> along{{Vec2{2, 0}, Vec2{8, 0}}};
  EXPECT_FALSE(text_box_edges_cross(kBox, along));
}

}  // namespace
}  // namespace quodra::engine
