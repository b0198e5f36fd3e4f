// The structured splinedit call and the typed SPLINEDIT command in a session: which
// object is edited and refused, joins, the menus, walking the edit points and the
// command's own undo.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/cmd/splinedit/splinedit_test_support.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "geom/spline_construction.h"
#include "geom/spline_fit.h"

namespace quodra::engine {
namespace {

using doc::Handle;
using geom::Spline;
using geom::Vec2;

using splinedit_test::kFit;

// Each test runs in its own session with a new drawing. Objects are put straight into the drawing,
// while edits go through the structured call or through typed input. The input helpers drop the
// returned result, so tests judge by the prompt, the echo and the drawing.
struct Splinedit : ::testing::Test {
  Session s = new_session();
  void SetUp() override { new_drawing_document(s, false); }
  doc::Drawing& mut() { return doc::drawing_make_mut(s.current_document()->drawing); }
  // The layer is created before the object that names it, so tests can use a layer such as "L"
  // without further setup.
  Handle add(doc::EntityKind k, std::string layer = "0") {
    doc::ensure_layer(mut(), layer);
    doc::Common c = doc::default_common();
    c.layer = std::move(layer);
    return *doc::add_entity(mut(), doc::Space::model(), c, std::move(k));
  }
  Handle fitted(std::vector<Vec2> pts = kFit) { return add(geom::spline_through_points(pts, false, {})); }
  // A name that matches no layer changes nothing and gives no error, so add an object on the layer
  // first.
  void lock(const std::string& name) {
    for (doc::Layer& l : mut().layers)
      if (l.name == name) l.locked = true;
  }
  // Gives null once the object is gone, which the join tests use to see that it was absorbed. The
  // pointer is borrowed from the drawing; fetch it again after each edit.
  const doc::Entity* entity(Handle h) {
    const doc::SharedEntity* e = doc::entity_by_handle(*s.current_document()->drawing, h);
    return e ? e->get() : nullptr;
  }
  // Returns a copy, so a value taken before an edit can be compared with the later state. The
  // handle must name an existing spline, since nothing is checked here.
  Spline spline(Handle h) { return *entity(h)->kind.get_if<doc::Spline>(); }
  HandlerResult call(const Json& args) { return run_command_handler(s, "splinedit", args); }
  std::string call_error(const Json& args) {
    auto r = call(args);
    return r ? "(no error)" : r.error().text();
  }
  std::string hex(Handle h) { return doc::handle_hex(h); }
  std::string last_echo() { return s.history.empty() ? "" : s.history.back(); }
  void type(const std::string& line) { (void)submit_typed_line(s, line); }
  void point(double x, double y) { (void)submit_input(s, CommandInput::point(x, y)); }
  void key(const std::string& k) { (void)submit_input(s, CommandInput::keyword(k)); }
  void enter() { (void)submit_input(s, CommandInput::enter()); }
  bool running() { return active_prompt(s).has_value(); }
  std::string prompt_text() { return active_prompt(s) ? active_prompt(s)->text : ""; }
};

// The call accepts the option in mixed case, edits only the first of several handles and answers
// with that handle. Reversing shows in the fit points: the former last one comes first.
TEST_F(Splinedit, CallEditsTheFirstHandleAndRefusesOthers) {
  const Handle a = fitted(), b = fitted({{0, 5}, {3, 6}, {6, 5}});
  const Spline b_before = spline(b);
  auto r = call({{"handles", {hex(a), hex(b)}}, {"option", "Reverse"}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(*r, (Json{{"handle", hex(a)}}));
  EXPECT_EQ(spline(a).fit.front(), kFit.back());
  EXPECT_EQ(spline(b), b_before);

  const Handle line = add(doc::Line{{0, 0, 0}, {1, 0, 0}});
  const Handle locked_line = add(doc::Line{{0, 1, 0}, {1, 1, 0}}, "L");
  const Handle locked_spline = add(geom::spline_through_points(kFit, false, {}), "L");
  lock("L");
  const Spline a_before = spline(a);
  struct Case {
    Json args;
    std::string message;
  };
  // The order of the checks shows in the messages: a line on a locked layer is reported as locked,
  // not as the wrong kind of object. An option that is not a string counts as missing, and a
  // spline given as its own join partner leaves nothing to join.
  const Case cases[] = {
      {{{"handle", hex(a)}, {"option", 5}}, "invalid parameters for `splinedit`: `option` is required"},
      {{{"handle", hex(a)}}, "invalid parameters for `splinedit`: `option` is required"},
      {{{"handles", Json::array()}, {"option", "reverse"}}, "invalid parameters for `splinedit`: `handle` is required"},
      {{{"handle", hex(line)}, {"option", "reverse"}}, "Object selected is not a spline."},
      {{{"handle", hex(locked_line)}, {"option", "reverse"}}, "The object is on a locked layer."},
      {{{"handle", hex(locked_spline)}, {"option", "reverse"}}, "The object is on a locked layer."},
      {{{"handle", "FFFF"}, {"option", "reverse"}}, "no such object"},
      {{{"handle", hex(a)}, {"option", "fitdelete"}, {"index", 9}},
       "invalid parameters for `splinedit`: fit point index out of range"},
      {{{"handle", hex(a)}, {"option", "join"}, {"handles2", {hex(a)}}}, "Select objects to join to the spline."},
  };
  for (const Case& c : cases) EXPECT_EQ(call_error(c.args), c.message) << c.args.dump();
  // None of the refused calls may leave a partial edit behind.
  EXPECT_EQ(spline(a), a_before);
}

// The polyline takes the place of the spline under the same handle, so references by handle go on
// working.
TEST_F(Splinedit, CallConvertsToAPolylineInPlace) {
  const Handle a = fitted();
  ASSERT_TRUE(call({{"handle", hex(a)}, {"option", "polyline"}, {"precision", 2}}));
  const doc::LwPolyline* pl = entity(a)->kind.get_if<doc::LwPolyline>();
  ASSERT_TRUE(pl);
  EXPECT_EQ(pl->vertices.front().p, kFit.front());
  EXPECT_EQ(pl->vertices.back().p, kFit.back());
}

TEST_F(Splinedit, JoinAbsorbsTouchingObjects) {
  const Handle a = fitted();
  const Handle l1 = add(doc::Line{{6, 1, 0}, {8, 1, 0}});
  // This line is drawn towards the spline: its end, not its start, touches the first line at (8,
  // 1). Joining therefore has to turn it round, after which the spline ends at (10, 3).
  const Handle l2 = add(doc::Line{{10, 3, 0}, {8, 1, 0}});
  auto r = call({{"handle", hex(a)}, {"option", "join"}, {"handles2", {hex(l1), hex(l2)}}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(*r, (Json{{"handle", hex(a)}, {"joined", 2}}));
  EXPECT_FALSE(entity(l1));
  EXPECT_FALSE(entity(l2));
  // Without handles2 the selection is joined.
  const Handle l3 = add(doc::Line{{10, 3, 0}, {12, 3, 0}});
  set_selection(s, {l3});
  r = call({{"handle", hex(a)}, {"option", "join"}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ((*r)["joined"], 1);
  // A closed spline has no free end to attach to, so the call is refused whatever the other object
  // is.
  const Handle closed = add(geom::spline_through_points(kFit, true, {}));
  EXPECT_EQ(call_error({{"handle", hex(closed)}, {"option", "join"}, {"handles2", {hex(a)}}}),
            "Cannot join to a closed spline.");
}

TEST_F(Splinedit, CommandPicksASplineAndLeavesByEnter) {
  const Handle line = add(doc::Line{{0, -5, 0}, {6, -5, 0}});
  (void)line;
  type("splinedit");
  EXPECT_EQ(prompt_text(), "Select spline");
  enter();
  EXPECT_FALSE(running());

  const Handle a = add(geom::spline_from_control_points(kFit, 3));
  type("splinedit");
  // The pick hits the line below. A wrong object is only echoed and the command goes on asking, so
  // the next pick can still choose the spline.
  point(3, -5);
  EXPECT_EQ(last_echo(), "Object selected is not a spline.");
  point(0, 0);
  EXPECT_EQ(prompt_text(), "Enter an option");
  // The picked spline is the selection while the command runs, and leaving the command clears it
  // again.
  EXPECT_EQ(s.current_document()->selection, std::vector<Handle>{a});
  // No fit data: the word is not offered and the request is only echoed.
  auto words = active_prompt(s)->keywords;
  EXPECT_EQ(std::find(words.begin(), words.end(), "Fit data"), words.end());
  type("f");
  EXPECT_EQ(prompt_text(), "Enter an option");
  EXPECT_EQ(last_echo(), "The spline has no fit data.");
  enter();
  EXPECT_FALSE(running());
  EXPECT_TRUE(s.current_document()->selection.empty());
}

// Every edit of the running command can be taken back singly, latest first. An Undo with none left
// is only echoed and the command keeps running.
TEST_F(Splinedit, CommandUndoTakesBackEditsOneByOne) {
  const Handle a = fitted();
  const Spline original = spline(a);
  type("splinedit");
  point(0, 0);
  key("Reverse");
  const Spline reversed = spline(a);
  key("Close");
  key("Open");
  // Close followed by Open does not give back the earlier spline, so Undo has to restore the state
  // before each edit rather than apply the opposite edit.
  EXPECT_NE(spline(a), reversed);
  key("Undo");
  EXPECT_TRUE(spline(a).closed);
  key("Undo");
  EXPECT_EQ(spline(a), reversed);
  key("Undo");
  EXPECT_EQ(spline(a), original);
  key("Undo");
  EXPECT_EQ(last_echo(), "All edits have been undone.");
  EXPECT_TRUE(running());
  // The edits of one run are one step of the drawing's undo history.
  key("Reverse");
  key("Close");
  enter();
  EXPECT_FALSE(running());
  // Makes sure that the run did change the spline; otherwise the check after "u" would prove
  // nothing.
  ASSERT_NE(spline(a), original);
  type("u");
  EXPECT_EQ(spline(a), original);
}

// A join changes several objects, so its Undo must bring back the absorbed line under its old
// handle as well as the spline's former shape.
TEST_F(Splinedit, CommandUndoOfAJoinPutsTheObjectsBack) {
  const Handle a = fitted();
  const Spline original = spline(a);
  const Handle l1 = add(doc::Line{{6, 1, 0}, {8, 1, 0}});
  type("splinedit");
  point(0, 0);
  key("Join");
  EXPECT_EQ(prompt_text(), "Select objects to join to the spline");
  (void)submit_input(s, CommandInput::handles({l1}));
  // Enter ends the selection of objects and starts the join.
  enter();
  EXPECT_EQ(last_echo(), "1 object(s) joined into the spline");
  EXPECT_FALSE(entity(l1));
  EXPECT_EQ(prompt_text(), "Enter an option");
  key("Undo");
  ASSERT_TRUE(entity(l1));
  EXPECT_EQ(*entity(l1)->kind.get_if<doc::Line>(), (doc::Line{{6, 1, 0}, {8, 1, 0}}));
  EXPECT_EQ(spline(a), original);
}

TEST_F(Splinedit, FitDataStepsAddChainMoveWalkAndTangents) {
  const Handle a = fitted();
  type("splinedit");
  point(0, 0);
  key("Fit data");
  EXPECT_EQ(prompt_text(), "Enter a fit data option");
  key("Add");
  // The first pick only chooses the point to insert after, here index 1. The next two go in at 2
  // and 3, so the new points keep the order in which they were given.
  point(2, 1);  // the existing fit point
  point(2.5, 2);
  point(3, 2);  // chains after the point just added
  EXPECT_EQ(spline(a).fit, (std::vector<Vec2>{{0, 0}, {2, 1}, {2.5, 2}, {3, 2}, {4, 0}, {6, 1}}));
  // Two Enters lead from the chain back to the fit data menu.
  enter();
  enter();
  EXPECT_EQ(prompt_text(), "Enter a fit data option");

  type("m");  // typed letters name the menu words
  EXPECT_EQ(prompt_line_text(*active_prompt(s)), "Specify new location or [Next/Previous/Select point/eXit] <N>:");
  type("p");  // Previous wraps from the first to the last
  // Moving leaves the same point current: after the last one is moved, Next goes to the first.
  point(6, 3);
  EXPECT_EQ(spline(a).fit.back(), (Vec2{6, 3}));
  key("Next");  // wraps back to the first
  point(0, -1);
  EXPECT_EQ(spline(a).fit.front(), (Vec2{0, -1}));
  key("Select point");
  EXPECT_EQ(prompt_text(), "Specify fit point");
  // After "Select point" one input chooses and the next one moves: (4.1, 0) is nearest to the fit
  // point (4, 0) at index 4, and (4, -2) is its new location.
  point(4.1, 0);
  point(4, -2);
  EXPECT_EQ(spline(a).fit[4], (Vec2{4, -2}));
  type("x");
  EXPECT_EQ(prompt_text(), "Enter a fit data option");

  key("Tangents");
  point(0, -1);  // on the first fit point itself
  EXPECT_EQ(last_echo(), "The tangent needs a point away from the end point.");
  EXPECT_EQ(prompt_text(), "Specify start tangent");
  // The direction runs from the first fit point, which now lies at (0, -1), to the given point:
  // (0, 2), stored as the unit vector (0, 1). Enter then leaves the end tangent unset.
  point(0, 1);
  enter();
  EXPECT_EQ(prompt_text(), "Enter a fit data option");
  ASSERT_TRUE(spline(a).fit_opts.start_tangent);
  EXPECT_EQ(*spline(a).fit_opts.start_tangent, (Vec2{0, 1}));
  EXPECT_FALSE(spline(a).fit_opts.end_tangent);
}

// A refused value leaves its prompt waiting, so each wrong entry below can be followed directly by
// a right one.
TEST_F(Splinedit, VertexStepsAndTypedValues) {
  const Handle a = add(geom::spline_from_control_points({{0, 0}, {2, 2}, {4, 0}, {6, 2}, {8, 0}}, 3));
  type("splinedit");
  point(0, 0);
  key("Edit vertex");
  key("Move");
  key("Next");
  point(2, 5);
  EXPECT_EQ(spline(a).control[1], (Vec2{2, 5}));
  key("Select point");
  EXPECT_EQ(prompt_text(), "Specify control point");
  // This pick chooses the control point at index 4; the next point moves it.
  point(8, 0);
  point(8, -1);
  EXPECT_EQ(spline(a).control[4], (Vec2{8, -1}));
  key("eXit");
  key("Weight");
  // The walk begins again at the first control point although Move ended on the last, and a spline
  // without stored weights shows 1 as the current weight.
  EXPECT_EQ(prompt_line_text(*active_prompt(s)), "Enter new weight (current = 1.0000) or [Next/Previous/Select point/eXit] <N>:");
  type("0");
  EXPECT_EQ(last_echo(), "Requires a positive weight.");
  type("2");
  EXPECT_EQ(spline(a).weights[0], 2.0);
  key("eXit");
  key("Elevate order");
  type("30");  // a whole number, but beyond what a spline takes
  EXPECT_EQ(last_echo(), "Requires an order between 4 and 26.");
  type("2.5");
  EXPECT_EQ(last_echo(), "Requires a whole number.");
  type("5");
  EXPECT_EQ(spline(a).degree, 4u);
  EXPECT_EQ(prompt_text(), "Enter a vertex editing option");
  type("q");
  EXPECT_EQ(last_echo(), "Invalid option keyword.");
  enter();
  key("convert to Polyline");
  type("100");
  EXPECT_EQ(last_echo(), "Requires an integer between 0 and 99.");
  // Read before the conversion, because afterwards the handle no longer names a spline.
  const std::size_t controls = spline(a).control.size();
  // The typed precision is rounded, here to 3, unlike the order above, where a fraction is
  // refused. That gives 3 segments for each control point and one end vertex, and the conversion
  // ends the command.
  type("2.6");
  EXPECT_FALSE(running());
  const doc::LwPolyline* pl = entity(a)->kind.get_if<doc::LwPolyline>();
  ASSERT_TRUE(pl);
  EXPECT_EQ(pl->vertices.size(), 3 * controls + 1);
}

}  // namespace
}  // namespace quodra::engine
