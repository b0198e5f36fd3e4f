// Outlines of triangulated fills: shared edges cancel, horizontal seams cancel by
// coverage, huge fills fall back to their bounding rectangle.
#include "render/fill_outline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace quodra::render {
namespace {

using geom::Vec2;
using Chains = std::vector<std::vector<Vec2>>;

TEST(FillOutline, SharedEdgesCancel) {
  const Chains square{{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}};
  EXPECT_EQ(fill_outline_loops(std::vector<Vec2>{{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}}), square);
  // Four triangles around the centre, one corner at -0 beside its +0 neighbour.
  const std::vector<Vec2> fan{{-0.0, 0}, {1, 0}, {0.5, 0.5}, {1, 0}, {1, 1}, {0.5, 0.5},
                              {1, 1},    {0, 1}, {0.5, 0.5}, {0, 1}, {0, 0}, {0.5, 0.5}};
  EXPECT_EQ(fill_outline_loops(fan), square);
  // Two triangles apart give two loops; one that collapses to a point gives nothing.
  const std::vector<Vec2> apart{{0, 0}, {1, 0}, {0, 1}, {5, 5}, {6, 5}, {5, 6}, {2, 2}, {2, 2}, {2, 2}};
  EXPECT_EQ(fill_outline_loops(apart).size(), 2u);
  EXPECT_TRUE(fill_outline_loops(std::vector<Vec2>{}).empty());
  EXPECT_TRUE(fill_outline_loops(std::vector<Vec2>{{0, 0}, {1, 1}}).empty());
}

TEST(FillOutline, HorizontalSeamsCancelByCoverage) {
  // A square cut into two bands whose shared line is split at different points above
  // and below: the seam disappears.
  const std::vector<Vec2> bands{{0, 0}, {2, 0}, {2, 1}, {0, 0}, {2, 1}, {0, 1},
                                {0, 1}, {1, 1}, {0, 2}, {1, 1}, {2, 1}, {2, 2}, {1, 1}, {2, 2}, {0, 2}};
  const Chains out = fill_outline_loops(bands);
  ASSERT_EQ(out.size(), 1u);
  for (const Vec2 p : out[0]) EXPECT_TRUE(p.x == 0 || p.x == 2 || p.y == 0 || p.y == 2) << p.x << "," << p.y;
  // Two horizontal edges overlapping in part leave their outer pieces.
  const Chains overlap = fill_outline_loops(std::vector<Vec2>{{0, 0}, {2, 0}, {1, -1}, {1, 0}, {3, 0}, {2, 1}});
  auto has = [&](Vec2 a, Vec2 b) {
    return std::any_of(overlap.begin(), overlap.end(), [&](const std::vector<Vec2>& c) {
      for (std::size_t i = 0; i + 1 < c.size(); ++i)
        if ((c[i] == a && c[i + 1] == b) || (c[i] == b && c[i + 1] == a)) return true;
      return false;
    });
  };
  EXPECT_TRUE(has({0, 0}, {1, 0}));
  EXPECT_TRUE(has({2, 0}, {3, 0}));
  EXPECT_FALSE(has({1, 0}, {2, 0}));
}

TEST(FillOutline, HugeFillsAreTheirBoundingRectangle) {
  std::vector<Vec2> many(kMaxOutlineVertices + 1, Vec2{0.5, 0.5});
  many[0] = {0, 0};
  many[1] = {NAN, 9};
  many[2] = {3, 2};
  EXPECT_EQ(fill_outline_loops(many), (Chains{{{0, 0}, {3, 0}, {3, 2}, {0, 2}, {0, 0}}}));
  // At the limit it is outlined normally: of the first triangle only its finite edge.
  many.pop_back();
  EXPECT_EQ(fill_outline_loops(many), (Chains{{{0, 0}, {3, 2}}}));
}

}  // namespace
}  // namespace quodra::render
