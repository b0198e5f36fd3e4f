// Tests of polar and object snap tracking and of point acquisition: the tracked point
// and its label, polar snap along a path, extension paths, and hover timing.
#include "engine/snap/tracking.h"

#include <gtest/gtest.h>

#include <limits>
#include <numbers>
#include <span>
#include <variant>
#include <vector>

#include "doc/drawing.h"

namespace quodra::engine {
namespace {

using geom::Vec2;

TEST(ReferenceCurves, NearestWithinTheToleranceAndFirstWithAPoint) {
  const std::vector<TrackCurve> pieces{
      {geom::EllipseGeom{{6, 0.5}, {1, 0}, 0.5, 0, 2 * std::numbers::pi}, std::nullopt},  // not a reference
      {geom::Segment{geom::LineGeom{{0, 9}, {10, 9}}}, std::nullopt},
      {geom::CircleGeom{{0, 0}, 5}, std::nullopt},
      {geom::Segment{geom::LineGeom{{7, -5}, {7, 5}}}, std::nullopt},
  };
  // A circle measures by its whole turn: 1 from (6, 0), as near as the line at x = 7,
  // and it comes first.
  EXPECT_EQ(nearest_curve_within(pieces, {6, 0}, 2), 2u);
  EXPECT_EQ(nearest_curve_within(pieces, {6, 0}, 0.5), std::nullopt);
  EXPECT_EQ(nearest_curve_within(std::span(pieces).first(2), {6, 0.5}, 1), std::nullopt);
  // The first reference curve with a point in reach, not the nearest one.
  const auto first = first_curve_with_point(pieces, {6.2, 0}, 5);
  ASSERT_TRUE(first);
  EXPECT_TRUE(std::holds_alternative<geom::CircleGeom>(first->first));
  EXPECT_NEAR(first->second.x, 5, 1e-12);
  EXPECT_EQ(first_curve_with_point(pieces, {20, 20}, 1), std::nullopt);
}

doc::Entity track_entity(std::uint64_t h, doc::EntityKind k) {
  doc::Entity e;
  e.handle = doc::Handle{h};
  e.kind = std::move(k);
  return e;
}

TrackingConfig polar_config(std::uint32_t osmode = 0) {
  Settings s;
  s.polarmode = true;
  s.polarang = std::numbers::pi / 2;
  s.osmode = osmode;
  return tracking_config(s, 0, false, 0);
}

TEST(Tracking, PolarRayAndPolarSnap) {
  const doc::Drawing d = doc::new_drawing();
  auto r = resolve_tracking({}, d, {}, {10, 0.05}, 0.1, 0.1, polar_config(), Vec2{0, 0});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->paths.size(), 1u);
  EXPECT_EQ(r->paths[0].label, "Polar");
  EXPECT_FALSE(r->label);
  EXPECT_NEAR(r->point.x, 10, 1e-12);
  EXPECT_NEAR(r->point.y, 0, 1e-12);
  auto snapped = polar_snap_on_path(*r, 3);
  ASSERT_TRUE(snapped);
  EXPECT_NEAR(snapped->point.x, 9, 1e-12);
  // Ortho empties the polar list.
  Settings s;
  s.orthomode = true;
  EXPECT_TRUE(tracking_config(s, 0, false, 0).polar_angles.empty());
}

TEST(Tracking, PathsFromAcquiredPoints) {
  const doc::Drawing d = doc::new_drawing();
  TrackingConfig c = polar_config();
  c.polar_angles.clear();
  // Two tracking rays from acquired points cross: the crossing, without a label.
  const std::vector<AcquiredPoint> two{AcquiredSnapPoint{{}, {}, "Endpoint", {0, 0}},
                                       AcquiredSnapPoint{{}, {}, "Endpoint", {10, 5}}};
  auto r = resolve_tracking(two, d, {}, {10.05, 0.05}, 0.5, 0.2, c, std::nullopt);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->paths.size(), 2u);
  EXPECT_NEAR(r->point.x, 10, 1e-12);
  EXPECT_NEAR(r->point.y, 0, 1e-12);
  // otrack off removes the snap points' rays but not a temporary track point's.
  c.otrack = false;
  EXPECT_TRUE(tracking_paths(two, c, std::nullopt).empty());
  EXPECT_EQ(tracking_paths({TempTrackPoint{{1, 1}}}, c, std::nullopt).size(), 4u);
  // Behind a ray's origin there is no nearest point.
  EXPECT_FALSE(track_geom_nearest_point(TrackRay{{1, 0}, {1, 0}}, {0, 0.1}));
}

// Choosing among alignment paths: only paths of the wanted kinds, within the tolerance
// of the cursor, the nearest to the reference with the first of equal ones, or the first
// usable; the off-base choice passes over a path whose point is at its own origin.
TEST(Tracking, ProjectionsOntoPaths) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<TrackingPath> paths{
      {TrackLine{{0, 1}, {1, 0}}, "a", {0, 1}, PathKind::Tracking},              // 1 from (5, 0)
      {TrackLine{{0, -0.5}, {1, 0}}, "b", {0, -0.5}, PathKind::Extension},       // 0.5
      {TrackLine{{0, 0.5}, {1, 0}}, "c", {5, 0.5}, PathKind::Parallel},          // 0.5, at its origin
      {TrackLine{{inf, 0}, {1, 0}}, "d", {0, 0}, PathKind::Polar},               // no finite point
      {TrackRay{{0, 0.25}, {-1, 0}}, "e", {0, 0.25}, PathKind::Polar},           // behind the cursor
  };
  const Vec2 cursor{5, 0};
  auto near = nearest_projection(paths, kAllPathKinds, cursor, 1, cursor);
  ASSERT_TRUE(near);
  EXPECT_EQ(near->index, 1u);  // b and c tie: the first
  EXPECT_EQ(near->point, (Vec2{5, -0.5}));
  EXPECT_EQ(nearest_projection(paths, path_kind_bit(PathKind::Parallel), cursor, 1, cursor)->index, 2u);
  EXPECT_EQ(nearest_projection(paths, kAllPathKinds, cursor, 1, Vec2{5, 1})->index, 0u);  // nearest the reference
  EXPECT_FALSE(nearest_projection(paths, kAllPathKinds, cursor, 0.4, cursor));
  EXPECT_FALSE(nearest_projection(paths, path_kind_bit(PathKind::Polar), cursor, 100, cursor));

  EXPECT_EQ(first_projection(paths, kAllPathKinds, cursor, 1)->index, 0u);
  EXPECT_EQ(first_projection(paths, kAllPathKinds, cursor, 0.5)->index, 1u);  // the bound holds
  EXPECT_FALSE(first_projection(paths, path_kind_bit(PathKind::ApparentIntersection), cursor, 1));

  EXPECT_EQ(first_projection_off_base(std::span(paths).subspan(2), cursor, 1, 0.1), std::nullopt);
  EXPECT_EQ(first_projection_off_base(paths, cursor, 0.6, 0.1)->index, 1u);
}

TEST(Tracking, ExtensionsOfLinesAndArcs) {
  // An arc's extension holds its circle outside the arc only.
  const TrackCircle ext{true, 0, std::numbers::pi / 2, {0, 0}, 1};
  EXPECT_TRUE(track_geom_contains(ext, {-1, 0}));
  EXPECT_FALSE(track_geom_contains(ext, {0.7071, 0.7071}));
  // Extension and all-off together build no extension paths.
  const AcquiredPoint sp = AcquiredSnapPoint{TrackRay{{5, 0}, {1, 0}}, {}, "Endpoint", {5, 0}};
  TrackingConfig c = polar_config(4096);
  c.otrack = false;
  EXPECT_EQ(tracking_paths({sp}, c, std::nullopt).size(), 1u);
  c.modes |= 16384;
  EXPECT_TRUE(tracking_paths({sp}, c, std::nullopt).empty());
  // A shared endpoint of two lines carries both outward rays.
  const std::vector<TrackCurve> curves{{geom::Segment{geom::LineGeom{{0, 0}, {5, 0}}}, std::nullopt},
                                       {geom::Segment{geom::LineGeom{{5, 5}, {5, 0}}}, std::nullopt}};
  SnapResult end;
  end.where = SnapWhere::Here;
  end.point = {5, 0};
  end.mode = 1;
  end.label = "Endpoint";
  c.modes = 4096;
  c.otrack = true;
  auto cand = acquisition_candidate({5.1, 0.1}, end, 0.5, c, false, curves);
  ASSERT_TRUE(cand);
  const auto& p = std::get<AcquiredSnapPoint>(*cand);
  EXPECT_EQ(std::get<TrackRay>(p.first).dir, (Vec2{1, 0}));
  EXPECT_EQ(std::get<TrackRay>(p.second).dir, (Vec2{0, -1}));
  // One path per (end, neighbour) pair: away from the neighbour, unusable when the two
  // nearly coincide; an arc's ends both continue on its circle.
  const Curve line = geom::Segment{geom::LineGeom{{0, 0}, {5, 0}}};
  const std::pair<Vec2, Vec2> pairs[] = {{{5, 0}, {0, 0}}, {{0, 0}, {0, 5e-10}}, {{0, 0}, {0, 3}}};
  const std::vector<CurveEnd> rays = extension_paths(pairs, line);
  ASSERT_EQ(rays.size(), 3u);
  EXPECT_EQ(rays[0].extension, (TrackGeom{TrackRay{{5, 0}, {1, 0}}}));
  EXPECT_EQ(rays[1].extension, (TrackGeom{TrackRay{{0, 0}, {0, 0}}}));
  EXPECT_EQ(rays[2].extension, (TrackGeom{TrackRay{{0, 0}, {0, -1}}}));
  const Curve arc = geom::Segment{geom::ArcSegment{geom::ArcGeom{{0, 0}, 1, 0, std::numbers::pi / 2}}};
  for (const CurveEnd& e : extension_paths(pairs, arc)) EXPECT_EQ(e.extension, (TrackGeom{ext}));
  const std::vector<CurveEnd> arc_ends = curve_end_extensions(arc);
  ASSERT_EQ(arc_ends.size(), 2u);
  EXPECT_EQ(arc_ends[0].point, (Vec2{1, 0}));
  EXPECT_EQ(arc_ends[1].extension, (TrackGeom{ext}));
  // A full ellipse and a closed spline have no ends.
  EXPECT_TRUE(curve_end_extensions(geom::EllipseGeom{{0, 0}, {2, 0}, 0.5, 0, geom::kTau}).empty());
}

TEST(Tracking, AcquisitionByResting) {
  TrackingState s;
  const AcquiredPoint p = AcquiredSnapPoint{{}, {}, "Endpoint", {1, 1}};
  EXPECT_TRUE(update_acquisition(s, p, 0.0, false, false));
  EXPECT_TRUE(update_acquisition(s, p, 0.39, false, false));
  EXPECT_TRUE(s.acquired.empty());
  EXPECT_FALSE(update_acquisition(s, p, 0.4, false, false));
  EXPECT_EQ(s.acquired.size(), 1u);
  EXPECT_FALSE(update_acquisition(s, p, 5.0, false, false));  // latched: no release while resting
  EXPECT_EQ(s.acquired.size(), 1u);
  update_acquisition(s, std::nullopt, 5.1, false, false);
  update_acquisition(s, p, 6.0, false, false);
  update_acquisition(s, p, 6.4, false, false);
  EXPECT_TRUE(s.acquired.empty());  // released on the second visit
  // Labels do not matter; an eighth point drops the first.
  EXPECT_TRUE(same_acquired_point(p, AcquiredSnapPoint{{}, {}, "Midpoint", {1, 1}}));
  for (int i = 0; i < 8; ++i) toggle_acquired_point(s, AcquiredSnapPoint{{}, {}, "Endpoint", {double(i), 0}});
  ASSERT_EQ(s.acquired.size(), 7u);
  EXPECT_EQ(std::get<AcquiredSnapPoint>(s.acquired[0]).point, (Vec2{1, 0}));
  add_temporary_track_point(s, 3, 3);
  add_temporary_track_point(s, 3, 3);
  add_temporary_track_point(s, NAN, 3);
  EXPECT_EQ(std::get<TempTrackPoint>(s.acquired.back()).point, (Vec2{3, 3}));  // stored once, NaN refused
  clear_temporary_track_points(s);
  EXPECT_EQ(s.acquired.size(), 6u);
}

TEST(Tracking, ApparentIntersectionOfTwoPicks) {
  doc::Drawing d = doc::new_drawing();
  d.model.upsert(track_entity(1, doc::Line{{0, 0, 0}, {4, 0, 0}}));
  d.model.upsert(track_entity(2, doc::Line{{10, 2, 0}, {10, 8, 0}}));
  auto x = apparent_intersection_of_picks(d, {}, {2, 0.1}, {10, 5}, 0.5);
  ASSERT_TRUE(x);
  EXPECT_NEAR(x->x, 10, 1e-9);
  EXPECT_NEAR(x->y, 0, 1e-9);
  EXPECT_FALSE(apparent_intersection_of_picks(d, {}, {1, 0}, {3, 0}, 0.5));  // the same line twice
}

}  // namespace
}  // namespace quodra::engine
