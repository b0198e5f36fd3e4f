// The solve pipeline end to end on small drawings: constraints added, values changed,
// conflicts and redundancies refused with the drawing left as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <fmt/format.h>
#include <numbers>

#include "constraints/lm.h"
#include "constraints/rows.h"
#include "constraints/status.h"
#include "constraints/system.h"
#include "constraints/test_util.h"
#include "doc/drawing_lookup.h"
#include "doc/entity/entity.h"

namespace quodra::constraints {
namespace {

using doc::GeomRef;
using doc::Handle;
using doc::Sub;
using testing::add;
using testing::end;
using testing::line;
using testing::line_of;
using testing::start;
using testing::whole;

doc::Constraint make(std::string_view kind, std::vector<GeomRef> refs, std::string expr = {}, std::string name = {}) {
  return {0, *kind_from_text(kind), std::move(refs), std::move(name), std::move(expr)};
}

TEST(Solver, GeometricConstraintsMoveTheGeometryUntilTheyHold) {
  doc::Drawing d = doc::new_drawing();
  const Handle a = line(d, 0, 0, 10, 1), b = line(d, 10.5, 0.5, 12, 8);
  ASSERT_TRUE(add_constraint(d, make("Fix", {start(a)}), {}));
  ASSERT_TRUE(add_constraint(d, make("Horizontal", {whole(a)}), {}));
  ASSERT_TRUE(add_constraint(d, make("Coincident", {end(a), start(b)}), {}));
  ASSERT_TRUE(add_constraint(d, make("Perpendicular", {whole(a), whole(b)}), {}));
  const doc::Line la = line_of(d, a), lb = line_of(d, b);
  EXPECT_DOUBLE_EQ(la.a.x, 0);
  EXPECT_DOUBLE_EQ(la.a.y, 0);
  EXPECT_NEAR(la.b.y, 0, 1e-9);
  EXPECT_NEAR(lb.a.x - la.b.x, 0, 1e-9);
  EXPECT_NEAR(lb.a.y - la.b.y, 0, 1e-9);
  EXPECT_NEAR(lb.a.x - lb.b.x, 0, 1e-9);  // perpendicular to a horizontal line
  EXPECT_TRUE(constraints_satisfied(d));
  EXPECT_EQ(d.constraints.size(), 4u);
  EXPECT_EQ(d.constraints.back().id, 4u);
}

TEST(Solver, VerdictsDoNotDependOnTheDrawingUnits) {
  // The same figure drawn in micrometres, units and millions of units: a perpendicular
  // to a horizontal line is accepted and a second horizontal repeats the first.
  for (double s : {1e-3, 1.0, 1e6}) {
    SCOPED_TRACE(s);
    doc::Drawing d = doc::new_drawing();
    const Handle a = line(d, 0, 0, s, 0.1 * s), b = line(d, 2 * s, 0, 2.1 * s, s);
    ASSERT_TRUE(add_constraint(d, make("Horizontal", {whole(a)}), {}));
    auto perpendicular = add_constraint(d, make("Perpendicular", {whole(a), whole(b)}), {});
    ASSERT_TRUE(perpendicular) << fmt_solve_error(perpendicular.error());
    EXPECT_NEAR(line_of(d, b).a.x - line_of(d, b).b.x, 0, 1e-6 * s);
    auto again = add_constraint(d, make("Horizontal", {whole(a)}), {});
    ASSERT_FALSE(again);
    EXPECT_EQ(fmt_solve_error(again.error()), "constraint would over-constrain the geometry (redundant with #1)");
  }
}

TEST(Solver, AnglesHoldFarFromTheOrigin) {
  // Survey coordinates make the tolerance large, while an angle's rows have no units:
  // two lines 0.2° apart must still be turned parallel.
  doc::Drawing d = doc::new_drawing();
  const double o = 5e6, t = 0.2 * std::numbers::pi / 180;
  const Handle a = line(d, o, o, o + 10, o), b = line(d, o, o + 5, o + 10 * std::cos(t), o + 5 + 10 * std::sin(t));
  ASSERT_TRUE(add_constraint(d, make("Parallel", {whole(a), whole(b)}), {}));
  const doc::Line la = line_of(d, a), lb = line_of(d, b);
  const double turn = std::atan2(lb.b.y - lb.a.y, lb.b.x - lb.a.x) - std::atan2(la.b.y - la.a.y, la.b.x - la.a.x);
  EXPECT_LT(std::abs(turn), 1e-8);
}

TEST(Solver, LinesWhereNoSmallTurnChangesTheAngleRowAreTurnedWhole) {
  // Exactly parallel lines made perpendicular, or lines exactly at right angles made
  // parallel (or smooth): the line picked second turns and keeps its length while the
  // first stays, unless the second must stay horizontal; then the first turns. With
  // both held horizontal only a line shrunk to nothing would do, and that is refused.
  struct Case {
    const char* kind;
    doc::Line b;
    int horizontal;  // how many of b, a are held horizontal
    char turns;      // 'b', 'a', or 0 when refused
  };
  const doc::Line above{{0, 100, 0}, {100, 100, 0}}, upright{{50, 10, 0}, {50, 60, 0}};
  const Case cases[] = {
      {"Perpendicular", above, 0, 'b'},
      {"Parallel", upright, 0, 'b'},
      {"Smooth", {{100, 0, 0}, {100, 60, 0}}, 0, 'b'},
      {"Perpendicular", above, 1, 'a'},
      {"Perpendicular", above, 2, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(fmt::format("{} with {} held horizontal", k.kind, k.horizontal));
    doc::Drawing d = doc::new_drawing();
    const Handle a = line(d, 0, 0, 100, 0), b = add(d, k.b);
    const Handle held[] = {b, a};
    for (int i = 0; i < k.horizontal; ++i) {
      ASSERT_TRUE(add_constraint(d, make("Horizontal", {whole(held[i])}), {}));
    }
    const doc::Drawing before = d;
    SolveOptions picked;  // as a command asks: keep the first pick, move the second
    picked.still = {a};
    picked.movable = {b};
    auto r = add_constraint(d, make(k.kind, {whole(a), whole(b)}), picked);
    if (!k.turns) {
      ASSERT_FALSE(r);
      EXPECT_TRUE(fmt_solve_error(r.error()).starts_with("constraints conflict: #3"));
      EXPECT_EQ(line_of(d, a), line_of(before, a));
      EXPECT_EQ(line_of(d, b), k.b);
      continue;
    }
    ASSERT_TRUE(r) << fmt_solve_error(r.error());
    const Handle turned = k.turns == 'a' ? a : b, kept = k.turns == 'a' ? b : a;
    EXPECT_EQ(line_of(d, kept), line_of(before, kept));
    auto dir = [&](const doc::Drawing& in, Handle h) { return line_of(in, h).b.xy() - line_of(in, h).a.xy(); };
    EXPECT_NEAR(geom::length(dir(d, turned)), geom::length(dir(before, turned)), 1e-9);
    const geom::Vec2 u = geom::unit_or_zero(dir(d, a)), v = geom::unit_or_zero(dir(d, b));
    EXPECT_NEAR(std::string(k.kind) == "Perpendicular" ? geom::dot(u, v) : geom::cross(u, v), 0, 1e-12);
    EXPECT_TRUE(constraints_satisfied(d));
  }
}

TEST(Solver, AnEllipseWhoseAxesSwapKeepsItsContactPoint) {
  // Stored with its minor axis longer than its major one (ratio 1.2) and touching the
  // circle at its top: the solution is normalised, and the contact parameter on the
  // ellipse moves with the axes, so the tangency still holds.
  doc::Drawing d = doc::new_drawing();
  const Handle e = add(d, doc::Ellipse{{0, 0, 0}, {10, 0, 0}, 1.2}), c = add(d, doc::Circle{{0, 17, 0}, 5});
  auto r = add_constraint(d, make("Tangent", {whole(e), whole(c)}), {});
  ASSERT_TRUE(r) << fmt_solve_error(r.error());
  const auto& got = *(*doc::entity_by_handle(d, e))->kind.get_if<doc::Ellipse>();
  EXPECT_NEAR(got.major.x, 0, 1e-9);
  EXPECT_NEAR(got.major.y, 12, 1e-9);
  EXPECT_NEAR(got.ratio, 1 / 1.2, 1e-12);
  EXPECT_TRUE(constraints_satisfied(d));
}

TEST(Solver, DimensionValueChangeResolvesAndExpressionsFollow) {
  doc::Drawing d = doc::new_drawing();
  const Handle a = line(d, 0, 0, 10, 0);
  ASSERT_TRUE(add_constraint(d, make("Fix", {start(a)}), {}));
  ASSERT_TRUE(add_constraint(d, make("Horizontal", {whole(a)}), {}));
  auto id = add_constraint(d, make("Distance", {whole(a)}), {});
  ASSERT_TRUE(id) << fmt_solve_error(id.error());
  EXPECT_EQ(d.constraints.back().name, "d1");
  EXPECT_EQ(d.constraints.back().expr, "10");
  ASSERT_TRUE(set_parameter(d, "w", "12.5", {}));
  auto r = set_parameter(d, "d1", "w*2", {});
  ASSERT_TRUE(r) << fmt_solve_error(r.error());
  EXPECT_NEAR(line_of(d, a).b.x, 25, 1e-9);
  ASSERT_TRUE(rename_parameter(d, "w", "width"));
  EXPECT_EQ(d.constraints.back().expr, "width*2");
  ASSERT_TRUE(set_parameter(d, "width", "5", {}));
  EXPECT_NEAR(line_of(d, a).b.x, 10, 1e-9);
}

TEST(Solver, RefusalsLeaveTheDrawingAsItWas) {
  doc::Drawing d = doc::new_drawing();
  const Handle a = line(d, 0, 0, 10, 0), c = add(d, doc::Circle{{0, 0, 0}, 3});
  const Handle t = add(d, doc::Text{});
  ASSERT_TRUE(add_constraint(d, make("Fix", {whole(a)}), {}));
  const doc::Drawing before = d;
  struct Case {
    doc::Constraint c;
    std::string message;
  };
  const std::vector<Case> cases = {
      {make("Distance", {whole(a)}, "12"), "constraints conflict: #2, #1"},
      {make("Horizontal", {whole(a)}), "constraint would over-constrain the geometry (redundant with #1)"},
      {make("Fix", {start(a)}), "constraint would over-constrain the geometry (redundant with #1)"},
      {make("Coincident", {whole(a), whole(a)}), "constraint 2: Coincident needs two points, or a point and a line/circle/arc/ellipse"},
      {make("Radius", {whole(c)}, "0"), "constraint 2: Radius value must be positive"},
      {make("Radius", {whole(c)}, "1/0"), "parameter `rad1`: division by zero"},
      {make("Radius", {whole(c)}, "q+1"), "parameter `rad1`: unknown parameter `q`"},
      {make("Parallel", {whole(a), whole(t)}), "constraint 2: Text objects cannot be constrained"},
      {make("Parallel", {whole(a), whole(Handle{0x999})}), "constraint 2: no such object 999"},
      {make("Distance", {whole(a)}, "10", "pi"), "invalid parameter name `pi`"},
  };
  for (const Case& k : cases) {
    auto r = add_constraint(d, k.c, {});
    ASSERT_FALSE(r) << k.message;
    EXPECT_EQ(fmt_solve_error(r.error()), k.message);
    EXPECT_EQ(d.constraints, before.constraints);
    EXPECT_EQ(line_of(d, a), line_of(before, a));
  }
}

// Equations that hold only on a point where an object was (a Horizontal and a Vertical
// on one line) conflict with what is already on it; the object keeps its length.
TEST(Solver, ConstraintsThatShrinkAnObjectToNothingConflict) {
  doc::LwPolyline zigzag;
  for (geom::Vec2 p : {geom::Vec2{0, 0}, geom::Vec2{10, 3}, geom::Vec2{20, 0}}) zigzag.vertices.push_back({p});
  struct Case {
    bool polyline;
    std::vector<std::string> kinds;  // the last one is refused
    std::string message;
  };
  const Case cases[] = {
      {false, {"Horizontal", "Vertical"}, "constraints conflict: #2, #1"},
      {false, {"Vertical", "Horizontal"}, "constraints conflict: #2, #1"},
      {false, {"Coincident"}, "constraints conflict: #1"},
      {true, {"Horizontal", "Vertical"}, "constraints conflict: #2, #1"},
  };
  for (const Case& k : cases) {
    doc::Drawing d = doc::new_drawing();
    const Handle a = k.polyline ? add(d, zigzag) : line(d, 0, 0, 10, 3);
    const GeomRef whole_a = k.polyline ? GeomRef{a, {Sub::Segment{0}}} : whole(a);
    auto constraint = [&](const std::string& kind) {
      return kind == "Coincident" ? make(kind, {start(a), end(a)}) : make(kind, {whole_a});
    };
    for (std::size_t i = 0; i + 1 < k.kinds.size(); ++i) ASSERT_TRUE(add_constraint(d, constraint(k.kinds[i]), {}));
    const doc::Drawing before = d;
    auto r = add_constraint(d, constraint(k.kinds.back()), {});
    ASSERT_FALSE(r) << k.kinds.back();
    EXPECT_EQ(fmt_solve_error(r.error()), k.message);
    EXPECT_EQ(d.constraints, before.constraints);
    EXPECT_EQ(**doc::entity_by_handle(d, a), **doc::entity_by_handle(before, a));
  }
  // A Horizontal and a Vertical on two lines that meet make an L: both lengths stay.
  doc::Drawing d = doc::new_drawing();
  const Handle a = line(d, 0, 0, 10, 1), b = line(d, 10, 1, 11, 8);
  ASSERT_TRUE(add_constraint(d, make("Coincident", {end(a), start(b)}), {}));
  ASSERT_TRUE(add_constraint(d, make("Horizontal", {whole(a)}), {}));
  ASSERT_TRUE(add_constraint(d, make("Vertical", {whole(b)}), {}));
  EXPECT_GT(std::hypot(line_of(d, a).b.x - line_of(d, a).a.x, line_of(d, a).b.y - line_of(d, a).a.y), 9);
  EXPECT_GT(std::hypot(line_of(d, b).b.x - line_of(d, b).a.x, line_of(d, b).b.y - line_of(d, b).a.y), 6);
}

TEST(Solver, ParameterCyclesAndBadTextAreRefused) {
  doc::Drawing d = doc::new_drawing();
  const Handle c = add(d, doc::Circle{{0, 0, 0}, 3});
  ASSERT_TRUE(add_constraint(d, make("Radius", {whole(c)}), {}));
  ASSERT_TRUE(set_parameter(d, "a", "2", {}));
  ASSERT_TRUE(set_parameter(d, "rad1", "a", {}));
  const doc::Drawing before = d;
  auto cyc = set_parameter(d, "a", "rad1 + 1", {});
  ASSERT_FALSE(cyc);
  EXPECT_EQ(fmt_solve_error(cyc.error()), "parameter `rad1`: parameter `rad1` refers to itself");
  auto bad = set_parameter(d, "a", "2 +", {});
  ASSERT_FALSE(bad);
  EXPECT_EQ(fmt_solve_error(bad.error()), "parameter `a`: syntax error: unexpected end");
  EXPECT_EQ(d.parametric, before.parametric);
  EXPECT_NEAR((*doc::entity_by_handle(d, c))->kind.get_if<doc::Circle>()->radius, 2, 1e-12);
}

TEST(Solver, AddingIsRefusedWhileAnyDimensionFailsToEvaluate) {
  // The broken dimension shares no geometry with the new constraint.
  doc::Drawing d = doc::new_drawing();
  const Handle a = line(d, 0, 0, 10, 1), c = add(d, doc::Circle{{20, 0, 0}, 3});
  ASSERT_TRUE(add_constraint(d, make("Radius", {whole(c)}), {}));
  d.constraints.back().expr = "q+1";
  const doc::Drawing before = d;
  auto r = add_constraint(d, make("Horizontal", {whole(a)}), {});
  ASSERT_FALSE(r);
  EXPECT_EQ(fmt_solve_error(r.error()), "parameter `rad1`: unknown parameter `q`");
  EXPECT_EQ(d.constraints, before.constraints);
  EXPECT_EQ(line_of(d, a), line_of(before, a));
}

TEST(Solver, StatusRowsShowTheMeasuredValueAndOneBrokenDimensionSpoilsOnlyItsOwnRow) {
  doc::Drawing d = doc::new_drawing();
  const Handle a = line(d, 0, 0, 10, 0), c = add(d, doc::Circle{{20, 0, 0}, 3}), r = add(d, doc::Circle{{40, 0, 0}, 2});
  const Handle e = add(d, doc::Ellipse{{60, 0, 0}, {4, 0, 0}, 0.5});
  ASSERT_TRUE(add_constraint(d, make("Horizontal", {whole(a)}), {}));
  ASSERT_TRUE(add_constraint(d, make("Radius", {whole(c)}), {}));
  ASSERT_TRUE(add_constraint(d, make("Radius", {whole(r)}), {}));
  ASSERT_TRUE(add_constraint(d, make("Fix", {whole(e)}), {}));
  // As read from a file, the stored expressions no longer match the geometry.
  d.constraints.push_back({5, ConstraintKind::distance(DistanceDirection::Aligned), {whole(a)}, "d1", "5"});
  d.constraints[1].expr = "5";    // the circle still has radius 3
  d.constraints[2].expr = "q+1";  // q is no parameter
  const std::vector<ConstraintRow> rows = constraint_rows(d);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_TRUE(rows[0].satisfied);
  ASSERT_EQ(rows[0].anchors.size(), 1u);
  EXPECT_EQ(rows[0].anchors[0], (geom::Vec2{5, 0}));
  EXPECT_EQ(rows[0].value, std::nullopt);
  EXPECT_EQ(rows[1].value, 3.0);  // measured, not the 5 asked for
  EXPECT_FALSE(rows[1].satisfied);
  EXPECT_EQ(rows[1].anchors, (std::vector<geom::Vec2>{{20, 3}}));
  EXPECT_EQ(rows[2].value, 2.0);  // the geometry still measures
  EXPECT_FALSE(rows[2].satisfied);
  EXPECT_EQ(rows[3].anchors, (std::vector<geom::Vec2>{{60, 2}}));  // the end of the minor axis
  EXPECT_EQ(rows[3].value, std::nullopt);
  EXPECT_EQ(rows[4].kind, "Aligned");
  EXPECT_EQ(rows[4].value, 10.0);
  EXPECT_FALSE(rows[4].satisfied);
  EXPECT_EQ(violated_constraints(d), (std::vector<std::uint32_t>{2, 5}));
  EXPECT_FALSE(constraints_satisfied(d));
  d.constraints[1].expr = "3";
  d.constraints[4].expr = "10";
  EXPECT_TRUE(constraints_satisfied(d));  // the unbuildable dimension counts as neither
}

TEST(Solver, StatusRowOfADistanceBetweenTwoPointsMeasuresWhateverItsStoredExpressionAsks) {
  struct Case {
    const char* expr;
    std::optional<double> value;
    bool satisfied;
  };
  for (const Case& k : {Case{"nosu", 10.0, false}, Case{"12", 10.0, false}, Case{"10", 10.0, true}}) {
    doc::Drawing d = doc::new_drawing();
    const Handle a = line(d, 0, 0, 10, 0);
    ASSERT_TRUE(add_constraint(d, make("Distance", {start(a), end(a)}, "10", "d1"), {}));
    d.constraints[0].expr = k.expr;  // as read back from an edited file
    const std::vector<ConstraintRow> rows = constraint_rows(d);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value, k.value) << k.expr;
    EXPECT_EQ(rows[0].satisfied, k.satisfied) << k.expr;
  }
}

TEST(Solver, StatusOfCurvesTouchingHoldsInADrawingOfManyConstrainedObjects) {
  // More constrained unknowns than one solve may take: each constraint is still measured.
  doc::Drawing d = doc::new_drawing();
  for (int i = 0; i < 1300; ++i) {
    const Handle h = line(d, 0, 10.0 + i, 5, 10.0 + i);
    d.constraints.push_back({static_cast<std::uint32_t>(i + 1), ConstraintKind::Horizontal, {whole(h)}, "", ""});
  }
  const Handle c = add(d, doc::Circle{{0, 0, 0}, 1}), e = add(d, doc::Ellipse{{3, 0, 0}, {2, 0, 0}, 0.5});
  d.constraints.push_back({2000, ConstraintKind::Tangent, {whole(c), whole(e)}, "", ""});
  const std::vector<ConstraintRow> rows = constraint_rows(d);
  ASSERT_EQ(rows.size(), 1301u);
  EXPECT_TRUE(rows.back().satisfied);
  EXPECT_TRUE(constraints_satisfied(d));
}

TEST(Solver, TangentArcAndEqualCircles) {
  doc::Drawing d = doc::new_drawing();
  const Handle a = line(d, 0, 0, 10, 0), c1 = add(d, doc::Circle{{5, 3, 0}, 2}), c2 = add(d, doc::Circle{{12, 3, 0}, 1});
  ASSERT_TRUE(add_constraint(d, make("Fix", {whole(a)}), {}));
  ASSERT_TRUE(add_constraint(d, make("Tangent", {whole(a), whole(c1)}), {}));
  ASSERT_TRUE(add_constraint(d, make("Equal", {whole(c1), whole(c2)}), {}));
  ASSERT_TRUE(add_constraint(d, make("Tangent", {whole(c1), whole(c2)}), {}));
  const auto* k1 = (*doc::entity_by_handle(d, c1))->kind.get_if<doc::Circle>();
  const auto* k2 = (*doc::entity_by_handle(d, c2))->kind.get_if<doc::Circle>();
  EXPECT_NEAR(k1->center.y, k1->radius, 1e-8);
  EXPECT_NEAR(k1->radius, k2->radius, 1e-8);
  EXPECT_NEAR(std::hypot(k1->center.x - k2->center.x, k1->center.y - k2->center.y), 2 * k1->radius, 1e-8);
}

TEST(Solver, SplineEndTangentToALineAndJoinedSmoothly) {
  doc::Drawing d = doc::new_drawing();
  geom::Spline sp;
  sp.degree = 3;
  sp.control = {{0, 1}, {1, 2}, {2, 1}, {3, 3}};
  sp.knots = {0, 0, 0, 0, 1, 1, 1, 1};
  const Handle s = add(d, sp), a = line(d, -5, 0, 0.5, 0);
  ASSERT_TRUE(add_constraint(d, make("Fix", {whole(a)}), {}));
  auto t = add_constraint(d, make("Tangent", {{s, {Sub::Start{}}}, whole(a)}), {});
  ASSERT_TRUE(t) << fmt_solve_error(t.error());
  const auto& got = *(*doc::entity_by_handle(d, s))->kind.get_if<doc::Spline>();
  EXPECT_NEAR(got.control[0].y, 0, 1e-9);  // the start lies on the line
  EXPECT_NEAR(got.control[1].y, 0, 1e-9);  // and leaves along it
  EXPECT_TRUE(constraints_satisfied(d));
  auto refused = add_constraint(d, make("Tangent", {{s, {Sub::Start{}}}, {Handle{a}, {Sub::Start{}}}}), {});
  EXPECT_FALSE(refused);
}

TEST(LeastSquares, LimitsAndNonFiniteResiduals) {
  const std::vector<double> x0{1.0, 2.0};
  const std::vector<std::size_t> free{0, 1};
  auto no_jacobian = [](std::span<const double>, std::size_t) -> std::vector<std::vector<std::pair<std::size_t, double>>> {
    ADD_FAILURE() << "the Jacobian is not needed";
    return {};
  };
  // Already within the tolerance: no iteration.
  auto done = lm_solve([](std::span<const double>, std::vector<double>& r) { r.push_back(1e-15); }, no_jacobian, x0,
                       free, {}, 1e-14, 10);
  EXPECT_TRUE(done.converged);
  // 801 rows are refused without iterating.
  auto big = lm_solve([](std::span<const double>, std::vector<double>& r) { r.assign(801, 1.0); }, no_jacobian, x0,
                      free, {}, 1e-14, 10);
  EXPECT_FALSE(big.converged);
  EXPECT_EQ(big.x, x0);
  EXPECT_DOUBLE_EQ(big.work, 32040);
  // The work counts every pair the Jacobian hands back, in rows past the residuals too.
  auto extra = lm_solve(
      [](std::span<const double> x, std::vector<double>& r) { r.push_back(x[0] * x[0] + x[1] * x[1] - 25); },
      [](std::span<const double> x, std::size_t) {
        return std::vector<std::vector<std::pair<std::size_t, double>>>{{{0, 2 * x[0]}, {1, 2 * x[1]}, {5, 1}},
                                                                        {{0, 1}, {1, 1}}};
      },
      x0, free, {}, 1e-12, 1);
  EXPECT_DOUBLE_EQ(extra.work, 494.6666666666667);
  // A residual that is not a number never converges and moves nothing.
  ResidualFn nan = [](std::span<const double> x, std::vector<double>& r) { r.push_back(std::nan("") * x[0]); };
  auto n = lm_solve(nan, difference_jacobian_rows(nan, free), x0, free, {}, 1e-14, 10);
  EXPECT_FALSE(n.converged);
  EXPECT_EQ(n.x, x0);
  // x0 + x1 = 10 from (1, 2): the least-norm step moves both by the same amount.
  ResidualFn sum = [](std::span<const double> x, std::vector<double>& r) { r.push_back(x[0] + x[1] - 10); };
  auto s = lm_solve(sum, difference_jacobian_rows(sum, free), x0, free, {}, 1e-12, 20);
  EXPECT_TRUE(s.converged);
  EXPECT_NEAR(s.x[0], 4.5, 1e-7);
  EXPECT_NEAR(s.x[1], 5.5, 1e-7);
}

TEST(Status, DegreesOfFreedomPerObjectAndRedundancy) {
  doc::Drawing d = doc::new_drawing();
  const Handle a = line(d, 0, 0, 10, 0), free_line = line(d, 0, 5, 3, 5);
  auto empty = parametric_status(d, {});
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->message, "No constraints");
  EXPECT_EQ(empty->dof, 0u);
  const std::vector<Handle> one{free_line};
  auto lone = parametric_status(d, one);
  ASSERT_EQ(lone->objects.size(), 1u);
  EXPECT_EQ(lone->objects[0].type, "Line");
  EXPECT_EQ(lone->objects[0].dof, 4u);
  EXPECT_EQ(lone->message, "4 degrees of freedom remaining");
  ASSERT_TRUE(add_constraint(d, make("Horizontal", {whole(a)}), {}));
  auto under = parametric_status(d, {});
  EXPECT_EQ(under->objects.at(0).dof, 3u);
  EXPECT_EQ(under->objects.at(0).status, ConstraintStatus::Under);
  EXPECT_EQ(under->message, "3 degrees of freedom remaining");
  // A second horizontal constraint is one redundant row (added directly: adding it
  // through the checks would refuse it).
  d.constraints.push_back({9, ConstraintKind::Horizontal, {whole(a)}, "", ""});
  auto over = parametric_status(d, {});
  EXPECT_EQ(over->redundant, 1u);
  EXPECT_EQ(over->objects.at(0).status, ConstraintStatus::Over);
  EXPECT_EQ(over->message, "Over-constrained: 1 redundant equation");
  d.constraints.pop_back();
  ASSERT_TRUE(fmt_solve_error(add_constraint(d, make("Fix", {whole(a)}), {}).error()).starts_with("constraint would"));
  d.constraints = {{1, ConstraintKind::Fix, {whole(a)}, "", ""}};
  auto fully = parametric_status(d, {});
  EXPECT_EQ(fully->message, "Fully constrained");
  EXPECT_EQ(fully->objects.at(0).dof, 0u);
}

TEST(Status, SplineRebuildsCountTowardsTheAnalysisSize) {
  // Two fit-mode splines of 150 points joined end to end: only three rows over 600
  // unknowns, but every evaluation refits both splines.
  doc::Drawing d = doc::new_drawing();
  geom::Spline fit;
  for (int i = 0; i < 150; ++i) fit.fit.push_back({i * 1.0, std::sin(i * 0.1)});
  const Handle a = add(d, fit);
  for (geom::Vec2& p : fit.fit) p.x += 149.0;
  const Handle b = add(d, fit);
  d.constraints = {{1, ConstraintKind::Tangent, {{a, {Sub::End{}}}, {b, {Sub::Start{}}}}, "", ""}};
  auto big = parametric_status(d, {});
  ASSERT_TRUE(big) << fmt_solve_error(big.error());
  EXPECT_EQ(big->message, "Too large to analyse");
  EXPECT_FALSE(big->dof);

  doc::Drawing e = doc::new_drawing();
  geom::Spline control;
  control.control = {{0, 1}, {1, 2}, {2, 1}, {3, 3}};
  control.knots = {0, 0, 0, 0, 1, 1, 1, 1};
  const std::vector<Handle> small{add(e, doc::Spline{fit.degree, {}, {}, {}, {{0, 0}, {1, 1}, {2, 0}}}), line(e, 2, 0, 5, 0),
                                  add(e, control)};
  GeometryLayout l;
  std::uint64_t budget = 1000000;
  l = build_layout(e, small, budget);
  EXPECT_EQ(spline_rebuild_cost(l, small[0]), 27.0);
  EXPECT_EQ(spline_rebuild_cost(l, small[1]), 0.0);
  EXPECT_EQ(spline_rebuild_cost(l, small[2]), 16.0);
}

}  // namespace
}  // namespace quodra::constraints
