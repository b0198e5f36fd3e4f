// Associative hatches following edits of some of their boundary objects, losing their
// associativity with a report, and the undo of such an edit.
#include <gtest/gtest.h>

#include "doc/drawing_lookup.h"
#include "doc/entity_edits.h"
#include "engine/cmd/hatch/hatch_boundary.h"
#include "engine/cmd/hatch/hatch_create.h"
#include "engine/cmd/hatch/hatch_follow.h"
#include "engine/cmd/hatch/hatch_loop_edit.h"
#include "engine/cmd/hatch/hatch_test_support.h"
#include "engine/session/associative_update.h"
#include "engine/undo/undo_steps.h"
#include "doc/entity/transform.h"
#include "geom/bulge.h"

namespace quodra::engine {
namespace {

using hatch_test::handle_of;
using hatch_test::HatchFixture;

geom::Extents loop_box(const doc::HatchLoop& l) {
  geom::Extents b;
  for (const geom::PolyVertex& v : l.vertices) b.add(v.p);
  return b;
}
double loop_area(const doc::HatchLoop& l) { return shoelace_area(closed_loop_points(l.vertices, 1e-3)); }

struct FollowFixture : HatchFixture {
  std::vector<doc::Handle> sides;  // bottom, right, top, left of the 10 × 5 rectangle
  doc::Handle hatched;
  void SetUp() override {
    HatchFixture::SetUp();
    sides = {line(0, 0, 10, 0), line(10, 0, 10, 5), line(10, 5, 0, 5), line(0, 5, 0, 0)};
    auto r = call("hatch", {{"points", {{5, 2.5}}}});
    ASSERT_TRUE(r.has_value()) << r.error().text();
    hatched = handle_of((*r)["handle"]);
    ASSERT_EQ(hatch(hatched)->loops.size(), 1u);
    ASSERT_EQ(hatch(hatched)->loops[0].sources.size(), 4u);
  }
  HandlerResult move(std::vector<doc::Handle> hs, double dx, double dy) {
    Json handles = Json::array();
    for (doc::Handle h : hs) handles.push_back(doc::handle_hex(h));
    return call("move", {{"handles", handles}, {"delta", {dx, dy}}});
  }
  std::string lost(std::string_view why) {
    return "Hatch " + doc::handle_hex(hatched) + ": its boundary " + std::string(why) +
           "; the hatch is no longer associative.";
  }
};

TEST_F(FollowFixture, MovingOneSideRebuildsTheLoopAndUndoRestoresBoth) {
  const doc::HatchLoop before = hatch(hatched)->loops[0];
  // The right side moved inwards still crosses the top and bottom: a 7 × 5 region.
  ASSERT_TRUE(move({sides[1]}, -3, 0).has_value());
  const doc::Hatch* h = hatch(hatched);
  ASSERT_TRUE(h->associative);
  ASSERT_EQ(h->loops.size(), 1u);
  EXPECT_NEAR(loop_area(h->loops[0]), 35.0, 1e-6);
  const geom::Extents box = loop_box(h->loops[0]);
  EXPECT_NEAR(box.min.x, 0, 1e-9);
  EXPECT_NEAR(box.max.x, 7, 1e-9);
  EXPECT_NEAR(box.max.y, 5, 1e-9);
  EXPECT_EQ(h->loops[0].sources.size(), 4u);

  // One undo step takes back the move and the hatch's rebuild together.
  ASSERT_TRUE(undo_one_step(s).has_value());
  EXPECT_EQ(hatch(hatched)->loops[0], before);
  EXPECT_EQ(entity(sides[1])->kind, doc::EntityKind(doc::Line{{10, 0, 0}, {10, 5, 0}}));

  // The typed command ends with the same rebuild.
  set_selection(s, {sides[1]});
  for (std::string_view typed_line : {"move", "0,0", "-3,0"}) ASSERT_TRUE(typed(typed_line).has_value());
  ASSERT_FALSE(s.running);
  EXPECT_NEAR(loop_area(hatch(hatched)->loops[0]), 35.0, 1e-6);
  ASSERT_TRUE(undo_one_step(s).has_value());
  EXPECT_EQ(hatch(hatched)->loops[0], before);

  // Moved together with its hatch, the rectangle takes the hatch along unchanged in shape.
  ASSERT_TRUE(move({sides[0], sides[1], sides[2], sides[3], hatched}, 20, 0).has_value());
  EXPECT_NEAR(loop_box(hatch(hatched)->loops[0]).min.x, 20, 1e-9);
  EXPECT_NEAR(loop_area(hatch(hatched)->loops[0]), 50.0, 1e-6);
  EXPECT_TRUE(hatch(hatched)->associative);
}

TEST_F(FollowFixture, BrokenOrErasedBoundaryEndsAssociativity) {
  struct Case {
    const char* what;
    bool erase;
    std::string_view why;
  };
  const Case cases[] = {
      {"the right side moved away leaves a gap", false, "no longer encloses an area"},
      {"every side erased", true, "was erased"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const doc::HatchLoop before = hatch(hatched)->loops[0];
    if (c.erase) {
      Json handles = Json::array();
      for (doc::Handle h : sides) handles.push_back(doc::handle_hex(h));
      ASSERT_TRUE(call("erase", {{"handles", handles}}).has_value());
    } else {
      ASSERT_TRUE(move({sides[1]}, 3, 0).has_value());
    }
    const doc::Hatch* h = hatch(hatched);
    EXPECT_FALSE(h->associative);
    EXPECT_TRUE(h->loops[0].sources.empty());
    EXPECT_EQ(h->loops[0].vertices, before.vertices);  // the hatch keeps its boundary
    EXPECT_TRUE(echoed(lost(c.why)));
    ASSERT_TRUE(undo_one_step(s).has_value());
    EXPECT_TRUE(hatch(hatched)->associative);
    EXPECT_EQ(hatch(hatched)->loops[0], before);
    for (doc::Handle side : sides) EXPECT_NE(entity(side), nullptr);
  }
}

// A hatch moved, turned or reshaped by itself keeps following its objects only while it
// still covers what they enclose; moved off them it lets them go, without a report.
TEST_F(FollowFixture, HatchEditedAloneFollowsOnlyWhileItStillFitsItsBoundary) {
  auto rotate_hatch = [&](double degrees) {
    return call("rotate", {{"handles", {doc::handle_hex(hatched)}}, {"base", {5, 2.5}}, {"angle", degrees}});
  };
  // Half a turn about its middle: other vertices, the same rectangle.
  ASSERT_TRUE(rotate_hatch(180).has_value());
  EXPECT_TRUE(hatch(hatched)->associative);
  EXPECT_EQ(hatch(hatched)->loops[0].sources.size(), 4u);

  // Moving every side carries the hatch along, and it stays associative.
  ASSERT_TRUE(move(sides, 0, 10).has_value());
  EXPECT_TRUE(hatch(hatched)->associative);
  EXPECT_NEAR(loop_box(hatch(hatched)->loops[0]).min.y, 10, 1e-9);

  // A quarter turn leaves the rectangle it was made on.
  ASSERT_TRUE(rotate_hatch(90).has_value());
  EXPECT_FALSE(hatch(hatched)->associative);
  ASSERT_TRUE(undo_one_step(s).has_value());
  ASSERT_TRUE(hatch(hatched)->associative);

  ASSERT_TRUE(move({hatched}, 300, 0).has_value());
  const doc::Hatch moved = *hatch(hatched);
  EXPECT_FALSE(moved.associative);
  EXPECT_TRUE(moved.loops[0].sources.empty());
  const geom::Extents box = loop_box(moved.loops[0]);
  EXPECT_NEAR(box.min.x, 300, 1e-9);
  EXPECT_NEAR(box.max.x, 310, 1e-9);
  for (const std::string& line : s.history) EXPECT_EQ(line.find("no longer associative"), std::string::npos) << line;

  // The sides moving again leave the hatch where it was put.
  ASSERT_TRUE(move(sides, 0, 10).has_value());
  EXPECT_EQ(*hatch(hatched), moved);
}

// Hatches just made from a point stay associative, however coarsely the search of the
// whole space flattened their curves.
TEST_F(HatchFixture, NewHatchesFromPointsStayAssociative) {
  rect(0, 0, 100, 100);
  struct Case {
    const char* what;
    geom::Vec2 at;
    std::size_t loops;
  };
  const Case cases[] = {
      {"a small circle far out in the drawing", {5000, 5000}, 1},
      {"a line closed by an arc", {550, 20}, 1},
      {"an ellipse around a circle", {30, 300}, 2},
  };
  circle(5000, 5000, 1);
  line(500, 0, 600, 0);
  add(doc::Arc{{550, 0, 0}, 50, 0, geom::kPi});
  add(doc::Ellipse{{0, 300, 0}, {50, 0, 0}, 0.5, 0, geom::kTau});
  circle(0, 300, 5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = call("hatch", {{"points", {{c.at.x, c.at.y}}}});
    ASSERT_TRUE(r.has_value()) << r.error().text();
    const doc::Hatch* h = hatch(handle_of((*r)["handle"]));
    EXPECT_TRUE(h->associative);
    ASSERT_EQ(h->loops.size(), c.loops);
    for (const doc::HatchLoop& l : h->loops) EXPECT_FALSE(l.sources.empty());
  }
}

// New hatches of one change are checked against their objects, the first 1000 of them;
// later ones lose their association unchecked.
TEST_F(HatchFixture, NewHatchesAreCheckedUpToAThousand) {
  std::vector<doc::Handle> rings;
  for (int i = 0; i < 1001; ++i) rings.push_back(circle(10.0 * i, 0, 2));
  const doc::SharedDrawing before = doc().drawing;
  std::vector<doc::Handle> hatches;
  for (std::size_t i = 0; i < rings.size(); ++i) {
    doc::Hatch h;
    h.associative = true;
    h.loops.push_back(doc::HatchLoop{*closed_loop_of_entity(entity(rings[i])->kind), true, {rings[i]}});
    if (i == 0)
      for (geom::PolyVertex& v : h.loops[0].vertices) v.p.y += 50;  // off its circle
    hatches.push_back(add(h));
  }
  update_associative_hatches(s, *before, hatches);
  EXPECT_FALSE(hatch(hatches[0])->associative);
  EXPECT_TRUE(hatch(hatches[0])->loops[0].sources.empty());
  for (std::size_t i = 1; i < 1000; ++i) ASSERT_TRUE(hatch(hatches[i])->associative) << i;
  EXPECT_FALSE(hatch(hatches[1000])->associative);
}

// A closed footing whose top edge closes two open U shapes standing on it, each of the
// three hatched: moving the footing rebuilds its own hatch; the U hatches keep their own
// region or, once the footing no longer closes them, stop following, and never take the
// footing's outline.
TEST_F(HatchFixture, SharedEdgeMovedAwayNeverGivesAnotherRegion) {
  struct Case {
    const char* what;
    double dx, dy;
    bool u_follows;    // the U hatches still close on the moved footing
    double u_min_y;    // the U regions' bottom when they follow
  };
  const Case cases[] = {
      {"moved down, away from the U shapes", 0, -100, false, 0},
      {"moved up across the U shapes' feet", 0, 100, true, 100},
      {"moved sideways along its top edge", 10, 0, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const doc::Handle footing = rect(0, -200, 400, 0);
    for (double x : {50.0, 250.0}) {
      line(x, 0, x, 1000);
      line(x, 1000, x + 100, 1000);
      line(x + 100, 1000, x + 100, 0);
    }
    std::vector<doc::Handle> hatches;
    for (geom::Vec2 p : {geom::Vec2{200, -100}, geom::Vec2{100, 500}, geom::Vec2{300, 500}}) {
      auto r = call("hatch", {{"points", {{p.x, p.y}}}});
      ASSERT_TRUE(r.has_value()) << r.error().text();
      hatches.push_back(handle_of((*r)["handle"]));
    }
    const doc::HatchLoop u_before = hatch(hatches[2])->loops[0];
    ASSERT_EQ(u_before.sources.size(), 4u);  // the U's three lines and the footing

    auto moved = call("move", {{"handles", {doc::handle_hex(footing)}}, {"delta", {c.dx, c.dy}}});
    ASSERT_TRUE(moved.has_value()) << moved.error().text();
    const geom::Extents own = loop_box(hatch(hatches[0])->loops[0]);
    EXPECT_NEAR(own.min.y, -200 + c.dy, 1e-9);
    EXPECT_NEAR(own.min.x, c.dx, 1e-9);
    for (doc::Handle u : {hatches[1], hatches[2]}) {
      const doc::Hatch* h = hatch(u);
      EXPECT_EQ(h->associative, c.u_follows);
      const geom::Extents box = loop_box(h->loops[0]);
      EXPECT_NEAR(box.max.x - box.min.x, 100, 1e-9);  // never the footing's 400
      EXPECT_NEAR(box.max.y, 1000, 1e-9);
      if (c.u_follows) {
        EXPECT_NEAR(box.min.y, c.u_min_y, 1e-9);
      }
    }
    if (!c.u_follows) {
      EXPECT_EQ(hatch(hatches[2])->loops[0].vertices, u_before.vertices);
      EXPECT_TRUE(echoed("Hatch " + doc::handle_hex(hatches[2]) +
                         ": its boundary no longer encloses an area; the hatch is no longer associative."));
    }
    Json all = Json::array();
    drawing().model.for_each([&](const doc::Entity& e) { all.push_back(doc::handle_hex(e.handle)); });
    ASSERT_TRUE(call("erase", {{"handles", all}}).has_value());
  }
}

TEST_F(HatchFixture, ErasedIslandIsDropped) {
  rect(0, 0, 10, 10);
  const doc::Handle ring = circle(5, 5, 2);
  auto r = call("hatch", {{"points", {{1, 1}}}});
  ASSERT_TRUE(r.has_value()) << r.error().text();
  const doc::Handle h = handle_of((*r)["handle"]);
  ASSERT_EQ(hatch(h)->loops.size(), 2u);
  ASSERT_TRUE(call("erase", {{"handles", {doc::handle_hex(ring)}}}).has_value());
  ASSERT_EQ(hatch(h)->loops.size(), 1u);
  EXPECT_TRUE(hatch(h)->loops[0].outer);
  EXPECT_TRUE(hatch(h)->associative);

  // A hatch made of islands only keeps them when their objects go, and its association ends.
  const doc::Handle hole = circle(30, 30, 1);
  doc::Hatch islands;
  islands.associative = true;
  islands.loops.push_back(doc::HatchLoop{*closed_loop_of_entity(entity(hole)->kind), false, {hole}});
  const doc::Handle only = add(islands);
  ASSERT_TRUE(call("erase", {{"handles", {doc::handle_hex(hole)}}}).has_value());
  EXPECT_EQ(hatch(only)->loops.size(), 1u);
  EXPECT_FALSE(hatch(only)->associative);
}

// The operations on two drawing states built by hand.
TEST_F(HatchFixture, RefreshAndSourceChangeOnTwoStates) {
  const doc::Handle ring = circle(0, 0, 1);
  const doc::Handle a = line(0, 0, 4, 0), b = line(4, 0, 4, 2), c = line(4, 2, 0, 2), d = line(0, 2, 0, 0);
  const doc::SharedDrawing old = doc().drawing;
  auto moved = [&](doc::Handle h, double dx, double dy) {
    const doc::Entity* e = entity(h);
    doc::EntityKind k = e->kind;
    doc::transform_entity(k, geom::Affine2::translation(dx, dy));
    ASSERT_TRUE(doc::set_entity_geometry(edit(), h, std::move(k)));
  };
  for (doc::Handle h : {ring, a, b, c, d}) moved(h, 10, 5);
  const doc::Drawing& now = drawing();

  // A circle alone gives its own two-vertex loop at its new place.
  auto circle_loop = refresh_hatch_loop(*old, now, doc::HatchLoop{{}, true, {ring}});
  ASSERT_TRUE(circle_loop.has_value());
  ASSERT_EQ(circle_loop->size(), 2u);
  EXPECT_EQ((*circle_loop)[0].p, (geom::Vec2{9, 5}));

  // Four lines moved together: the old inside point is carried into the new box.
  doc::HatchLoop rect_loop{{{{0, 0}, 0, 0, 0}, {{4, 0}, 0, 0, 0}, {{4, 2}, 0, 0, 0}, {{0, 2}, 0, 0, 0}}, true, {a, b, c, d}};
  auto rebuilt = refresh_hatch_loop(*old, now, rect_loop);
  ASSERT_TRUE(rebuilt.has_value());
  doc::HatchLoop shifted = rect_loop;
  for (geom::PolyVertex& v : shifted.vertices) v.p = v.p + geom::Vec2{10, 5};
  EXPECT_TRUE(boundaries_match(shifted.vertices, *rebuilt));

  // What is left of the boundary decides the failure.
  doc::SharedDrawing erased = doc().drawing;
  doc::Drawing& e = doc::drawing_make_mut(erased);
  doc::remove_entity_by_handle(e, ring);
  doc::remove_entity_by_handle(e, a);
  EXPECT_EQ(refresh_hatch_loop(now, *erased, doc::HatchLoop{{}, true, {ring}}).error(), LoopRefreshFailure::Erased);
  EXPECT_EQ(refresh_hatch_loop(now, *erased, rect_loop).error(), LoopRefreshFailure::NoArea);

  // Only geometry counts as a change, and only of objects that were there before.
  doc::SharedDrawing relayered = doc().drawing;
  doc::entity_for_edit(doc::drawing_make_mut(relayered), b).value()->common.layer = "Other";
  EXPECT_FALSE(hatch_source_changed(now, *relayered, b));
  EXPECT_TRUE(hatch_source_changed(*old, now, b));
  EXPECT_TRUE(hatch_source_changed(now, *erased, a));
  EXPECT_FALSE(hatch_source_changed(*old, now, doc::Handle{0xFFFFF}));
}

}  // namespace
}  // namespace quodra::engine
