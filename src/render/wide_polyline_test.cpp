// Wide polyline bands.
#include "render/wide_polyline.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "render/linetype_stroke.h"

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

TEST(WidePolyline, DashIntervals) {
  using Intervals = std::vector<std::pair<double, double>>;
  EXPECT_EQ(dash_intervals(1, {0.5, -0.25}, 0), (Intervals{{0, 0.5}, {0.75, 1}}));
  EXPECT_EQ(dash_intervals(0.5, {0, -0.2}, 0), (Intervals{{0, 0}, {0.2, 0.2}, {0.4, 0.4}}));
  EXPECT_EQ(dash_intervals(1, {-0.5}, 0), Intervals{});  // gaps only: nothing inked
  EXPECT_FALSE(dash_intervals(0, {0.5, -0.25}, 0));
  EXPECT_FALSE(dash_intervals(100, {0.0005, -0.0005}, 0));  // 100,000 repeats
  EXPECT_FALSE(dash_intervals(1, {0.5, -0.25}, 1));          // shorter than the minimum
}

TEST(WidePolyline, SamplesAlongARun) {
  const std::vector<PathSample> run{{{0, 0}, {1, 0}, 0, 0}, {{10, 0}, {1, 0}, 2, 10}};
  EXPECT_FALSE(sample_path_at({}, 1));
  const auto before = sample_path_at(run, -5), past = sample_path_at(run, 50), mid = sample_path_at(run, 2.5);
  ASSERT_TRUE(before && past && mid);
  EXPECT_EQ(before->point, (Vec2{0, 0}));
  EXPECT_EQ(past->point, (Vec2{10, 0}));
  EXPECT_EQ(past->distance, 10);
  EXPECT_EQ(mid->point, (Vec2{2.5, 0}));
  EXPECT_DOUBLE_EQ(mid->half_width, 0.5);
}

// The widest half width found among a dash's triangle corners, measured off the x axis.
double widest(const std::vector<Vec2>& tris, std::size_t from, std::size_t to) {
  double w = 0;
  for (std::size_t i = from; i < to; ++i) w = std::max(w, std::abs(tris[i].y));
  return w;
}

TEST(WidePolyline, DashedBands) {
  doc::LwPolyline constant;
  constant.vertices = {{{0, 0}}, {{10, 0}}};
  constant.const_width = 2;
  const WideDashes c = dashed_wide_polyline(constant, 0.01, {1, -1}, 0);
  EXPECT_EQ(c.fill_triangles.size(), 5u * 6);  // five dashes of one quad each
  EXPECT_EQ(c.centre_lines.size(), 5u);
  for (const Vec2& q : c.fill_triangles) EXPECT_EQ(std::abs(q.y), 1);

  doc::LwPolyline taper;
  taper.vertices = {{{0, 0}, 0, 0, 4}, {{10, 0}}};
  const WideDashes t = dashed_wide_polyline(taper, 0.01, {1, -1}, 0);
  ASSERT_EQ(t.fill_triangles.size(), 30u);
  EXPECT_NEAR(widest(t.fill_triangles, 0, 6), 0.2, 1e-12);
  EXPECT_NEAR(widest(t.fill_triangles, 24, 30), 1.8, 1e-12);

  // Legs of 3 under dashes of 2 and gaps of 2: each leg starts the pattern anew, unless
  // linetype generation carries it across the vertex.
  doc::LwPolyline corner;
  corner.vertices = {{{0, 0}}, {{3, 0}}, {{3, 3}}};
  corner.const_width = 1;
  EXPECT_EQ(dashed_wide_polyline(corner, 0.01, {2, -2}, 0).centre_lines,
            (std::vector<std::vector<Vec2>>{{{0, 0}, {2, 0}}, {{3, 0}, {3, 2}}}));
  corner.plinegen = true;
  EXPECT_EQ(dashed_wide_polyline(corner, 0.01, {2, -2}, 0).centre_lines,
            (std::vector<std::vector<Vec2>>{{{0, 0}, {2, 0}}, {{3, 1}, {3, 3}}}));

  // A dot is a line across the band, or a point where the band has no width.
  doc::LwPolyline band;
  band.vertices = {{{0, 0}, 0, 1, 1}, {{1, 0}}};
  const WideDashes dots = dashed_wide_polyline(band, 0.01, {0, -2}, 0);
  ASSERT_EQ(dots.pieces.size(), 1u);
  EXPECT_EQ(dots.pieces[0], (std::vector<Vec2>{{0, 0.5}, {0, -0.5}}));
  band.vertices[0].start_width = band.vertices[0].end_width = 0;
  EXPECT_EQ(dashed_wide_polyline(band, 0.01, {0, -2}, 0).pieces, (std::vector<std::vector<Vec2>>{{{0, 0}}}));

  // A pattern too fine for the band leaves it solid.
  const WideDashes solid = dashed_wide_polyline(constant, 0.01, {1e-5, -1e-5}, 0);
  EXPECT_EQ(solid.fill_triangles.size(), 6u);
}

}  // namespace
}  // namespace quodra::render
