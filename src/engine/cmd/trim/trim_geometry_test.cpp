// Trimming and extending single geometries against fixed edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/cmd/trim/trim_curve_support.h"
#include "engine/cmd/trim/trim_geometry.h"
#include "engine/cmd/trim/trim_hatch.h"
#include "engine/cmd/trim/trim_mline.h"
#include "engine/edges/search_region.h"
#include "doc/entity/mline_geometry.h"
#include "geom/bulge.h"
#include "geom/spline_construction.h"

namespace quodra::engine {
namespace {

using geom::LineGeom;
using geom::Segment;
using geom::Vec2;

constexpr double kPi = geom::kPi;

EdgeSegments vertical_at(std::initializer_list<double> xs) {
  EdgeSegments out;
  for (double x : xs) out.emplace_back(LineGeom{{x, -100}, {x, 100}});
  return out;
}

// The numbers the collectors give along one subject, sorted for comparison.
TEST(CrossingCollectors, TolerancesAtTheSubjectsEnds) {
  using geom::ArcSegment;
  auto sorted = [](std::vector<double> v) {
    std::ranges::sort(v);
    return v;
  };
  auto near = [](const std::vector<double>& got, const std::vector<double>& want) {
    if (got.size() != want.size()) return false;
    for (std::size_t i = 0; i < got.size(); ++i)
      if (std::fabs(got[i] - want[i]) > 1e-9) return false;
    return true;
  };
  // Edges through a line's ends cut nothing; a line of no length has no cut.
  EXPECT_TRUE(near(sorted(line_cut_parameters({0, 0}, {10, 0}, vertical_at({0, 5, 10}))), {0.5}));
  EXPECT_TRUE(line_cut_parameters({3, 0}, {3, 0}, vertical_at({3})).empty());

  // An arc from 0 to 90 degrees crossed at its start, in its middle and beyond its end.
  const Segment arc = ArcSegment{{{0, 0}, 5, 0, kPi / 2}, true};
  const EdgeSegments radial = {LineGeom{{0, 0}, {10, 0}}, LineGeom{{0, 0}, {10, 10}}, LineGeom{{0, 0}, {-10, 10}}};
  EXPECT_TRUE(near(arc_cut_angles(arc, {0, 0}, 0, kPi / 2, radial), {kPi / 4}));

  // A circle gives every crossing.
  const Segment circle = ArcSegment{{{0, 0}, 5, 0, kFullCircleEnd}, true};
  EXPECT_TRUE(near(sorted(circle_crossing_angles(circle, {0, 0}, vertical_at({0}))), {kPi / 2, 3 * kPi / 2}));

  // Extension angles lie off the arc; an arc of next to no sweep is a full turn.
  EXPECT_TRUE(near(sorted(arc_extension_angles(circle, {0, 0}, 0, kPi / 2, radial)), {3 * kPi / 4}));
  EXPECT_TRUE(arc_extension_angles(circle, {0, 0}, 1.0, 1.0 + 1e-15, radial).empty());

  // The dimension line (y = 5) and the two extension-line feet (y = 0 and y = 1), in
  // that order; an edge that misses all three gives nothing.
  const EdgeSegments cross_dim = {LineGeom{{3, 4}, {3, 6}}, LineGeom{{7, -1}, {7, 0.5}}};
  EXPECT_TRUE(near(dimension_cut_distances({0, 0}, {10, 1}, {0, 5}, {1, 0}, 10, cross_dim), {3, 7}));
  EXPECT_TRUE(dimension_cut_distances({0, 0}, {10, 1}, {0, 5}, {1, 0}, 10, {LineGeom{{3, 10}, {3, 20}}}).empty());

  // A closed 3D polyline of three vertices has three edges, the last back to vertex 0;
  // each crossing carries its edge's index.
  const std::vector<doc::Vec3> tri = {{0, 0, 1}, {10, 0, 2}, {10, 10, 3}};
  const std::vector<Polyline3dEdge> tri_edges = polyline3d_edges(tri, 3, 3);
  ASSERT_EQ(tri_edges.size(), 3u);
  EXPECT_EQ(tri_edges[2].index, 2u);
  EXPECT_EQ(tri_edges[2].start, (Vec2{10, 10}));
  EXPECT_EQ(tri_edges[2].end, (Vec2{0, 0}));
  EXPECT_TRUE(polyline3d_edges({}, 0, 0).empty());
  std::vector<double> along;
  for (const Polyline3dEdge& e : tri_edges) segment_cut_parameters(e, vertical_at({5}), along);
  EXPECT_TRUE(near(sorted(along), {0.5, 2.5}));

  // A closed multiline's vertices walked around the loop from the picked one.
  EXPECT_EQ(wrapped_index_run(2, 3, 0, 6), (std::vector<std::size_t>{2, 0, 1, 2, 0, 1, 2}));
  EXPECT_TRUE(wrapped_index_run(0, 3, 2, 1).empty());

  // Element shifts: B three along and its offsets doubled; an element B lacks, or a
  // piece of one vertex, keeps its place.
  const std::vector<double> off_a = {-1, 1}, off_b = {-2, 2, 5};
  const std::vector<Vec2> b_pts = {{3, 0}, {9, 0}}, b_vecs = {{1, 1}, {0, 1}};
  const MlineCrossSection sec_a{{0, 0}, {0, 1}, off_a};
  EXPECT_EQ(mline_element_shifts(0, 3, {1, 0}, sec_a, b_pts, b_vecs, off_b), (std::vector<double>{1, 5, 8}));
  EXPECT_EQ(mline_element_shifts(0, 2, {1, 0}, sec_a, {b_pts.data(), 1}, b_vecs, off_b), (std::vector<double>{0, 0}));

  // A ray keeps crossings up to 1e-9 past a boundary's end and those behind it.
  const EdgeSegments walls = {LineGeom{{5, 1e-10}, {5, 4}}, LineGeom{{8, 1e-7}, {8, 4}}, LineGeom{{-2, -1}, {-2, 1}}};
  EXPECT_TRUE(near(sorted(ray_boundary_distances({0, 0}, {1, 0}, walls)), {-2, 5}));
}

TEST(TrimGeometry, LineKeepsThePartsAwayFromThePick) {
  const doc::Line line{{0, 0, 0}, {10, 0, 0}};
  struct Case {
    EdgeSegments edges;
    Vec2 pick;
    std::vector<std::pair<double, double>> kept;  // x ranges
  };
  const Case cases[] = {
      {vertical_at({4}), {7, 0}, {{0, 4}}},
      {vertical_at({4}), {12, 0}, {{0, 4}}},  // beyond the end counts as the end
      {vertical_at({4}), {1, 0}, {{4, 10}}},
      {vertical_at({3, 6}), {5, 0}, {{0, 3}, {6, 10}}},
      {vertical_at({2, 3, 6}), {5, 0}, {{0, 3}, {6, 10}}},
  };
  for (const Case& c : cases) {
    auto r = trim_geometry_at_pick(line, c.edges, c.pick);
    ASSERT_TRUE(r) << r.error().text();
    ASSERT_EQ(r->size(), c.kept.size());
    for (std::size_t i = 0; i < c.kept.size(); ++i) {
      const auto& piece = *(*r)[i].get_if<doc::Line>();
      EXPECT_DOUBLE_EQ(piece.a.x, c.kept[i].first);
      EXPECT_DOUBLE_EQ(piece.b.x, c.kept[i].second);
    }
  }
}

TEST(TrimGeometry, FailuresNameTheMissingCrossing) {
  const doc::Line line{{0, 0, 0}, {10, 0, 0}};
  const doc::Circle circle{{0, 0, 0}, 5};
  struct Case {
    doc::EntityKind geometry;
    EdgeSegments edges;
    std::string message;
  };
  const Case cases[] = {
      {line, {}, "Object does not intersect a cutting edge."},
      {line, vertical_at({10}), "Object does not intersect a cutting edge."},  // only at its end
      {line, vertical_at({20}), "Object does not intersect a cutting edge."},
      {circle, vertical_at({5}), "Circle must intersect cutting edges at two or more points."},
      {doc::Ellipse{{0, 0, 0}, {10, 0, 0}, 0.5, 0, geom::kTau}, vertical_at({-20}),
       "Ellipse must intersect cutting edges at two or more points."},
      {geom::Spline{3, {0, 0, 0, 0, 1, 1}, {{0, 0}, {1, 1}, {2, 0}}, {}, {}, false, {}}, vertical_at({1}),
       "Invalid spline."},
      {doc::Point{{1, 1, 0}}, vertical_at({1}), "Cannot trim that object."},
  };
  for (const Case& c : cases) {
    auto r = trim_geometry_at_pick(c.geometry, c.edges, {1, 0});
    ASSERT_FALSE(r) << c.message;
    EXPECT_EQ(r.error().text(), c.message);
  }
}

TEST(TrimGeometry, CircleLosesThePickedSpan) {
  auto r = trim_geometry_at_pick(doc::Circle{{0, 0, 2}, 5}, vertical_at({3}), {5, 0});
  ASSERT_TRUE(r);
  ASSERT_EQ(r->size(), 1u);
  const auto& arc = *(*r)[0].get_if<doc::Arc>();
  // The arc left runs from the upper crossing counter-clockwise round to the lower one.
  EXPECT_NEAR(arc.start, std::atan2(4, 3), 1e-9);
  EXPECT_NEAR(arc.end, geom::kTau - std::atan2(4, 3), 1e-9);
  EXPECT_EQ(arc.center.z, 2);
}

TEST(TrimGeometry, ArcPickedBeyondItsEndLosesTheLastStretch) {
  const doc::Arc arc{{0, 0, 0}, 5, 0, kPi};
  auto r = trim_geometry_at_pick(arc, vertical_at({0}), {5, -1});  // in the gap below the half circle
  ASSERT_TRUE(r);
  ASSERT_EQ(r->size(), 1u);
  EXPECT_NEAR(r->front().get_if<doc::Arc>()->start, 0, 1e-9);
  EXPECT_NEAR(r->front().get_if<doc::Arc>()->end, kPi / 2, 1e-9);
  auto start_side = trim_geometry_at_pick(arc, vertical_at({0}), {4, 3});
  ASSERT_TRUE(start_side);
  EXPECT_NEAR(start_side->front().get_if<doc::Arc>()->start, kPi / 2, 1e-9);
  EXPECT_NEAR(start_side->front().get_if<doc::Arc>()->end, kPi, 1e-9);
}

TEST(TrimGeometry, ClosedCurveMetAtItsSeamCountsTheMeetingOnce) {
  // An edge that ends on the full ellipse at parameter 0 meets it once, not at 0 and
  // again at a full turn.
  const doc::Ellipse e{{0, 0, 0}, {10, 0, 0}, 0.5, 0, geom::kTau};
  auto r = trim_geometry_at_pick(e, EdgeSegments{LineGeom{{10, 0}, {12, 1}}}, {7, 3});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), "Ellipse must intersect cutting edges at two or more points.");
}

TEST(TrimGeometry, FullEllipseLosesOnlyThePickedSpan) {
  const doc::Ellipse e{{0, 0, 0}, {10, 0, 0}, 0.5, 0, geom::kTau};
  auto r = trim_geometry_at_pick(e, vertical_at({-5, 5}), {10, 0});
  ASSERT_TRUE(r);
  ASSERT_EQ(r->size(), 1u);
  const auto& piece = *(*r)[0].get_if<doc::Ellipse>();
  // Crossings at cos t = ±0.5: the piece runs from t = π/3 to 5π/3 the long way.
  EXPECT_NEAR(piece.start, kPi / 3, 1e-9);
  EXPECT_NEAR(piece.end, 5 * kPi / 3, 1e-9);
}

TEST(TrimGeometry, SlopedLineKeepsItsSlope) {
  auto r = trim_geometry_at_pick(doc::Line{{0, 0, 5}, {10, 0, 15}}, vertical_at({5}), {8, 0});
  ASSERT_TRUE(r);
  EXPECT_DOUBLE_EQ(r->front().get_if<doc::Line>()->b.z, 10);
}

TEST(TrimGeometry, OpenSplineEndsOnTheEdge) {
  const geom::Spline s = geom::spline_from_control_points({{0, 0}, {3, 4}, {6, -4}, {9, 0}}, 3);
  auto r = trim_geometry_at_pick(s, vertical_at({4.5}), {8, 0});
  ASSERT_TRUE(r);
  ASSERT_EQ(r->size(), 1u);
  const auto& piece = *(*r)[0].get_if<geom::Spline>();
  EXPECT_NEAR(piece.control.back().x, 4.5, 1e-9);
}

doc::LwPolyline square(double size) {
  doc::LwPolyline p;
  p.vertices = {{{0, 0}}, {{size, 0}}, {{size, size}}, {{0, size}}};
  p.closed = true;
  return p;
}

TEST(TrimGeometry, Polylines) {
  doc::LwPolyline open;
  open.vertices = {{{0, 0}}, {{10, 0}}, {{10, 10}}};
  auto one = trim_geometry_at_pick(open, EdgeSegments{LineGeom{{-1, 5}, {11, 5}}}, {10, 8});
  ASSERT_TRUE(one);
  ASSERT_EQ(one->size(), 1u);
  const auto& kept = *(*one)[0].get_if<doc::LwPolyline>();
  ASSERT_EQ(kept.vertices.size(), 3u);
  EXPECT_EQ(kept.vertices.back().p, (Vec2{10, 5}));

  // A crossing on the inner vertex, found on both of its segments, counts once.
  auto at_vertex = trim_geometry_at_pick(open, EdgeSegments{LineGeom{{5, 5}, {15, -5}}}, {2, 0});
  ASSERT_TRUE(at_vertex);
  ASSERT_EQ(at_vertex->size(), 1u);
  EXPECT_EQ((*at_vertex)[0].get_if<doc::LwPolyline>()->vertices.front().p, (Vec2{10, 0}));

  // A closed polyline crossed twice keeps the far part, across its first vertex.
  auto closed = trim_geometry_at_pick(square(10), vertical_at({5}), {10, 5});
  ASSERT_TRUE(closed);
  ASSERT_EQ(closed->size(), 1u);
  const auto& loop = *(*closed)[0].get_if<doc::LwPolyline>();
  EXPECT_FALSE(loop.closed);
  EXPECT_EQ(loop.vertices.front().p, (Vec2{5, 10}));
  EXPECT_EQ(loop.vertices.back().p, (Vec2{5, 0}));
  EXPECT_NEAR(geom::polyline_length({loop.vertices, false}), 20, 1e-9);

  // Crossed once, it opens there and keeps all its length.
  auto opened = trim_geometry_at_pick(square(10), EdgeSegments{LineGeom{{5, -1}, {5, 1}}}, {10, 5});
  ASSERT_TRUE(opened);
  EXPECT_NEAR(geom::polyline_length({(*opened)[0].get_if<doc::LwPolyline>()->vertices, false}), 40, 1e-9);
}

TEST(TrimGeometry, PolylineArcAndTaperAreCutProportionally) {
  doc::LwPolyline p;
  p.vertices = {{{0, 0}, 1.0, 0, 2}, {{10, 0}}};  // a half circle below the chord, tapering 0 to 2
  auto r = trim_geometry_at_pick(p, vertical_at({5}), {9, -3});
  ASSERT_TRUE(r);
  const auto& v = (*r)[0].get_if<doc::LwPolyline>()->vertices;
  ASSERT_EQ(v.size(), 2u);
  EXPECT_NEAR(v[0].bulge, std::tan(kPi / 2 / 4), 1e-9);
  EXPECT_NEAR(v[0].end_width, 1, 1e-9);
  EXPECT_NEAR(v[1].p.x, 5, 1e-9);
  EXPECT_NEAR(v[1].p.y, -5, 1e-9);
}

TEST(TrimGeometry, RaysAndConstructionLines) {
  doc::Ray ray;
  ray.base = {0, 0, 0};
  ray.dir = {1, 0, 0};
  auto r = trim_geometry_at_pick(ray, vertical_at({3, 6}), {4, 0});
  ASSERT_TRUE(r);
  ASSERT_EQ(r->size(), 2u);
  EXPECT_TRUE((*r)[0].is<doc::Line>());
  EXPECT_DOUBLE_EQ((*r)[1].get_if<doc::Ray>()->base.x, 6);
  doc::XLine x;
  x.base = {0, 0, 0};
  x.dir = {1, 0, 0};
  auto two = trim_geometry_at_pick(x, vertical_at({3, 6}), {4, 0});
  ASSERT_TRUE(two);
  ASSERT_EQ(two->size(), 2u);
  EXPECT_DOUBLE_EQ((*two)[0].get_if<doc::Ray>()->dir.x, -1);
}

TEST(ExtendGeometry, EndsGrowToTheNearestEdgeAhead) {
  // The edge behind the growing end does not count.
  auto line = extend_geometry_at_pick(doc::Line{{0, 0, 0}, {10, 0, 10}}, vertical_at({5, 20, 30}), {9, 0});
  ASSERT_TRUE(line);
  const auto& l = *line->get_if<doc::Line>();
  EXPECT_DOUBLE_EQ(l.b.x, 20);
  EXPECT_DOUBLE_EQ(l.b.z, 20);
  EXPECT_DOUBLE_EQ(l.a.x, 0);

  auto arc = extend_geometry_at_pick(doc::Arc{{0, 0, 0}, 5, 0, kPi / 2}, EdgeSegments{LineGeom{{0, 0}, {10, -10}}},
                                     {5, 0.1});
  ASSERT_TRUE(arc);
  EXPECT_NEAR(arc->get_if<doc::Arc>()->start, 7 * kPi / 4, 1e-9);

  doc::LwPolyline pl;
  pl.vertices = {{{0, 0}, 0, 2, 1}, {{1, 0}}};
  auto tapered = extend_geometry_at_pick(pl, vertical_at({3}), {0.9, 0});
  ASSERT_TRUE(tapered);
  const auto& v = tapered->get_if<doc::LwPolyline>()->vertices;
  EXPECT_DOUBLE_EQ(v[1].p.x, 3);
  EXPECT_DOUBLE_EQ(v[0].end_width, 0);  // extrapolated 2 → -1, never below 0
}

TEST(ExtendGeometry, PolylineArcSegmentGrowsAlongItsCircle) {
  doc::LwPolyline pl;
  pl.vertices = {{{5, 0}, std::tan(kPi / 8)}, {{0, 5}}};  // a quarter arc about the origin
  auto r = extend_geometry_at_pick(pl, EdgeSegments{LineGeom{{0, 0}, {-10, 0}}}, {0, 5});
  ASSERT_TRUE(r);
  const auto& v = r->get_if<doc::LwPolyline>()->vertices;
  EXPECT_NEAR(v[1].p.x, -5, 1e-9);
  EXPECT_NEAR(v[1].p.y, 0, 1e-9);
  EXPECT_NEAR(v[0].bulge, 1, 1e-9);
}

TEST(ExtendGeometry, Refusals) {
  struct Case {
    doc::EntityKind geometry;
    std::string message;
  };
  const Case cases[] = {
      {doc::Line{{0, 0, 0}, {1, 0, 0}}, "Object does not intersect an edge."},
      {doc::Circle{{0, 0, 0}, 1}, "Cannot extend that object."},
      {doc::Ellipse{{0, 0, 0}, {2, 0, 0}, 0.5, 0, geom::kTau}, "Cannot extend a closed ellipse."},
      {square(1), "Cannot extend that object."},
  };
  for (const Case& c : cases) {
    auto r = extend_geometry_at_pick(c.geometry, EdgeSegments{LineGeom{{0, 5}, {1, 5}}}, {1, 0});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(), c.message);
  }
}

double hatch_area(const doc::Hatch& h) {
  double a = 0;
  for (const doc::HatchLoop& l : h.loops) a += std::fabs(geom::polyline_area({l.vertices, true}));
  return a;
}

TEST(TrimHatch, ThePickedFaceLeavesTheHatchedArea) {
  doc::Hatch h;
  doc::HatchLoop outer;
  outer.vertices = {{{0, 0}}, {{10, 0}}, {{10, 10}}, {{0, 10}}};
  doc::HatchLoop hole;
  hole.vertices = {{{6, 4}}, {{8, 4}}, {{8, 6}}, {{6, 6}}};
  hole.outer = false;
  h.loops = {outer, hole};
  // The right part (beyond x = 4, less the hole) goes: 40 stays.
  auto r = trim_geometry_at_pick(h, vertical_at({4}), {5, 5});
  ASSERT_TRUE(r) << r.error().text();
  ASSERT_EQ(r->size(), 1u);
  EXPECT_NEAR(hatch_area(*(*r)[0].get_if<doc::Hatch>()), 40, 1e-6);
  // The left part goes: the right part with its hole stays (60 − 4).
  auto left = trim_geometry_at_pick(h, vertical_at({4}), {2, 5});
  ASSERT_TRUE(left);
  const auto& kept = *(*left)[0].get_if<doc::Hatch>();
  EXPECT_EQ(kept.loops.size(), 2u);
  EXPECT_NEAR(std::fabs(geom::polyline_area({kept.loops[0].vertices, true})) +
                  std::fabs(geom::polyline_area({kept.loops[1].vertices, true})),
              64, 1e-6);  // outer 60 and hole 4, which still leaves 56 hatched
  // Arc edges that cannot reach the hatch, or have no circle, change nothing.
  EdgeSegments with_odd_arcs = vertical_at({4});
  with_odd_arcs.emplace_back(geom::ArcSegment{{{1000, 1000}, 50, 0, kFullCircleEnd}, true});
  with_odd_arcs.emplace_back(geom::ArcSegment{{{std::nan(""), 5}, 3, 0, 1}, true});
  with_odd_arcs.emplace_back(geom::ArcSegment{{{5, 5}, 0, 0, 1}, true});
  auto odd = trim_geometry_at_pick(h, with_odd_arcs, {5, 5});
  ASSERT_TRUE(odd) << odd.error().text();
  EXPECT_NEAR(hatch_area(*(*odd)[0].get_if<doc::Hatch>()), 40, 1e-6);
  auto none = trim_geometry_at_pick(h, vertical_at({20}), {5, 5});
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().text(), "Object does not intersect a cutting edge.");
  // A cutting line that enters the hatch and ends inside it bounds no region: refused,
  // rather than the whole hatch going.
  auto dangling = trim_geometry_at_pick(h, {geom::LineGeom{{2, -5}, {2, 5}}}, {1, 8});
  ASSERT_FALSE(dangling);
  EXPECT_EQ(dangling.error().text(), "Object does not intersect a cutting edge.");
}

// A pick on a cutting edge or just outside the hatch is moved off the nearest edge
// into the area; a hatch too large or without a usable loop is refused before any
// tracing, each with its own message.
TEST(TrimHatch, PicksAreNudgedAndRefusalsNamed) {
  auto box_hatch = [](std::vector<Vec2> corners) {
    doc::Hatch h;
    doc::HatchLoop l;
    for (Vec2 c : corners) l.vertices.push_back({c});
    h.loops = {l};
    return h;
  };
  const doc::Hatch h = box_hatch({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  struct Kept {
    const char* what;
    Vec2 pick;
    double area;
  };
  // The cutting line runs upwards: on it, the pick moves to its left and that side goes.
  for (const Kept& c : {Kept{"on the cutting edge", {4, 5}, 60}, Kept{"just right of the hatch", {10.05, 2}, 40},
                        Kept{"just below it", {2, -0.05}, 60}}) {
    auto r = trim_geometry_at_pick(h, vertical_at({4}), c.pick);
    ASSERT_TRUE(r) << c.what << ": " << r.error().text();
    ASSERT_EQ(r->size(), 1u) << c.what;
    EXPECT_NEAR(hatch_area(*(*r)[0].get_if<doc::Hatch>()), c.area, 1e-6) << c.what;
  }

  doc::Hatch many_loops;
  for (int i = 0; i < 5001; ++i) many_loops.loops.push_back(h.loops[0]);
  std::vector<Vec2> ring;
  for (int i = 0; i < 20001; ++i) {
    const double a = geom::kTau * i / 20001;
    ring.push_back({10 * std::cos(a), 10 * std::sin(a)});
  }
  const doc::Hatch many_vertices = box_hatch(ring);
  const doc::Hatch not_finite = box_hatch({{std::nan(""), 0}, {1, std::nan("")}, {std::nan(""), 2}});
  EdgeSegments many_edges;
  for (int i = 0; i < 2000; ++i) many_edges.emplace_back(LineGeom{{0.001 + i * 0.004, -1}, {0.001 + i * 0.004, 11}});
  struct Refused {
    const char* what;
    const doc::Hatch& hatch;
    EdgeSegments edges;
    Vec2 pick;
    std::string message;
  };
  const Refused refusals[] = {
      {"5001 loops", many_loops, vertical_at({4}), {2, 5}, "The hatch is too complex to trim."},
      {"20001 vertices", many_vertices, vertical_at({4}), {2, 0}, "The hatch is too complex to trim."},
      {"too many crossings", h, many_edges, {2, 5}, "The hatch is too complex to trim."},
      {"no finite vertex", not_finite, vertical_at({4}), {2, 5}, "Cannot trim that hatch."},
      {"a pick not finite", h, vertical_at({4}), {std::nan(""), 5}, "Cannot trim that hatch."},
      // Off a corner every trial point lies on the other side's line.
      {"a pick beyond a corner", h, vertical_at({4}), {12, 12}, "Pick a point inside the hatched area."},
      {"no edge reaches it", h, vertical_at({20}), {5, 5}, "Object does not intersect a cutting edge."},
  };
  for (const Refused& c : refusals) {
    auto r = trim_geometry_at_pick(c.hatch, c.edges, c.pick);
    ASSERT_FALSE(r) << c.what;
    EXPECT_EQ(r.error().text(), c.message) << c.what;
  }
  // At the limits themselves the hatch is traced.
  many_loops.loops.pop_back();
  EXPECT_TRUE(trim_geometry_at_pick(many_loops, vertical_at({4}), {2, 5}));
}

// What stays hatched is what was drawn hatched under the island style: islands the
// style ignores are no boundary, and the result is filled by the plain even-odd rule.
TEST(TrimHatch, TheIslandStyleDecidesWhatWasHatched) {
  auto square = [](double lo, double hi, bool outer) {
    return doc::HatchLoop{{{{lo, lo}}, {{hi, lo}}, {{hi, hi}}, {{lo, hi}}}, outer, {}};
  };
  doc::Hatch h;
  h.loops = {square(0, 10, true), square(2, 8, false), square(4, 6, true)};
  struct Case {
    std::uint8_t style;
    double area;  // what stays of the ring on the right, and of the inner square
  };
  // Only the picked face goes: with every island filled the whole inner square stays.
  for (const Case c : {Case{0, 50 - 18 + 4}, Case{1, 50 - 18}, Case{2, 50}}) {
    h.style = c.style;
    auto r = trim_geometry_at_pick(h, vertical_at({5}), {1, 5});
    ASSERT_TRUE(r) << int(c.style) << ": " << r.error().text();
    const auto& kept = *(*r)[0].get_if<doc::Hatch>();
    double net = 0;
    for (const doc::HatchLoop& l : kept.loops) net += geom::polyline_area({l.vertices, true});
    EXPECT_NEAR(net, c.area, 1e-6) << int(c.style);
    // The new loops nest no deeper than the style fills, so the style is kept.
    EXPECT_EQ(kept.style, c.style) << int(c.style);
  }
}

// Where the kept area is bounded by an arc (of the hatch's own loops or of a cutting
// edge), the new loop follows that arc as one bulge, not as a row of chords.
TEST(TrimHatch, NewLoopsKeepTheirArcs) {
  doc::Hatch disc;
  disc.loops = {doc::HatchLoop{{{{-5, 0}, 1, 0, 0}, {{5, 0}, 1, 0, 0}}, true, {}}};
  doc::Hatch square;
  square.loops = {doc::HatchLoop{{{{0, 0}}, {{10, 0}}, {{10, 10}}, {{0, 10}}}, true, {}}};
  const EdgeSegments around_corner{geom::ArcSegment{{{0, 0}, 5, 0, kFullCircleEnd}, true}};
  const EdgeSegments neighbour_circle{geom::ArcSegment{{{5, 0}, 5, 0, kFullCircleEnd}, true}};
  const double lens = 50 * std::acos(0.5) - 2.5 * std::sqrt(75.0);  // two radius-5 circles 5 apart
  struct Case {
    const char* what;
    const doc::Hatch& hatch;
    EdgeSegments edges;
    Vec2 pick;
    double area;
    std::vector<double> bulges;  // their magnitudes, in increasing order
  };
  const Case cases[] = {
      {"half a disc", disc, vertical_at({0}), {2, 1}, 12.5 * geom::kPi, {0, 1}},
      {"a square less a quarter disc", square, around_corner, {1, 1}, 100 - 6.25 * geom::kPi,
       {0, 0, 0, 0, std::tan(geom::kPi / 8)}},
      // The disc keeps 240 degrees of its circle: more than half a turn takes two arcs.
      {"a disc less a lens", disc, neighbour_circle, {4, 0}, 25 * geom::kPi - lens,
       {std::tan(geom::kPi / 6), std::tan(geom::kPi / 6), std::tan(geom::kPi / 6)}},
  };
  for (const Case& c : cases) {
    auto r = trim_geometry_at_pick(c.hatch, c.edges, c.pick);
    ASSERT_TRUE(r) << c.what << ": " << r.error().text();
    ASSERT_EQ(r->size(), 1u) << c.what;
    const auto& kept = *(*r)[0].get_if<doc::Hatch>();
    ASSERT_EQ(kept.loops.size(), 1u) << c.what;
    std::vector<double> bulges;
    for (const geom::PolyVertex& p : kept.loops[0].vertices) bulges.push_back(std::fabs(p.bulge));
    std::ranges::sort(bulges);
    ASSERT_EQ(bulges.size(), c.bulges.size()) << c.what;
    for (std::size_t i = 0; i < bulges.size(); ++i) EXPECT_NEAR(bulges[i], c.bulges[i], 1e-6) << c.what;
    EXPECT_NEAR(hatch_area(kept), c.area, 1e-6) << c.what;
  }
  // An island the edges miss stays a circle of two half turns.
  doc::Hatch holed = square;
  holed.loops.push_back(doc::HatchLoop{{{{6, 5}, 1, 0, 0}, {{8, 5}, 1, 0, 0}}, false, {}});
  auto r = trim_geometry_at_pick(holed, vertical_at({3}), {1, 5});
  ASSERT_TRUE(r) << r.error().text();
  const auto& kept = *(*r)[0].get_if<doc::Hatch>();
  ASSERT_EQ(kept.loops.size(), 2u);
  const auto hole = std::ranges::find_if(kept.loops, [](const doc::HatchLoop& l) { return l.vertices.size() == 2; });
  ASSERT_NE(hole, kept.loops.end());
  for (const geom::PolyVertex& p : hole->vertices) EXPECT_NEAR(std::fabs(p.bulge), 1, 1e-9);
  EXPECT_NEAR(std::fabs(geom::polyline_area({hole->vertices, true})), geom::kPi, 1e-9);
}

// The new loops exactly: each starts where the trace of what stays begins, the loops
// follow in the order of the boundary they start on (the hatch's own loops before the
// cutting edges), islands run against the outer loop, and arcs merge while they turn at
// most half a circle.
TEST(TrimHatch, NewLoopsVertexByVertex) {
  using V = geom::PolyVertex;
  auto loop = [](std::vector<Vec2> corners, bool outer = true) {
    doc::HatchLoop l;
    for (Vec2 c : corners) l.vertices.push_back({c});
    l.outer = outer;
    return l;
  };
  auto hatch_of = [](std::vector<doc::HatchLoop> loops, std::uint8_t style = 0) {
    doc::Hatch h;
    h.loops = std::move(loops);
    h.style = style;
    h.associative = true;
    h.loops[0].sources = {doc::Handle{0x2A}};
    return h;
  };
  const doc::HatchLoop square = loop({{0, 0}, {30, 0}, {30, 30}, {0, 30}});
  const doc::Hatch plain = hatch_of({square});
  const doc::Hatch twice = hatch_of({square, square});
  const doc::Hatch holed = hatch_of({square, loop({{20, 10}, {25, 10}, {25, 20}, {20, 20}}, false)});
  const doc::Hatch ignoring = hatch_of({square, loop({{10, 10}, {20, 10}, {20, 20}, {10, 20}}, false)}, 2);
  const doc::Hatch nested = hatch_of(
      {square, loop({{5, 5}, {25, 5}, {25, 25}, {5, 25}}, false), loop({{10, 10}, {20, 10}, {20, 20}, {10, 20}})}, 1);
  const doc::Hatch disc = hatch_of({doc::HatchLoop{{{{-5, 0}, 1, 0, 0}, {{5, 0}, 1, 0, 0}}, true, {}}});
  const EdgeSegments x15 = vertical_at({15});
  const EdgeSegments along_bottom{LineGeom{{15, -100}, {15, 100}}, LineGeom{{-5, 0}, {35, 0}}};
  const EdgeSegments circle{geom::ArcSegment{{{15, 15}, 5, 0, kFullCircleEnd}, true}};
  const double cap = std::tan(std::asin(0.6) / 4);  // the 36.87-degree arcs beside a cut at y = 3
  struct Loop {
    std::vector<V> vertices;
    bool outer;
  };
  const std::vector<V> right{{{15, 0}}, {{30, 0}}, {{30, 30}}, {{15, 30}}};
  const std::vector<V> left{{{0, 0}}, {{15, 0}}, {{15, 30}}, {{0, 30}}};
  struct Case {
    const char* what;
    const doc::Hatch& hatch;
    EdgeSegments edges;
    Vec2 pick;
    std::vector<Loop> loops;
    std::uint8_t style = 0;
  };
  const Case cases[] = {
      {"the left side picked", plain, x15, {5, 15}, {{right, true}}},
      {"a pick on the cut goes to its left", plain, x15, {15, 15}, {{right, true}}},
      {"a pick right of the hatch comes inside", plain, x15, {31, 10}, {{left, true}}},
      {"the cut given twice", plain, {x15[0], x15[0]}, {5, 15}, {{right, true}}},
      {"a cut along the boundary adds nothing", plain, along_bottom, {5, 15}, {{right, true}}},
      {"a repeated loop counts once", twice, x15, {5, 15}, {{right, true}}},
      {"the island's side picked", holed, x15, {22, 5}, {{left, true}}},
      {"the other side picked", holed, x15, {5, 5},
       {{right, true}, {{{{25, 10}}, {{20, 10}}, {{20, 20}}, {{25, 20}}}, false}}},
      {"an ignored island is no boundary", ignoring, vertical_at({5}), {15, 15},
       {{{{{0, 0}}, {{5, 0}}, {{5, 30}}, {{0, 30}}}, true}}, 2},
      {"outer style, the innermost loop not filled", nested, x15, {2, 15},
       {{{{{15, 0}}, {{30, 0}}, {{30, 30}}, {{15, 30}}, {{15, 25}}, {{25, 25}}, {{25, 5}}, {{15, 5}}}, true}}, 1},
      {"a circle cut around the pick", plain, circle, {15, 15},
       {{{{{0, 0}}, {{30, 0}}, {{30, 30}}, {{0, 30}}}, true}, {{{{15, 20}, -1, 0, 0}, {{15, 10}, -1, 0, 0}}, false}}},
      {"a disc cut through its centre", disc, vertical_at({0}), {2, 1}, {{{{{0, 5}, 1, 0, 0}, {{0, -5}}}, true}}},
      {"a disc keeping more than half", disc, {LineGeom{{-100, 3}, {100, 3}}}, {0, 4},
       {{{{{-5, 0}, 1, 0, 0}, {{5, 0}, cap, 0, 0}, {{4, 3}}, {{-4, 3}, cap, 0, 0}}, true}}},
  };
  for (const Case& c : cases) {
    auto r = trim_geometry_at_pick(c.hatch, c.edges, c.pick);
    ASSERT_TRUE(r) << c.what << ": " << r.error().text();
    ASSERT_EQ(r->size(), 1u) << c.what;
    const auto& kept = *(*r)[0].get_if<doc::Hatch>();
    EXPECT_FALSE(kept.associative) << c.what;
    EXPECT_EQ(kept.style, c.style) << c.what;
    ASSERT_EQ(kept.loops.size(), c.loops.size()) << c.what;
    for (std::size_t i = 0; i < c.loops.size(); ++i) {
      const doc::HatchLoop& got = kept.loops[i];
      EXPECT_EQ(got.outer, c.loops[i].outer) << c.what << " loop " << i;
      EXPECT_TRUE(got.sources.empty()) << c.what;
      ASSERT_EQ(got.vertices.size(), c.loops[i].vertices.size()) << c.what << " loop " << i;
      for (std::size_t k = 0; k < got.vertices.size(); ++k) {
        const V& g = got.vertices[k];
        const V& w = c.loops[i].vertices[k];
        EXPECT_NEAR(g.p.x, w.p.x, 1e-9) << c.what << " loop " << i << " vertex " << k;
        EXPECT_NEAR(g.p.y, w.p.y, 1e-9) << c.what << " loop " << i << " vertex " << k;
        EXPECT_NEAR(g.bulge, w.bulge, 1e-9) << c.what << " loop " << i << " vertex " << k;
      }
    }
  }
}

// Vertices weld to the first point within eps, also across a cell border; a point with
// no finite cell still gets a vertex, and without a usable eps nothing welds.
TEST(TrimHatch, PointsWeldWithinEps) {
  PointWeldGrid grid{1.0, {0, 0}, {}, {}};
  EXPECT_EQ(weld_point(grid, {0.9, 0.9}), 0u);
  EXPECT_EQ(weld_point(grid, {1.1, 1.2}), 0u);  // the next cell, 0.36 away
  EXPECT_EQ(weld_point(grid, {2.5, 0.9}), 1u);
  EXPECT_EQ(weld_point(grid, {1.8, 0.9}), 0u);  // within eps of both: the first one added
  EXPECT_EQ(weld_point(grid, {std::nan(""), 3}), 2u);
  EXPECT_EQ(weld_point(grid, {1e300, -1e300}), 3u);
  EXPECT_EQ(weld_point(grid, {1e300, -1e300}), 3u);
  EXPECT_EQ(grid.points.size(), 4u);
  PointWeldGrid unusable{std::nan(""), {0, 0}, {}, {}};
  EXPECT_EQ(weld_point(unusable, {1, 1}), 0u);
  EXPECT_EQ(weld_point(unusable, {1, 1}), 1u);
}

TEST(TrimMline, EachElementEndsAtItsOwnCrossing) {
  // Two elements at ±0.5 along y = 0; a slanted edge crosses them at different x.
  const doc::MLine ml = doc::new_mline(doc::standard_mline_style(), {{0, 0}, {10, 0}}, false,
                                       doc::MLineJustification::Zero, 1.0);
  const EdgeSegments slanted{LineGeom{{4, -1}, {6, 1}}};  // crosses y = -0.5 at 4.5, y = 0.5 at 5.5
  auto r = trim_geometry_at_pick(ml, slanted, {8, 0});
  ASSERT_TRUE(r) << r.error().text();
  ASSERT_EQ(r->size(), 1u);
  const auto& kept = *(*r)[0].get_if<doc::MLine>();
  ASSERT_EQ(kept.vertices.size(), 2u);
  EXPECT_NEAR(kept.vertices[1].p.x, 5.5, 1e-9);  // square caps: the largest crossing
  EXPECT_TRUE(kept.no_end_caps);
  // The element that crosses earlier is hidden from its crossing on.
  std::vector<geom::Segment> curves = doc::mline_curves(kept);
  double reach = 0;
  for (const geom::Segment& c : curves)
    if (const auto* l = std::get_if<LineGeom>(&c))
      if (std::fabs(l->start.y + 0.5) < 1e-9) reach = std::max({reach, l->start.x, l->end.x});
  EXPECT_NEAR(reach, 4.5, 1e-9);

  // A closed one crossed once through both elements opens there without caps.
  const doc::MLine loop = doc::new_mline(doc::standard_mline_style(), {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true,
                                         doc::MLineJustification::Zero, 1.0);
  auto opened = trim_geometry_at_pick(loop, EdgeSegments{LineGeom{{5, -2}, {5, 2}}}, {10, 5});
  ASSERT_TRUE(opened) << opened.error().text();
  ASSERT_EQ(opened->size(), 1u);
  const auto& open = *(*opened)[0].get_if<doc::MLine>();
  EXPECT_FALSE(open.closed);
  EXPECT_TRUE(open.no_start_caps && open.no_end_caps);
  EXPECT_NEAR(open.vertices.front().p.x, 5, 1e-5);
  EXPECT_NEAR(open.vertices.back().p.x, 5, 1e-5);

  // Extended toward a slanted boundary, each element stops at its own hit and the
  // vertex line reaches the farther one.
  auto grown = extend_geometry_at_pick(ml, EdgeSegments{LineGeom{{14, -1}, {16, 1}}}, {9, 0});
  ASSERT_TRUE(grown) << grown.error().text();
  const auto& longer = *grown->get_if<doc::MLine>();
  EXPECT_NEAR(longer.vertices.back().p.x, 15.5, 1e-9);
  double low_reach = 0;
  for (const geom::Segment& c : doc::mline_curves(longer))
    if (const auto* l = std::get_if<LineGeom>(&c))
      if (std::fabs(l->start.y + 0.5) < 1e-9) low_reach = std::max({low_reach, l->start.x, l->end.x});
  EXPECT_NEAR(low_reach, 14.5, 1e-9);
  auto closed_extend = extend_geometry_at_pick(loop, slanted, {1, 0});
  ASSERT_FALSE(closed_extend);
  EXPECT_EQ(closed_extend.error().text(), "Cannot extend a closed multiline.");

  auto partial = trim_geometry_at_pick(ml, EdgeSegments{LineGeom{{5, 0}, {5, 2}}}, {8, 0});
  ASSERT_FALSE(partial);
  EXPECT_EQ(partial.error().text(), "The cutting edges must cross every line of the multiline.");
}

doc::Dimension linear_dimension() {
  doc::Dimension d;
  d.kind.v = doc::DimKind::Linear{0.0};
  d.p13 = {0, 0, 0};
  d.p14 = {10, 0, 0};
  d.defpt = {10, 5, 0};
  d.assoc = {{"p13", doc::Handle{0x30}, {}}, {"p14", doc::Handle{0x31}, {}}};
  d.block = "*D1";
  return d;
}

TEST(DimensionTrimExtend, OneEndMovesAndForgetsItsAssociation) {
  auto first = trim_geometry_at_pick(linear_dimension(), vertical_at({4}), {2, 5});
  ASSERT_TRUE(first) << first.error().text();
  const auto& d = *(*first)[0].get_if<doc::Dimension>();
  EXPECT_DOUBLE_EQ(d.p13.x, 4);
  ASSERT_EQ(d.assoc.size(), 1u);
  EXPECT_EQ(d.assoc[0].point, "p14");
  EXPECT_FALSE(d.block);
  auto second = trim_geometry_at_pick(linear_dimension(), vertical_at({4}), {7, 5});
  ASSERT_TRUE(second);
  EXPECT_DOUBLE_EQ((*second)[0].get_if<doc::Dimension>()->p14.x, 4);

  auto both = trim_geometry_at_pick(linear_dimension(), vertical_at({3, 6}), {5, 5});
  ASSERT_FALSE(both);
  EXPECT_EQ(both.error().text(),
            "A dimension can only be trimmed at one of its ends: pick the part beyond the last cutting edge.");

  // Picked at its middle, the second end grows; only the dimension line's reach meets
  // this boundary.
  auto grown = extend_geometry_at_pick(linear_dimension(), EdgeSegments{LineGeom{{15, 3}, {15, 8}}}, {5, 5});
  ASSERT_TRUE(grown) << grown.error().text();
  EXPECT_DOUBLE_EQ(grown->get_if<doc::Dimension>()->p14.x, 15);
  EXPECT_DOUBLE_EQ(grown->get_if<doc::Dimension>()->p13.x, 0);
}

}  // namespace
}  // namespace quodra::engine
