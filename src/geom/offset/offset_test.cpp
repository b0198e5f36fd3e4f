// Polyline offset: piece primitives, the index, raw joins, and whole offsets of real
// shapes checked by their vertices, lengths and areas.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include <tbb/task_arena.h>

#include "geom/bulge.h"
#include "geom/offset/offset_finish.h"
#include "geom/offset/offset_piece.h"
#include "geom/offset/offset_polyline.h"
#include "geom/offset/piece_index.h"
#include "geom/offset/raw_offset.h"
#include "geom/test_util.h"

namespace quodra::geom {
namespace {

using testing::kInf;
using testing::kNaN;
using testing::near_point;

// Corners run counter-clockwise from (x0, y0), so the inside lies to the left of travel: a
// positive distance shrinks this square and a negative one grows it. The signs used in the tests
// below depend on this winding.
BulgePolyline square(double x0, double y0, double side) {
  return polyline_from_points({{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}}, true);
}

TEST(OffsetPieces, FromPolyline) {
  // The third vertex repeats the first, so the closing segment has zero length and gives no piece:
  // two pieces from three vertices. The infinite start width is read as 0, while the finite end
  // width 2 is kept.
  BulgePolyline tri{{{{0, 0}, 0, kInf, 2}, {{4, 0}}, {{0, 0}}}, true};
  auto pieces = polyline_offset_pieces(tri);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].source, 0u);
  EXPECT_EQ(pieces[1].source, 1u);
  EXPECT_EQ(pieces[0].start_width, 0.0);
  EXPECT_EQ(pieces[0].end_width, 2.0);

  // A bulge is the tangent of a quarter of the sweep, so bulge 1 means 4·atan(1) = π. From (0, 0)
  // to (2, 0) that is a counter-clockwise half circle about (1, 0), starting at angle π.
  auto arc = polyline_offset_pieces({{{{0, 0}, 1}, {{2, 0}}}, false});
  ASSERT_EQ(arc.size(), 1u);
  const auto& a = std::get<OffsetArc>(arc[0].seg);
  EXPECT_NEAR(a.radius, 1, 1e-12);
  EXPECT_NEAR(a.start_angle, kPi, 1e-12);
  EXPECT_NEAR(a.sweep, kPi, 1e-12);
  EXPECT_TRUE(near_point(a.center, {1, 0}));
  // The way back keeps the direction in the sign: a sweep of -π gives tan(-π/4) = -1.
  EXPECT_NEAR(offset_pieces_to_vertices({OffsetPiece{OffsetArc{1, 0, -kPi, {}}}})[0].bulge, -1, 1e-12);
}

TEST(OffsetPieces, ParametersAndDistances) {
  OffsetSeg quarter = OffsetArc{1, 0, kPi / 2, {0, 0}};
  // The parameter is the angle past the start divided by the sweep, and it is not clamped to 0..1.
  // With a sweep of π/2, the point at angle -π/2 gives -1 and the one at angle π gives 2.
  EXPECT_NEAR(offset_seg_param(quarter, {0, -1}), -1, 1e-12);
  EXPECT_NEAR(offset_seg_param(quarter, {-1, 0}), 2, 1e-12);
  EXPECT_NEAR(offset_seg_distance(quarter, {2, 0}), 1, 1e-12);
  // (0, -1) lies on the full circle but outside the sweep, so the distance is taken to the nearer
  // end, (1, 0), and not to the circle, where it would be 0.
  EXPECT_NEAR(offset_seg_distance(quarter, {0, -1}), std::sqrt(2.0), 1e-12);
  // A line of zero length has no direction to project on and is measured as a point: from (1, 1)
  // to (4, 5) is a 3-4-5 triangle.
  EXPECT_DOUBLE_EQ(offset_seg_distance(OffsetLine{{1, 1}, {1, 1}}, {4, 5}), 5.0);
  // The sweep is negative here, from π/2 down to 0. The box must cover only the quarter actually
  // travelled, whichever way it runs.
  Extents b = offset_seg_bounds(OffsetArc{1, kPi / 2, -kPi / 2, {0, 0}});
  EXPECT_TRUE(near_point(b.min, {0, 0}));
  EXPECT_TRUE(near_point(b.max, {1, 1}));
}

TEST(OffsetPieces, CarrierIntersections) {
  double tiny = 1e-15;
  // The two lines share the origin, yet an angle of 1e-15 between them counts as parallel, so no
  // point is reported.
  EXPECT_EQ(carrier_intersections(OffsetLine{{0, 0}, {1, 0}}, OffsetLine{{0, 0}, {std::cos(tiny), std::sin(tiny)}}).count, 0u);
  // Carriers are the unbounded line and the full circle: the touching point (0, 1) is at angle
  // π/2, beyond the arc's sweep of 1 radian, and still counts. A tangent gives one point, not two
  // equal ones.
  EXPECT_EQ(carrier_intersections(OffsetLine{{-5, 1}, {5, 1}}, OffsetArc{1, 0, 1, {0, 0}}).count, 1u);
  auto two = carrier_intersections(OffsetLine{{-5, 0}, {5, 0}}, OffsetArc{1, 0, 1, {0, 0}});
  ASSERT_EQ(two.count, 2u);
  // With two crossings, the one met first along the line's direction comes first.
  EXPECT_TRUE(near_point(two.points[0], {-1, 0}));
  EXPECT_EQ(carrier_intersections(OffsetArc{1, 0, 1, {0, 0}}, OffsetArc{1, 0, 1, {2, 0}}).count, 1u);
  EXPECT_EQ(carrier_intersections(OffsetArc{1, 0, 1, {0, 0}}, OffsetArc{2, 0, 1, {0, 0}}).count, 0u);
  // Crossing only near a's end does not count.
  EXPECT_FALSE(offset_segs_cross(OffsetLine{{0, 0}, {1, 0}}, OffsetLine{{1, -1}, {1, 1}}, 1e-9));
  // The upright line is the same as above, but it now meets the first one at its middle, a whole
  // unit from either end.
  EXPECT_TRUE(offset_segs_cross(OffsetLine{{0, 0}, {2, 0}}, OffsetLine{{1, -1}, {1, 1}}, 1e-9));
}

TEST(OffsetPieces, Merging) {
  OffsetPiece a{OffsetLine{{0, 0}, {1, 0}}, 0u, std::nullopt, 1, 2};
  OffsetPiece b{OffsetLine{{1, 0}, {3, 0}}, 0u, std::nullopt, 3, 4};
  auto m = merge_offset_pieces(a, b, 1e-9);
  ASSERT_TRUE(m);
  EXPECT_EQ(std::get<OffsetLine>(m->seg), (OffsetLine{{0, 0}, {3, 0}}));
  // The merged piece takes its start width from the first piece and its end width from the second;
  // the widths 2 and 3 at the seam are dropped.
  EXPECT_EQ(m->start_width, 1);
  EXPECT_EQ(m->end_width, 4);
  // This piece starts where `a` ends and has the same source, but it runs back over it. Replacing
  // both by one line from first start to last end would leave a line of zero length.
  OffsetPiece back{OffsetLine{{1, 0}, {0, 0}}, 0u};
  EXPECT_FALSE(merge_offset_pieces(a, back, 1e-9));
  OffsetPiece other = b;
  other.source = 1u;
  EXPECT_FALSE(merge_offset_pieces(a, other, 1e-9));
  // Both arcs lie on one circle, follow each other and share a source, but together they would
  // sweep 1.95π. An arc so close to a full circle has almost coincident ends and a bulge of about
  // 25, so the pair stays split.
  OffsetPiece arc1{OffsetArc{1, 0, 0.975 * kPi, {}}, 2u}, arc2{OffsetArc{1, 0.975 * kPi, 0.975 * kPi, {}}, 2u};
  EXPECT_FALSE(merge_offset_pieces(arc1, arc2, 1e-9));
  // The piece is 1 long, so a limit of exactly 1 already rejects it: the comparison is strict.
  EXPECT_FALSE(keep_if_longer(a, 1.0));
  EXPECT_TRUE(keep_if_longer(a, 0.5));
}

TEST(PieceIndexTest, SplitsAboveEightAndQueriesTouchingBoxes) {
  std::vector<OffsetPiece> pieces;
  for (int i = 0; i < 9; ++i) pieces.push_back({OffsetLine{{double(i), 0}, {double(i) + 1, 0}}});
  WorkBudget budget;
  PieceIndex nine = build_piece_index(pieces, budget);
  ASSERT_FALSE(nine.nodes()[0].leaf);
  // In an inner node `first` and `second` are the numbers of its child nodes; in a leaf they bound
  // a range of pieces, so their difference is a count. Nine pieces split into 4 and 5.
  const auto& l = nine.nodes()[nine.nodes()[0].first];
  const auto& r = nine.nodes()[nine.nodes()[0].second];
  EXPECT_EQ(l.second - l.first, 4u);
  EXPECT_EQ(r.second - r.first, 5u);
  pieces.pop_back();
  EXPECT_TRUE(build_piece_index(pieces, budget).nodes()[0].leaf);

  // The box spans x from 8 to 9. Piece 7 ends at x = 8 and only touches it, which is enough to be
  // reported. `nine` also still reports piece 8, although `pieces` has since lost its last
  // element.
  Extents q;
  q.add({8, 0});
  q.add({9, 1});
  std::vector<std::size_t> met;
  nine.query(q, [&](std::size_t k) {
    met.push_back(k);
    return true;
  });
  // Sorting keeps the check independent of the order in which the tree is walked.
  std::sort(met.begin(), met.end());
  EXPECT_EQ(met, (std::vector<std::size_t>{7, 8}));

  // Coincident centres still terminate by the depth limit.
  std::vector<OffsetPiece> same(500, OffsetPiece{OffsetLine{{0, 0}, {1, 1}}});
  PieceIndex deep = build_piece_index(same, budget);
  std::size_t count = 0;
  deep.query(q, [&](std::size_t) { return ++count, true; });
  // The query box starts at x = 8 and every piece ends at x = 1, so nothing is visited. What
  // matters more is that the build above returned at all, since no split can separate 500 equal
  // boxes.
  EXPECT_EQ(count, 0u);
}

TEST(PieceIndexTest, ClearanceAndBudget) {
  std::vector<OffsetPiece> pieces{{OffsetLine{{0, 0}, {10, 0}}}};
  WorkBudget budget;
  PieceIndex index = build_piece_index(pieces, budget);
  EXPECT_TRUE(points_clear_of_pieces(index, pieces, {{5, 2}}, 2.0));
  // A point at exactly the required distance is clear, and one 1e-12 nearer is not: the test adds
  // no tolerance of its own, so callers must allow for rounding in the distance they pass.
  EXPECT_FALSE(points_clear_of_pieces(index, pieces, {{5, 2 - 1e-12}}, 2.0));
  // This budget starts past its limit, 201 against 200. The point is 48 units farther away than
  // needed, yet the answer is false: running out of work reads as "not clear", so an unfinished
  // test cannot let a point through.
  WorkBudget spent{201, 200};
  PieceIndex starved = build_piece_index(pieces, spent);
  EXPECT_FALSE(points_clear_of_pieces(starved, pieces, {{5, 50}}, 2.0));
}

TEST(RawOffset, SquareOutAndIn) {
  auto pieces = polyline_offset_pieces(square(0, 0, 10));
  RawOffset out = raw_offset_with_joins(pieces, true, -1, 1e-9);
  // Going outwards, each of the four corners opens a gap, which is recorded and bridged by a join.
  // Only joins have `corner` set, which is how the loop below picks them out; each turns by the
  // corner's quarter circle.
  EXPECT_EQ(out.corners.size(), 4u);
  int joins = 0;
  for (const auto& p : out.pieces)
    if (p.corner) {
      ++joins;
      EXPECT_NEAR(std::fabs(std::get<OffsetArc>(p.seg).sweep), kPi / 2, 1e-12);
    }
  EXPECT_EQ(joins, 4);
  RawOffset in = raw_offset_with_joins(pieces, true, 1, 1e-9);
  // Going inwards, neighbouring lines cross and are trimmed at the crossing, so there is no gap to
  // record. The bottom side shrinks from x = 0..10 to x = 1..9 at y = 1.
  EXPECT_TRUE(in.corners.empty());
  ASSERT_EQ(in.pieces.size(), 4u);
  EXPECT_TRUE(near_point(offset_seg_start_point(in.pieces[0].seg), {1, 1}));
  EXPECT_TRUE(near_point(offset_seg_end_point(in.pieces[0].seg), {9, 1}));
}

TEST(RawOffset, CollapsingArcsAndTurningBack) {
  OffsetPiece arc{OffsetArc{2, 0, kPi / 2, {0, 0}}, 0u};
  // The centre is to the left of this counter-clockwise arc, so a positive distance shortens the
  // radius: 2 - 2 = 0. The piece collapses to a point and loses its source.
  RawPiece zero = raw_offset_piece(arc, 2, 1e-9);
  EXPECT_TRUE(zero.collapsed);
  EXPECT_FALSE(zero.piece.source);
  EXPECT_NEAR(offset_seg_size(zero.piece.seg), 0, 1e-12);
  // Past the centre the radius would be 2 - 3 = -1. It is stored as radius 1 with the start angle
  // turned by π, which describes the same points.
  RawPiece flipped = raw_offset_piece(arc, 3, 1e-9);
  const auto& f = std::get<OffsetArc>(flipped.piece.seg);
  EXPECT_NEAR(f.radius, 1, 1e-12);
  EXPECT_NEAR(f.start_angle, kPi, 1e-12);

  // The path turns back on itself at (10, 0). Its two offsets lie at y = 1 and y = -1, so the join
  // has to go half way round the end point.
  auto back = polyline_offset_pieces(polyline_from_points({{0, 0}, {10, 0}, {0, 0}}, false));
  RawOffset turn = raw_offset_with_joins(back, false, 1, 1e-9);
  ASSERT_EQ(turn.corners.size(), 1u);
  auto join = std::find_if(turn.pieces.begin(), turn.pieces.end(), [](const OffsetPiece& p) { return p.corner; });
  ASSERT_NE(join, turn.pieces.end());
  EXPECT_NEAR(std::fabs(std::get<OffsetArc>(join->seg).sweep), kPi, 1e-12);
}

// Offsets of real shapes: how many polylines, closed or not, their length and area.
TEST(OffsetPolyline, TableOfShapes) {
  struct Case {
    const char* name;
    BulgePolyline shape;
    double distance;
    OffsetGapType gap;
    std::size_t count;
    bool closed;
    double length;
    double area;  // signed; ignored for open results
  };
  // This is tan(π/8), how far each offset side runs past a right-angled corner at distance 1
  // before it meets the chamfer.
  const double r2 = std::sqrt(2.0) - 1;
  // The path comes down and then turns left, so its inner side is at positive distances. Each leg
  // of 10 loses 1 there (9 + 9 = 18) and gains 1 outside when extended (11 + 11 = 22).
  BulgePolyline l_shape = polyline_from_points({{0, 10}, {0, 0}, {10, 0}}, false);
  // A slot: two straight sides joined by half circles, counter-clockwise.
  BulgePolyline slot{{{{0, 0}, 0}, {{10, 0}, 1}, {{10, 4}, 0}, {{0, 4}, 1}}, true};
  BulgePolyline zero_seg = polyline_from_points({{0, 0}, {5, 0}, {5, 0}, {10, 0}}, false);
  // The expected values are worked out by hand. A chamfer cuts a right triangle with legs 1 - r2
  // off each corner of the 12 × 12 square, so the area is 144 - 4·(1 - r2)²/2. The slot has end
  // radius 2: outwards it becomes 3, giving length 20 + 6π and area 60 + 9π, and at 2.5 inwards
  // nothing is left.
  const Case cases[] = {
      {"L outside, extend", l_shape, -1, OffsetGapType::Extend, 1, false, 22, 0},
      {"L outside, rounded", l_shape, -1, OffsetGapType::Rounded, 1, false, 20 + kPi / 2, 0},
      {"L inside", l_shape, 1, OffsetGapType::Extend, 1, false, 18, 0},
      {"square in by 4", square(0, 0, 10), 4, OffsetGapType::Extend, 1, true, 8, 4},
      {"square in by 6", square(0, 0, 10), 6, OffsetGapType::Extend, 0, false, 0, 0},
      {"square out extend", square(0, 0, 10), -1, OffsetGapType::Extend, 1, true, 48, 144},
      {"square out rounded", square(0, 0, 10), -1, OffsetGapType::Rounded, 1, true, 40 + kTau, 140 + kPi},
      {"square out chamfer", square(0, 0, 10), -1, OffsetGapType::Chamfer, 1, true, 40 + 8 * r2 + 4 * std::sqrt(2.0) * (1 - r2),
       144 - 2 * (1 - r2) * (1 - r2)},
      {"slot out", slot, -1, OffsetGapType::Extend, 1, true, 20 + kTau * 3, 60 + kPi * 9},
      {"slot in", slot, 1, OffsetGapType::Extend, 1, true, 20 + kTau, 20 + kPi},
      {"slot in wider than it", slot, 2.5, OffsetGapType::Extend, 0, false, 0, 0},
      {"zero-length segment", zero_seg, 1, OffsetGapType::Extend, 1, false, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OffsetResult r = offset_polyline(c.shape, c.distance, c.gap);
    // This has to be an ASSERT, because the first polyline is read below.
    ASSERT_EQ(r.polylines.size(), c.count);
    if (c.count == 0) continue;
    const BulgePolyline& pl = r.polylines[0];
    EXPECT_EQ(pl.closed, c.closed);
    EXPECT_NEAR(polyline_length(pl), c.length, 1e-6);
    if (c.closed) {
      EXPECT_NEAR(polyline_area(pl), c.area, 1e-6);
    }
    // Every flattened point keeps the distance from the input.
    auto input = polyline_segments(c.shape);
    for (Vec2 p : polyline_to_points(pl, 1e-4)) {
      double d = 1e300;
      for (const Segment& s : input) {
        std::vector<Vec2> pts;
        // The input is flattened much more finely than the 1e-4 of slack in the check below, so
        // the error of its chords cannot make a correct result fail.
        segment_points(s, 1e-7, pts);
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) d = std::min(d, point_segment_distance({pts[i], pts[i + 1]}, p));
      }
      // Only a lower bound holds for every gap type: an extended right-angled corner at distance 1
      // lies √2 from the input vertex.
      EXPECT_GT(d, std::fabs(c.distance) - 1e-4) << p.x << " " << p.y;
    }
  }
}

TEST(OffsetPolyline, ExactCornersOfTheExtendedSquare) {
  OffsetResult r = offset_polyline(square(0, 0, 10), -1, OffsetGapType::Extend);
  ASSERT_EQ(r.polylines.size(), 1u);
  const auto& v = r.polylines[0].vertices;
  ASSERT_EQ(v.size(), 4u);
  std::vector<Vec2> pts;
  for (const auto& pv : v) {
    pts.push_back(pv.p);
    EXPECT_EQ(pv.bulge, 0.0);
  }
  // The corners are searched for in any position, so this test does not fix which vertex the loop
  // starts at.
  for (Vec2 want : {Vec2{-1, -1}, Vec2{11, -1}, Vec2{11, 11}, Vec2{-1, 11}})
    EXPECT_TRUE(std::any_of(pts.begin(), pts.end(), [&](Vec2 p) { return near_point(p, want, 1e-9); }));
  OffsetResult rounded = offset_polyline(square(0, 0, 10), -1, OffsetGapType::Rounded);
  ASSERT_EQ(rounded.polylines.size(), 1u);
  int arcs = 0;
  for (const auto& pv : rounded.polylines[0].vertices)
    if (pv.bulge != 0) {
      ++arcs;
      EXPECT_NEAR(pv.bulge, std::tan(kPi / 8), 1e-12);
    }
  EXPECT_EQ(arcs, 4);
  // Each of the four sides and four arcs begins at one vertex, which makes 8.
  EXPECT_EQ(rounded.polylines[0].vertices.size(), 8u);
  OffsetResult chamfer = offset_polyline(square(0, 0, 10), -1, OffsetGapType::Chamfer);
  ASSERT_EQ(chamfer.polylines.size(), 1u);
  const auto& cv = chamfer.polylines[0].vertices;
  EXPECT_EQ(cv.size(), 8u);
  const double r2 = std::sqrt(2.0) - 1;
  // At the corner (10, 0) the arc's middle tangent is x - 10 - y = √2. It meets the side y = -1 at
  // x = 10 + r2 and the side x = 11 at y = -r2.
  for (Vec2 want : {Vec2{10 + r2, -1}, Vec2{11, -r2}})
    EXPECT_TRUE(std::any_of(cv.begin(), cv.end(), [&](const PolyVertex& pv) { return near_point(pv.p, want, 1e-9); }));
}

TEST(OffsetPolyline, EntryChecksAndCopies) {
  BulgePolyline line = polyline_from_points({{0, 0}, {10, 0}}, false);
  EXPECT_TRUE(offset_polyline(line, kNaN, OffsetGapType::Extend).polylines.empty());
  EXPECT_TRUE(offset_polyline(polyline_from_points({{kInf, 0}, {1, 0}}, false), 1, OffsetGapType::Extend).polylines.empty());
  // Both vertices coincide, so there is no segment with a direction to offset.
  EXPECT_TRUE(offset_polyline(polyline_from_points({{1, 1}, {1, 1}}, false), 1, OffsetGapType::Extend).polylines.empty());
  BulgePolyline wide{{{{0, 0}, 0.2, kNaN, 1}, {{1, 0}}}, false};
  OffsetResult copy = offset_polyline(wide, 1e-14, OffsetGapType::Extend);
  ASSERT_EQ(copy.polylines.size(), 1u);
  EXPECT_EQ(copy.polylines[0].vertices[0].bulge, 0.2);
  // A distance of 1e-14 falls under the tolerance and returns the input, arc included, but widths
  // are still cleaned: NaN comes back as 0.
  EXPECT_EQ(copy.polylines[0].vertices[0].start_width, 0.0);

  OffsetResult up = offset_polyline(line, 1, OffsetGapType::Extend);
  ASSERT_EQ(up.polylines.size(), 1u);
  const auto& v = up.polylines[0].vertices;
  ASSERT_EQ(v.size(), 2u);
  EXPECT_TRUE(near_point(v[0].p, {0, 1}));
  EXPECT_TRUE(near_point(v[1].p, {10, 1}));
  EXPECT_FALSE(up.polylines[0].closed);
}

TEST(OffsetPolyline, HourglassInsideGivesTwoLoops) {
  // Two 10 × 10 squares joined by a neck 1 wide; the inner offset by 1 splits in two.
  BulgePolyline hour = polyline_from_points(
      {{0, 0}, {10, 0}, {10, 4.5}, {12, 4.5}, {12, 0}, {22, 0}, {22, 10}, {12, 10}, {12, 5.5}, {10, 5.5}, {10, 10}, {0, 10}},
      true);
  OffsetResult r = offset_polyline(hour, 1, OffsetGapType::Extend);
  ASSERT_EQ(r.polylines.size(), 2u);
  for (const auto& pl : r.polylines) {
    EXPECT_TRUE(pl.closed);
    // 8 × 8, plus a sliver where the loop bulges into the neck between the two arcs
    // about the neck's corners.
    EXPECT_GT(polyline_area(pl), 64);
    // The two arcs of radius 1 about the neck's corners meet at x = 10 - √0.75, about 9.134,
    // instead of the straight side at x = 9. The sliver adds about 0.043, so the area is near
    // 64.04.
    EXPECT_LT(polyline_area(pl), 64.1);
  }
}

TEST(OffsetPolyline, OpenResultCarriesTheLastVertexWidths) {
  // The last vertex of an open polyline starts no segment, so its widths 3 and 4 belong to no
  // piece. They have to be carried to the result separately.
  BulgePolyline pl{{{{0, 0}, 0, 1, 1}, {{10, 0}, 0, 3, 4}}, false};
  OffsetResult r = offset_polyline(pl, 1, OffsetGapType::Extend);
  ASSERT_EQ(r.polylines.size(), 1u);
  EXPECT_EQ(r.polylines[0].vertices.back().start_width, 3);
  EXPECT_EQ(r.polylines[0].vertices.back().end_width, 4);
}

TEST(PickSide, LinesAndCorners) {
  BulgePolyline line = polyline_from_points({{0, 0}, {10, 0}}, false);
  EXPECT_EQ(offset_pick_side(line, {5, 1}), PickSide::Left);
  EXPECT_EQ(offset_pick_side(line, {5, -1}), PickSide::Right);
  // A point exactly on the line has no side of its own and is reported as Left.
  EXPECT_EQ(offset_pick_side(line, {5, 0}), PickSide::Left);
  // Beyond the end of the line the point is still judged against the line's direction, so being
  // below it means Right.
  EXPECT_EQ(offset_pick_side(line, {20, -1}), PickSide::Right);
  EXPECT_EQ(offset_pick_side(BulgePolyline{}, {0, 0}), PickSide::Undecided);
  // Outside a convex corner of a counter-clockwise square, in the corner's wedge.
  EXPECT_EQ(offset_pick_side(square(0, 0, 10), {11, -1}), PickSide::Right);
  EXPECT_EQ(offset_pick_side(square(0, 0, 10), {5, 5}), PickSide::Left);
}

}  // namespace
}  // namespace quodra::geom

namespace quodra::geom {
namespace {

// Distance from p to a flattened polyline.
double distance_to(const std::vector<Vec2>& pts, Vec2 p) {
  // Starting from the first point gives an answer even when there is only one point and the loop
  // does not run. The list must not be empty.
  double d = length(p - pts.front());
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) d = std::min(d, point_segment_distance({pts[i], pts[i + 1]}, p));
  return d;
}

// Random shapes of every kind: whatever survives must keep the offset distance from
// the input, and nothing may crash or hang.
TEST(OffsetPolyline, RandomShapesKeepTheirDistance) {
  // The seed is fixed, so every run draws the same shapes and the trial number in a failure is
  // enough to find one again. It must not be zero, since the shifts and xors would then yield zero
  // for ever.
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  auto next = [&] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    // The top 53 bits fit a double exactly, so the result is at least 0 and always below 1.
    return double(state >> 11) / double(1ull << 53);
  };
  for (int trial = 0; trial < 120; ++trial) {
    BulgePolyline pl;
    pl.closed = trial % 2 == 0;
    // `next()` stays below 1, so n runs from 2 to 10.
    int n = 2 + int(next() * 9);
    for (int i = 0; i < n; ++i) {
      double bulge = next() < 0.4 ? (next() * 2 - 1) * 1.5 : 0.0;
      // Braced initialisers are evaluated from left to right, so x is drawn before y. Adding,
      // removing or reordering draws changes every later shape.
      pl.vertices.push_back(PolyVertex{{next() * 20, next() * 20}, bulge, 0, 0});
    }
    const std::vector<Vec2> fine = polyline_to_points(pl, 1e-4);
    for (double d : {-2.0, -0.5, 0.7, 3.0})
      for (OffsetGapType gap : {OffsetGapType::Extend, OffsetGapType::Rounded, OffsetGapType::Chamfer}) {
        OffsetResult r = offset_polyline(pl, d, gap);
        for (const BulgePolyline& out : r.polylines) {
          EXPECT_GE(out.vertices.size(), 2u);
          // Only the sampled points are tested, not the chords between them, so the coarser
          // flattening thins the samples without loosening the check. No minimum number of results
          // is asked for, since a random shape may leave nothing.
          for (Vec2 p : polyline_to_points(out, 1e-2))
            ASSERT_GT(distance_to(fine, p), std::fabs(d) - 1e-3) << "trial " << trial << " d " << d << " gap " << int(gap);
        }
      }
  }
}

}  // namespace
}  // namespace quodra::geom

namespace quodra::geom {
namespace {

// Finishing chains by hand: an input of two lines meeting at a right angle at (10, 0),
// offset outwards (to the right) by 1.
struct FinishFixture {
  std::vector<OffsetPiece> input = polyline_offset_pieces(polyline_from_points({{0, 0}, {10, 0}, {10, 10}}, false));
  WorkBudget budget;
  PieceIndex input_index = build_piece_index(input, budget);
  // The corner joins input pieces 0 and 1 at (10, 0). The unit vector points outwards along the
  // bisector, and the last two points are where the offset sides end and where `join` starts and
  // stops.
  std::vector<OffsetCorner> corners = {{0u, 1u, {10, 0}, {std::sqrt(0.5), -std::sqrt(0.5)}, {10, -1}, {11, 0}}};
  OffsetPiece first{OffsetLine{{0, -1}, {10, -1}}, 0u};
  OffsetPiece join{OffsetArc{1, -kPi / 2, kPi / 2, {10, 0}}, std::nullopt, 0u};
  OffsetPiece second{OffsetLine{{11, 0}, {11, 10}}, 1u};
  std::vector<OffsetPiece> survivors = {first, join, second};
  PieceIndex survivor_index = build_piece_index(survivors, budget);
  // Finishing a chain adds the gap pieces it used here, so chains finished on one fixture are
  // tested against those of earlier chains.
  std::vector<GapIndex> gaps;

  FinishContext context(OffsetGapType gap) {
    return FinishContext{corners, input, input_index, survivors, survivor_index, 1.0, 0, 0, 1e-9, 1e-12, gap, budget};
  }
};

TEST(FinishChain, GapTypesAtOneCorner) {
  FinishFixture f;
  auto extended = finish_offset_chain(f.survivors, false, f.context(OffsetGapType::Extend), f.gaps);
  ASSERT_TRUE(extended);
  ASSERT_EQ(extended->vertices.size(), 3u);
  EXPECT_TRUE(near_point(extended->vertices[1].p, {11, -1}));
  ASSERT_EQ(f.gaps.size(), 1u);
  // Extending replaces the arc by two pieces, (10, -1) to (11, -1) and (11, -1) to (11, 0), and
  // both go into one batch.
  EXPECT_EQ(f.gaps[0].segs.size(), 2u);

  auto rounded = finish_offset_chain(f.survivors, false, f.context(OffsetGapType::Rounded), f.gaps);
  ASSERT_TRUE(rounded);
  EXPECT_EQ(rounded->vertices.size(), 4u);
  EXPECT_NEAR(rounded->vertices[1].bulge, std::tan(kPi / 8), 1e-12);
}

// All chains at once give what finishing them one by one gives, also when a later
// corner is refused (here its gap pieces would come too near the input and cross those
// the first chain took).
TEST(FinishChain, ChainsTogetherAsOneByOne) {
  FinishFixture f;
  // The shifted extensions would meet at (11.5, -0.5). Their first part starts at (10.5, -0.5),
  // only about 0.71 from the input vertex where 1 is needed, and it crosses the first chain's
  // upright gap piece at (11, -0.5).
  std::vector<OffsetPiece> shifted = f.survivors;
  for (OffsetPiece& p : shifted) {
    if (auto* l = std::get_if<OffsetLine>(&p.seg)) *l = {l->start + Vec2{0.5, 0.5}, l->end + Vec2{0.5, 0.5}};
    if (auto* a = std::get_if<OffsetArc>(&p.seg)) a->center = a->center + Vec2{0.5, 0.5};
  }
  const std::vector<OffsetChain> chains{{f.survivors, false}, {shifted, false}};
  std::vector<BulgePolyline> one_by_one;
  for (const OffsetChain& c : chains)
    one_by_one.push_back(*finish_offset_chain(c.pieces, c.closed, f.context(OffsetGapType::Extend), f.gaps));
  ASSERT_EQ(one_by_one[0].vertices.size(), 3u);
  ASSERT_EQ(one_by_one[1].vertices.size(), 4u);  // the refused corner keeps its arc
  EXPECT_NE(one_by_one[1].vertices[1].bulge, 0.0);
  // A second fixture starts with an unused budget and no gap pieces, so nothing left by the single
  // runs can influence the combined one.
  FinishFixture g;
  const std::vector<BulgePolyline> together = finish_offset_chains(chains, g.context(OffsetGapType::Extend));
  ASSERT_EQ(together.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(together[i].vertices, one_by_one[i].vertices) << i;
  // Without the refused chain every corner is taken as filled.
  EXPECT_EQ(finish_offset_chains({chains[0]}, g.context(OffsetGapType::Extend))[0].vertices, one_by_one[0].vertices);
}

TEST(FinishChain, JoinsAtChainEndsStayAndSameSourcePiecesMerge) {
  FinishFixture f;
  // An open chain that begins with the join has no previous neighbour.
  auto starts_with_join = finish_offset_chain({f.join, f.second}, false, f.context(OffsetGapType::Extend), f.gaps);
  ASSERT_TRUE(starts_with_join);
  // With nothing before the join there is only one side to extend, so the arc stays even under
  // Extend: arc start, arc end and line end make three vertices.
  EXPECT_EQ(starts_with_join->vertices.size(), 3u);
  EXPECT_NE(starts_with_join->vertices[0].bulge, 0.0);

  OffsetPiece half1{OffsetLine{{0, -1}, {4, -1}}, 0u, std::nullopt, 1, 2};
  OffsetPiece half2{OffsetLine{{4, -1}, {10, -1}}, 0u, std::nullopt, 2, 3};
  auto merged = finish_offset_chain({half1, half2}, false, f.context(OffsetGapType::Rounded), f.gaps);
  ASSERT_TRUE(merged);
  ASSERT_EQ(merged->vertices.size(), 2u);
  EXPECT_EQ(merged->vertices[0].start_width, 1);
  EXPECT_EQ(merged->vertices[0].end_width, 3);

  // The join between pieces of different sources is never merged away.
  auto kept = finish_offset_chain({f.first, f.join, f.second}, false, f.context(OffsetGapType::Rounded), f.gaps);
  EXPECT_EQ(kept->vertices.size(), 4u);
}

TEST(FinishChain, DegenerateChainsGiveNothing) {
  FinishFixture f;
  OffsetPiece there{OffsetLine{{0, 0}, {5, 0}}, 0u}, back{OffsetLine{{5, 0}, {0, 0}}, 1u};
  // The second piece retraces the first, so this closed chain encloses nothing.
  EXPECT_FALSE(finish_offset_chain({there, back}, true, f.context(OffsetGapType::Rounded), f.gaps));
  // The line is 1e-10 long, below the 1e-9 that the fixture's context carries.
  OffsetPiece tiny{OffsetLine{{0, 0}, {1e-10, 0}}, 0u};
  EXPECT_FALSE(finish_offset_chain({tiny}, false, f.context(OffsetGapType::Rounded), f.gaps));
  EXPECT_FALSE(finish_offset_chain({}, false, f.context(OffsetGapType::Rounded), f.gaps));
  // A closed chain left with one piece comes out open.
  auto one = finish_offset_chain({there}, true, f.context(OffsetGapType::Rounded), f.gaps);
  ASSERT_TRUE(one);
  EXPECT_FALSE(one->closed);
}

TEST(FinishChain, GapIndexesMergeIntoFallingSizes) {
  WorkBudget budget;
  std::vector<GapIndex> gaps;
  auto seg = [](double x) { return OffsetSeg{OffsetLine{{x, 0}, {x + 1, 0}}}; };
  add_gap_batch(gaps, {seg(0), seg(1)}, budget);
  add_gap_batch(gaps, {seg(2)}, budget);
  ASSERT_EQ(gaps.size(), 2u);
  // A new batch absorbs the last index as long as that one is not larger: 1 + 1 = 2, then 2 + 2 =
  // 4. Sizes therefore fall strictly along the list, which keeps the number of indexes to query
  // small.
  add_gap_batch(gaps, {seg(3)}, budget);  // absorbs the single piece, then the pair
  ASSERT_EQ(gaps.size(), 1u);
  EXPECT_EQ(gaps[0].segs.size(), 4u);
  add_gap_batch(gaps, {seg(4), seg(5)}, budget);
  ASSERT_EQ(gaps.size(), 2u);
  EXPECT_EQ(gaps[1].segs.size(), 2u);
  std::size_t met = 0;
  Extents all;
  all.add({-1, -1});
  all.add({10, 1});
  for (const GapIndex& g : gaps) g.index.query(all, [&](std::size_t) { return ++met, true; });
  // All six pieces are met exactly once, so merging neither loses nor repeats any.
  EXPECT_EQ(met, 6u);
}

}  // namespace
}  // namespace quodra::geom

namespace quodra::geom {
namespace {

std::size_t count_vertex_arcs(const RawOffset& r) {
  std::size_t n = 0;
  for (const auto& p : r.pieces)
    if (!p.source && !p.corner && std::holds_alternative<OffsetArc>(p.seg)) ++n;
  return n;
}

TEST(RawOffset, CollinearLinesTouchAndShortLinesGetVertexArcs) {
  auto long_lines = polyline_offset_pieces(polyline_from_points({{0, 0}, {5, 0}, {10, 0}}, false));
  RawOffset a = raw_offset_with_joins(long_lines, false, 1, 1e-9);
  EXPECT_EQ(a.pieces.size(), 2u);
  EXPECT_TRUE(a.corners.empty());
  EXPECT_EQ(count_vertex_arcs(a), 0u);
  // Collinear ends touch and add nothing, but a line shorter than the distance still
  // gets the half circle about the vertex on the offset side.
  auto short_line = polyline_offset_pieces(polyline_from_points({{0, 0}, {0.5, 0}, {10, 0}}, false));
  RawOffset b = raw_offset_with_joins(short_line, false, 1, 1e-9);
  ASSERT_EQ(b.pieces.size(), 3u);
  ASSERT_EQ(count_vertex_arcs(b), 1u);
  const auto& half = std::get<OffsetArc>(b.pieces.back().seg);
  // The arc runs clockwise from angle π over the top to 0, which puts its middle at (0.5, 1), on
  // the left of travel. Vertex arcs come after the offset pieces, hence `back()`.
  EXPECT_NEAR(half.sweep, -kPi, 1e-12);
  EXPECT_TRUE(near_point(offset_seg_point(half, 0.5), {0.5, 1}));
  // A right-angle inner corner next to a short line keeps a quarter arc about the vertex.
  auto bend = polyline_offset_pieces(polyline_from_points({{0, 0}, {0.5, 0}, {0.5, 10}}, false));
  RawOffset c = raw_offset_with_joins(bend, false, 1, 1e-9);
  ASSERT_EQ(count_vertex_arcs(c), 1u);
  const auto& arc = std::get<OffsetArc>(c.pieces.back().seg);
  EXPECT_NEAR(std::fabs(arc.sweep), kPi / 2, 1e-12);
  EXPECT_EQ(arc.radius, 1.0);

  auto single = polyline_offset_pieces(polyline_from_points({{0, 0}, {4, 0}}, false));
  RawOffset d = raw_offset_with_joins(single, false, 2, 1e-9);
  ASSERT_EQ(d.pieces.size(), 1u);
  EXPECT_EQ(std::get<OffsetLine>(d.pieces[0].seg), (OffsetLine{{0, 2}, {4, 2}}));
}

TEST(RawOffset, CrossedTrimsReverseAShortPiece) {
  // A short middle piece between two inner corners: its trims cross, so it stays
  // reversed and loses its source.
  auto pieces = polyline_offset_pieces(polyline_from_points({{0, 0}, {10, 0}, {10, 0.5}, {0, 0.5}}, false));
  RawOffset r = raw_offset_with_joins(pieces, false, 1, 1e-9);
  auto reversed = std::find_if(r.pieces.begin(), r.pieces.end(), [](const OffsetPiece& p) {
    return !p.source && !p.corner && std::holds_alternative<OffsetLine>(p.seg);
  });
  ASSERT_NE(reversed, r.pieces.end());
  const auto& l = std::get<OffsetLine>(reversed->seg);
  // The middle piece moves to x = 9. Its neighbours' offsets lie at y = 1 and y = -0.5, so
  // trimming makes it start at 1 and end at -0.5.
  EXPECT_LT(l.end.y, l.start.y);  // the input piece runs upwards
}

TEST(OffsetPolyline, ClosedLoopStartsAtTheFirstSurvivorAndOpenInputsStayOpen) {
  OffsetResult in = offset_polyline(square(0, 0, 10), 4, OffsetGapType::Extend);
  ASSERT_EQ(in.polylines.size(), 1u);
  EXPECT_TRUE(near_point(in.polylines[0].vertices[0].p, {4, 4}));

  // The last point repeats the first, but the polyline is not flagged closed. The flag decides,
  // not the coincidence of the ends.
  BulgePolyline open_square = polyline_from_points({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, false);
  OffsetResult r = offset_polyline(open_square, 1, OffsetGapType::Extend);
  ASSERT_FALSE(r.polylines.empty());
  for (const auto& pl : r.polylines) EXPECT_FALSE(pl.closed);
}

TEST(OffsetPolyline, ArcPiecesOffsetConcentrically) {
  // A half circle of radius 5 offset outwards by 1 and inwards by 1, and collapsed.
  BulgePolyline half{{{{5, 0}, 1}, {{-5, 0}}}, false};
  auto out = offset_polyline(half, -1, OffsetGapType::Extend);
  ASSERT_EQ(out.polylines.size(), 1u);
  EXPECT_NEAR(polyline_length(out.polylines[0]), 6 * kPi, 1e-9);
  auto in = offset_polyline(half, 1, OffsetGapType::Extend);
  ASSERT_EQ(in.polylines.size(), 1u);
  EXPECT_NEAR(polyline_length(in.polylines[0]), 4 * kPi, 1e-9);
  // At distance 6 the radius becomes 5 - 6 = -1, a half circle of radius 1 below the centre. Its
  // lowest point (0, -1) is only about 5.1 from the arc's ends, so it is dropped.
  EXPECT_TRUE(offset_polyline(half, 6, OffsetGapType::Extend).polylines.empty());
}

// An offset ended by a scan limit gives nothing, and its count is the same however the
// scan was shared out: the count at the moment the split lists passed their limit, and
// the limit plus one when the steps ran out.
TEST(OffsetPolyline, ScanLimitsEndWithTheSameCount) {
  std::vector<Vec2> zigzag;
  for (int i = 0; i < 20000; ++i) zigzag.push_back({double(i % 2), i * 1e-5});
  const BulgePolyline splits = polyline_from_points(zigzag, false);
  const OffsetResult shared = offset_polyline(splits, 0.3, OffsetGapType::Extend);
  OffsetResult alone;
  // The arena holds a single thread, so the same scan runs here without being shared out.
  tbb::task_arena(1).execute([&] { alone = offset_polyline(splits, 0.3, OffsetGapType::Extend); });
  EXPECT_TRUE(shared.polylines.empty());
  EXPECT_TRUE(alone.polylines.empty());
  // Without this, two counts of zero would pass the comparison below although no scan had run.
  EXPECT_GT(shared.work, 0u);
  EXPECT_EQ(shared.work, alone.work);

  // Concentric arcs whose boxes all meet: the pair scan runs out of steps.
  BulgePolyline arcs;
  for (int k = 0; k < 10000; ++k) {
    const double r = 10 + 0.01 * k;
    // This bulge gives a sweep of 1.9π about the origin, and the next vertex is the arc's end. A
    // straight line leads from there to the next, slightly larger arc.
    arcs.vertices.push_back({{r, 0}, std::tan(1.9 * kPi / 4), 0, 0});
    arcs.vertices.push_back({{r * std::cos(1.9 * kPi), r * std::sin(1.9 * kPi)}, 0, 0, 0});
  }
  const OffsetResult steps = offset_polyline(arcs, 0.001, OffsetGapType::Extend);
  EXPECT_TRUE(steps.polylines.empty());
  // The 10000 arcs alone form 49,995,000 pairs, and the lines between them add more, which is
  // enough to pass a limit of 50,000,000.
  EXPECT_EQ(steps.work, 50000001u);
}

// The count that decides whether an offset is kept: the pair scan's steps and every
// index step of the clearance tests, the chaining and the corner tests, each corner
// tested once against the gap indexes in their list order.
TEST(OffsetPolyline, WorkCountsEveryIndexStep) {
  // This local hides the `square` function above for the rest of the test.
  const BulgePolyline square = polyline_from_points({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
  const BulgePolyline hook = polyline_from_points({{0, 0}, {0, 10}, {10, 10}, {10, -2}, {-5, -2}}, false);
  struct Case {
    // The cases hold references, so `square` and `hook` must stay alive as long as the table.
    const BulgePolyline& polyline;
    double distance;
    OffsetGapType gap;
    std::uint64_t work;
  };
  // The counts are exact, so they change with the index's splitting rule or the order of the tests
  // even when the resulting geometry stays the same. Rounded is the cheapest for the square
  // because its arcs stay and no gap pieces need testing.
  const Case cases[] = {
      {square, -1, OffsetGapType::Extend, 280},  {square, -1, OffsetGapType::Rounded, 192},
      {square, -1, OffsetGapType::Chamfer, 340}, {hook, 1, OffsetGapType::Extend, 277},
      {hook, 1, OffsetGapType::Chamfer, 318},
  };
  for (const Case& c : cases)
    EXPECT_EQ(offset_polyline(c.polyline, c.distance, c.gap).work, c.work) << c.distance << " " << int(c.gap);
}

}  // namespace
}  // namespace quodra::geom
