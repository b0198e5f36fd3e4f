// The structured grip commands and the hot-grip command, driven through a session.
#include <cmath>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/cmd/grip/hot_grip_command.h"
#include "engine/grips/grip_dimensions.h"
#include "engine/session/operations.h"

namespace quodra::engine {
namespace {

using doc::Handle;

// Drives the grip commands against a fresh session holding one new drawing, rebuilt for each test.
// Geometry is put straight into the drawing, then either a structured command runs through `call`
// or a hot-grip edit is fed one input at a time, and the result is read back from the drawing, the
// echo history or the undo steps. The inputs of a hot-grip edit share the session's running
// command, so their order matters, and a loop must end or cancel that command before its next
// round.
struct GripFixture : ::testing::Test {
  Session s = new_session();
  void SetUp() override { new_drawing_document(s, false); }
  // Dereferences the current document unchecked, so it, and the helpers built on it, can be used
  // only while `s.current` names an open document.
  DocumentSlot& doc() { return *s.current_document(); }
  // Adds to model space through the document layer instead of a command, so the setup doesn't
  // depend on the handlers under test. The result is dereferenced unchecked: pass only geometry
  // that `add_entity` accepts.
  Handle add(doc::EntityKind k, std::string layer = "0") {
    doc::Drawing& d = doc::drawing_make_mut(doc().drawing);
    doc::Common c = doc::default_common();
    c.layer = std::move(layer);
    return *doc::add_entity(d, doc::Space::model(), c, std::move(k));
  }
  Handle line(double ax, double ay, double bx, double by, std::string layer = "0") {
    return add(doc::Line{{ax, ay, 0}, {bx, by, 0}}, std::move(layer));
  }
  // The layer is ensured first so that the loop has one to lock. Objects may be put on the layer
  // before or after this call; the tests do both.
  void lock_layer(const std::string& name) {
    doc::Drawing& d = doc::drawing_make_mut(doc().drawing);
    doc::ensure_layer(d, name);
    for (doc::Layer& l : d.layers)
      if (l.name == name) l.locked = true;
  }
  // Returns a copy, so a value read before a command doesn't change with the drawing. The handle
  // must exist.
  doc::EntityKind geometry(Handle h) { return (*doc::entity_by_handle(*doc().drawing, h))->kind; }
  // The handle must be that of a line, since `get_if` is dereferenced unchecked. The temporary
  // lives until the returned line has been copied out of it.
  doc::Line line_of(Handle h) { return *geometry(h).get_if<doc::Line>(); }
  HandlerResult call(std::string_view id, const Json& args) { return run_command_handler(s, id, args); }
  std::string hex(Handle h) { return doc::handle_hex(h); }
  // Gives an empty string before the first echo, because `back()` on an empty history is
  // undefined.
  std::string last_echo() { return s.history.empty() ? "" : s.history.back(); }
};

TEST_F(GripFixture, ArgumentErrors) {
  Handle l = line(0, 0, 10, 0);
  struct Case {
    std::string_view id;
    Json args;
    std::string message;
  };
  // The first three rows add one argument at a time, so each reaches the next check. A line has
  // grips 0 to 2 (start, middle, end), which makes 3 the first bad index. An `option` may be a
  // name or an object with one null-valued key: a non-null value, two keys or other letter case is
  // refused as unknown, while `"toArc"` and `{"toArc": null}` are both understood and fail only
  // because a line has no such option.
  const Case cases[] = {
      {"grip.stretch", Json::object(), "`handle` is required"},
      {"grip.stretch", {{"handle", hex(l)}}, "`index` (grip number) is required"},
      {"grip.stretch", {{"handle", hex(l)}, {"index", 0}}, "`to` ([x, y]) is required"},
      {"grip.stretch", {{"handle", hex(l)}, {"index", 3}, {"to", {1, 1}}}, "no such grip, or the result would be degenerate"},
      {"grip.stretch", {{"grips", 5}}, "`grips` must be an array of [handle, index] pairs"},
      {"grip.stretch", {{"grips", Json::array({Json::array({hex(l)})})}}, "`grips`: [\"" + hex(l) + "\"] is not a [handle, index] pair"},
      {"grip.stretch", {{"grips", Json::array()}}, "`grips` is empty"},
      {"grip.rotate", {{"handles", Json::array()}}, "`base` or `baseHandle` + `index` is required"},
      {"grip.rotate", {{"handles", {hex(l)}}, {"index", 7}}, "no such grip"},
      {"grip.scale", {{"base", {0, 0}}, {"factor", 0}, {"handles", {hex(l)}}}, "factor must be positive"},
      {"grip.scale", {{"base", {0, 0}}, {"to", {0, 0}}, {"handles", {hex(l)}}}, "scale factor would be zero"},
      {"grip.mirror", {{"base", {1, 1}}, {"to", {1, 1}}, {"handles", {hex(l)}}}, "the mirror line needs two distinct points"},
      {"grip.option", {{"handle", hex(l)}, {"index", 0}, {"option", "bend"}}, "`option` must be addVertex, removeVertex, toArc, toLine, lengthen or radius"},
      {"grip.option", {{"handle", hex(l)}, {"index", 0}, {"option", {{"toArc", 1}}}}, "`option` must be addVertex, removeVertex, toArc, toLine, lengthen or radius"},
      {"grip.option", {{"handle", hex(l)}, {"index", 0}, {"option", {{"toArc", nullptr}, {"toLine", nullptr}}}}, "`option` must be addVertex, removeVertex, toArc, toLine, lengthen or radius"},
      {"grip.option", {{"handle", hex(l)}, {"index", 0}, {"option", "ToArc"}}, "`option` must be addVertex, removeVertex, toArc, toLine, lengthen or radius"},
      {"grip.option", {{"handle", hex(l)}, {"index", 0}, {"option", {{"toArc", nullptr}}}, {"to", {1, 1}}}, "that option doesn't apply to this grip, or the result would be degenerate"},
      {"grip.option", {{"handle", hex(l)}, {"index", 0}, {"option", "toArc"}, {"to", {1, 1}}}, "that option doesn't apply to this grip, or the result would be degenerate"},
      {"grip", Json::object(), "GRIP is interactive; use grip.stretch, grip.move, grip.rotate, grip.scale or grip.mirror"},
  };
  for (const Case& c : cases) {
    auto r = call(c.id, c.args);
    // Must be an ASSERT: reading `error()` from a result that holds a value is undefined.
    ASSERT_FALSE(r.has_value()) << c.id << " " << c.args.dump();
    // Looks for the message anywhere in the text, so wording around it doesn't fail the row.
    EXPECT_NE(r.error().text().find(c.message), std::string::npos) << c.args.dump() << ": " << r.error().text();
  }
}

TEST_F(GripFixture, SharedEndpointFollowsOnlyForListedObjects) {
  Handle a = line(0, 0, 10, 0);
  Handle b = line(10, 0, 10, 10);
  // Only the handle itself is listed: the other line stays.
  ASSERT_TRUE(call("grip.stretch", {{"handle", hex(a)}, {"index", 2}, {"to", {12, 2}}}));
  EXPECT_EQ(line_of(b).a, (geom::Vec3{10, 0, 0}));
  // Puts the end of `a` back on (10, 0). Left at (12, 2) it would no longer coincide with the
  // start of `b`, and the next call would have nothing to carry along.
  ASSERT_TRUE(call("grip.stretch", {{"handle", hex(a)}, {"index", 2}, {"to", {10, 0}}}));
  auto r = call("grip.stretch", {{"handles", {hex(a), hex(b)}}, {"index", 2}, {"to", {12, 2}}});
  ASSERT_TRUE(r) << r.error().text();
  // The reply lists the object that only followed as well as the one that was dragged.
  EXPECT_EQ((*r)["handles"], (Json{hex(a), hex(b)}));
  EXPECT_EQ(line_of(a).b, (geom::Vec3{12, 2, 0}));
  EXPECT_EQ(line_of(b).a, (geom::Vec3{12, 2, 0}));
  EXPECT_EQ(doc().undo.steps.back().label, "Grip Stretch");
}

TEST_F(GripFixture, MoveRotateScaleMirrorAndCopies) {
  Handle l = line(1, 0, 2, 0);
  // The calls below that name no handle act on this selection. Each step starts from the geometry
  // the one before it left, so their order can't be changed.
  doc().selection = {l};
  // index with mode "MOVE": the objects move by `to` minus the grip's position.
  ASSERT_TRUE(call("grip.move", {{"mode", "MOVE"}, {"index", 0}, {"to", {1, 5}}}));
  EXPECT_EQ(line_of(l).a, (geom::Vec3{1, 5, 0}));
  // index without mode stretches.
  ASSERT_TRUE(call("grip.move", {{"handle", hex(l)}, {"index", 0}, {"to", {0, 5}}}));
  EXPECT_EQ(line_of(l).a, (geom::Vec3{0, 5, 0}));
  // The displacement is `to` minus `base`, here (0, 10). The copy's start goes from (0, 5) to (0,
  // 15) while the original stays.
  auto copy = call("grip.move", {{"base", {0, 0}}, {"to", {0, 10}}, {"copy", true}});
  ASSERT_TRUE(copy);
  ASSERT_EQ((*copy)["handles"].size(), 1u);
  EXPECT_EQ(line_of(l).a, (geom::Vec3{0, 5, 0}));
  Handle c = *doc::parse_hex_handle((*copy)["handles"][0].get<std::string>());
  EXPECT_EQ(line_of(c).a, (geom::Vec3{0, 15, 0}));

  // The angle is in degrees, counterclockwise. The far end (2, 5) lies (2, 0) from the base, which
  // turns to (0, 2) and gives (0, 7).
  ASSERT_TRUE(call("grip.rotate", {{"base", {0, 5}}, {"angle", 90}}));
  EXPECT_NEAR(line_of(l).b.x, 0.0, 1e-12);
  EXPECT_NEAR(line_of(l).b.y, 7.0, 1e-12);
  // The far end (0, 7) is 2 above the base, so factor 2 puts it 4 above, at (0, 9).
  ASSERT_TRUE(call("grip.scale", {{"base", {0, 5}}, {"factor", 2}}));
  EXPECT_NEAR(line_of(l).b.y, 9.0, 1e-12);
  // The two points give the vertical line x = -1, so x = 0 lands on -2.
  ASSERT_TRUE(call("grip.mirror", {{"base", {-1, 0}}, {"to", {-1, 1}}}));
  EXPECT_NEAR(line_of(l).b.x, -2.0, 1e-12);
}

TEST_F(GripFixture, SeveralGripsLockedAndCapped) {
  lock_layer("L");
  Handle locked = line(0, 0, 1, 0, "L");
  // The explicit `Json::array` calls are needed: the JSON library turns a braced list of pairs
  // that each start with a string into an object, which the command refuses.
  auto r = call("grip.stretch", {{"grips", Json::array({Json::array({hex(locked), 0})})}, {"delta", {1, 1}}});
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().text().find("no grip could be stretched (locked, missing, or the result would be degenerate)"),
            std::string::npos)
      << r.error().text();
  // The one-grip form names the lock as the reason, where the `grips` form gives one message for
  // several causes.
  auto single = call("grip.stretch", {{"handle", hex(locked)}, {"index", 0}, {"to", {1, 1}}});
  EXPECT_EQ(single.error().text(), "The object is on a locked layer.");

  // 1001 pairs: the last one, on a line of its own, is beyond the first 1000.
  Handle a = line(0, 0, 1, 0);
  // Shares no point with `a`, so it could move only through its own pair and not by following a
  // coincident grip.
  Handle far = line(50, 50, 60, 50);
  Json pairs = Json::array();
  // `pairs` is already an array, so the braced pair is appended as a two-element array and not
  // read as a key and value.
  for (int i = 0; i < 1000; ++i) pairs.push_back({hex(a), 0});
  pairs.push_back({hex(far), 0});
  auto many = call("grip.stretch", {{"grips", pairs}, {"delta", {0, 1}}, {"handles", Json::array()}});
  ASSERT_TRUE(many) << many.error().text();
  // A thousand pairs on one object still give its handle once. The dropped pair raises no error;
  // its object is just not among the handles.
  EXPECT_EQ((*many)["handles"], (Json{hex(a)}));
  EXPECT_EQ(line_of(far).a, (geom::Vec3{50, 50, 0}));
}

TEST_F(GripFixture, OptionAddsAPolylineVertex) {
  doc::LwPolyline pl;
  pl.vertices = {{{0, 0}}, {{10, 0}}};
  Handle h = add(pl);
  // Polyline grips alternate between vertices and segments, so grip 1 belongs to the segment
  // between vertices 0 and 1. Two vertices become three.
  auto r = call("grip.option", {{"handle", hex(h)}, {"index", 1}, {"option", "addVertex"}, {"to", {5, 3}}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(geometry(h).get_if<doc::LwPolyline>()->vertices.size(), 3u);
}

// A vertex option on a hot grip: a grip whose object is gone, or no grip at all, is
// refused with the degenerate-object message rather than read past its end; a locked
// object is refused by name; a missing object has no grip points.
TEST_F(GripFixture, HotGripOptionRefusals) {
  doc::LwPolyline pl;
  pl.vertices = {{{0, 0}}, {{10, 0}}};
  const Handle h = add(pl, "L");
  // The drawing holds a single added object, so this handle belongs to none.
  const Handle gone{0xFFFF};
  EXPECT_EQ(apply_grip_option({}, s, GripAction::AddVertex, geom::Vec2{5, 3}, std::nullopt).error().text(),
            "That would make a degenerate object.");
  EXPECT_EQ(apply_grip_option({{gone, 0}}, s, GripAction::AddVertex, geom::Vec2{5, 3}, std::nullopt).error().text(),
            "That would make a degenerate object.");
  EXPECT_EQ(current_grip_points(s, gone).error().text(), "no such object");
  // Two vertices and the open segment between them make three grips.
  EXPECT_EQ(current_grip_points(s, h)->size(), 3u);
  lock_layer("L");
  // This is the segment grip on which the same option works in an unlocked drawing, so the lock is
  // what stops it here.
  EXPECT_EQ(apply_grip_option({{h, 1}}, s, GripAction::AddVertex, geom::Vec2{5, 3}, std::nullopt).error().text(),
            "The object is on a locked layer.");
  std::vector<DrawingPtr> none;
  EXPECT_EQ(hot_grip_undo(s, none).error().text(), "Nothing to undo.");
}

// The edit step alone: without a transform a non-stretch mode refuses, and once the
// document is gone the step fails instead of reading a missing drawing.
TEST_F(GripFixture, HotGripCommitNeedsATransformAndADocument) {
  const Handle a = line(0, 0, 10, 0);
  // Builds the edit state without starting a command, so the commit can be called directly and
  // with a transform of the test's choosing.
  auto state = hot_grips_from(s, {{a, 0}});
  ASSERT_TRUE(state);
  EXPECT_EQ(state->base, (geom::Vec2{0, 0}));
  state->mode = GripMode::Move;
  EXPECT_EQ(commit_hot_grip_edit(*state, s, {5, 5}, std::nullopt).error().text(), "Invalid point.");
  EXPECT_EQ(line_of(a).a, (geom::Vec3{0, 0, 0}));
  // The base is the grip at (0, 0), so the move to (5, 5) shifts the whole line by (5, 5).
  ASSERT_EQ(commit_hot_grip_edit(*state, s, {5, 5}, hot_grip_transform(*state, {5, 5})), Step::Done);
  EXPECT_EQ(line_of(a).a, (geom::Vec3{5, 5, 0}));
  // One past the last index means no current document. `doc()` and `line_of` must not be used from
  // here on.
  s.current = s.documents.size();
  const StepResult none = commit_hot_grip_edit(*state, s, {1, 1}, hot_grip_transform(*state, {1, 1}));
  ASSERT_FALSE(none);
  EXPECT_TRUE(std::holds_alternative<CommandError::NoActiveDocument>(none.error().v));
}

// Hot grips: typed and picked input through the session.
TEST_F(GripFixture, HotGripPickStretchAndOneUndoStep) {
  Handle a = line(0, 0, 10, 0);
  Handle b = line(10, 0, 10, 10);
  doc().selection = {a, b};
  ASSERT_TRUE(submit_typed_line(s, "grip"));
  EXPECT_NE(prompt_line(s).find("Select grip:"), std::string::npos) << prompt_line(s);
  // The nearest grips are the midpoints (5, 0) and (10, 5). A miss is only echoed: the submit
  // succeeds and the prompt stays open for another pick.
  ASSERT_TRUE(submit_input(s, CommandInput::point(5, 5)));
  EXPECT_EQ(last_echo(), "No grip of a selected object there.");
  ASSERT_TRUE(submit_input(s, CommandInput::point(10, 0)));  // both lines' end points
  // A repeated pick must keep the grips hot. If it switched them off, Enter would end the command
  // instead of opening the Stretch prompt.
  ASSERT_TRUE(submit_input(s, CommandInput::point(10, 0)));  // the same grips again
  ASSERT_TRUE(submit_input(s, CommandInput::enter()));
  EXPECT_EQ(last_echo(), "** STRETCH **");
  EXPECT_NE(prompt_line(s).find("** STRETCH ** Specify stretch point"), std::string::npos);
  // Counted just before the edit, so the check below sees only the steps the stretch adds: one for
  // both lines together.
  std::size_t steps = doc().undo.steps.size();
  ASSERT_TRUE(submit_input(s, CommandInput::point(12, 1)));
  EXPECT_FALSE(s.running);
  EXPECT_EQ(line_of(a).b, (geom::Vec3{12, 1, 0}));
  EXPECT_EQ(line_of(b).a, (geom::Vec3{12, 1, 0}));
  ASSERT_EQ(doc().undo.steps.size(), steps + 1);
  EXPECT_EQ(doc().undo.steps.back().label, "Grip Edit");

  // Enter at "Select grip" with no hot grip ends without a change.
  ASSERT_TRUE(submit_typed_line(s, "grip"));
  ASSERT_TRUE(submit_input(s, CommandInput::enter()));
  EXPECT_FALSE(s.running);
}

// The dimensions offered while one grip is stretched, as DYNDIVIS and DYNDIGRIP pick them.
TEST_F(GripFixture, StretchedGripOffersItsDynamicDimensions) {
  using D = DynamicDimension;
  // A 3-4-5 triangle, so the length is exactly 5 and the angle is atan2(4, 3).
  const Handle l = line(0, 0, 3, 4);
  const Handle point_line = line(2, 2, 2, 2);
  const Handle c = add(doc::Circle{{1, 1, 0}, 2});
  doc::LwPolyline open;
  // The bulge makes the first segment an arc. The closed variant below clears it, so that its
  // segments are all straight.
  open.vertices = {{{0, 0}, 0.5}, {{4, 0}}, {{4, 3}}};
  const Handle pl = add(open);
  doc::LwPolyline closed = open;
  closed.vertices[0].bulge = 0;
  closed.closed = true;
  const Handle cl = add(closed);
  const double a = std::atan2(4, 3);
  struct Case {
    Handle h;
    std::size_t grip;
    // Limits how many of the allowed dimensions are offered: 0 gives the first, 1 the first two, 2
    // all of them.
    std::uint8_t divis;
    // A bit mask in which kind k needs bit 1 << k: 4 | 8 allows kinds 2 and 3, 16 only kind 4, and
    // 31 all five.
    std::uint32_t digrip;
    std::vector<D> want;
  };
  // Each expected entry is anchor, value, kind. The anchor is the fixed point measured from: the
  // line's other end, the circle's centre or a neighbouring vertex. Angles run from the anchor to
  // the grip in radians, so dragging the start of `l` gives the opposite direction, a + pi.
  const std::vector<Case> cases = {
      {l, 2, 2, 31, {{{0, 0}, 5, 0}, {{0, 0}, 5, 1}, {{0, 0}, a, 2}, {{0, 0}, a, 3}}},
      {l, 2, 0, 31, {{{0, 0}, 5, 0}}},
      {l, 2, 1, 31, {{{0, 0}, 5, 0}, {{0, 0}, 5, 1}}},
      {l, 0, 2, 4 | 8, {{{3, 4}, a + geom::kPi, 2}, {{3, 4}, a + geom::kPi, 3}}},
      {l, 1, 2, 31, {}},           // the midpoint moves the whole line
      {point_line, 2, 2, 31, {}},  // the other end lies on the grip
      {c, 0, 2, 31, {}},
      {c, 2, 1, 31, {{{1, 1}, 2, 4}, {{1, 1}, 2, 1}}},
      {c, 2, 2, 16, {{{1, 1}, 2, 4}}},
      // An open polyline's first vertex has only its next vertex, and the arc from it
      // leaves its second vertex only the straight way on.
      {pl, 0, 2, 3, {}},
      {pl, 2, 2, 3, {{{4, 3}, 3, 0}, {{4, 3}, 3, 1}}},
      {pl, 3, 2, 31, {}},  // a segment grip
      // A closed polyline's first vertex also measures from its last.
      {cl, 0, 2, 1, {{{4, 3}, 5, 0}, {{4, 0}, 4, 0}}},
  };
  for (const Case& k : cases) {
    s.settings.dyndivis = k.divis;
    s.settings.dyndigrip = k.digrip;
    ASSERT_TRUE(start_hot_grip_editing(s, {{k.h, k.grip}}));
    const std::vector<D> got = grip_dynamic_dimensions(s);
    // Stops on a size mismatch, since the loop below indexes both lists.
    ASSERT_EQ(got.size(), k.want.size()) << k.h.value << " grip " << k.grip;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].kind, k.want[i].kind) << k.h.value << " " << i;
      EXPECT_NEAR(got[i].value, k.want[i].value, 1e-12) << k.h.value << " " << i;
      EXPECT_NEAR(geom::length(got[i].anchor - k.want[i].anchor), 0, 1e-12) << k.h.value << " " << i;
    }
    // Drops the edit without changing geometry that later rows use again, and leaves no command
    // running for the next start.
    cancel_command(s);
  }

  // None without dynamic input, in another mode, with two hot grips or without a command.
  s.settings.dyndivis = 2;
  s.settings.dyndigrip = 31;
  ASSERT_TRUE(start_hot_grip_editing(s, {{l, 2}}));
  // Four dimensions here are the baseline: each empty result below then comes from the one
  // condition changed.
  ASSERT_EQ(grip_dynamic_dimensions(s).size(), 4u);
  s.settings.dynmode = false;
  EXPECT_TRUE(grip_dynamic_dimensions(s).empty());
  // Switched back on so that the next check fails on the mode alone.
  s.settings.dynmode = true;
  ASSERT_TRUE(submit_input(s, CommandInput::enter()));  // ** MOVE **
  EXPECT_TRUE(grip_dynamic_dimensions(s).empty());
  cancel_command(s);
  ASSERT_TRUE(start_hot_grip_editing(s, {{l, 2}, {c, 2}}));
  EXPECT_TRUE(grip_dynamic_dimensions(s).empty());
  cancel_command(s);
  EXPECT_TRUE(grip_dynamic_dimensions(s).empty());
}

TEST_F(GripFixture, HotGripModeCycleCopiesAndUndo) {
  Handle l = line(0, 0, 10, 0);
  doc().selection = {l};
  // Without a grip there is nothing to edit.
  auto none = start_hot_grip_editing(s, {});
  ASSERT_FALSE(none.has_value());
  EXPECT_EQ(none.error().text(), "no grip");
  EXPECT_FALSE(s.running.has_value());
  ASSERT_TRUE(start_hot_grip_editing(s, {{l, 0}}));
  EXPECT_EQ(last_echo(), "** STRETCH **");
  std::vector<std::string> labels;
  // Enter steps through the modes in a fixed ring, so the fifth one is back at Stretch.
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(submit_input(s, CommandInput::enter()));
    labels.push_back(last_echo());
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"** MOVE **", "** ROTATE **", "** SCALE **", "** MIRROR **",
                                               "** STRETCH **"}));
  ASSERT_TRUE(submit_input(s, CommandInput::enter()));  // Move
  // Changing mode is not an edit, so there is nothing to take back yet.
  ASSERT_TRUE(submit_input(s, CommandInput::keyword("Undo")));
  EXPECT_EQ(last_echo(), "Nothing to undo.");
  // With Copy on, a point adds a copy and the command keeps running. Two points make three objects
  // with the original.
  ASSERT_TRUE(submit_input(s, CommandInput::keyword("Copy")));
  ASSERT_TRUE(submit_input(s, CommandInput::point(0, 5)));
  ASSERT_TRUE(submit_input(s, CommandInput::point(0, 10)));
  EXPECT_EQ(doc().drawing->model.count(), 3u);
  // Takes back only the latest copy and keeps the command running.
  ASSERT_TRUE(submit_input(s, CommandInput::keyword("Undo")));
  EXPECT_EQ(doc().drawing->model.count(), 2u);
  // Once a copy has been made, Enter ends the command instead of moving on to the next mode.
  ASSERT_TRUE(submit_input(s, CommandInput::enter()));  // finishes with one copy
  EXPECT_FALSE(s.running);
  EXPECT_EQ(doc().drawing->model.count(), 2u);
}

// A typed relative point counts from the picked grip, not from the last point drawn.
TEST_F(GripFixture, HotGripRelativePointCountsFromThePickedGrip) {
  // Both forms mean an offset of (0, 10), one in coordinates and one as distance and angle. From
  // the grip that gives (130, 70); from the last point it would give (150, 70).
  for (const char* typed : {"@0,10", "@10<90"}) {
    Handle l = line(130, 60, 150, 60);
    s.last_point = {150, 60, 0};  // where LINE 130,60 @20,0 leaves it
    ASSERT_TRUE(start_hot_grip_editing(s, {{l, 0}}));
    ASSERT_TRUE(submit_typed_line(s, typed));
    EXPECT_FALSE(s.running) << typed;
    EXPECT_NEAR(line_of(l).a.x, 130, 1e-9) << typed;
    EXPECT_NEAR(line_of(l).a.y, 70, 1e-9) << typed;
    EXPECT_EQ(line_of(l).b, (geom::Vec3{150, 60, 0})) << typed;
  }
}

TEST_F(GripFixture, HotGripRotateReferenceAndTypedValues) {
  Handle l = line(0, 0, 10, 0);
  ASSERT_TRUE(start_hot_grip_editing(s, {{l, 0}}));
  ASSERT_TRUE(submit_input(s, CommandInput::enter()));  // Move
  ASSERT_TRUE(submit_input(s, CommandInput::text("1.5")));
  EXPECT_EQ(last_echo(), "Requires a point or an option keyword.");
  ASSERT_TRUE(submit_input(s, CommandInput::enter()));  // Rotate
  ASSERT_TRUE(submit_input(s, CommandInput::keyword("Reference")));
  // Enter accepts 0 as the reference angle, so the 90 typed next turns the line by 90 - 0 degrees.
  ASSERT_TRUE(submit_input(s, CommandInput::enter()));  // reference 0
  ASSERT_TRUE(submit_input(s, CommandInput::text("90")));
  EXPECT_FALSE(s.running);
  EXPECT_NEAR(line_of(l).b.x, 0.0, 1e-9);
  EXPECT_NEAR(line_of(l).b.y, 10.0, 1e-9);

  // Mirror with the cursor on the base point is refused.
  ASSERT_TRUE(start_hot_grip_editing(s, {{l, 0}}));
  // Four Enters lead from Stretch to Mirror. The line's start is still at (0, 0), so the point
  // below equals the base and gives no mirror line.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(submit_input(s, CommandInput::enter()));
  ASSERT_TRUE(submit_input(s, CommandInput::point(0, 0)));
  EXPECT_EQ(last_echo(), "Invalid point.");
}

// A number typed at the Stretch, Move or Mirror prompt is refused and changes nothing,
// though the prompt has a base point and the cursor stands away from it; Rotate and
// Scale take it as their value.
TEST_F(GripFixture, HotGripTypedNumberOnlyForRotateAndScale) {
  struct Case {
    // 0 is Stretch, 1 Move, 2 Rotate, 3 Scale and 4 Mirror.
    int enters;  // from Stretch
    const char* typed;
    std::optional<geom::Vec3> end;  // the line's far end afterwards; none: refused
  } cases[] = {{0, "1.5", {}}, {1, "1.5", {}}, {4, "1.5", {}}, {2, "90", geom::Vec3{0, 10, 0}},
               {3, "2", geom::Vec3{20, 0, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.enters);
    Handle l = line(0, 0, 10, 0);
    // Puts the cursor straight above the base. A number wrongly read as a distance towards the
    // cursor would give (0, 1.5) and change the line, which the checks below would catch.
    s.cursor_point = {0, 5};
    ASSERT_TRUE(start_hot_grip_editing(s, {{l, 0}}));
    for (int i = 0; i < c.enters; ++i) ASSERT_TRUE(submit_input(s, CommandInput::enter()));
    ASSERT_TRUE(submit_typed_line(s, c.typed));
    if (!c.end) {
      EXPECT_EQ(last_echo(), "Requires a point or an option keyword.");
      EXPECT_TRUE(s.running);
      EXPECT_EQ(line_of(l).a, (geom::Vec3{0, 0, 0}));
      EXPECT_EQ(line_of(l).b, (geom::Vec3{10, 0, 0}));
      // A refused number leaves the command running, so it is ended here before the next row
      // starts its own.
      ASSERT_TRUE(submit_input(s, CommandInput::keyword("eXit")));
      continue;
    }
    EXPECT_FALSE(s.running);
    EXPECT_NEAR(line_of(l).b.x, c.end->x, 1e-9);
    EXPECT_NEAR(line_of(l).b.y, c.end->y, 1e-9);
  }
}

TEST_F(GripFixture, HotGripScaleByReferencePointsThenUndoTheEdit) {
  Handle l = line(0, 0, 10, 0);
  ASSERT_TRUE(start_hot_grip_editing(s, {{l, 0}}));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(submit_input(s, CommandInput::enter()));  // Scale
  ASSERT_TRUE(submit_input(s, CommandInput::keyword("Reference")));
  ASSERT_TRUE(submit_input(s, CommandInput::point(1, 1)));
  // Equal points give a zero reference length. Only this second point is refused; the first is
  // kept, so (3, 1) then completes a length of 2.
  ASSERT_TRUE(submit_input(s, CommandInput::point(1, 1)));
  EXPECT_EQ(last_echo(), "The two points must differ.");
  ASSERT_TRUE(submit_input(s, CommandInput::point(3, 1)));
  // A click on the base gives no factor: refused like any other click without a transform.
  ASSERT_TRUE(submit_input(s, CommandInput::point(0, 0)));
  EXPECT_EQ(last_echo(), "Invalid point.");
  ASSERT_TRUE(s.running);
  EXPECT_EQ(line_of(l).b, (geom::Vec3{10, 0, 0}));
  // The typed value is the new length, not a factor: 4 over the reference 2 scales by 2 and takes
  // (10, 0) to (20, 0).
  ASSERT_TRUE(submit_input(s, CommandInput::text("4")));
  EXPECT_FALSE(s.running);
  EXPECT_EQ(line_of(l).b, (geom::Vec3{20, 0, 0}));
  auto u = call("u", nullptr);
  ASSERT_TRUE(u) << u.error().text();
  EXPECT_EQ((*u)["undone"], (Json{"Grip Edit"}));
  EXPECT_EQ(line_of(l).b, (geom::Vec3{10, 0, 0}));
}

TEST_F(GripFixture, HotGripVertexOptions) {
  doc::LwPolyline pl;
  pl.vertices = {{{0, 0}}, {{10, 0}}, {{10, 10}}};
  Handle h = add(pl);
  // Vertices have the even grip numbers, so vertex 1 is grip 2.
  ASSERT_TRUE(start_hot_grip_editing(s, {{h, 2}}));  // vertex 1
  auto p = active_prompt(s);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->keywords, (std::vector<std::string>{"Base point", "Copy", "Undo", "Add vertex", "Remove vertex", "eXit"}));
  ASSERT_TRUE(submit_input(s, CommandInput::keyword("Add vertex")));
  EXPECT_EQ(last_echo(), "** ADD VERTEX **");
  // Enter at the Add vertex prompt returns to Stretch and adds nothing, as the final count
  // confirms.
  ASSERT_TRUE(submit_input(s, CommandInput::enter()));
  EXPECT_NE(prompt_line(s).find("** STRETCH ** Specify stretch point"), std::string::npos);
  // Needs no point: it acts at once on the hot vertex and ends the command, leaving two of the
  // three vertices.
  ASSERT_TRUE(submit_input(s, CommandInput::keyword("Remove vertex")));
  EXPECT_FALSE(s.running);
  EXPECT_EQ(geometry(h).get_if<doc::LwPolyline>()->vertices.size(), 2u);
}

}  // namespace
}  // namespace quodra::engine
