// Spline fitting: the knot builders, the banded solver, open and closed fits, tangents,
// tolerance and sharp joints at doubled points.
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "geom/curve_geometry.h"
#include "geom/spline_fit.h"
#include "geom/spline_fit_knots.h"
#include "geom/spline_fit_solver.h"
#include "geom/test_util.h"

namespace quodra::geom {
namespace {

using testing::near_point;

// The size check leaves only this helper when it fails, which keeps the loop from reading past the
// shorter vector; the calling test carries on.
void expect_knots(const std::vector<double>& got, const std::vector<double>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-12) << "knot " << i;
}

// Points run counterclockwise from (r, 0) in steps of 2π/n. The first point is not repeated at the
// end, so the same list serves open and closed fits.
std::vector<Vec2> circle_points(int n, double r) {
  std::vector<Vec2> p;
  for (int i = 0; i < n; ++i)
    p.push_back({r * std::cos(2 * std::numbers::pi * i / n), r * std::sin(2 * std::numbers::pi * i / n)});
  return p;
}

// The first round covers a usable tangent, one that is too short and a negative tolerance; the
// second covers non-finite values.
TEST(SplineFitOptions, NormalizeAndKnotWords) {
  FitOptions o;
  // Length 5, so the unit tangent is (3/5, 4/5).
  o.start_tangent = Vec2{3, 4};
  o.end_tangent = Vec2{0, 1e-13};
  o.tolerance = -5;
  FitOptions n = normalize_fit_options(o);
  EXPECT_TRUE(near_point(*n.start_tangent, {0.6, 0.8}));
  EXPECT_FALSE(n.end_tangent);
  EXPECT_EQ(n.tolerance, 0.0);
  o.start_tangent = Vec2{1e-10, 0};  // present but too short to turn into a unit vector
  o.end_tangent = Vec2{NAN, 1};
  o.tolerance = INFINITY;
  n = normalize_fit_options(o);
  EXPECT_EQ(n.start_tangent, (Vec2{0, 0}));
  EXPECT_FALSE(n.end_tangent);
  EXPECT_EQ(n.tolerance, 0.0);
  // -0.0 compares equal to 0.0, so only the sign bit can show that a negative zero was replaced.
  EXPECT_FALSE(std::signbit(normalize_fit_options(FitOptions{.tolerance = -0.0}).tolerance));

  // The whole trimmed text has to match: "chords" is refused although it begins with a known word,
  // and blank text names no spacing.
  const std::pair<const char*, std::optional<KnotSpacing>> words[] = {
      {"  Chord ", KnotSpacing::Chord}, {"S", KnotSpacing::SqrtChord}, {"Square Root", KnotSpacing::SqrtChord},
      {"cEnTrIpEtAl", KnotSpacing::SqrtChord}, {"2", KnotSpacing::Uniform}, {"\t uniform\n", KnotSpacing::Uniform},
      {"", std::nullopt}, {"   ", std::nullopt}, {"chords", std::nullopt}, {"3", std::nullopt}};
  for (auto [text, want] : words) EXPECT_EQ(parse_knot_spacing(text), want) << "'" << text << "'";
}

TEST(SplineFitKnots, ParametersAndKnotVectors) {
  // The chords are 3 and 4 long and the closing one is 5, which gives 3/7 for the open case and
  // 3/12 and 7/12 for the closed one.
  const std::vector<Vec2> tri = {{0, 0}, {3, 0}, {3, 4}};
  expect_knots(fit_parameters(tri, KnotSpacing::Chord, false), {0, 3.0 / 7, 1});
  expect_knots(fit_parameters(tri, KnotSpacing::SqrtChord, false), {0, std::sqrt(3.0) / (std::sqrt(3.0) + 2), 1});
  expect_knots(fit_parameters(tri, KnotSpacing::Uniform, false), {0, 0.5, 1});
  expect_knots(fit_parameters(tri, KnotSpacing::Chord, true), {0, 0.25, 7.0 / 12, 1});
  // All chords are zero, so the parameters come from the minimum step alone: two equal steps put
  // the middle one at 0.5.
  const std::vector<Vec2> same = {{1, 1}, {1, 1}, {1, 1}};
  expect_knots(fit_parameters(same, KnotSpacing::Chord, false), {0, 0.5, 1});

  struct Case {
    std::vector<double> u;
    bool a, b;
    std::uint64_t degree;
    std::vector<double> knots;
  };
  // Without tangents the control count equals the parameter count, and each tangent adds one. Five
  // parameters therefore need 5 + 3 + 1 = 9 knots, with the single interior knot at (0.25 + 0.5 +
  // 0.75) / 3 = 0.5. Two or three parameters are too few for a cubic and lower the degree to 1 or
  // 2.
  const Case cases[] = {
      {{0, 1.0 / 3, 2.0 / 3, 1}, false, false, 3, {0, 0, 0, 0, 1, 1, 1, 1}},
      {{0, 0.25, 0.5, 0.75, 1}, false, false, 3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}},
      {{0, 1.0 / 3, 2.0 / 3, 1}, true, true, 3, {0, 0, 0, 0, 1.0 / 3, 2.0 / 3, 1, 1, 1, 1}},
      {{0, 1}, false, false, 1, {0, 0, 1, 1}},
      {{0, 0.5, 1}, false, false, 2, {0, 0, 0, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    auto [d, k] = interpolation_knots(c.u, c.a, c.b);
    EXPECT_EQ(d, c.degree);
    expect_knots(k, c.knots);
  }
  std::vector<double> nine;
  for (int i = 0; i <= 8; ++i) nine.push_back(i / 8.0);
  // Five cubic control points leave room for one interior knot among the nine; 7/16 lies halfway
  // between the parameters 3/8 and 4/8.
  expect_knots(approximation_knots(nine, 5, 3), {0, 0, 0, 0, 7.0 / 16, 1, 1, 1, 1});
  // The middle knots are the parameters themselves. The three on either side repeat them one
  // period away, as in 0.75 - 1 = -0.25.
  expect_knots(periodic_knots(std::vector<double>{0, 0.25, 0.5, 0.75, 1}, 4, 3),
               {-0.75, -0.5, -0.25, 0, 0.25, 0.5, 0.75, 1, 1.25, 1.5, 1.75});
}

TEST(SplineFitSolver, PivotsSingularAndShape) {
  // Going through from_dense lets the cases below also pass in rows of unequal length.
  auto solve = [](std::vector<std::vector<double>> a, std::vector<double> b) {
    return solve_fit_system(FitMatrix::from_dense(a), std::move(b));
  };
  auto x = solve({{2, 1}, {4, 3}}, {3, 7});
  ASSERT_TRUE(x);
  EXPECT_NEAR((*x)[0], 1, 1e-12);
  EXPECT_NEAR((*x)[1], 1, 1e-12);
  // Eliminating the first column leaves a pivot of 0. In the next case the zero row never becomes
  // a candidate, so column 1 has no row to choose from.
  EXPECT_FALSE(solve({{1, 2}, {2, 4}}, {1, 2}));
  EXPECT_FALSE(solve({{1, 0}, {0, 0}}, {1, 2}));
  EXPECT_FALSE(solve({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {1, 2}));
  EXPECT_FALSE(solve({{1, 0, 0}, {0, 1}, {0, 0, 1}}, {1, 2, 3}));
  // The pivot limit is strict: 1e-15 is refused, while 1e-14 itself is still accepted and gives x
  // = 1e14.
  EXPECT_FALSE(solve({{1e-15}}, {1}));
  EXPECT_NEAR((*solve({{1e-14}}, {1}))[0], 1e14, 1);
  // An empty system is solved by an empty vector, which differs from having no solution.
  EXPECT_TRUE(solve({}, {})->empty());

  // A long tridiagonal system is solved within its band.
  const std::size_t n = 4096;
  FitMatrix a(n);
  std::vector<double> b(n, 6.0);
  // Each inner row sums to 1 + 4 + 1 = 6 and the two end rows to 5, so the solution is 1
  // everywhere. Adding the diagonal first makes the row run grow to the left as well as to the
  // right.
  for (std::size_t i = 0; i < n; ++i) {
    a.add(i, i, 4);
    if (i > 0) a.add(i, i - 1, 1);
    if (i + 1 < n) a.add(i, i + 1, 1);
  }
  b.front() = 5, b.back() = 5;
  auto big = solve_fit_system(std::move(a), b);
  ASSERT_TRUE(big);
  for (double v : *big) EXPECT_NEAR(v, 1, 1e-12);
}

// Every fitted curve passes through its fit points at their parameters and leaves its
// ends along the given tangents.
TEST(SplineFit, PassesThroughEveryFitPoint) {
  const std::vector<Vec2> wave = {{0, 0}, {1, 2}, {3, 3}, {4, 1}, {6, 0}, {7, 2}};
  // Three points without tangents are too few for an open cubic, so these cases reach the lower
  // degrees too.
  const std::vector<Vec2> few = {{0, 0}, {2, 1}, {3, 4}};
  struct Case {
    const char* name;
    const std::vector<Vec2>* points;
    bool closed;
    std::optional<Vec2> start, end;
  };
  const Case cases[] = {
      {"open", &wave, false, {}, {}},
      {"open, start tangent", &wave, false, Vec2{0, 1}, {}},
      {"open, both tangents", &wave, false, Vec2{1, 1}, Vec2{1, -1}},
      {"open three points", &few, false, {}, {}},
      {"open three points, end tangent", &few, false, {}, Vec2{-1, 0}},
      {"closed", &wave, true, {}, {}},
      {"closed triangle", &few, true, {}, {}},
  };
  for (const Case& c : cases)
    for (KnotSpacing spacing : {KnotSpacing::Chord, KnotSpacing::SqrtChord, KnotSpacing::Uniform}) {
      SCOPED_TRACE(::testing::Message() << c.name << ", spacing " << int(spacing));
      const Spline s = spline_through_points(*c.points, c.closed, FitOptions{spacing, c.start, c.end, 0.0});
      ASSERT_TRUE(spline_is_valid(s));
      EXPECT_EQ(s.closed, c.closed);
      EXPECT_EQ(s.fit, *c.points);
      // The parameters are rebuilt with the same spacing, so point i is expected exactly at u[i].
      // A closed curve has one parameter more than points; that last one, 1, is checked separately
      // below.
      const std::vector<double> u = fit_parameters(*c.points, spacing, c.closed);
      for (std::size_t i = 0; i < c.points->size(); ++i)
        EXPECT_TRUE(near_point(spline_point_at(s, u[i]), (*c.points)[i], 1e-9)) << "point " << i;
      if (c.closed) {
        EXPECT_EQ(s.degree, 3u);
        EXPECT_TRUE(near_point(spline_point_at(s, 1.0), c.points->front(), 1e-9));
        // No seam: the curve runs on smoothly through its start.
        const double h = 1e-6;
        // One-sided differences give the velocity just before the end and just after the start.
        // The allowance grows with the speed, because a difference over h carries an error from
        // the curve's bending.
        const Vec2 arriving = (spline_point_at(s, 1.0) - spline_point_at(s, 1 - h)) / h;
        const Vec2 leaving = (spline_point_at(s, h) - spline_point_at(s, 0.0)) / h;
        EXPECT_TRUE(near_point(arriving, leaving, 1e-3 * std::max(1.0, length(leaving))));
      }
      // Comparing unit vectors of very short chords checks the direction of a tangent and leaves
      // its magnitude open.
      auto direction = [&](double t0, double t1) { return unit_or_zero(spline_point_at(s, t1) - spline_point_at(s, t0)); };
      if (c.start) {
        EXPECT_TRUE(near_point(direction(0, 1e-7), unit_or_zero(*c.start), 1e-5));
      }
      if (c.end) {
        EXPECT_TRUE(near_point(direction(1 - 1e-7, 1), unit_or_zero(*c.end), 1e-5));
      }
    }
}

TEST(SplineFit, SmallAndLargeInputs) {
  Spline line = fit_open_spline(std::vector<Vec2>{{0, 0}, {10, 0}}, {});
  EXPECT_EQ(line.degree, 1u);
  expect_knots(line.knots, {0, 0, 1, 1});
  // Two points and one tangent make three control points. The start derivative of this quadratic
  // is 2 · ((0, 5) - (0, 0)) = (0, 10), the unit tangent times the chord length of 10.
  Spline tangent = fit_open_spline(std::vector<Vec2>{{0, 0}, {10, 0}}, FitOptions{.start_tangent = Vec2{0, 1}});
  EXPECT_EQ(tangent.degree, 2u);
  ASSERT_EQ(tangent.control.size(), 3u);
  EXPECT_TRUE(near_point(tangent.control[1], {0, 5}));
  // Evenly spaced points on a line are run through at constant speed, so the cubic's control
  // points fall on the points themselves.
  Spline straight = fit_open_spline(std::vector<Vec2>{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {});
  ASSERT_EQ(straight.control.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(near_point(straight.control[i], {double(i), 0}));
  Spline single = fit_open_spline(std::vector<Vec2>{{1, 1}}, {});
  EXPECT_FALSE(spline_is_valid(single));

  std::vector<Vec2> many;
  for (int i = 0; i < 5000; ++i) many.push_back({double(i), std::sin(i * 0.01)});
  // At this size the points are taken as the control points instead of being interpolated; 5004
  // knots are 5000 + 3 + 1, so the degree is still 3.
  Spline polygon = fit_open_spline(many, {});
  EXPECT_EQ(polygon.control, many);
  EXPECT_EQ(polygon.knots.size(), 5004u);
  Spline closed_many = fit_closed_spline(many, KnotSpacing::Chord, 0);
  EXPECT_TRUE(closed_many.closed);
  EXPECT_EQ(closed_many.control.size(), 5001u);
  EXPECT_EQ(closed_many.fit, many);
}

TEST(SplineFit, ClosedSquareAndClosingRepeat) {
  const std::vector<Vec2> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  Spline s = fit_closed_spline(square, KnotSpacing::Chord, 0);
  expect_knots(s.knots, {-0.75, -0.5, -0.25, 0, 0.25, 0.5, 0.75, 1, 1.25, 1.5, 1.75});
  // Four distinct control points are followed by the first three again. With even knots a fit
  // point is (previous + 4 · own + next) / 6: for the first, x is (-0.25 - 1 + 1.25) / 6 = 0 and y
  // is (1.25 - 1 - 0.25) / 6 = 0.
  const std::vector<Vec2> want = {{-0.25, 1.25}, {-0.25, -0.25}, {1.25, -0.25}, {1.25, 1.25},
                                  {-0.25, 1.25}, {-0.25, -0.25}, {1.25, -0.25}};
  ASSERT_EQ(s.control.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(near_point(s.control[i], want[i])) << i;
  std::vector<Vec2> repeated = square;
  // A last point equal to the first is dropped before fitting, so the control points match exactly
  // and the stored fit points are the four corners.
  repeated.push_back({0, 0});
  Spline r = spline_through_points(repeated, true, {});
  EXPECT_EQ(r.control, s.control);
  EXPECT_EQ(r.fit, square);

  // Two points give a degree 2 curve that returns to its start, not the cubic of the larger closed
  // cases.
  Spline two = spline_through_points(std::vector<Vec2>{{0, 0}, {4, 0}}, true, {});
  EXPECT_TRUE(two.closed);
  EXPECT_EQ(two.degree, 2u);
  EXPECT_TRUE(near_point(spline_point_at(two, 1.0), {0, 0}));
  EXPECT_EQ(two.fit, (std::vector<Vec2>{{0, 0}, {4, 0}}));
}

TEST(SplineFit, ToleranceUsesFewerControlPoints) {
  const std::vector<Vec2> open = circle_points(50, 10);
  Spline s = spline_through_points(open, false, FitOptions{.tolerance = 0.01});
  EXPECT_EQ(s.control.size(), 11u);
  // The deviation is measured at each point's own parameter, not as the nearest distance to the
  // curve.
  const std::vector<double> u = fit_parameters(open, KnotSpacing::Chord, false);
  double worst = 0;
  for (std::size_t i = 0; i < open.size(); ++i) worst = std::max(worst, length(spline_point_at(s, u[i]) - open[i]));
  EXPECT_LE(worst, 0.01);
  EXPECT_EQ(s.fit_opts.tolerance, 0.01);
  // A tolerance this tight is not met with fewer control points, so there are as many as points.
  EXPECT_EQ(spline_through_points(open, false, FitOptions{.tolerance = 1e-12}).control.size(), 50u);

  Spline ring = spline_through_points(circle_points(40, 10), true, FitOptions{.tolerance = 0.01});
  EXPECT_EQ(ring.control.size(), 11u);  // 8 distinct and the first three again
  EXPECT_TRUE(ring.closed);
}

TEST(SplineFit, DoubledPointsMakeSharpJoints) {
  const std::vector<Vec2> kinked = {{0, 0}, {1, 1}, {1, 1}, {2, 0}};
  Spline s = spline_through_points(kinked, false, {});
  // The doubled point splits the fit into two cubic pieces. Both chords are √2 long, so the joint
  // sits at 0.5, and its triple knot allows a corner. The pieces share one control point: 4 + 4 -
  // 1 = 7.
  expect_knots(s.knots, {0, 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1, 1});
  ASSERT_EQ(s.control.size(), 7u);
  // The first piece is a straight line written as a cubic, so its second control point lies a
  // third of the way along.
  EXPECT_TRUE(near_point(s.control[1], {1.0 / 3, 1.0 / 3}));
  EXPECT_TRUE(near_point(spline_point_at(s, 0.5), {1, 1}));
  EXPECT_EQ(s.fit, kinked);

  // A doubled end point is no joint: the plain fit, keeping the given points.
  const std::vector<Vec2> doubled_start = {{0, 0}, {0, 0}, {1, 1}, {2, 0}};
  Spline plain = spline_through_points(doubled_start, false, {});
  EXPECT_EQ(plain.control, spline_through_points(std::vector<Vec2>{{0, 0}, {1, 1}, {2, 0}}, false, {}).control);
  EXPECT_EQ(plain.fit, doubled_start);

  // On a closed curve the doubled start is a real joint, unlike in the open case above, and the
  // given start tangent is not kept in the options.
  const std::vector<Vec2> closed_kink = {{0, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 1}};
  Spline c = spline_through_points(closed_kink, true, FitOptions{.start_tangent = Vec2{1, 0}});
  EXPECT_TRUE(c.closed);
  EXPECT_FALSE(c.fit_opts.start_tangent);
  EXPECT_TRUE(near_point(spline_point_at(c, 0), {0, 0}));
  EXPECT_TRUE(near_point(spline_point_at(c, 1), {0, 0}));
  // Sharp at the start: it leaves towards (1, 0) and arrives from (0, 1).
  EXPECT_GT(spline_point_at(c, 1e-3).x, 0);
  EXPECT_GT(spline_point_at(c, 1 - 1e-3).y, 0);
}

}  // namespace
}  // namespace quodra::geom
