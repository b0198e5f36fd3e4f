// Constraints through an edit: fixed geometry keeps its place, what the edit moved stays
// where it was put and the rest follows; constraints of erased objects go.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "constraints/system.h"
#include "constraints/test_util.h"
#include "constraints/upkeep.h"
#include "doc/drawing_lookup.h"
#include "doc/entity/entity.h"

namespace quodra::constraints {
namespace {

using doc::GeomRef;
using doc::Handle;
using doc::Sub;
using geom::Vec2;
using testing::add;
using testing::end;
using testing::line;
using testing::line_of;
using testing::start;
using testing::whole;

const doc::EntityKind& kind_of(const doc::Drawing& d, Handle h) { return (*doc::entity_by_handle(d, h))->kind; }
const doc::Arc& arc_of(const doc::Drawing& d, Handle h) { return *kind_of(d, h).get_if<doc::Arc>(); }
template <class F>
void edit(doc::Drawing& d, Handle h, F f) {
  doc::store_edit_entity(d.model, h, [&](doc::Entity& e) { f(e.kind); });
}
Vec2 arc_end(const doc::Arc& a) { return a.center.xy() + Vec2{std::cos(a.end), std::sin(a.end)} * a.radius; }

TEST(TakeOverEdits, TheFixedPartTakesTheEditedValues) {
  // The start of a line covers unknowns of its own: only they are carried.
  doc::Drawing before = doc::new_drawing();
  const Handle a = line(before, 0, 0, 10, 0);
  before.constraints = {{1, ConstraintKind::Fix, {start(a)}, "", ""}};
  doc::Drawing moved = before;
  edit(moved, a, [](doc::EntityKind& k) { *k.get_if<doc::Line>() = {{2, 3, 0}, {12, 3, 0}}; });
  doc::Drawing w = before;
  EXPECT_TRUE(take_over_edits(w, moved));
  EXPECT_EQ(line_of(w, a), (doc::Line{{2, 3, 0}, {10, 0, 0}}));
  EXPECT_FALSE(take_over_edits(w, moved));  // nothing left to carry
  // A Fix that the other drawing does not hold as it is carries nothing.
  doc::Drawing renumbered = before;
  renumbered.constraints[0].id = 7;
  EXPECT_FALSE(take_over_edits(renumbered, moved));
  EXPECT_TRUE(moved_anchor_points(before, moved).empty());  // the start has unknowns of its own
}

TEST(TakeOverEdits, AnArcFixedAtItsEndIsCarriedWhenMovedRigidlyOnly) {
  doc::Drawing before = doc::new_drawing();
  const Handle c = add(before, doc::Arc{{0, 0, 0}, 5, 0, std::numbers::pi / 2});
  before.constraints = {{1, ConstraintKind::Fix, {end(c)}, "", ""}};
  doc::Drawing moved = before, turned = before;
  edit(moved, c, [](doc::EntityKind& k) { k.get_if<doc::Arc>()->center = {3, 4, 0}; });
  edit(turned, c, [](doc::EntityKind& k) {
    k.get_if<doc::Arc>()->start += 0.3;
    k.get_if<doc::Arc>()->end += 0.3;
  });
  doc::Drawing w = before;
  EXPECT_TRUE(take_over_edits(w, moved));
  EXPECT_EQ(arc_of(w, c), arc_of(moved, c));
  w = before;
  EXPECT_FALSE(take_over_edits(w, turned));
  // The fixed end of the turned arc is a target of the next solve, where the edit put it.
  const std::vector<FixedTarget> targets = moved_anchor_points(before, turned);
  ASSERT_EQ(targets.size(), 1u);
  EXPECT_EQ(targets[0].id, 1u);
  EXPECT_EQ(targets[0].point, arc_end(arc_of(turned, c)));
}

TEST(MovedPoints, ThePointsOfConstrainedGeometryThatMovedAtTheirNewPlace) {
  doc::Drawing before = doc::new_drawing();
  doc::LwPolyline pl;
  for (Vec2 v : {Vec2{0, 0}, Vec2{10, 0}, Vec2{10, 5}}) pl.vertices.push_back({v});
  const Handle p = add(before, pl), loose = line(before, 0, 9, 5, 9);
  before.constraints = {{1, ConstraintKind::Horizontal, {{p, {Sub::Segment{0}}}}, "", ""}};
  doc::Drawing after = before;
  edit(after, p, [](doc::EntityKind& k) { k.get_if<doc::LwPolyline>()->vertices[2].p = {11, 6}; });
  edit(after, loose, [](doc::EntityKind& k) { k.get_if<doc::Line>()->b.y = 10; });  // not constrained
  const std::vector<PointTarget> targets = moved_points(after, before);
  ASSERT_EQ(targets.size(), 1u);
  EXPECT_EQ(targets[0].ref, (GeomRef{p, {Sub::Vertex{2}}}));
  EXPECT_EQ(targets[0].at, (Vec2{11, 6}));
  EXPECT_TRUE(moved_points(before, before).empty());
}

// What an edit moved of an object. The moved points alone leave out an object that moved
// as a whole or changed shape; the moved parts name it whole then, so that the repair can
// hold it where the edit put it. An object changed without moving gives nothing.
TEST(MovedPoints, TheMovedPointsAndPartsOfAnObject) {
  doc::Drawing before = doc::new_drawing();
  doc::LwPolyline pl;
  for (Vec2 v : {Vec2{0, 0}, Vec2{10, 0}, Vec2{10, 5}}) pl.vertices.push_back({v});
  const Handle p = add(before, pl);
  const GeomRef vertex2{p, {Sub::Vertex{2}}};
  using Edit = void (*)(doc::LwPolyline&);
  struct Case {
    const char* what;
    Edit edit;
    std::vector<GeomRef> points, parts;
  };
  for (const Case& c : std::vector<Case>{
           {"one vertex moved", [](doc::LwPolyline& l) { l.vertices[2].p = {11, 6}; }, {vertex2}, {vertex2}},
           {"moved as a whole",
            [](doc::LwPolyline& l) {
              for (auto& v : l.vertices) v.p = v.p + Vec2{3, 4};
            },
            {},
            {whole(p)}},
           {"a vertex appended", [](doc::LwPolyline& l) { l.vertices.push_back({Vec2{0, 9}}); }, {}, {whole(p)}},
           {"only its width changed", [](doc::LwPolyline& l) { l.const_width = 2; }, {}, {}},
       }) {
    doc::Drawing after = before;
    edit(after, p, [&](doc::EntityKind& k) { c.edit(*k.get_if<doc::LwPolyline>()); });
    EXPECT_EQ(moved_points_of_entity(after, before, p), c.points) << c.what;
    EXPECT_EQ(moved_parts(after, before, p), c.parts) << c.what;
  }
  doc::Drawing recoloured = before;
  doc::store_edit_entity(recoloured.model, p, [](doc::Entity& e) { e.common.color = doc::Color::index(1); });
  EXPECT_TRUE(moved_parts(recoloured, before, p).empty());
  EXPECT_TRUE(moved_parts(doc::new_drawing(), before, p).empty());
}

TEST(Repair, FixedGeometryKeepsItsPlaceAndTheRestFollows) {
  // A horizontal line fixed at its start, joined to a second line, moved as a whole:
  // the start goes back, the moved end stays as near where it was put as the
  // constraints let it, and the joined line follows.
  doc::Drawing before = doc::new_drawing();
  const Handle a = line(before, 0, 0, 10, 0), b = line(before, 10, 0, 10, 5);
  before.constraints = {{1, ConstraintKind::Fix, {start(a)}, "", ""}, {2, ConstraintKind::Horizontal, {whole(a)}, "", ""},
                        {3, ConstraintKind::Coincident, {end(a), start(b)}, "", ""}};
  doc::Drawing now = before;
  edit(now, a, [](doc::EntityKind& k) { *k.get_if<doc::Line>() = {{3, 4, 0}, {13, 4, 0}}; });
  RepairOutcome r = repair_after_edit(now, before);
  ASSERT_TRUE(r.drawing);
  EXPECT_TRUE(r.messages.empty());
  const doc::Line la = line_of(*r.drawing, a), lb = line_of(*r.drawing, b);
  EXPECT_EQ(la.a, (doc::Vec3{0, 0, 0}));
  EXPECT_NEAR(la.b.y, 0, 1e-9);
  EXPECT_NEAR(la.b.x, 13, 1e-3);
  EXPECT_NEAR(lb.a.x - la.b.x, 0, 1e-9);
  EXPECT_NEAR(lb.a.y - la.b.y, 0, 1e-9);
  EXPECT_TRUE(constraints_satisfied(*r.drawing));

  // An arc fixed at its end and turned by the edit: the solve brings the end back.
  doc::Drawing arcs = doc::new_drawing();
  const Handle c = add(arcs, doc::Arc{{0, 0, 0}, 5, 0, std::numbers::pi / 2});
  arcs.constraints = {{1, ConstraintKind::Fix, {end(c)}, "", ""}};
  doc::Drawing turned = arcs;
  edit(turned, c, [](doc::EntityKind& k) { k.get_if<doc::Arc>()->end += 0.3; });
  RepairOutcome back = repair_after_edit(turned, arcs);
  ASSERT_TRUE(back.drawing);
  EXPECT_TRUE(back.messages.empty());
  const Vec2 e = arc_end(arc_of(*back.drawing, c));
  EXPECT_NEAR(e.x, 0, 1e-9);
  EXPECT_NEAR(e.y, 5, 1e-9);
}

TEST(Repair, AnEditNoSolveCanReconcileStaysWithTheReason) {
  // The drawing came in with two fixed lines its coincidence cannot join: moving a third
  // constrained line solves, fails, and leaves the moved line where the edit put it.
  doc::Drawing before = doc::new_drawing();
  const Handle a = line(before, 0, 0, 10, 0), b = line(before, 10, 1, 10, 5), c = line(before, 0, 9, 5, 9);
  before.constraints = {{1, ConstraintKind::Fix, {whole(a)}, "", ""}, {2, ConstraintKind::Fix, {whole(b)}, "", ""},
                        {3, ConstraintKind::Coincident, {end(a), start(b)}, "", ""}, {4, ConstraintKind::Horizontal, {whole(c)}, "", ""}};
  doc::Drawing now = before;
  edit(now, c, [](doc::EntityKind& k) { k.get_if<doc::Line>()->b.y = 10; });
  RepairOutcome r = repair_after_edit(now, before);
  ASSERT_TRUE(r.drawing);
  EXPECT_EQ(line_of(*r.drawing, c).b.y, 10);
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0], "Constraints could not be satisfied: constraints conflict: #1, #2, #3");
  // A partial edit holds only what moved: the dragged end stays, the other end follows.
  doc::Drawing b2 = doc::new_drawing();
  const Handle d = line(b2, 0, 0, 10, 0), e = line(b2, 10, 0, 10, 5);
  b2.constraints = {{1, ConstraintKind::Coincident, {end(d), start(e)}, "", ""}, {2, ConstraintKind::Horizontal, {whole(d)}, "", ""}};
  doc::Drawing n2 = b2;
  edit(n2, d, [](doc::EntityKind& k) { k.get_if<doc::Line>()->b = {12, 2, 0}; });
  RepairOutcome r2 = repair_after_edit(n2, b2);
  ASSERT_TRUE(r2.drawing);
  EXPECT_TRUE(r2.messages.empty());
  EXPECT_NEAR(line_of(*r2.drawing, d).b.x, 12, 1e-12);
  EXPECT_NEAR(line_of(*r2.drawing, d).b.y, 2, 1e-12);
  EXPECT_NEAR(line_of(*r2.drawing, d).a.y, 2, 1e-9);
  EXPECT_NEAR(line_of(*r2.drawing, e).a.x, 12, 1e-9);
}

TEST(Repair, ConstraintsThatNoLongerValidateAreDroppedInListOrder) {
  doc::Drawing before = doc::new_drawing();
  const Handle a = line(before, 0, 0, 10, 0), b = line(before, 0, 5, 10, 5);
  before.constraints = {{4, ConstraintKind::Fix, {start(a)}, "", ""}, {2, ConstraintKind::Horizontal, {whole(b)}, "", ""},
                        {3, ConstraintKind::Parallel, {whole(a), whole(b)}, "", ""}};
  ASSERT_TRUE(constraints_satisfied(before));
  doc::Drawing now = before;
  // The object stays but turns into one that cannot be constrained.
  doc::store_edit_entity(now.model, a, [](doc::Entity& e) { e.kind = doc::Text{}; });
  RepairOutcome r = repair_after_edit(now, before);
  ASSERT_TRUE(r.drawing);
  ASSERT_EQ(r.drawing->constraints.size(), 1u);
  EXPECT_EQ(r.drawing->constraints[0].id, 2u);
  EXPECT_EQ(r.messages, (std::vector<std::string>{"2 constraint(s) removed with their objects."}));
}

}  // namespace
}  // namespace quodra::constraints
