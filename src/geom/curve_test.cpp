/*
 * Checks how curves behave under affine maps, and how knot spacing is recovered from a fitted
 * spline. The transform tests compare either known values or, for elliptical arcs, the mapped end
 * points with the ends of the mapped curve. The knot tests overwrite the stored spacing option
 * after fitting, so a right answer has to come from the knots themselves. Frames and repeated
 * boxes are covered between the two, including zero, overflowing and NaN input.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "geom/curve.h"
#include "geom/spline_fit.h"
#include "geom/spline_fit_knots.h"
#include "geom/test_util.h"

namespace quodra::geom {
namespace {

using testing::near_point;

TEST(CurveTransform, ArcsCirclesEllipses) {
  const Segment arc = ArcSegment{{{1, 0}, 2, 0.5, 2.0}, true};
  const Affine2 rot = rotation_about_point({0, 0}, 1.0);
  const auto turned = std::get<ArcSegment>(std::get<Segment>(transform_curve_affine(arc, rot)));
  EXPECT_NEAR(turned.arc.radius, 2, 1e-12);
  // Turning by 1 radian about the origin adds 1 to both angles and leaves the radius alone.
  EXPECT_NEAR(turned.arc.start_angle, 1.5, 1e-12);
  EXPECT_NEAR(turned.arc.end_angle, 3.0, 1e-12);
  EXPECT_TRUE(turned.ccw);

  const auto mirrored = std::get<ArcSegment>(std::get<Segment>(transform_curve_affine(arc, mirror_transform({0, 0}, {1, 0}))));
  // Mirroring in the x axis negates the angles, so travel now runs from -0.5 to -2.0. The arc is
  // stored with its ends exchanged and the flag records the reversed direction.
  EXPECT_FALSE(mirrored.ccw);
  EXPECT_NEAR(mirrored.arc.start_angle, normalize_angle(-2.0), 1e-12);
  EXPECT_NEAR(mirrored.arc.end_angle, normalize_angle(-0.5), 1e-12);

  EXPECT_EQ(std::get<CircleGeom>(transform_curve_affine(CircleGeom{{1, 1}, 3}, Affine2::scaling(2, 2))),
            (CircleGeom{{2, 2}, 6}));
  const auto stretched = std::get<EllipseGeom>(transform_curve_affine(CircleGeom{{0, 0}, 1}, Affine2::scaling(2, 1)));
  EXPECT_TRUE(near_point(stretched.major_axis, {2, 0}));
  EXPECT_NEAR(stretched.ratio, 0.5, 1e-12);
  EXPECT_EQ(stretched.end_param, kTau);
  // A shear keeps both column lengths equal yet is no similarity.
  const Affine2 shear{1, 0, 0.6, 0.8, 0, 0};
  // The columns (1,0) and (0.6,0.8) both have length 1 but their dot product is 0.6, so comparing
  // lengths alone would wrongly keep the arc circular.
  EXPECT_TRUE(std::holds_alternative<EllipseGeom>(transform_curve_affine(arc, shear)));

  // The image of an elliptical arc traces the images of its points.
  const EllipseGeom e{{1, 2}, {3, 1}, 0.4, 0.3, 2.0};
  for (const Affine2& t : {shear, mirror_transform({0, 0}, {1, 1}), Affine2{2, 0.3, -0.5, 1.2, 4, -1}}) {
    const EllipseGeom img = ellipse_transform_affine(e, t);
    const auto at = [](const EllipseGeom& g, double p) {
      // The minor axis is the major axis turned left, so the parameter runs counter-clockwise in
      // the image as well. A mirroring map therefore has to exchange the start and end points,
      // which `flipped` accounts for.
      const Vec2 minor{-g.major_axis.y * g.ratio, g.major_axis.x * g.ratio};
      return g.center + g.major_axis * std::cos(p) + minor * std::sin(p);
    };
    EXPECT_LE(img.ratio, 1.0);
    const Vec2 s = t.apply(at(e, e.start_param)), f = t.apply(at(e, e.end_param));
    const bool flipped = t.det() < 0;
    EXPECT_TRUE(near_point(at(img, img.start_param), flipped ? f : s, 1e-9));
    EXPECT_TRUE(near_point(at(img, img.end_param), flipped ? s : f, 1e-9));
  }
}

TEST(CurveTransform, OtherKindsAndFrames) {
  const auto line = std::get<InfiniteLine>(transform_curve_affine(InfiniteLine{{1, 1}, {0.6, 0.8}, true}, Affine2::scaling(3, 3)));
  // Scaling by 3 stretches the direction to length 3; it must be brought back to unit length.
  EXPECT_NEAR(length(line.direction), 1, 1e-15);
  EXPECT_TRUE(line.one_sided);
  EXPECT_EQ(std::get<CurvePolyline>(transform_curve_affine(CurvePolyline{{{0, 0}, {1, 2}}}, Affine2::translation(1, 1))).points,
            (std::vector<Vec2>{{1, 1}, {2, 3}}));

  const Mat4 id{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  EXPECT_EQ(ocs_matrix({0, 0, 1}), id);
  EXPECT_EQ(ocs_matrix({0, 0, 0}), id);
  const Mat4 down = ocs_matrix({0, 0, -1});
  // The matrix is stored by rows, so a column is read at every fourth element.
  EXPECT_EQ((Vec3{down[0], down[4], down[8]}), (Vec3{-1, 0, 0}));  // Ax, the first column
  EXPECT_EQ((Vec3{down[1], down[5], down[9]}), (Vec3{0, 1, 0}));   // Ay

  const std::array<Vec2, 4> corners{{{0, 0}, {2, 0}, {2, 1}, {0, 1}}};
  EXPECT_TRUE(array_corner_extents(corners, {}).is_empty());
  EXPECT_EQ(array_corner_extents(corners, {{0, 0}}), (Extents{{0, 0}, {2, 1}}));
  // The 2 by 1 box moved by up to (10,5) reaches (12,6).
  EXPECT_EQ(array_corner_extents(corners, {{0, 0}, {10, 0}, {0, 5}, {10, 5}}), (Extents{{0, 0}, {12, 6}}));
  const std::array<Vec2, 4> far{{{1e308, 0}, {1e308, 1}, {1.5e308, 0}, {1.5e308, 1}}};
  // 1.5e308 + 1e308 exceeds the largest double; the result must be the empty box, not an infinite
  // one. A NaN offset is treated the same way.
  EXPECT_TRUE(array_corner_extents(far, {{1e308, 0}}).is_empty());
  EXPECT_TRUE(array_corner_extents(corners, {{std::nan(""), 0}}).is_empty());
}

TEST(KnotSpacing, InferredFromFitPoints) {
  // The gaps 1, 3, 1, 4 and 0.5 are unequal, so the three spacing rules give different knots.
  const std::vector<Vec2> pts{{0, 0}, {1, 0}, {4, 0}, {5, 0}, {9, 0}, {9.5, 0}};
  for (KnotSpacing sp : {KnotSpacing::Chord, KnotSpacing::SqrtChord, KnotSpacing::Uniform}) {
    Spline s = spline_through_points(pts, false, FitOptions{sp, std::nullopt, std::nullopt, 0});
    s.fit_opts.knots = KnotSpacing::Chord;
    EXPECT_EQ(infer_knot_spacing(s), sp);
    // Stretching and shifting the knots keeps the ratios of their spans, so the inferred spacing
    // must not change.
    for (double& k : s.knots) k = k * 10 + 3;
    EXPECT_EQ(infer_knot_spacing(s), sp);
    Spline c = fit_closed_spline(pts, sp, 0);
    c.fit_opts.knots = KnotSpacing::Chord;
    EXPECT_EQ(infer_knot_spacing(c), sp) << "closed";
  }
  const std::vector<Vec2> even{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}};
  // With equal gaps every rule gives the same proportions, and the tie goes to Chord.
  EXPECT_EQ(infer_knot_spacing(spline_through_points(even, false, FitOptions{KnotSpacing::Uniform, {}, {}, 0})),
            KnotSpacing::Chord);
  Spline two = spline_through_points(std::vector<Vec2>{{0, 0}, {1, 1}}, false, FitOptions{KnotSpacing::Uniform, {}, {}, 0});
  // Two points leave a single span with no ratio to compare, so the stored option stands.
  EXPECT_EQ(infer_knot_spacing(two), KnotSpacing::Uniform);
  Spline flat = spline_through_points(pts, false, FitOptions{KnotSpacing::Uniform, {}, {}, 0});
  flat.knots.assign(flat.knots.size(), 1.0);
  // Knots that are all equal have no spans to measure; the answer is Chord even though Uniform is
  // stored.
  EXPECT_EQ(infer_knot_spacing(flat), KnotSpacing::Chord);
}

TEST(KnotSpacing, TransformedTangents) {
  Spline s = spline_through_points(std::vector<Vec2>{{0, 0}, {1, 1}, {2, 0}}, false, FitOptions{KnotSpacing::Chord, Vec2{1, 0}, Vec2{0.6, 0.8}, 0});
  Spline moved = s;
  transform_spline(moved, Affine2::translation(3, 4));
  // Tangents are directions, so a translation moves the fit points but not them.
  EXPECT_EQ(moved.fit_opts.start_tangent, s.fit_opts.start_tangent);
  EXPECT_EQ(moved.fit.front(), (Vec2{3, 4}));
  Spline turned = s;
  transform_spline(turned, rotation_about_point({0, 0}, kPi / 2));
  EXPECT_TRUE(near_point(*turned.fit_opts.start_tangent, {0, 1}, 1e-15));
  Spline flat = s;
  flat.fit_opts.start_tangent = Vec2{0, 1};
  // This map keeps x and drops y. The tangent (0,1) collapses to zero and is removed, while
  // (0.6,0.8) becomes (0.6,0) and is rescaled to (1,0).
  transform_spline(flat, Affine2{1, 0, 0, 0, 0, 0});
  EXPECT_FALSE(flat.fit_opts.start_tangent);
  EXPECT_TRUE(near_point(*flat.fit_opts.end_tangent, {1, 0}, 1e-15));
}

}  // namespace
}  // namespace quodra::geom
