// Grip points and grip edits per entity kind.
#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/grips/grip_edit.h"
#include "doc/drawing.h"
#include "doc/entity/grips.h"
#include "geom/spline_fit.h"

namespace quodra::engine {
namespace {

using doc::EntityKind;
using geom::Vec2;

constexpr double kEps = 1e-9;  // coordinates computed through trigonometry

// Each axis has its own non-fatal check, so one failure still reports the other axis, and `what`
// names the operation or point in the output.
void expect_near_named(Vec2 a, Vec2 b, const char* what) {
  EXPECT_NEAR(a.x, b.x, kEps) << what;
  EXPECT_NEAR(a.y, b.y, kEps) << what;
}

// A vertex is written {{x, y}, bulge}; the cases that leave the bulge out rely on it defaulting to
// a straight piece.
doc::LwPolyline polyline(std::vector<geom::PolyVertex> v, bool closed = false) {
  doc::LwPolyline p;
  p.vertices = std::move(v);
  p.closed = closed;
  return p;
}

// Valid indices run from 0 to n - 1, so n is the first one past the end. For a kind without grips
// n is 0, which makes index 0 itself the refused one.
TEST(GripEdit, AnIndexAtTheGripCountIsRefusedOnEveryKind) {
  const EntityKind kinds[] = {
      doc::Line{{0, 0, 0}, {10, 0, 0}},
      doc::Circle{{0, 0, 0}, 2},
      doc::Arc{{0, 0, 0}, 1, 0, geom::kPi},
      doc::Ellipse{{0, 0, 0}, {2, 0, 0}, 0.5},
      polyline({{{0, 0}}, {{10, 0}}}),
      doc::Point{},
      doc::Solid{},
      doc::Unknown{},
  };
  for (const EntityKind& k : kinds) {
    std::size_t n = doc::entity_grip_points(k).size();
    EXPECT_FALSE(stretch_grip(k, n, {1, 1}).has_value()) << static_cast<int>(k.tag());
  }
  // Index 0 is a valid grip of a line, so here the refusal can only come from the NaN coordinate
  // of the target.
  EXPECT_FALSE(stretch_grip(doc::Line{{0, 0, 0}, {1, 0, 0}}, 0, {NAN, 0}).has_value());
}

// Two rows of height 1 and a break height of 1 split the table into two fragments. `offset`
// displaces the second one, so grip 1 exists besides the insertion point. Title and header are
// off, which leaves two plain rows.
doc::Table broken_table(Vec2 offset) {
  doc::Table t;
  t.insert = {0, 10, 0};
  t.col_widths = {2};
  t.row_heights = {1, 1};
  t.title = t.header = false;
  t.breaks = doc::TableBreak{true, doc::BreakDirection::Right, false, false, 1, {}, 0, {offset}};
  return t;
}

TEST(GripEdit, StretchTable) {
  struct Case {
    const char* what;
    EntityKind in;
    std::size_t index;
    Vec2 to;
    // An empty value means that the edit must be refused.
    std::optional<EntityKind> out;
  };
  // Some targets are chosen for their geometry. The arc start dragged to (1, 2) is in line with
  // the arc's middle (0, 1) and end (-1, 0), so no circle passes through the three. The viewport
  // corner (0, 0) dragged to x = 10 meets the opposite corner (10, 10) and leaves no width. The
  // table fragment would sit at (2, 10), one column width right of the insertion point, so a drop
  // at (3, 11) must give the offset (1, 1), with nothing left of the NaN.
  const Case cases[] = {
      {"line end keeps z", doc::Line{{0, 0, 5}, {10, 0, 0}}, 0, {1, 2}, doc::Line{{1, 2, 5}, {10, 0, 0}}},
      {"line middle moves", doc::Line{{0, 0, 0}, {10, 0, 0}}, 1, {5, 3}, doc::Line{{0, 3, 0}, {10, 3, 0}}},
      {"circle quadrant radius", doc::Circle{{0, 0, 0}, 2}, 2, {0, 5}, doc::Circle{{0, 0, 0}, 5}},
      {"circle zero radius refused", doc::Circle{{0, 0, 0}, 2}, 1, {0, 0}, std::nullopt},
      {"arc start onto the chord line refused", doc::Arc{{0, 0, 0}, 1, 0, geom::kPi}, 0, {1, 2}, std::nullopt},
      {"straight polyline mid moves both", polyline({{{0, 0}}, {{10, 0}}, {{10, 10}}}), 1, {5, 2},
       polyline({{{0, 2}}, {{10, 2}}, {{10, 10}}})},
      {"viewport corner onto opposite x refused", doc::Viewport{{5, 5, 0}, 10, 10}, 0, {10, 0}, std::nullopt},
      {"ray direction", doc::Ray{{{0, 0, 0}, {1, 0, 0}}}, 1, {0, 4}, doc::Ray{{{0, 0, 0}, {0, 1, 0}}}},
      {"unknown refused", doc::Unknown{}, 0, {0, 0}, std::nullopt},
      {"table fragment with an unusable offset", broken_table({NAN, 0}), 1, {3, 11}, broken_table({1, 1})},
  };
  for (const Case& c : cases) {
    auto r = stretch_grip(c.in, c.index, c.to);
    // Fatal on purpose: past this line both optionals are full or both are empty, so testing `r`
    // alone is enough before both are dereferenced.
    ASSERT_EQ(r.has_value(), c.out.has_value()) << c.what;
    if (r) { EXPECT_EQ(*r, *c.out) << c.what; }
  }
}

TEST(GripEdit, ArcThroughThreePointsAndArcPolylineSegment) {
  auto r = stretch_grip(doc::Arc{{0, 0, 0}, 1, 0, geom::kPi}, 1, {0, 2});
  ASSERT_TRUE(r);
  const auto* a = r->get_if<doc::Arc>();
  ASSERT_TRUE(a);
  EXPECT_NEAR(a->center.y, 0.75, kEps);  // through (1,0), (0,2), (-1,0)
  EXPECT_NEAR(a->radius, 1.25, kEps);

  // Dragging an arc piece's midpoint keeps both vertices and only changes its bulge.
  auto pl = polyline({{{0, 0}, 1.0}, {{2, 0}}});
  // Bulge 1 is a half circle running counterclockwise from (0, 0) to (2, 0), so its midpoint grip
  // lies below the chord at (1, -1). At (1, -0.5) the arc's height is 0.5 over a half chord of 1,
  // which gives the bulge 0.5.
  auto s = stretch_grip(pl, 1, {1, -0.5});
  ASSERT_TRUE(s);
  const auto& v = s->get_if<doc::LwPolyline>()->vertices;
  EXPECT_EQ(v[0].p, (Vec2{0, 0}));
  EXPECT_EQ(v[1].p, (Vec2{2, 0}));
  EXPECT_NEAR(v[0].bulge, 0.5, kEps);
}

TEST(GripEdit, EllipseAxisSwapWhenTheMajorEndIsDraggedInside) {
  doc::Ellipse partial{{0, 0, 0}, {4, 0, 0}, 0.5, 1.0, 2.0};
  auto r = stretch_grip(partial, 1, {1, 0});  // inside the minor half-axis 2
  ASSERT_TRUE(r);
  const auto* e = r->get_if<doc::Ellipse>();
  // The dragged half-axis is now 1 and the other is still 2. The longer one has to be the major
  // axis, so the major vector turns to (0, 2) and the ratio becomes 1 / 2.
  EXPECT_NEAR(e->major.x, 0, kEps);
  EXPECT_NEAR(e->major.y, 2, kEps);
  EXPECT_NEAR(e->ratio, 0.5, kEps);
  // Parameters count from the major axis. That axis turned by a quarter, so both ends lose pi / 2
  // to keep the same part of the curve: 1.0 becomes about -0.571, normalized to about 5.712.
  EXPECT_NEAR(e->start, geom::normalize_angle(1.0 - geom::kPi / 2), kEps);
  EXPECT_NEAR(e->end, geom::normalize_angle(2.0 - geom::kPi / 2), kEps);

  doc::Ellipse full{{0, 0, 0}, {4, 0, 0}, 0.5};
  auto f = stretch_grip(full, 1, {1, 0})->get_if<doc::Ellipse>();
  EXPECT_EQ(f->start, 0.0);
  EXPECT_EQ(f->end, geom::kTau);
}

// A fitted spline's grips are its fit points: dragging one refits the curve through the
// moved point; a drag that leaves too few distinct points is refused.
TEST(GripEdit, SplineFitPointRefitsTheCurve) {
  const std::vector<Vec2> fit = {{0, 0}, {5, 5}, {10, 0}};
  const geom::Spline s = geom::spline_through_points(fit, false, {});
  auto out = stretch_grip(EntityKind{s}, 1, {5, 8});
  ASSERT_TRUE(out.has_value());
  const auto& moved = *out->get_if<doc::Spline>();
  EXPECT_EQ(moved.fit, (std::vector<Vec2>{{0, 0}, {5, 8}, {10, 0}}));
  EXPECT_NE(moved.control, s.control);
  // The edited spline must offer the moved fit point as its grip again, at the same index, so that
  // a second drag can follow the first.
  EXPECT_EQ(doc::entity_grip_points(*out)[1], (Vec2{5, 8}));
  const geom::Spline two = geom::spline_through_points(std::vector<Vec2>{{0, 0}, {10, 0}}, false, {});
  // Dropping the first fit point on the second leaves a single distinct point, through which no
  // curve can be fitted.
  EXPECT_FALSE(stretch_grip(EntityKind{two}, 0, {10, 0}).has_value());
}

TEST(GripPoints, PolylineDegenerateSegmentHasNoMidpoint) {
  // A zero-length straight segment gives no midpoint grip, and the midpoints after it
  // move up one place: grip indices pack the midpoints that exist. The grip points, what
  // an index names and the menu it offers must walk the same order.
  enum Kind { V, S };
  // `index` is the vertex or segment number in the polyline, which differs from the grip's
  // position in the list.
  struct Grip { Kind kind; std::size_t index; Vec2 at; };
  const std::vector<GripAction> vertex{GripAction::AddVertex, GripAction::RemoveVertex};
  const std::vector<GripAction> straight{GripAction::AddVertex, GripAction::ToArc};
  struct Case { const char* name; doc::LwPolyline pl; std::vector<Grip> grips; };
  // In the first case segment 0 has no length, so the midpoint of segment 1 moves up to grip 1,
  // ahead of vertex 1 although that vertex starts the segment. Four vertices and two remaining
  // midpoints make six grips.
  const Case cases[] = {
      {"first segment degenerate",
       polyline({{{0, 0}}, {{0, 0}}, {{10, 0}}, {{10, 10}}}),
       {{V, 0, {0, 0}}, {S, 1, {5, 0}}, {V, 1, {0, 0}}, {S, 2, {10, 5}}, {V, 2, {10, 0}}, {V, 3, {10, 10}}}},
      {"middle segment degenerate",
       polyline({{{0, 90}}, {{20, 90}}, {{20, 90}}, {{20, 110}}}),
       {{V, 0, {0, 90}}, {S, 0, {10, 90}}, {V, 1, {20, 90}}, {S, 2, {20, 100}}, {V, 2, {20, 90}}, {V, 3, {20, 110}}}},
  };
  for (const Case& c : cases) {
    const std::vector<Vec2> points = doc::entity_grip_points(c.pl);
    // Fatal, because the loop below indexes `points` by the length of the expected list.
    ASSERT_EQ(points.size(), c.grips.size()) << c.name;
    for (std::size_t i = 0; i < c.grips.size(); ++i) {
      const Grip& g = c.grips[i];
      SCOPED_TRACE(testing::Message() << c.name << ", grip " << i);
      expect_near_named(points[i], g.at, "point");
      const PolylineGrip named = classify_polyline_grip(c.pl, i);
      if (g.kind == V) {
        // Fatal, because std::get on the wrong alternative would throw and end the test without
        // naming the mismatch.
        ASSERT_TRUE(std::holds_alternative<PolylineGrip::Vertex>(named.v));
        EXPECT_EQ(std::get<PolylineGrip::Vertex>(named.v).index, g.index);
      } else {
        ASSERT_TRUE(std::holds_alternative<PolylineGrip::Segment>(named.v));
        EXPECT_EQ(std::get<PolylineGrip::Segment>(named.v).index, g.index);
      }
      EXPECT_EQ(grip_menu_options(c.pl, i), g.kind == V ? vertex : straight);
    }
    // The first index past the packed list names nothing and offers no menu, even though counting
    // the degenerate segment would still make it a grip.
    EXPECT_TRUE(std::holds_alternative<PolylineGrip::None>(classify_polyline_grip(c.pl, c.grips.size()).v)) << c.name;
    EXPECT_TRUE(grip_menu_options(c.pl, c.grips.size()).empty()) << c.name;
  }
}

TEST(GripEdit, MenuOptionsAndTheirApplication) {
  // Closed, so three vertices carry three pieces, and the grips alternate: even indices are
  // vertices, odd ones midpoints. Piece 0 is an arc, piece 1 is straight and piece 2, the closing
  // one, is an arc.
  auto tri = polyline({{{0, 0}, 0.5}, {{10, 0}}, {{10, 10}, 0.3}}, true);
  EXPECT_EQ(grip_menu_options(tri, 0), (std::vector{GripAction::AddVertex, GripAction::RemoveVertex}));
  // With only two vertices, removal is not offered, since one vertex would be left.
  EXPECT_EQ(grip_menu_options(polyline({{{0, 0}}, {{1, 0}}}), 0), (std::vector{GripAction::AddVertex}));
  EXPECT_EQ(grip_menu_options(tri, 1), (std::vector{GripAction::AddVertex, GripAction::ToLine}));
  EXPECT_EQ(grip_menu_options(tri, 3), (std::vector{GripAction::AddVertex, GripAction::ToArc}));

  // Removing vertex 0 of a closed polyline straightens the closing piece.
  auto r = apply_grip_action(tri, 0, GripAction::RemoveVertex, std::nullopt, std::nullopt);
  ASSERT_TRUE(r);
  const auto& v = r->get_if<doc::LwPolyline>()->vertices;
  ASSERT_EQ(v.size(), 2u);
  // The piece from (10, 10) used to end at the removed vertex and now ends at (10, 0), so its old
  // bulge of 0.3 no longer describes it.
  EXPECT_EQ(v.back().bulge, 0.0);
  // ... of an open one, every bulge stays.
  auto open = tri;
  open.closed = false;
  auto o = apply_grip_action(open, 0, GripAction::RemoveVertex, std::nullopt, std::nullopt);
  EXPECT_EQ(o->get_if<doc::LwPolyline>()->vertices.back().bulge, 0.3);

  EXPECT_FALSE(apply_grip_action(tri, 0, GripAction::ToArc, Vec2{1, 1}, std::nullopt));  // a vertex grip
  // Applying checks the same limit as the menu, so a caller that skips the menu cannot shrink a
  // polyline to one vertex.
  EXPECT_FALSE(apply_grip_action(polyline({{{0, 0}}, {{1, 0}}}), 0, GripAction::RemoveVertex, std::nullopt,
                                 std::nullopt));
  // The new vertex goes in after vertex 0 and splits the arc piece; the part before it becomes
  // straight, so the bulge of 0.5 is dropped.
  auto added = apply_grip_action(tri, 1, GripAction::AddVertex, Vec2{5, -1}, std::nullopt);
  ASSERT_TRUE(added);
  EXPECT_EQ(added->get_if<doc::LwPolyline>()->vertices[1].p, (Vec2{5, -1}));
  EXPECT_EQ(added->get_if<doc::LwPolyline>()->vertices[0].bulge, 0.0);
}

TEST(GripEdit, LengthenAndRadius) {
  doc::Line line{{0, 0, 0}, {10, 0, 0}};
  // A line's grips are start, middle and end. The value is a change in length, so 10 + 5 puts the
  // end at x = 15.
  auto longer = apply_grip_action(line, 2, GripAction::Lengthen, Vec2{99, 99}, 5.0);  // the value wins
  EXPECT_EQ(longer->get_if<doc::Line>()->b.x, 15.0);
  // Shortening by the full length of 10 would leave a line without length.
  EXPECT_FALSE(apply_grip_action(line, 2, GripAction::Lengthen, std::nullopt, -10.0));
  // The middle grip belongs to neither end, so there is nothing to lengthen from it.
  EXPECT_FALSE(apply_grip_action(line, 1, GripAction::Lengthen, std::nullopt, 1.0));
  // Without a value the point is projected onto the line: (-3, 7) falls on (-3, 0).
  auto projected = apply_grip_action(line, 0, GripAction::Lengthen, Vec2{-3, 7}, std::nullopt);
  EXPECT_NEAR(projected->get_if<doc::Line>()->a.x, -3.0, kEps);

  doc::Arc arc{{0, 0, 0}, 1, 0, geom::kPi};
  // With radius 1 a length along the arc and its angle are the same number, so pi / 2 moves the
  // end from pi to 1.5 pi.
  auto a = apply_grip_action(arc, 2, GripAction::Lengthen, std::nullopt, geom::kPi / 2);
  EXPECT_NEAR(a->get_if<doc::Arc>()->end, 1.5 * geom::kPi, kEps);
  // Closing the arc completely is refused, as is an arc that vanishes.
  EXPECT_FALSE(apply_grip_action(arc, 2, GripAction::Lengthen, std::nullopt, geom::kPi));
  EXPECT_FALSE(apply_grip_action(arc, 0, GripAction::Lengthen, std::nullopt, -geom::kPi));
  auto rad = apply_grip_action(arc, 1, GripAction::Radius, Vec2{0, 3}, std::nullopt);
  EXPECT_EQ(rad->get_if<doc::Arc>()->radius, 3.0);
  // With neither a point nor a value there is no radius to take.
  EXPECT_FALSE(apply_grip_action(arc, 1, GripAction::Radius, std::nullopt, std::nullopt));
}

TEST(GripEdit, DimensionGripsRebuildTheDimension) {
  doc::Dimension d;
  d.kind.v = doc::DimKind::Radius{};
  d.block = "*D1";
  d.user_text_pos = true;
  // Grip 2 resets the text to its default place and drops the block name.
  auto def = stretch_grip(d, 2, {3, 3});
  EXPECT_FALSE(def->get_if<doc::Dimension>()->user_text_pos);
  EXPECT_FALSE(def->get_if<doc::Dimension>()->block);
  // Starts from the previous result, where the flag is false, so that finding it true shows that
  // the text grip set it.
  auto txt = stretch_grip(*def, 3, {4, 4});
  EXPECT_TRUE(txt->get_if<doc::Dimension>()->user_text_pos);
}

TEST(GripEdit, MovedDimensionTextTakesItsLineAlongByItsStyle) {
  // The standard style centres text on its line: the line goes through the text; an
  // override putting text above it leaves the line one gap and half a text height
  // (0.09 + 0.09) below the text.
  const doc::Drawing drawing = doc::new_drawing();
  doc::Dimension d;
  d.kind.v = doc::DimKind::Linear{};
  d.p14 = {10, 0, 0};
  d.defpt = {0, 1, 0};
  const auto centred = stretch_grip(drawing, d, 3, {5, 3});
  EXPECT_NEAR(centred->get_if<doc::Dimension>()->defpt.y, 3, 1e-12);
  // The overrides are optional and have to exist before a key can be written into them.
  d.overrides.emplace();
  (*d.overrides)["DIMTAD"] = nlohmann::json(1);
  const auto above = stretch_grip(drawing, d, 3, {5, 3});
  EXPECT_NEAR(above->get_if<doc::Dimension>()->defpt.y, 2.82, 1e-12);
  // Other grips leave the line where they put it.
  EXPECT_EQ(stretch_grip(drawing, d, 2, {5, 7})->get_if<doc::Dimension>()->defpt.y, 7);
}

TEST(GripEdit, ModeTransforms) {
  Vec2 base{1, 1};
  // The angle is that of the direction from base to target. Point (2, 1) lies at offset (1, 0),
  // which 270° turns into (0, -1), giving (1, 0).
  auto rot = grip_mode_transform(GripMode::Rotate, base, {1, 0});  // straight below: 270°
  expect_near_named(rot->apply({2, 1}), {1, 0}, "rotate");
  // The factor is the distance from base to target, here 2, so offset (1, 0) grows to (2, 0).
  auto sc = grip_mode_transform(GripMode::Scale, base, {1, 3});
  expect_near_named(sc->apply({2, 1}), {3, 1}, "scale");
  // The mirror line runs through base and target, here y = 1.
  auto mi = grip_mode_transform(GripMode::Mirror, base, {2, 1});
  expect_near_named(mi->apply({1, 2}), {1, 0}, "mirror");
  // A target on the base gives no mirror line and a scale factor of zero, so both are refused.
  // Stretch has no transform at all, whatever the target.
  EXPECT_FALSE(grip_mode_transform(GripMode::Mirror, base, base));
  EXPECT_FALSE(grip_mode_transform(GripMode::Scale, base, base));
  EXPECT_FALSE(grip_mode_transform(GripMode::Stretch, base, {5, 5}));
}

}  // namespace
}  // namespace quodra::engine
