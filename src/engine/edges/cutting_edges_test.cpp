// Edges made ready for crossing tests: loops and chains as lines, and the box test that
// must never drop an edge that may cross the subject.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/edges/cutting_edges.h"

namespace quodra::engine {
namespace {

using geom::LineGeom;
using geom::Segment;
using geom::Vec2;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

const LineGeom& line(const Segment& s) { return std::get<LineGeom>(s); }

TEST(CuttingEdges, LoopsCloseAndChainsSkipPiecesOfNoLength) {
  const std::vector<Vec2> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const auto sides = closed_loop_edges(square, 0, 4, 4);
  ASSERT_EQ(sides.size(), 4u);
  EXPECT_EQ(line(sides[3]).start, (Vec2{0, 1}));
  EXPECT_EQ(line(sides[3]).end, (Vec2{0, 0}));
  // One point closes onto itself; a range past the points gives nothing more.
  const std::vector<Vec2> one{{2, 3}};
  ASSERT_EQ(closed_loop_edges(one, 0, 1, 1).size(), 1u);
  EXPECT_TRUE(closed_loop_edges({}, 0, 0, 0).empty());
  EXPECT_EQ(closed_loop_edges(square, 0, 9, 4).size(), 4u);

  const std::vector<Vec2> chain{{0, 0}, {0, 1e-16}, {5, 0}};
  const auto pieces = segments_between_distinct_points(chain);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(line(pieces[0]).start, (Vec2{0, 1e-16}));
  EXPECT_TRUE(segments_between_distinct_points(one).empty());
}

TEST(CuttingEdges, BoxesArePaddedAndUnboundedEdgesKeptApart) {
  const std::vector<Segment> edges{LineGeom{{3, 0}, {3, 2}}, LineGeom{{kNaN, 0}, {4, 1}},
                                   LineGeom{{0, 0}, {kInf, 0}}, LineGeom{{kNaN, kNaN}, {kNaN, kNaN}}};
  const EdgesWithBoxes b = edges_with_boxes(edges);
  ASSERT_EQ(b.boxed.size(), 2u);
  ASSERT_EQ(b.unboxed.size(), 2u);
  EXPECT_EQ(b.boxed[0].edge, &edges[0]);
  // A vertical edge has no width but still a pad: (3 + 1) × 1e-9 + 2 × 1e-6.
  const double pad = 4e-9 + 2e-6;
  EXPECT_DOUBLE_EQ(b.boxed[0].min.x, 3 - pad);
  EXPECT_DOUBLE_EQ(b.boxed[0].max.y, 2 + pad);
  // The not-a-number end gives way to the other end on its axis.
  EXPECT_NEAR(b.boxed[1].min.x, 4, 1e-5);
  EXPECT_EQ(b.unboxed[0], &edges[2]);
}

TEST(CuttingEdges, CrossingsSkipOnlyEdgesWhoseBoxMissesTheSubject) {
  const std::vector<Segment> edges{LineGeom{{1, -1}, {1, 1}}, LineGeom{{50, -1}, {50, 1}}};
  const EdgesWithBoxes b = edges_with_boxes(edges);
  ASSERT_EQ(b.boxed.size(), 2u);
  const Segment subject = LineGeom{{0, 0}, {100, 0}};
  // A box around the start only: the far edge is passed over.
  const geom::Extents start_box{{-1, -1}, {10, 1}};
  const auto near = crossings_near_box(subject, start_box, b.boxed, {});
  ASSERT_EQ(near.size(), 1u);
  EXPECT_NEAR(near[0].x, 1, 1e-12);
  // An unboxed edge is crossed without a box test.
  const std::vector<const Segment*> far{&edges[1]};
  EXPECT_EQ(crossings_near_box(subject, start_box, b.boxed, far).size(), 2u);
  // An unbounded subject box meets every edge; an inverted one no boxed edge.
  EXPECT_EQ(crossings_near_box(subject, {{-kInf, -1}, {10, 1}}, b.boxed, {}).size(), 2u);
  EXPECT_TRUE(crossings_near_box(subject, {{10, 1}, {-1, -1}}, b.boxed, {}).empty());
  // Inverted on one axis only, even where the edge's wide box straddles both bounds.
  const std::vector<Segment> slanted{LineGeom{{0, -1}, {3, 1}}};
  const EdgesWithBoxes s = edges_with_boxes(slanted);
  EXPECT_EQ(crossings_near_box(subject, {{0, -1}, {3, 1}}, s.boxed, {}).size(), 1u);
  EXPECT_TRUE(crossings_near_box(subject, {{2, -1}, {1, 1}}, s.boxed, {}).empty());
}

TEST(CuttingEdges, AnyCurveEdgeStopsAtTheFirstPieceThatPasses) {
  const std::vector<geom::Curve> curves{geom::CurvePolyline{{{0, 0}, {1, 0}, {1, 1}}}, geom::CurvePoint{{5, 5}},
                                        Segment{LineGeom{{2, 0}, {3, 0}}}};
  int tested = 0;
  auto reaches_x3 = [&](const Segment& s) {
    ++tested;
    return std::get<LineGeom>(s).end.x == 3;
  };
  EXPECT_TRUE(any_curve_edge_passes(curves, reaches_x3));
  EXPECT_EQ(tested, 4);  // the polyline's three sides with its closing one, then the line
  tested = 0;
  EXPECT_FALSE(any_curve_edge_passes(std::span(curves).first(2), reaches_x3));
  EXPECT_FALSE(any_curve_edge_passes({}, reaches_x3));
}

}  // namespace
}  // namespace quodra::engine
