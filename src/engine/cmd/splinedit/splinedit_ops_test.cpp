// The spline edit operations on geometry alone: fit-point edits and kinks, refits and
// their limits, control-point edits of open, clamped and periodic curves, conversion
// to a polyline, order elevation and the argument readers.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/cmd/splinedit/splinedit_ops.h"
#include "engine/cmd/splinedit/splinedit_test_support.h"
#include "geom/spline_construction.h"
#include "geom/spline_eval.h"
#include "geom/spline_fit.h"

namespace quodra::engine {
namespace {

using geom::Spline;
using geom::Vec2;
using Json = nlohmann::json;

// Passes default fit options, so neither end has a tangent and both ends stay free for the tests
// that set one.
Spline fitted(std::vector<Vec2> pts, bool closed = false) { return geom::spline_through_points(pts, closed, {}); }
using splinedit_test::kFit;

// A closed cubic with an unclamped knot vector: 4 logical points stored as 7.
Spline periodic_cubic() {
  // The last three stored points repeat the first three, as degree 3 requires, so 4 logical points
  // take 7 places. The knot count must be points + degree + 1 = 7 + 3 + 1 = 11, hence the loop
  // bound. Change one of these numbers and the others must follow.
  Spline s;
  s.degree = 3;
  s.control = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}, {4, 0}, {4, 4}};
  for (int i = 0; i < 11; ++i) s.knots.push_back(i);
  s.closed = true;
  return s;
}

// A refusal is recorded as a failure but the test goes on with an empty Spline. A result of
// another kind, such as a polyline, also comes back as an empty Spline and is not reported here,
// so callers must check the content they get.
Spline apply_ok(const Spline& s, std::string_view option, const Json& args) {
  auto r = splinedit_apply_option(s, option, args);
  EXPECT_TRUE(r) << option << ": " << (r ? "" : r.error().text());
  return r && r->get_if<Spline>() ? *r->get_if<Spline>() : Spline{};
}

// An edit that unexpectedly succeeds yields "(no error)", which matches no expected message, so
// the comparison fails with readable output.
std::string apply_error(const Spline& s, std::string_view option, const Json& args) {
  auto r = splinedit_apply_option(s, option, args);
  return r ? "(no error)" : r.error().text();
}

// Compares 51 points at equal parameters, not just the two outlines: b must keep a's
// parametrization as well as its shape. The range is read from a alone, so b has to be defined
// over the same domain.
void expect_same_curve(const Spline& a, const Spline& b) {
  auto [lo, hi] = geom::spline_domain(a);
  for (int i = 0; i <= 50; ++i) {
    const double t = lo + (hi - lo) * i / 50.0;
    const Vec2 p = geom::spline_eval(a, t), q = geom::spline_eval(b, t);
    EXPECT_NEAR(p.x, q.x, 1e-9);
    EXPECT_NEAR(p.y, q.y, 1e-9);
  }
}

// An index counts stored fit entries, so 1 and 2 both name the doubled point (2, 1) here. Adding
// goes after or before the whole run, moving takes both copies along and deleting removes both,
// which turns five entries into three. On a spline with fit data the plain "move" gives the same
// result as "fitmove".
TEST(SplineditOps, FitEditsTreatACoincidentRunAsOnePoint) {
  const Spline kinked = fitted({{0, 0}, {2, 1}, {2, 1}, {4, 0}, {6, 1}});
  struct Case {
    const char* option;
    Json args;
    std::vector<Vec2> fit;
  };
  const Case cases[] = {
      {"fitadd", {{"index", 1}, {"to", {3, 3}}}, {{0, 0}, {2, 1}, {2, 1}, {3, 3}, {4, 0}, {6, 1}}},
      {"fitadd", {{"index", 1}, {"to", {3, 3}}, {"before", true}}, {{0, 0}, {3, 3}, {2, 1}, {2, 1}, {4, 0}, {6, 1}}},
      {"fitmove", {{"index", 1}, {"to", {2, 5}}}, {{0, 0}, {2, 5}, {2, 5}, {4, 0}, {6, 1}}},
      {"move", {{"index", 1}, {"to", {2, 5}}}, {{0, 0}, {2, 5}, {2, 5}, {4, 0}, {6, 1}}},
      {"fitdelete", {{"index", 2}}, {{0, 0}, {4, 0}, {6, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    const Spline r = apply_ok(kinked, c.option, c.args);
    EXPECT_EQ(r.fit, c.fit);
    // The refit passes through its points.
    EXPECT_LT(geom::length(geom::spline_eval(r, geom::spline_domain(r).first) - c.fit.front()), 1e-9);
  }
  // The minimum depends on closure: an open spline may not drop below 2 fit points, a closed one
  // not below 3.
  EXPECT_EQ(apply_error(fitted({{0, 0}, {5, 0}}), "fitdelete", {{"index", 0}}), "A spline needs at least 2 fit points.");
  EXPECT_EQ(apply_error(fitted({{0, 0}, {5, 0}, {2, 4}}, true), "fitdelete", {{"index", 0}}),
            "A spline needs at least 3 fit points.");
  // The kinked spline has five stored fit entries, so 5 is the first index out of range.
  EXPECT_EQ(apply_error(kinked, "fitmove", {{"index", 5}, {"to", {0, 0}}}),
            "invalid parameters for `splinedit`: fit point index out of range");
  EXPECT_EQ(apply_error(geom::spline_from_control_points(kFit, 3), "fitadd", {{"index", 0}, {"to", {0, 0}}}),
            "The spline has no fit data.");
}

// A click on a fit point doubles that point, and doing it again changes nothing, so a run does not
// grow to three. A click elsewhere inserts a new point twice, which is why 4 fit points become 6
// and the old second point moves to index 3.
TEST(SplineditOps, KinkDoublesOrInsertsAFitPoint) {
  const Spline s = fitted(kFit);
  const Spline once = apply_ok(s, "kink", {{"at", {2, 1}}});
  EXPECT_EQ(once.fit, (std::vector<Vec2>{{0, 0}, {2, 1}, {2, 1}, {4, 0}, {6, 1}}));
  EXPECT_EQ(apply_ok(once, "kink", {{"at", {2, 1}}}).fit, once.fit);  // already a kink
  // Between two fit points near the start: two copies of the curve point after the first.
  const Spline mid = apply_ok(s, "kink", {{"at", {0.3, 0.5}}});
  ASSERT_EQ(mid.fit.size(), 6u);
  EXPECT_EQ(mid.fit[0], (Vec2{0, 0}));
  EXPECT_EQ(mid.fit[1], mid.fit[2]);
  EXPECT_EQ(mid.fit[3], (Vec2{2, 1}));
}

// Refit takes at most 20000 points from its argument. The list with one more is refused outright,
// although the spline has fit points of its own, whereas a list with a malformed element falls
// back to those.
TEST(SplineditOps, RefitTangentsAndToleranceLimits) {
  const Spline s = fitted(kFit);
  std::vector<Vec2> many;
  // The x values are 1 apart, so no two neighbours coincide and the count is the only thing that
  // differs between the accepted and the refused list.
  for (int i = 0; i < 20001; ++i) many.push_back({i * 1.0, std::sin(i * 0.1)});
  Json fit = Json::array();
  for (std::size_t i = 0; i < 20000; ++i) fit.push_back({many[i].x, many[i].y});
  EXPECT_EQ(apply_ok(s, "refit", {{"fit", fit}}).fit.size(), 20000u);
  fit.push_back({many.back().x, many.back().y});
  EXPECT_EQ(apply_error(s, "refit", {{"fit", fit}}), "The spline has no fit data; give `fit` points.");
  // One bad element: the own fit points are used.
  EXPECT_EQ(apply_ok(s, "refit", {{"fit", {{0, 0}, "x"}}}).fit, kFit);

  // A tangent is stored as a unit direction: (0, 2) becomes (0, 1). A null stands for no tangent,
  // both to leave an end free and, below, to clear one that was set.
  const Spline tangent = apply_ok(s, "tangents", {{"start", {0, 2}}, {"end", nullptr}});
  ASSERT_TRUE(tangent.fit_opts.start_tangent);
  EXPECT_EQ(*tangent.fit_opts.start_tangent, (Vec2{0, 1}));
  EXPECT_FALSE(tangent.fit_opts.end_tangent);
  const Spline cleared = apply_ok(tangent, "tangents", {{"start", nullptr}, {"end", nullptr}});
  EXPECT_FALSE(cleared.fit_opts.start_tangent);
  // A zero vector has no direction and cannot be normalized, so it is refused as a malformed
  // argument.
  EXPECT_EQ(apply_error(s, "tangents", {{"start", {0, 0}}}),
            "invalid parameters for `splinedit`: `start` must be a direction [dx, dy]");
  EXPECT_EQ(apply_error(fitted(kFit, true), "tangents", Json::object()), "A closed spline has no end tangents.");

  // Zero is a valid tolerance; the limit lies just below it.
  EXPECT_EQ(apply_ok(s, "tolerance", {{"tolerance", 0}}).fit_opts.tolerance, 0.0);
  EXPECT_EQ(apply_ok(s, "tolerance", {{"tolerance", 0.5}}).fit_opts.tolerance, 0.5);
  EXPECT_EQ(apply_error(s, "tolerance", {{"tolerance", -1}}), "Requires a non-negative fit tolerance.");
}

// An open curve gives (precision + 1 when counted below as segments) vertices in proportion to its
// stored control points, and the last vertex must equal the end point exactly, not just closely.
TEST(SplineditOps, PolylineVertexCounts) {
  const Spline open = geom::spline_from_control_points(kFit, 3);
  struct Case {
    Json precision;
    std::size_t vertices;
  };
  // With n segments for each of the 4 control points there are 4n + 1 vertices: 10 gives 41. Zero
  // is raised to 1 (5 vertices) and 500 is cut to 99 (397), while a string or a fraction falls
  // back to 10.
  const Case cases[] = {{10, 41}, {0, 5}, {500, 397}, {"x", 41}, {2.5, 41}};
  for (const Case& c : cases) {
    auto r = splinedit_apply_option(open, "polyline", {{"precision", c.precision}});
    ASSERT_TRUE(r);
    const doc::LwPolyline* pl = r->get_if<doc::LwPolyline>();
    ASSERT_TRUE(pl);
    EXPECT_EQ(pl->vertices.size(), c.vertices) << c.precision.dump();
    EXPECT_EQ(pl->vertices.back().p, kFit.back());
  }
  // A closed polyline has no extra end vertex, because the closed flag supplies the last segment;
  // so there is no + 1 here.
  const Spline closed = fitted(kFit, true);
  auto r = splinedit_apply_option(closed, "polyline", Json::object());
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->get_if<doc::LwPolyline>()->closed);
  EXPECT_EQ(r->get_if<doc::LwPolyline>()->vertices.size(), 10 * closed.control.size());
}

// Opening drops the closing repeat of the first point and the weights with it, so 5 stored points
// become 4. Closing a spline without fit data ends its control points on the first one, closing a
// fitted one leaves the fit points as they were, and closing a closed one returns it unchanged.
TEST(SplineditOps, OpenAndClose) {
  Spline rational = geom::spline_from_control_points({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}, 3);
  rational.weights = {1, 2, 1, 2, 1};
  rational.closed = true;
  const Spline opened = apply_ok(rational, "open", Json::object());
  EXPECT_FALSE(opened.closed);
  EXPECT_TRUE(opened.weights.empty());
  EXPECT_EQ(opened.control, (std::vector<Vec2>{{0, 0}, {4, 0}, {4, 4}, {0, 4}}));
  // A periodic curve opens over its logical points only.
  EXPECT_EQ(apply_ok(periodic_cubic(), "open", Json::object()).control.size(), 4u);
  const Spline closed = apply_ok(geom::spline_from_control_points(kFit, 3), "close", Json::object());
  EXPECT_TRUE(closed.closed);
  EXPECT_EQ(closed.control.back(), kFit.front());
  EXPECT_EQ(apply_ok(fitted(kFit), "close", Json::object()).fit, kFit);
  EXPECT_EQ(apply_ok(closed, "close", Json::object()), closed);
}

TEST(SplineditOps, ControlPointsOfAPeriodicCurveMoveWithTheirCopies) {
  const Spline s = periodic_cubic();
  EXPECT_EQ(distinct_control_count(s), 4u);
  // Entry i lists the stored places of logical point i. Places 4, 5 and 6 repeat 0, 1 and 2, so
  // only point 3 has a single copy. If one copy stayed behind, the curve would no longer meet
  // itself at the seam.
  const std::vector<std::vector<std::size_t>> moved{{0, 4}, {1, 5}, {2, 6}, {3}};
  for (std::size_t i = 0; i < moved.size(); ++i) {
    const Spline r = apply_ok(s, "vertexmove", {{"index", i}, {"to", {9, 9}}});
    for (std::size_t k = 0; k < s.control.size(); ++k) {
      // No original point is (9, 9), so equality shows exactly which stored points were moved, and
      // the rest are checked for having stayed put.
      const bool expected = std::find(moved[i].begin(), moved[i].end(), k) != moved[i].end();
      EXPECT_EQ(r.control[k] == (Vec2{9, 9}), expected) << "vertex " << i << ", stored point " << k;
    }
  }
  // Place 4 exists in storage, but the logical indices end at 3, so the range check must use the
  // logical count.
  EXPECT_EQ(apply_error(s, "vertexmove", {{"index", 4}, {"to", {9, 9}}}),
            "invalid parameters for `splinedit`: control point index out of range");
  // A weight goes on every copy too.
  const Spline w = apply_ok(s, "weight", {{"index", 1}, {"weight", 3}});
  // Missing weights count as 1, so the list is first filled to 7 entries and then gets the 3 at
  // places 1 and 5.
  EXPECT_EQ(w.weights, (std::vector<double>{1, 3, 1, 1, 1, 3, 1}));
  // Setting the only other weight back to 1 leaves a plain curve.
  EXPECT_TRUE(apply_ok(w, "weight", {{"index", 1}, {"weight", 1.0}}).weights.empty());
  for (double bad : {0.0, -2.0})
    EXPECT_EQ(apply_error(s, "weight", {{"index", 0}, {"weight", bad}}), "Requires a positive weight.");
  // Deleting one keeps a valid periodic curve with one logical point fewer.
  Spline five = periodic_cubic();
  // Five logical points need 8 stored ones and 12 knots. Deleting index 2 also affects its copy at
  // the end: the wrapped part has to be rebuilt from the new first three points, so the last
  // stored point turns from (6, 2) into (4, 4).
  five.control = {{0, 0}, {4, 0}, {6, 2}, {4, 4}, {0, 4}, {0, 0}, {4, 0}, {6, 2}};
  five.knots.push_back(11);
  const Spline fewer = apply_ok(five, "vertexdelete", {{"index", 2}});
  EXPECT_TRUE(geom::spline_is_valid(fewer));
  EXPECT_EQ(distinct_control_count(fewer), 4u);
  EXPECT_EQ(fewer.control, s.control);
  // Four logical points are already the fewest for degree 3, so this deletion has to fail
  // whichever index is given.
  EXPECT_EQ(apply_error(s, "vertexdelete", {{"index", 0}}),
            "A closed spline of degree 3 needs more than 4 control points.");
}

TEST(SplineditOps, ControlPointEditsOfAnOpenCurve) {
  const Spline five = geom::spline_from_control_points({{0, 0}, {1, 2}, {3, 3}, {4, 1}, {6, 0}}, 3);
  const Spline r = apply_ok(five, "vertexdelete", {{"index", 1}});
  EXPECT_EQ(r.control, (std::vector<Vec2>{{0, 0}, {3, 3}, {4, 1}, {6, 0}}));
  std::vector<double> knots = five.knots;
  // Five cubic control points have 9 knots, and index 4 is the only one between the two end runs
  // of four. It goes together with the control point, and the end knots stay.
  knots.erase(knots.begin() + 4);
  EXPECT_EQ(r.knots, knots);
  EXPECT_EQ(apply_error(r, "vertexdelete", {{"index", 1}}), "A spline of degree 3 needs at least 4 control points.");

  // Adding a control point keeps the shape.
  const Spline added = apply_ok(five, "vertexadd", {{"at", {3, 3}}});
  // Inserting one knot adds one control point while the curve and its parameters stay the same.
  EXPECT_EQ(added.control.size(), 6u);
  expect_same_curve(five, added);
  // A control move on a spline with fit data drops the fit data; "move" there moves a fit point.
  const Spline f = fitted(kFit);
  EXPECT_TRUE(apply_ok(f, "vertexmove", {{"index", 1}, {"to", {1, 1}}}).fit.empty());
  // Purging removes the fit data only; the control points, and so the shape, are kept.
  EXPECT_EQ(apply_ok(f, "purge", Json::object()).control, f.control);
  EXPECT_TRUE(apply_ok(f, "purge", Json::object()).fit.empty());
}

// Order is degree + 1, so the highest accepted order, 26, gives degree 25. Order 3 is refused for
// a cubic, as it would lower the degree.
TEST(SplineditOps, ElevateOrder) {
  const Spline s = fitted(kFit);
  const Spline e = apply_ok(s, "elevate", {{"order", 26}});
  EXPECT_EQ(e.degree, 25u);
  expect_same_curve(s, e);
  // The raised curve is a chain of Bezier pieces: each simple inner knot of a cubic
  // through six points is written 4 times at order 5, one piece per knot span.
  const Spline six = fitted({{0, 0}, {2, 1}, {4, 0}, {6, 1}, {8, 0}, {10, 2}});
  const Spline up = apply_ok(six, "elevate", {{"order", 5}});
  expect_same_curve(six, up);
  // Six control points with two inner knots make three spans; three quartic pieces that share
  // their end points have 3 * 4 + 1 = 13 control points.
  EXPECT_EQ(up.control.size(), 13u);
  for (std::size_t i = 4; i < 6; ++i) EXPECT_EQ(std::count(up.knots.begin(), up.knots.end(), six.knots[i]), 4) << i;
  EXPECT_EQ(apply_error(s, "elevate", {{"order", 27}}), "Requires an order between 4 and 26.");
  EXPECT_EQ(apply_error(s, "elevate", {{"order", 3}}), "Requires an order between 4 and 26.");
  EXPECT_EQ(apply_ok(s, "elevate", {{"order", 4}}), s);  // the current order: unchanged, fit data kept
}

// Each case may either be refused or succeed; what counts is that it does not crash and that a
// spline it returns is valid and finite.
TEST(SplineditOps, DegenerateInputGivesAValidCurveOrAMessage) {
  const Spline two = fitted({{0, 0}, {5, 0}});
  const Spline line = geom::spline_from_control_points({{0, 0}, {5, 0}}, 1);
  Spline broken = line;
  // A degree 1 spline with 2 points needs 4 knots; one is taken away so that the knot count no
  // longer fits.
  broken.knots.pop_back();
  Spline one_fit = line;  // as a damaged file may give it
  one_fit.fit = {{1, 1}};
  struct Case {
    const Spline* s;
    const char* option;
    Json args;
  };
  const Case cases[] = {
      {&two, "refit", {{"fit", {{0, 0}, {0, 0}}}}},
      {&two, "close", Json::object()},
      {&two, "fitadd", {{"index", 0}, {"to", {0, 0}}}},
      {&two, "kink", {{"at", {2, 0}}}},
      {&two, "kink", {{"at", {1e6, -1e6}}}},
      {&line, "vertexdelete", {{"index", 0}}},
      {&line, "elevate", {{"order", 26}}},
      {&line, "vertexadd", {{"at", {1e9, 1e9}}}},
      {&line, "close", Json::object()},
      {&broken, "polyline", Json::object()},
      {&broken, "vertexadd", {{"at", {1, 1}}}},
      {&broken, "elevate", {{"order", 3}}},
      {&broken, "kink", {{"at", {1, 1}}}},
      {&one_fit, "kink", {{"at", {3, 0}}}},
      {&one_fit, "fitdelete", {{"index", 0}}},
      {&one_fit, "open", Json::object()},
      {&one_fit, "tangents", {{"start", {1, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.option << " " << c.args.dump());
    auto r = splinedit_apply_option(*c.s, c.option, c.args);
    if (!r) continue;
    if (const Spline* sp = r->get_if<Spline>()) {
      EXPECT_TRUE(geom::spline_is_valid(*sp));
      for (Vec2 p : sp->control) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
  }
  // Points that leave one place only (a repeat is a kink, not a second place).
  EXPECT_EQ(apply_error(two, "refit", {{"fit", {{0, 0}, {0, 0}}}}), "A spline needs at least 2 fit points.");
  // Three entries remain two places here, so removing the first would leave two entries at one
  // place, which is too few even though the count is 2.
  EXPECT_EQ(apply_error(fitted({{0, 0}, {5, 0}, {5, 0}}), "fitdelete", {{"index", 0}}),
            "A spline needs at least 2 fit points.");
  EXPECT_EQ(apply_error(two, "close", Json::object()), "A spline needs at least 3 fit points.");
}

// An index must be a JSON integer that is not negative: 1.0 and -1 get the same message as a
// missing one. Arguments that are an array are treated as having no members. "Reverse" fails at
// this level because option words are compared in lower case without conversion.
TEST(SplineditOps, ArgumentErrors) {
  const Spline s = fitted(kFit);
  struct Case {
    const char* option;
    Json args;
    const char* message;
  };
  const Case cases[] = {
      {"fitdelete", {{"index", 1.0}}, "invalid parameters for `splinedit`: `index` is required"},
      {"fitdelete", {{"index", -1}}, "invalid parameters for `splinedit`: `index` is required"},
      {"fitdelete", Json::object(), "invalid parameters for `splinedit`: `index` is required"},
      {"fitdelete", Json::array(), "invalid parameters for `splinedit`: `index` is required"},
      {"elevate", {{"order", "5"}}, "invalid parameters for `splinedit`: `order` is required"},
      {"fitmove", {{"index", 0}}, "invalid parameters for `splinedit`: `to` ([x, y]) is required"},
      {"bend", Json::object(), "invalid parameters for `splinedit`: unknown option"},
      {"Reverse", Json::object(), "invalid parameters for `splinedit`: unknown option"},
  };
  for (const Case& c : cases) EXPECT_EQ(apply_error(s, c.option, c.args), c.message) << c.args.dump();
}

}  // namespace
}  // namespace quodra::engine
