// The layout of unknowns, the queries over it, compiled forms and the write-back.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "constraints/apply.h"
#include "constraints/equations.h"
#include "constraints/queries.h"
#include "constraints/test_util.h"
#include "doc/drawing_lookup.h"
#include "doc/entity/entity.h"

namespace quodra::constraints {
namespace {

using doc::GeomRef;
using doc::Handle;
using doc::Sub;
using testing::add;

// Follows geometry from a drawing into the flat list of unknowns and back again. Entities are laid
// out by build_layout, references are then resolved against the layout and its values, constraints
// are compiled into equation blocks and measured, and altered values are written to the drawing.
// Several tests address unknowns by position, so they depend on the order in which handles are
// passed to layout_of and on how many values each entity takes.
doc::LwPolyline poly(std::initializer_list<geom::Vec2> pts, bool closed) {
  doc::LwPolyline p;
  for (geom::Vec2 q : pts) p.vertices.push_back({q});
  p.closed = closed;
  return p;
}

// Each call starts with its own budget, so one layout cannot use up the allowance of another.
GeometryLayout layout_of(const doc::Drawing& d, std::vector<Handle> hs) {
  std::uint64_t budget = 1000000;
  return build_layout(d, hs, budget);
}

TEST(Layout, RecordsSegmentsAndEllipseSweeps) {
  doc::Drawing d = doc::new_drawing();
  const Handle closed = add(d, poly({{0, 0}, {4, 0}, {4, 3}}, true)), open = add(d, poly({{0, 0}, {4, 0}, {4, 3}}, false));
  const Handle two = add(d, poly({{0, 0}, {1, 1}}, true));
  // The sweep is a full turn that starts at 1.0, so it shows that fullness is judged by the
  // difference of the parameters and not by their being 0 and 2π.
  doc::Ellipse full{{0, 0, 0}, {2, 0, 0}, 0.5, 1.0, 1.0 + 2 * std::numbers::pi};
  const Handle e = add(d, full), t = add(d, doc::Text{});
  GeometryLayout l = layout_of(d, {closed, open, closed, two, e, t});
  ASSERT_EQ(l.records.size(), 4u);  // repeated handle once, text left out
  // A full ellipse has just its five axis values as unknowns, with no start or end parameter, and
  // so its Start reference below finds no point.
  EXPECT_EQ(layout_record(l, e)->count, 5u);
  EXPECT_TRUE(layout_record(l, closed)->flag_b);
  // Segment 2 is the closing side from (4,3) back to (0,0). The open polyline with the same
  // vertices has segments 0 and 1 only.
  EXPECT_TRUE(ref_line(l, l.values, {closed, {Sub::Segment{2}}}));
  EXPECT_FALSE(ref_line(l, l.values, {open, {Sub::Segment{2}}}));
  // A closed pair of vertices has a single side, segment 0, and may also be referred to as a whole
  // line, which a polyline of three vertices may not.
  EXPECT_FALSE(ref_line(l, l.values, {two, {Sub::Segment{1}}}));
  EXPECT_TRUE(ref_line(l, l.values, {two, {Sub::Whole{}}}));
  EXPECT_FALSE(ref_line(l, l.values, {open, {Sub::Whole{}}}));
  EXPECT_EQ(ref_point(l, l.values, {open, {Sub::End{}}}), (geom::Vec2{4, 3}));
  EXPECT_FALSE(ref_point(l, l.values, {e, {Sub::Start{}}}));
  EXPECT_FALSE(ref_point(l, l.values, {e, {Sub::Vertex{4}}}));
}

TEST(Layout, ArcsPointsAndInserts) {
  doc::Drawing d = doc::new_drawing();
  // Start and end angle are equal, which stands for a full turn and not for an empty arc.
  const Handle arc = add(d, doc::Arc{{1, 1, 0}, 2, 0.5, 0.5}), pt = add(d, doc::Point{{3, 4, 0}});
  const Handle ins = add(d, doc::Insert{"missing", {5, 5, 0}});
  GeometryLayout l = layout_of(d, {arc, pt, ins});
  EXPECT_DOUBLE_EQ(*arc_sweep(l, l.values, {arc, {Sub::Whole{}}}), 2 * std::numbers::pi);
  const geom::Vec2 mid = *ref_point(l, l.values, {arc, {Sub::Mid{}}});
  // Half of the 2π sweep is added to the start angle, giving 0.5 + π on a circle of radius 2
  // around (1,1).
  EXPECT_NEAR(mid.x, 1 + 2 * std::cos(0.5 + std::numbers::pi), 1e-12);
  EXPECT_EQ(ref_point(l, l.values, {pt, {Sub::Center{}}}), (geom::Vec2{3, 4}));
  // A point entity answers to its centre but has no end.
  EXPECT_FALSE(ref_point(l, l.values, {pt, {Sub::End{}}}));
  EXPECT_EQ(layout_record(l, ins)->count, 3u);  // a missing block still gives its three unknowns
  EXPECT_TRUE(ref_point(l, l.values, {ins, {Sub::Start{}}}));
  EXPECT_FALSE(ref_point(l, l.values, {ins, {Sub::End{}}}));
}

TEST(Queries, AnchorsListAPointOnceWhileSnapPartsListEveryPartAndTheSides) {
  // A closed ring whose last vertex repeats its first.
  doc::Drawing d = doc::new_drawing();
  const Handle p = add(d, poly({{0, 0}, {4, 0}, {4, 3}, {0, 0}}, true));
  const Handle pt = add(d, doc::Point{{2, 5, 0}});
  auto subs_of = [](const auto& entries) {
    std::vector<Sub> out;
    for (const auto& e : entries) out.push_back(e.sub);
    return out;
  };
  // Vertex 0 and vertex 3 lie where Start does, and so does the end of the ring, so none of them
  // is listed again.
  EXPECT_EQ(subs_of(entity_anchor_points(d, p)),
            (std::vector<Sub>{{Sub::Start{}}, {Sub::Vertex{1}}, {Sub::Vertex{2}}}));
  const SnapSubs snap = entity_snap_subs(d, p);
  EXPECT_EQ(subs_of(snap.points), (std::vector<Sub>{{Sub::Start{}}, {Sub::End{}}, {Sub::Vertex{0}}, {Sub::Vertex{1}},
                                                    {Sub::Vertex{2}}, {Sub::Vertex{3}}}));
  // Four vertices in a closed ring give four sides. The last runs from vertex 3 to vertex 0, which
  // coincide, so it is listed with zero length.
  ASSERT_EQ(snap.segments.size(), 4u);
  EXPECT_EQ(snap.segments[3].sub, Sub{Sub::Segment{3}});
  EXPECT_EQ(snap.segments[3].p0, (geom::Vec2{0, 0}));
  EXPECT_EQ(snap.segments[3].p1, (geom::Vec2{0, 0}));
  // A point answers as a whole, at its centre and as its start, and has no sides.
  const SnapSubs point = entity_snap_subs(d, pt);
  EXPECT_EQ(subs_of(point.points), (std::vector<Sub>{{Sub::Whole{}}, {Sub::Center{}}, {Sub::Start{}}}));
  EXPECT_TRUE(point.segments.empty());
  // A handle that the drawing does not hold gives empty lists and no failure.
  EXPECT_TRUE(entity_snap_subs(d, Handle{0x999}).points.empty());
}

TEST(Queries, AnObjectWithoutADesignatedPointIsShownAtItsRepresentativePoint) {
  doc::Drawing d = doc::new_drawing();
  // A slanted major axis: the minor axis end lies a quarter turn counter-clockwise.
  const Handle e = add(d, doc::Ellipse{{1, 1, 0}, {4, 2, 0}, 0.5});
  geom::Spline sp;
  sp.degree = 3;
  sp.control = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}};
  sp.knots = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
  const Handle s = add(d, sp), ins = add(d, doc::Insert{"missing", {5, 6, 0}});
  const Handle ln = testing::line(d, 0, 0, 2, 0), c = add(d, doc::Circle{{0, 0, 0}, 1});
  GeometryLayout l = layout_of(d, {e, s, ins, ln, c});
  // The major axis (4,2) turned a quarter is (-2,4); times the ratio 0.5 that is (-1,2), and from
  // the centre (1,1) it ends at (0,3).
  EXPECT_EQ(object_anchor_point(l, l.values, {e, {Sub::Whole{}}}), (geom::Vec2{0, 3}));
  // By symmetry the middle control point and the curve's point at parameter 0.5 are both (2,0).
  EXPECT_EQ(object_anchor_point(l, l.values, {s, {Sub::Whole{}}}), (geom::Vec2{2, 0}));
  EXPECT_EQ(object_anchor_point(l, l.values, {ins, {Sub::Whole{}}}), (geom::Vec2{5, 6}));
  // A line and a circle give no such point, unlike the ellipse, the spline and the insert above.
  EXPECT_FALSE(object_anchor_point(l, l.values, {ln, {Sub::Whole{}}}));
  EXPECT_FALSE(object_anchor_point(l, l.values, {c, {Sub::Whole{}}}));
  EXPECT_FALSE(object_anchor_point(l, std::span(l.values).first(3), {e, {Sub::Whole{}}}));  // values cut short
}

TEST(Compiler, FormsSignsAndValueChecks) {
  doc::Drawing d = doc::new_drawing();
  const Handle ln = add(d, doc::Line{{0, 0, 0}, {10, 0, 0}}), c = add(d, doc::Circle{{5, 0, 0}, 2});
  const Handle p1 = add(d, doc::Point{{10, 0, 0}}), p2 = add(d, doc::Point{{4, 0, 0}});
  const Handle big = add(d, doc::Circle{{0, 0, 0}, 5}), small = add(d, doc::Circle{{1, 0, 0}, 2});
  GeometryLayout l = layout_of(d, {ln, c, p1, p2, big, small});
  // Looks the kind up by its text and dereferences the result at once, so the name has to be a
  // known one. The value is 0 unless given.
  auto compile = [&](std::string kind, std::vector<GeomRef> refs, double v = 0) {
    doc::Constraint k{1, *kind_from_text(kind), std::move(refs), "", ""};
    return constraint_equations(k, *kind_from_text(kind), l, l.values, v);
  };
  const GeomRef whole_line{ln, {Sub::Whole{}}}, circle{c, {Sub::Whole{}}};
  auto pc = compile("Coincident", {circle, {ln, {Sub::End{}}}});
  ASSERT_TRUE(pc);
  EXPECT_EQ(pc->form, EquationForm::PointCircle);
  // The circle was passed before the point; the form is the same in either order, and this flag
  // tells the orders apart.
  EXPECT_TRUE(pc->flip_a);
  EXPECT_EQ(compile("Tangent", {whole_line, circle})->sign, 1.0);  // centre on the line
  auto inner = compile("Tangent", {{big, {Sub::Whole{}}}, {small, {Sub::Whole{}}}});
  // The small circle's centre lies 1 from the big one's and within its radius of 5, so the inner
  // form is chosen. Swapping the two references turns the value from 1 to -1.
  EXPECT_EQ(inner->sign, -1.0);
  EXPECT_EQ(inner->value, 1.0);
  EXPECT_EQ(compile("Tangent", {{small, {Sub::Whole{}}}, {big, {Sub::Whole{}}}})->value, -1.0);
  EXPECT_EQ(compile("Tangent", {whole_line, whole_line}).error(),
            "Tangent needs a line and a circle/arc/ellipse, two curves, or a spline end and a curve");
  EXPECT_TRUE(compile("Smooth", {whole_line, whole_line}));
  // p2 lies to the left of p1, at 4 against 10. The sign carries that direction, so the distance
  // itself is given as a positive 6.
  EXPECT_EQ(compile("HorizontalDistance", {{p1, {Sub::Whole{}}}, {p2, {Sub::Whole{}}}}, 6)->sign, -1.0);
  // Fixing a circle by its centre yields the form for a whole object, whereas fixing a line by its
  // midpoint yields the form for a single point.
  EXPECT_EQ(compile("Fix", {{c, {Sub::Center{}}}})->form, EquationForm::FixedObject);
  EXPECT_EQ(compile("Fix", {{ln, {Sub::Mid{}}}})->form, EquationForm::FixedPoint);
  // Negative zero is not less than zero, so it counts as non-negative and is accepted.
  EXPECT_TRUE(compile("Distance", {whole_line}, -0.0));
  for (double bad : {-1.0, std::numeric_limits<double>::infinity(), std::nan("")})
    EXPECT_EQ(compile("VerticalDistance", {whole_line}, bad).error(), "VerticalDistance value must be non-negative");
  const GeomRef other{ln, {Sub::Whole{}}};
  // The copy still contains the line under the same handle, so ln can be laid out together with
  // the new vertical line.
  doc::Drawing d2 = d;
  const Handle ln2 = add(d2, doc::Line{{0, 1, 0}, {0, 9, 0}});
  GeometryLayout l2 = layout_of(d2, {ln, ln2});
  auto angle = [&](double v) {
    doc::Constraint k{1, ConstraintKind::Angular, {other, {ln2, {Sub::Whole{}}}}, "", ""};
    return constraint_equations(k, ConstraintKind::Angular, l2, l2.values, v);
  };
  // The upper bound belongs to the range: 180 is accepted and 180.5 is not.
  EXPECT_TRUE(angle(180));
  EXPECT_EQ(angle(180.5).error(), "angle out of range");
  EXPECT_NEAR(measure_block(*angle(90), l2, l2.values), 90, 1e-9);
  // A radius has to be greater than zero, whereas a distance may be zero.
  EXPECT_EQ(compile("Radius", {circle}, 0).error(), "Radius value must be positive");
  // Measures the geometry and not the target: the circle has radius 2, so the result is 4 although
  // the value passed was 1.
  EXPECT_NEAR(measure_block(*compile("Diameter", {circle}, 1), l, l.values), 4, 1e-12);
}

TEST(Residuals, MissingGeometryPadsAndAnglesWrap) {
  doc::Drawing d = doc::new_drawing();
  const Handle a = add(d, doc::Line{{0, 0, 0}, {1, 0, 0}});
  GeometryLayout l = layout_of(d, {a});
  EquationBlock gone;
  gone.refs = {{Handle{0x9999}, {Sub::Start{}}}, {a, {Sub::End{}}}};
  gone.rows = 2;
  // The 7 already in the list shows that residuals are appended. For the missing entity two zeros
  // follow, so a block contributes its declared number of rows even when it cannot be computed.
  std::vector<double> rows{7.0};
  block_residuals(gone, l, l.values, rows);
  EXPECT_EQ(rows, (std::vector<double>{7.0, 0.0, 0.0}));
  // A line at 179° against a target of −179° is 2° off, not 358°.
  doc::Drawing d2 = doc::new_drawing();
  const Handle x = add(d2, doc::Line{{0, 0, 0}, {1, 0, 0}});
  const double t = 179 * std::numbers::pi / 180;
  const Handle y = add(d2, doc::Line{{0, 0, 0}, {std::cos(t), std::sin(t), 0}});
  GeometryLayout l2 = layout_of(d2, {x, y});
  EquationBlock ang;
  ang.kind = ConstraintKind::Angular;
  ang.form = EquationForm::LineAngle;
  ang.refs = {{x, {Sub::Whole{}}}, {y, {Sub::Whole{}}}};
  ang.rows = 1;
  // The difference is 179° - (-179°) = 358°, which wraps to -2°; the check below expects that sign
  // too.
  ang.value = -t;
  rows.clear();
  block_residuals(ang, l2, l2.values, rows);
  EXPECT_NEAR(rows[0], -2 * std::numbers::pi / 180, 1e-12);
}

TEST(Splines, LayoutEndFramesAndTangencyToALine) {
  doc::Drawing d = doc::new_drawing();
  geom::Spline cubic;
  cubic.degree = 3;
  cubic.control = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
  cubic.knots = {0, 0, 0, 0, 1, 1, 1, 1};
  geom::Spline unclamped = cubic;
  // Evenly spaced knots without repeated ends: the curve does not begin at its first control
  // point, so this spline has no Start point and no end frame.
  unclamped.knots = {0, 1, 2, 3, 4, 5, 6, 7};
  geom::Spline loose_fit = cubic;
  loose_fit.fit = {{0, 0}, {3, 1}};
  loose_fit.fit_opts.tolerance = 0.5;
  geom::Spline decreasing = cubic;
  // The step from 1 down to 0.5 breaks the order of the knots, and the spline gets no record at
  // all.
  decreasing.knots = {0, 0, 0, 1, 0.5, 1, 1, 1};
  const Handle s = add(d, cubic), u = add(d, unclamped), f = add(d, loose_fit), bad = add(d, decreasing);
  GeometryLayout l = layout_of(d, {s, u, f, bad});
  EXPECT_FALSE(layout_record(l, bad));
  EXPECT_FALSE(layout_record(l, f)->flag_a);  // a fit tolerance lays it out by its control points
  // The last argument picks the end of the curve: false for the beginning, true for the finish.
  const CurveFrame start = *curve_end_frame(l, l.values, {s, {Sub::Whole{}}}, false);
  ASSERT_TRUE(start.valid);
  EXPECT_EQ(start.point, (geom::Vec2{0, 0}));
  EXPECT_NEAR(start.tangent.x, 1, 1e-12);
  EXPECT_NEAR(start.curvature, 0, 1e-12);
  const CurveFrame finish = *curve_end_frame(l, l.values, {s, {Sub::Whole{}}}, true);
  EXPECT_NEAR(finish.point.x, 3, 1e-12);
  // The tangent at the finish also points along +x, the direction of travel, and not back into the
  // curve.
  EXPECT_NEAR(finish.tangent.x, 1, 1e-12);
  EXPECT_FALSE(ref_point(l, l.values, {u, {Sub::Start{}}}));
  EXPECT_FALSE(curve_end_frame(l, l.values, {u, {Sub::Whole{}}}, false));
  // A frame of a circle given as an ellipse has curvature 1/r.
  EXPECT_NEAR(ellipse_frame_at({0, 0}, {2, 0}, 1, 0.7).curvature, 0.5, 1e-12);
}

TEST(WriteBack, NormalisesRadiiAnglesAndEllipsesAndKeepsSharedCopies) {
  doc::Drawing d = doc::new_drawing();
  const Handle c = add(d, doc::Circle{{0, 0, 0}, 1}), arc = add(d, doc::Arc{{0, 0, 0}, 1, 0.5, 1.5});
  const Handle e = add(d, doc::Ellipse{{0, 0, 0}, {4, 0, 0}, 0.5, 1.0, 2.0});
  const Handle still = add(d, doc::Line{{0, 0, 0}, {1, 0, 0}});
  GeometryLayout l = layout_of(d, {c, arc, e, still});
  std::vector<double> v = l.values;
  v[2] = -3;                                        // circle radius
  v[5] = -2;                                        // arc radius negative
  v[12] = 2;                                        // ellipse ratio 2
  v[18] += 1e-14;                                   // below the change threshold
  // Copied before the write-back, so the last check can tell whether entities shared between the
  // two drawings were altered in place.
  const doc::Drawing shared = d;
  auto changed = apply_layout_values(l, d, v);
  // The line is not reported, because its one altered value moved by only 1e-14.
  EXPECT_EQ(changed, (std::vector<Handle>{c, arc, e}));
  auto get = [&](const doc::Drawing& dr, Handle h) -> const doc::EntityKind& { return (*doc::entity_by_handle(dr, h))->kind; };
  EXPECT_EQ(get(d, c).get_if<doc::Circle>()->radius, 3);
  const auto* a = get(d, arc).get_if<doc::Arc>();
  EXPECT_EQ(a->radius, 2);
  // A radius of -2 reaches the same points as radius 2 half a turn further on, so the start angle
  // gains π.
  EXPECT_NEAR(a->start, 0.5 + std::numbers::pi, 1e-12);
  const auto* el = get(d, e).get_if<doc::Ellipse>();
  // With ratio 2 the minor axis is the longer one, 8 against 4. It becomes the major axis, the
  // ratio becomes 0.5, and the parameters move back by a quarter turn: 1 - π/2, plus 2π to bring
  // it into range.
  EXPECT_NEAR(el->major.y, 8, 1e-12);
  EXPECT_NEAR(el->ratio, 0.5, 1e-12);
  EXPECT_NEAR(el->start, 1.0 + 1.5 * std::numbers::pi, 1e-12);  // reduced into [0, 2π)
  EXPECT_EQ(get(shared, c).get_if<doc::Circle>()->radius, 1);  // the earlier copy is untouched

  // An arc record holding only the five axis values still turns the entity's own parameters.
  doc::Drawing d5 = doc::new_drawing();
  const Handle e5 = add(d5, doc::Ellipse{{0, 0, 0}, {4, 0, 0}, 0.5, 1.0, 2.0});
  GeometryLayout l5 = layout_of(d5, {e5});
  ASSERT_TRUE(l5.records.at(0).flag_a);
  // Cuts the record and its values down to centre, major axis and ratio, so the start and end
  // parameters must come from the entity.
  l5.records[0].count = 5;
  l5.values.resize(5);
  apply_layout_values(l5, d5, std::vector<double>{0, 0, 4, 0, 2});
  const auto* el5 = get(d5, e5).get_if<doc::Ellipse>();
  EXPECT_NEAR(el5->major.y, 8, 1e-12);
  EXPECT_NEAR(el5->start, 1.0 + 1.5 * std::numbers::pi, 1e-12);
  // 2 - π/2 is already positive, so unlike the start it needs no added turn.
  EXPECT_NEAR(el5->end, 2.0 - 0.5 * std::numbers::pi, 1e-12);
}

}  // namespace
}  // namespace quodra::constraints
