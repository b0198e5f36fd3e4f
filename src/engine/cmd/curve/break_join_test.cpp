// BREAK, BREAKATPOINT and JOIN by structured call and at the command line.
#include <cmath>

#include "engine/cmd/curve/break_join.h"
#include "engine/cmd/curve/curve_test_support.h"
#include "engine/curves/piece_gathering.h"
#include "engine/session/script_watch.h"
#include "engine/session/session.h"

namespace quodra::engine {
namespace {

using doc::Handle;
using testing::kPi;

// Adds two helpers to the shared curve fixture: one turns a reply's handles into geometry, the
// other builds polylines of straight segments.
struct BreakJoin : testing::CurveFixture {
  // A failed call is recorded and gives an empty list, so the size check that follows in the tests
  // fails instead of a missing reply being read.
  std::vector<doc::EntityKind> kinds(const HandlerResult& r) {
    std::vector<doc::EntityKind> out;
    EXPECT_TRUE(r) << (r ? "" : r.error().text());
    if (r)
      for (const Json& h : (*r)["handles"]) out.push_back(entity(handle_of(h))->kind);
    return out;
  }
  doc::LwPolyline poly(std::vector<geom::Vec2> pts, bool closed = false) {
    doc::LwPolyline pl;
    for (geom::Vec2 p : pts) pl.vertices.push_back({p});
    pl.closed = closed;
    return pl;
  }
};

// Each case breaks a fresh object and compares what is left, in order. The first has points off
// the line, at t = 0.2 and 0.6, and shows z being interpolated; the one with `p1` alone breaks at
// the very start and gets the whole line back as one piece.
TEST_F(BreakJoin, BreakLeavesThePiecesOutsideThePoints) {
  struct Case {
    doc::EntityKind source;
    Json args;
    std::vector<doc::EntityKind> pieces;
  };
  const Case cases[] = {
      {doc::Line{{0, 0, 0}, {10, 0, 10}}, {{"p1", {2, 5}}, {"p2", {6, -1}}},
       {doc::Line{{0, 0, 0}, {2, 0, 2}}, doc::Line{{6, 0, 6}, {10, 0, 10}}}},
      // Beyond the ends the points are clamped: nothing is left.
      {doc::Line{{0, 0, 0}, {10, 0, 0}}, {{"p1", {-5, 0}}, {"p2", {15, 0}}}, {}},
      {doc::Line{{0, 0, 0}, {10, 0, 0}}, {{"p1", {0, 0}}}, {doc::Line{{0, 0, 0}, {10, 0, 0}}}},
      {doc::Circle{{0, 0, 0}, 1}, {{"p1", {1, 0}}, {"p2", {0, 1}}}, {doc::Arc{{0, 0, 0}, 1, kPi / 2, 0}}},
      // A point at 300° on an arc of 0° to 90° is clamped to the arc's end.
      {doc::Arc{{0, 0, 0}, 1, 0, kPi / 2}, {{"p1", {std::cos(kPi / 4), std::sin(kPi / 4)}}, {"p2", {0.5, -0.866}}},
       {doc::Arc{{0, 0, 0}, 1, 0, kPi / 4}}},
  };
  for (const Case& c : cases) {
    Handle h = add(c.source);
    Json args = c.args;
    args["handle"] = hex(h);
    std::vector<doc::EntityKind> got = kinds(call("break", args));
    // Has to stop the test on a mismatch, since the loop indexes both lists.
    ASSERT_EQ(got.size(), c.pieces.size()) << args.dump();
    for (std::size_t i = 0; i < got.size(); ++i) {
      // Arc angles come out of atan2 and are compared with a tolerance; the line pieces are
      // expected to match exactly.
      if (const auto* a = got[i].get_if<doc::Arc>()) {
        const auto& want = *c.pieces[i].get_if<doc::Arc>();
        EXPECT_NEAR(a->start, want.start, 1e-12);
        EXPECT_NEAR(a->end, want.end, 1e-12);
      } else {
        EXPECT_EQ(got[i], c.pieces[i]);
      }
    }
    // The source handle is gone in each case, even where the one piece equals the source.
    EXPECT_FALSE(entity(h));
  }
}

// A structured break or join of a sheet's objects while model space is current keeps
// the result on the sheet.
TEST_F(BreakJoin, BreakAndJoinKeepTheObjectsSpace) {
  doc::Drawing& d = edit();
  ASSERT_FALSE(d.layouts.empty());
  const std::string sheet = d.layouts.front().name;
  const doc::Space paper = doc::Space::paper(sheet);
  Handle a = *doc::add_entity(d, paper, doc::default_common(), doc::Line{{0, 0, 0}, {10, 0, 0}});
  Handle b = *doc::add_entity(d, paper, doc::default_common(), doc::Line{{10, 0, 0}, {10, 5, 0}});
  // No current layout means model space is current, so a result placed in the current space would
  // leave the sheet.
  ASSERT_FALSE(doc().current_layout);
  auto pieces = call("breakatpoint", {{"handle", hex(a)}, {"at", {5, 0}}});
  ASSERT_TRUE(pieces) << pieces.error().text();
  ASSERT_EQ((*pieces)["handles"].size(), 2u);
  for (const Json& h : (*pieces)["handles"]) EXPECT_EQ(doc::space_of_entity(drawing(), handle_of(h)), paper);
  // Joins the half from (5, 0) to (10, 0) with the upright line that starts at (10, 0).
  auto joined = call("join", {{"handles", {(*pieces)["handles"][1], hex(b)}}});
  ASSERT_TRUE(joined) << joined.error().text();
  EXPECT_EQ(doc::space_of_entity(drawing(), handle_of((*joined)["handle"])), paper);
  // Confirms that nothing was added to model space along the way.
  EXPECT_EQ(model_count(), 0u);
}

// The open polyline is 20 long and is cut at length 14, on its second segment.
TEST_F(BreakJoin, BreakPolylinesAndRefusals) {
  doc::LwPolyline open = poly({{0, 0}, {10, 0}, {10, 10}});
  open.const_width = 2;
  open.elevation = 3;
  std::vector<doc::EntityKind> got = kinds(call("breakatpoint", {{"handle", hex(add(open))}, {"at", {10, 4}}}));
  ASSERT_EQ(got.size(), 2u);
  const auto& first = *got[0].get_if<doc::LwPolyline>();
  EXPECT_EQ(first.vertices.back().p, (geom::Vec2{10, 4}));
  // The width of 2 is not carried over to the pieces, while the elevation of 3 is.
  EXPECT_EQ(first.const_width, 0);
  EXPECT_EQ(first.elevation, 3);
  // A closed square broken from (5, 0) to (10, 5) keeps the long way round.
  got = kinds(call("break", {{"handle", hex(add(poly({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true)))},
                             {"p1", {5, 0}}, {"p2", {10, 5}}}));
  ASSERT_EQ(got.size(), 1u);
  const auto& rest = *got[0].get_if<doc::LwPolyline>();
  EXPECT_FALSE(rest.closed);
  EXPECT_EQ(rest.vertices.front().p, (geom::Vec2{10, 5}));
  EXPECT_EQ(rest.vertices.back().p, (geom::Vec2{5, 0}));
  // The corners passed on the way are (10, 10), (0, 10) and (0, 0); with the two break points that
  // makes five.
  EXPECT_EQ(rest.vertices.size(), 5u);

  lock_layer("L");
  Handle locked = line(0, 0, 1, 0, "L");
  struct Case {
    std::string id;
    Json args;
    std::string message;
  };
  // The same single point is refused for a circle and for a closed polyline with different
  // messages, as neither has an end to split from.
  const Case cases[] = {
      {"break", {{"p1", {0, 0}}}, "`handle` is required"},
      {"break", {{"handle", hex(add(doc::Circle{{0, 0, 0}, 1}))}}, "`p1` ([x, y]) is required"},
      {"breakatpoint", {{"handle", hex(add(doc::Circle{{0, 0, 0}, 1}))}, {"at", {1, 0}}}, "Arc cannot be full 360 degrees."},
      {"breakatpoint", {{"handle", hex(add(poly({{0, 0}, {1, 0}, {1, 1}}, true)))}, {"at", {1, 0}}},
       "Cannot break a closed polyline at a single point."},
      {"breakatpoint", {{"handle", hex(add(doc::Point{{0, 0, 0}}))}, {"at", {0, 0}}}, "Cannot break that object."},
      {"breakatpoint", {{"handle", hex(locked)}, {"at", {0.5, 0}}}, "The object is on a locked layer."},
      {"breakatpoint", {{"handle", "FFFFF"}, {"at", {0.5, 0}}}, "no such object"},
  };
  for (const Case& c : cases) expect_refused(c.id, c.args, c.message);
}

// Walks through the command's states by typed input, checking the prompt and its base point at
// each stage.
TEST_F(BreakJoin, TypedBreakWithAnotherFirstPoint) {
  Handle h = line(0, 0, 10, 0);
  (void)submit_typed_line(s, "break");
  EXPECT_EQ(prompt(), "Select object");
  // Empty space is no object: said, and the pick is asked again.
  {
    // The watch is what lets the test see that the missed pick counted as a refusal, besides the
    // message left in the history.
    ScriptWatch watch(s, false);
    (void)run_script(s, "50,50");
    EXPECT_TRUE(watch.take_refusal());  // a script ends there
  }
  EXPECT_EQ(s.history.back(), "*Invalid selection*");
  EXPECT_EQ(prompt(), "Select object");
  (void)submit_input(s, CommandInput{CommandInput::Pick{{h, {2, 0}}}});
  // The pick at (2, 0) has already supplied the first point, so the prompt asks for the second.
  EXPECT_EQ(prompt(), "Specify second break point");
  // The second point is drawn and typed from the first.
  EXPECT_EQ(s.running->command->prompt(s).base_point, (geom::Vec2{2, 0}));
  (void)submit_typed_line(s, "f");
  EXPECT_EQ(prompt(), "Specify first break point");
  // While a new first point is awaited there is nothing to measure from, so no base point is
  // offered.
  EXPECT_FALSE(s.running->command->prompt(s).base_point);
  (void)submit_typed_line(s, "4,0");
  // Shows that the typed point has replaced (2, 0).
  EXPECT_EQ(s.running->command->prompt(s).base_point, (geom::Vec2{4, 0}));
  (void)submit_typed_line(s, "6,0");
  EXPECT_FALSE(s.running);
  EXPECT_FALSE(entity(h));
  // The line is replaced by two pieces, from 0 to 4 and from 6 to 10.
  EXPECT_EQ(doc().drawing->model.count(), 2u);
}

TEST_F(BreakJoin, JoinChainsTouchingPiecesIntoOnePolyline) {
  // Lines of a triangle, the second listed backwards, close into one polyline.
  Handle a = line(0, 0, 4, 0, "A"), b = line(0, 3, 4, 0), c = line(0, 3, 0, 0);
  // Touches none of the others, so it must be left in the drawing without failing the join.
  Handle loose = line(20, 20, 30, 30);
  auto r = call("join", {{"handles", {hex(a), hex(b), hex(c), hex(loose)}}});
  ASSERT_TRUE(r) << r.error().text();
  const doc::Entity* joined = entity(handle_of((*r)["handle"]));
  const auto& pl = *joined->kind.get_if<doc::LwPolyline>();
  EXPECT_TRUE(pl.closed);
  // The chain returns to (0, 0), and that point is not repeated as a fourth vertex.
  ASSERT_EQ(pl.vertices.size(), 3u);
  EXPECT_EQ(pl.vertices[1].p, (geom::Vec2{4, 0}));
  // The first listed line gives the result its layer.
  EXPECT_EQ(joined->common.layer, "A");
  EXPECT_FALSE(entity(a));
  EXPECT_TRUE(entity(loose));

  // A line and an arc whose ends lie within 1e-6: an open polyline with the arc's bulge.
  Handle l = line(-1, 0, 1 - 5e-7, 0);
  // The arc starts at (1, 0), 5e-7 from the line's end and so within the joining tolerance.
  Handle arc = add(doc::Arc{{0, 0, 0}, 1, 0, kPi / 2});
  r = call("join", {{"handles", {hex(l), hex(arc)}}});
  ASSERT_TRUE(r) << r.error().text();
  const auto& la = *entity(handle_of((*r)["handle"]))->kind.get_if<doc::LwPolyline>();
  ASSERT_EQ(la.vertices.size(), 3u);
  // A bulge is the tangent of a quarter of the sweep: 90° / 4 = 22.5°, or π / 8, gives about
  // 0.414.
  EXPECT_NEAR(la.vertices[1].bulge, std::tan(kPi / 8), 1e-12);

  struct Case {
    std::vector<Handle> handles;
    std::string message;
  };
  // The gap of 1.1e-6 is just over the tolerance. In the last case the second line starts at the
  // middle of the first, and touching there is not enough: ends have to meet ends.
  const Case cases[] = {
      {{line(0, 0, 1, 0)}, "Select at least two objects to join."},
      {{line(0, 0, 1, 0), line(1 + 1.1e-6, 0, 2, 0)}, "Objects are not connected."},
      {{line(0, 0, 2, 0), line(1, 0, 1, 1)}, "Objects are not connected."},
  };
  for (const Case& k : cases) {
    Json hs = Json::array();
    for (Handle h : k.handles) hs.push_back(hex(h));
    expect_refused("join", {{"handles", hs}}, k.message);
  }
  Handle closing = add(doc::Arc{{0, 0, 0}, 2, 0, 1});
  r = call("join", {{"handle", hex(closing)}, {"close", true}});
  ASSERT_TRUE(r);
  // Closing changes the arc in place, so its old handle now leads to a circle.
  EXPECT_TRUE(entity(closing)->kind.is<doc::Circle>());
}

// With degree 1 and two control points the spline is a straight piece from (1, 0) to (2, 1). The
// line meets its start, and the arc meets its end with the arc's own end, so the arc has to be
// followed backwards.
TEST_F(BreakJoin, JoinWithASplineMakesOneSpline) {
  geom::Spline sp;
  sp.degree = 1;
  sp.control = {{1, 0}, {2, 1}};
  sp.knots = {0, 0, 1, 1};
  Handle spline = add(sp);
  Handle l = line(0, 0, 1, 0);
  Handle arc = add(doc::Arc{{2, 2, 0}, 1, kPi, 1.5 * kPi});  // from (1, 2) to (2, 1)
  auto r = call("join", {{"handles", {hex(spline), hex(l), hex(arc)}}});
  ASSERT_TRUE(r) << r.error().text();
  // The result is written into the spline, which keeps its handle; the line and the arc are
  // removed.
  EXPECT_EQ(handle_of((*r)["handle"]), spline);
  EXPECT_FALSE(entity(l));
  EXPECT_FALSE(entity(arc));
  const auto& joined = *entity(spline)->kind.get_if<doc::Spline>();
  EXPECT_FALSE(joined.closed);
  // Not touching: refused, nothing changed.
  expect_refused("join", {{"handles", {hex(spline), hex(line(50, 50, 60, 60))}}}, "Objects are not connected end to end.");
}

// Removing two lines and adding the polyline have to be undone together, hence a single step.
TEST_F(BreakJoin, TypedJoinIsOneUndoStep) {
  Handle a = line(0, 0, 1, 0), b = line(1, 0, 1, 1);
  (void)submit_typed_line(s, "join");
  (void)submit_input(s, CommandInput::handles({a, b}));
  (void)submit_input(s, CommandInput::enter());
  EXPECT_FALSE(s.running);
  EXPECT_FALSE(entity(a));
  EXPECT_EQ(doc().drawing->model.count(), 1u);
  EXPECT_EQ(doc().undo.steps.size(), 1u);
}

TEST_F(BreakJoin, TypedJoinReportsWhatItJoined) {
  // Lines become a new polyline; a spline keeps the joined curve itself.
  Handle a = line(0, 0, 1, 0), b = line(1, 0, 1, 1), c = line(1, 1, 0, 1);
  type("join");
  input(CommandInput::handles({a, b, c}));
  enter();
  EXPECT_EQ(last_echo(), "3 objects joined into 1 polyline");
  EXPECT_FALSE(s.running);
  geom::Spline sp;
  sp.degree = 1;
  sp.control = {{10, 0}, {11, 1}};
  sp.knots = {0, 0, 1, 1};
  // The line ends at (10, 0), where the spline starts.
  Handle spline = add(sp), l = line(9, 0, 10, 0);
  type("join");
  input(CommandInput::handles({spline, l}));
  enter();
  EXPECT_EQ(last_echo(), "2 objects joined into 1 spline");

  // A failed join is reported and ends the command.
  Handle circle = add(doc::Circle{{50, 50, 0}, 1});
  // Kept to show that a refused join leaves the document with the very same drawing.
  const DrawingPtr before = doc().drawing;
  type("join");
  input(CommandInput::handles({circle}));
  enter();
  EXPECT_EQ(last_echo(), "Select at least two objects to join.");
  EXPECT_FALSE(s.running);
  EXPECT_EQ(doc().drawing, before);
}

TEST_F(BreakJoin, TypedJoinToASourceArc) {
  // One arc is the source: arcs picked after it join it, Enter joins.
  Handle source = add(doc::Arc{{0, 0, 0}, 2, 0, kPi / 2});
  // Continues the source from 90° to 180° on the same circle. The clicks at (-√2, √2) hit it at
  // 135°, halfway along.
  Handle more = add(doc::Arc{{0, 0, 0}, 2, kPi / 2, kPi});
  type("join");
  input(CommandInput::handles({source}));
  enter();
  EXPECT_EQ(prompt(), "Select arcs to join to source");
  EXPECT_EQ(active_prompt(s)->keywords, std::vector<std::string>{"cLose"});
  click(-std::sqrt(2.0), std::sqrt(2.0));
  click(-std::sqrt(2.0), std::sqrt(2.0));  // picked twice, joined once
  click(40, 40);                          // nothing there
  enter();
  // The count of 2 covers the source and the one arc, although it was clicked twice.
  EXPECT_EQ(last_echo(), "2 objects joined into 1 polyline");
  EXPECT_FALSE(entity(source));
  EXPECT_FALSE(entity(more));

  // cLose makes the source whole, in place.
  Handle arc = add(doc::Arc{{20, 0, 0}, 1, 0, 1});
  type("join");
  input(CommandInput::handles({arc}));
  enter();
  // The capital letter of cLose is enough to choose it; the ellipse below uses the whole word.
  type("l");
  EXPECT_EQ(last_echo(), "The arc is now a circle.");
  EXPECT_TRUE(entity(arc)->kind.is<doc::Circle>());
  EXPECT_FALSE(s.running);
  Handle el = add(doc::Ellipse{{30, 0, 0}, {2, 0, 0}, 0.5, 0, kPi});
  type("join");
  input(CommandInput::handles({el}));
  enter();
  EXPECT_EQ(prompt(), "Select elliptical arcs to join to source");
  type("close");
  EXPECT_EQ(last_echo(), "The elliptical arc is now an ellipse.");
  // The full ellipse is still stored as an ellipse, now ending at 2π.
  EXPECT_NEAR(entity(el)->kind.get_if<doc::Ellipse>()->end, 2 * kPi, 1e-12);
}

// Arcs lying on one ellipse are merged by their parameters into a single elliptical arc from 0 to
// π. The third case is a circle of radius 1 that meets the first arc at (0, 1) but follows another
// curve, so no ellipse may result.
TEST_F(BreakJoin, ArcsOfOneEllipseJoinIntoOneEllipticalArc) {
  struct Case {
    doc::Ellipse second;
    bool one_ellipse;
  };
  // The first arc is always the quarter from 0 to π/2 of the ellipse with major (2, 0).
  const Case cases[] = {
      {doc::Ellipse{{0, 0, 0}, {2, 0, 0}, 0.5, kPi / 2, kPi}, true},
      // Opposite major axis: its parameters are the first's shifted by π.
      {doc::Ellipse{{0, 0, 0}, {-2, 0, 0}, 0.5, 3 * kPi / 2, 2 * kPi}, true},
      // Another curve through the first's end: the objects are joined as a spline.
      {doc::Ellipse{{0, 0, 0}, {1, 0, 0}, 1, kPi / 2, kPi}, false},
  };
  for (const Case& c : cases) {
    // The centre has z = 3 here and 0 in the second arc, so the arcs are matched in plan; the
    // joined ellipse ends up at z = 0.
    const Handle a = add(doc::Ellipse{{0, 0, 3}, {2, 0, 0}, 0.5, 0, kPi / 2});
    const Handle b = add(c.second);
    auto r = call("join", {{"handles", {hex(a), hex(b)}}});
    ASSERT_TRUE(r) << r.error().text();
    const auto* joined = entity(a)->kind.get_if<doc::Ellipse>();
    EXPECT_EQ(joined != nullptr, c.one_ellipse);
    // For the spline result there are no ellipse parameters to check.
    if (!joined) continue;
    EXPECT_EQ((*r)["handle"], hex(a));
    EXPECT_FALSE(entity(b));
    EXPECT_NEAR(joined->start, 0, 1e-9);
    EXPECT_NEAR(joined->end, kPi, 1e-9);
    EXPECT_EQ(joined->center.z, 0);
  }
  // Circles with turned axes: the second's parameters turn with its axis.
  const Handle a = add(doc::Ellipse{{9, 0, 0}, {1, 0, 0}, 1, 0, kPi / 2});
  // The axis is turned by 90°, so this arc's 0 to π/2 is π/2 to π measured from the first arc's
  // axis, and the two make a half circle.
  const Handle b = add(doc::Ellipse{{9, 0, 0}, {0, 1, 0}, 1, 0, kPi / 2});
  ASSERT_TRUE(call("join", {{"handles", {hex(a), hex(b)}}}));
  const auto* circle = entity(a)->kind.get_if<doc::Ellipse>();
  ASSERT_TRUE(circle);
  EXPECT_NEAR(circle->end, kPi, 1e-9);
}

TEST_F(BreakJoin, PolylineViewOfACurve) {
  auto arc = entity_as_polyline(doc::Arc{{0, 0, 0}, 1, 0, kPi / 2});
  ASSERT_TRUE(arc);
  ASSERT_EQ(arc->vertices.size(), 2u);
  // An arc becomes two vertices, with the curve held in the first one's bulge: tan(90° / 4).
  EXPECT_NEAR(arc->vertices[0].bulge, std::tan(kPi / 8), 1e-12);
  // A full circle has no polyline view, so the result is empty.
  EXPECT_FALSE(entity_as_polyline(doc::Circle{{0, 0, 0}, 1}));
}

}  // namespace
}  // namespace quodra::engine
