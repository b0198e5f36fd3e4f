// ARC and CIRCLE typed at the command line, and their structured calls.
#include <gtest/gtest.h>

#include <cmath>

#include "doc/header_vars.h"
#include "engine/cmd/draw/draw_test_support.h"

namespace quodra::engine {
namespace {

using namespace draw_test;

// Angles are in radians and the arc runs counter-clockwise from start to end, so {kPi, 0} is the
// lower half of a circle and {0, kPi} the upper half.
struct ArcExpect {
  double cx, cy, r, start, end;
};

// Angles are compared as stored, without wrapping, so an arc ending at 2 pi would fail against an
// expected 0 although both name the same direction. The z of the centre must be exactly zero.
void expect_arc(const doc::Arc& a, const ArcExpect& e, const std::string& what) {
  EXPECT_NEAR(a.center.x, e.cx, 1e-9) << what;
  EXPECT_NEAR(a.center.y, e.cy, 1e-9) << what;
  EXPECT_NEAR(a.radius, e.r, 1e-9) << what;
  EXPECT_NEAR(a.start, e.start, 1e-9) << what;
  EXPECT_NEAR(a.end, e.end, 1e-9) << what;
  EXPECT_EQ(a.center.z, 0.0) << what;
}

TEST(ArcCircleCommand, TypedConstructions) {
  struct Case {
    std::vector<std::string> input;
    ArcExpect arc;
  };
  // The radius case measures 5 from the end (2,0) to the pick (2,5). Half the chord is 1, so the
  // centre lies sqrt(25 - 1) above its middle, and 2 * kPi brings the negative atan2 results into
  // the positive range. For arc.sca, the pick (0,-1) lies at -90 degrees from the centre, which
  // becomes a sweep of 270. For arc.scl, a chord of 2 on radius 1 is a full diameter, hence half a
  // turn.
  const Case cases[] = {
      {{"arc", "1,0", "0,1", "-1,0"}, {0, 0, 1, 0, kPi}},
      // Start, End, then Radius picked 5 away from the end: the minor arc.
      {{"arc", "0,0", "e", "2,0", "r", "2,5"}, {1, std::sqrt(24.0), 5, std::atan2(-std::sqrt(24.0), -1) + 2 * kPi,
                                                std::atan2(-std::sqrt(24.0), 1) + 2 * kPi}},
      {{"arc", "c", "0,0", "1,0", "0,1"}, {0, 0, 1, 0, kPi / 2}},
      {{"arc.cse", "0,0", "1,0", "0,1"}, {0, 0, 1, 0, kPi / 2}},
      // The included angle picked is swept counter-clockwise at the centre from the start.
      {{"arc.sca", "1,0", "0,0", "0,-1"}, {0, 0, 1, 0, 3 * kPi / 2}},
      {{"arc.sca", "1,0", "0,0", "90"}, {0, 0, 1, 0, kPi / 2}},
      {{"arc.ser", "0,0", "2,0", "1"}, {1, 0, 1, kPi, 0}},
      {{"arc.scl", "1,0", "0,0", "2"}, {0, 0, 1, 0, kPi}},
  };
  for (const Case& c : cases) {
    Session s = drawing_session();
    type(s, c.input);
    std::vector<doc::Arc> arcs = model_of<doc::Arc>(s);
    // This has to be an ASSERT, because the next line indexes the first element.
    ASSERT_EQ(arcs.size(), 1u) << c.input[0] << " " << c.input[1];
    expect_arc(arcs[0], c.arc, c.input[0] + " " + c.input[1]);
    EXPECT_FALSE(s.running.has_value());
  }
}

TEST(ArcCircleCommand, RefusalsKeepTheStep) {
  Session s = drawing_session();
  // The three points lie on one line, so no arc passes through them. The third answer is dropped
  // and the first two stay, which is why the prompt asks for the end point again.
  type(s, {"arc", "0,0", "1,1", "2,2"});
  EXPECT_EQ(s.history.back(), "Invalid arc or circle for these values.");
  EXPECT_EQ(prompt_line(s), "ARC Specify end point of arc:");
  // Center is a keyword at the first and second steps of the three-point form but not at the
  // third, so here it is refused like any other word.
  type(s, {"c"});
  EXPECT_EQ(s.history.back(), "Point or value required.");
  // The kept points (0,0) and (1,1) now combine with (2,0) into an arc about (1,0) with radius 1.
  type(s, {"2,0"});
  EXPECT_EQ(model_of<doc::Arc>(s).size(), 1u);

  // Enter at the first prompt with nothing to continue from.
  Session empty = drawing_session();
  type(empty, {"arc", ""});
  // The size is asserted first because the next check indexes the entry before the last.
  ASSERT_GE(empty.history.size(), 2u);
  // The echo about the missing line comes from the lookup itself, and the cancel line follows it,
  // so the order of these two entries is part of the check.
  EXPECT_EQ(empty.history[empty.history.size() - 2], "No line or arc to continue.");
  EXPECT_EQ(empty.history.back(), "*Cancel*");
  EXPECT_TRUE(model_entities(empty).empty());

  // A typed word at a distance step, and Enter at a later step, add nothing.
  Session t = drawing_session();
  type(t, {"arc.scl", "1,0", "0,0", "far"});
  EXPECT_EQ(t.history.back(), "Requires numeric distance or a point.");
  // Enter continues from the last segment just at the empty first step of the three-point form. At
  // this step it cancels the command.
  type(t, {""});
  EXPECT_FALSE(t.running.has_value());
  EXPECT_TRUE(model_entities(t).empty());
}

TEST(ArcCircleCommand, ContinuesTangentiallyFromTheLastLine) {
  for (const char* start : {"arc", "arc.continue"}) {
    Session s = drawing_session();
    ASSERT_TRUE(call(s, "line", R"({"points": [[0,0],[10,0]]})").has_value());
    std::vector<std::string> input{start};
    // Plain ARC needs Enter at its first prompt to switch to the continuation, while arc.continue
    // looks up the last segment as soon as it starts.
    if (std::string(start) == "arc") input.push_back("");
    type(s, input);
    EXPECT_EQ(prompt_text(s), "Specify end point of arc (hold Ctrl to switch direction):") << start;
    EXPECT_EQ(s.running->command->name(), "ARC");
    // The line ends at (10,0) heading along +x, so (30,0) lies on the tangent and no arc can reach
    // it. The command stays open and accepts the next point.
    type(s, {"30,0"});
    EXPECT_EQ(s.history.back(), "Invalid end point.") << start;
    type(s, {"20,10"});
    std::vector<doc::Arc> arcs = model_of<doc::Arc>(s);
    ASSERT_EQ(arcs.size(), 1u) << start;
    // An arc leaving (10,0) along +x and ending at (20,10) has its centre at (10,10). It starts at
    // the bottom of that circle, 270 degrees, and ends at 0 degrees.
    expect_arc(arcs[0], {10, 10, 10, 3 * kPi / 2, 0}, start);
  }
  Session empty = drawing_session();
  type(empty, {"arc.continue"});
  EXPECT_FALSE(empty.running.has_value());
  EXPECT_TRUE(model_entities(empty).empty());
}

TEST(ArcCircleCommand, CtrlAtTheLastPickTakesTheOtherArc) {
  struct Case {
    std::vector<std::string> before;
    bool ctrl;
    ArcExpect arc;
  };
  const std::vector<std::string> after_line{"line", "0,0", "10,0", ""};
  // Puts a finished LINE before the given answers, so the continuation has a segment to start
  // from. The empty string closing after_line is the Enter that ends LINE.
  auto then = [&](std::vector<std::string> more) {
    std::vector<std::string> v = after_line;
    v.insert(v.end(), more.begin(), more.end());
    return v;
  };
  // For arc.cse, Ctrl swaps the two ends: the quarter from 0 to 90 degrees becomes the remaining
  // 270 from 90 round to 0. For the continuation the circle about (10,10) stays the same, but the
  // path leaves (10,0) along -x, so it covers the three quarters stored as 0 to 270 degrees.
  const Case cases[] = {
      {{"arc.cse", "0,0", "1,0"}, false, {0, 0, 1, 0, kPi / 2}},
      {{"arc.cse", "0,0", "1,0"}, true, {0, 0, 1, kPi / 2, 0}},
      // The continuation leaves the line's end backwards with Ctrl: the three-quarter arc.
      {then({"arc.continue"}), false, {10, 10, 10, 3 * kPi / 2, 0}},
      {then({"arc.continue"}), true, {10, 10, 10, 0, 3 * kPi / 2}},
      {then({"arc", ""}), true, {10, 10, 10, 0, 3 * kPi / 2}},
  };
  for (const Case& c : cases) {
    const std::string what = c.before.back() + (c.ctrl ? " with Ctrl" : "");
    const std::string last = c.before.front() == "arc.cse" ? "0,1" : "20,10";
    const geom::Vec2 last_point = c.before.front() == "arc.cse" ? geom::Vec2{0, 1} : geom::Vec2{20, 10};
    Session s = drawing_session();
    type(s, c.before);
    ASSERT_TRUE(s.running.has_value()) << what;
    // Ctrl is set after the opening answers and before the preview, because both the preview and
    // the final pick read it from the session at the moment they build the arc.
    s.ctrl_held = c.ctrl;
    // The preview shows the arc the pick will make.
    std::vector<doc::EntityKind> preview = s.running->command->preview(s, last_point);
    ASSERT_FALSE(preview.empty()) << what;
    // The arc is looked for at the back, since the ARC preview may put a line from the base point
    // in front of it.
    ASSERT_TRUE(preview.back().get_if<doc::Arc>()) << what;
    expect_arc(*preview.back().get_if<doc::Arc>(), c.arc, what + " preview");
    type(s, {last});
    std::vector<doc::Arc> arcs = model_of<doc::Arc>(s);
    ASSERT_EQ(arcs.size(), 1u) << what;
    expect_arc(arcs[0], c.arc, what);
  }
}

TEST(ArcCircleCommand, CircleModesReportCircleAndRememberTheRadius) {
  Session s = drawing_session();
  type(s, {"circle.cd", "0,0"});
  EXPECT_EQ(prompt_text(s), "Specify diameter of circle:");
  EXPECT_EQ(s.running->command->name(), "CIRCLE");
  // A zero diameter gives no circle, and the command stays at the diameter step for the next
  // answer.
  type(s, {"0"});
  EXPECT_EQ(s.history.back(), "Invalid arc or circle for these values.");
  // At the diameter step a picked point counts by its distance from the centre, so (10,0) means
  // diameter 10 and radius 5.
  type(s, {"10,0"});
  std::vector<doc::Circle> circles = model_of<doc::Circle>(s);
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_DOUBLE_EQ(circles[0].radius, 5);
  // CIRCLERAD holds the radius even when a diameter was given. The fallback of 0 makes a missing
  // variable fail the check.
  EXPECT_EQ(doc::header_real_or(s.current_document()->drawing->header, "CIRCLERAD", 0), 5);
  type(s, {"circle.3p", "1,1", "1,1", "1,1"});
  EXPECT_EQ(s.history.back(), "Invalid arc or circle for these values.");
}

TEST(ArcCalls, FormsAndMessages) {
  // A null error marks a call that must succeed, and call_error is then expected to return "ok".
  struct Case { const char* id; const char* args; const char* error; };
  // Radius 0 and radius -1 fail with different texts, because the sign is tested before the
  // general check of the finished arc. In the start, center, end form, the end (-3,0) gives only a
  // direction and the radius 1 comes from the start. A chord of 3 cannot fit in a circle of radius
  // 1, whose longest chord is 2, whereas the negative length -1 is accepted.
  const Case cases[] = {
      {"arc", R"({"p1": [1,0], "p2": [0,1], "p3": [-1,0]})", nullptr},
      {"arc", R"({"start": [1,0], "center": [0,0], "end": [-3,0]})", nullptr},
      {"arc", R"({"center": [0,0], "radius": 2, "start": 0, "end": 90})", nullptr},
      {"arc", R"({"center": [0,0], "radius": 0, "start": 0, "end": 90})",
       "invalid parameters for `arc`: these values do not define an arc"},
      {"arc", R"({"center": [0,0], "radius": -1, "start": 0, "end": 90})",
       "invalid parameters for `arc`: `radius` must be positive"},
      {"arc", R"({"p1": [0,0], "p2": [1,1]})",
       "invalid parameters for `arc`: give {p1,p2,p3}, {start,center,end} or {center,radius,start,end}"},
      {"arc", R"({"p1": [0,0], "p2": [1,1], "p3": [2,2]})", "invalid parameters for `arc`: points are collinear"},
      {"arc.sce", R"({"start": [1,0], "center": [0,0], "length": -1})", nullptr},
      {"arc.sce", R"({"start": [1,0], "center": [0,0], "length": 3})",
       "invalid parameters for `arc`: these values do not define an arc"},
      {"arc.ser", R"({"start": [0,0], "end": [2,0], "direction": 90})", nullptr},
      {"arc.ser", R"({"start": [0,0], "end": [2,0]})",
       "invalid parameters for `arc`: start+end needs `angle`, `direction` or `radius`"},
      {"arc.csl", R"({"center": [0,0], "end": [1,0]})",
       "invalid parameters for `arc`: give start with center and/or end (see params)"},
      {"arc.continue", R"({"end": [5,5]})", "invalid parameters for `arc.continue`: no line or arc to continue from"},
      {"arc.continue", R"({"start": [0,0], "direction": 0, "end": [10,0]})",
       "invalid parameters for `arc.continue`: end point is on the tangent line"},
  };
  for (const Case& c : cases) {
    Session s = drawing_session();
    std::string got = call_error(s, c.id, c.args);
    EXPECT_EQ(got, c.error ? c.error : "ok") << c.id << " " << c.args;
    // A refused call must leave the drawing empty, and an accepted one adds exactly one entity.
    EXPECT_EQ(model_entities(s).size(), c.error ? 0u : 1u) << c.args;
  }
  // The end of a continued arc is where the next continuation starts.
  Session s = drawing_session();
  ASSERT_TRUE(call(s, "line", R"({"points": [[0,0],[10,0]]})").has_value());
  ASSERT_TRUE(call(s, "arc.continue", R"({"end": [20,10]})").has_value());
  ASSERT_TRUE(call(s, "arc.continue", R"({"end": [10,20]})").has_value());
  std::vector<doc::Arc> arcs = model_of<doc::Arc>(s);
  ASSERT_EQ(arcs.size(), 2u);
  // The first arc reaches (20,10) heading along +y. Continuing tangentially to (10,20) therefore
  // keeps the centre (10,10) and radius 10, and covers the quarter from 0 to 90 degrees.
  expect_arc(arcs[1], {10, 10, 10, 0, kPi / 2}, "second continuation");
}

TEST(CircleCommand, TypedCircles) {
  struct Case {
    std::vector<std::string> input;
    double cx, cy, r;
  };
  // From (1,2) to (4,6) is 3 across and 4 up, so the radius is 5. After the d keyword the typed 10
  // is a diameter and gives 5. The 2p points (0,0) and (4,0) are the ends of a diameter, so the
  // centre is (2,0).
  const Case cases[] = {
      {{"circle", "1,2", "4,6"}, 1, 2, 5},
      {{"circle", "0,0", "d", "10"}, 0, 0, 5},
      {{"circle", "0,0", "3.5"}, 0, 0, 3.5},
      {{"circle", "2p", "0,0", "4,0"}, 2, 0, 2},
      {{"circle", "3p", "1,0", "0,1", "-1,0"}, 0, 0, 1},
  };
  for (const Case& c : cases) {
    Session s = drawing_session();
    type(s, c.input);
    std::vector<doc::Circle> circles = model_of<doc::Circle>(s);
    ASSERT_EQ(circles.size(), 1u) << c.input[1];
    EXPECT_NEAR(circles[0].center.x, c.cx, 1e-9);
    EXPECT_NEAR(circles[0].center.y, c.cy, 1e-9);
    EXPECT_NEAR(circles[0].radius, c.r, 1e-9);
    // The remembered radius is compared exactly, unlike the geometry above, so these cases need
    // radii that come out without rounding error.
    EXPECT_EQ(doc::header_real_or(s.current_document()->drawing->header, "CIRCLERAD", 0), c.r);
    EXPECT_FALSE(s.running.has_value());
  }
}

TEST(CircleCommand, RememberedRadiusAndMessages) {
  Session s = drawing_session();
  // The variable is set before the command runs, because the radius prompt offers it as the
  // default in angle brackets and Enter accepts it.
  doc::set_header_var(doc::drawing_make_mut(s.current_document()->drawing).header, "CIRCLERAD", 2.5);
  type(s, {"circle", "hello"});
  EXPECT_EQ(s.history.back(), "Point or option keyword required.");
  type(s, {"5,5"});
  EXPECT_EQ(prompt_line(s), "CIRCLE Specify radius of circle or [Diameter] <2.5>:");
  // Picking the centre again measures a distance of zero, which is refused with the same text as
  // the typed negative radius below.
  type(s, {"5,5"});
  EXPECT_EQ(s.history.back(), "Value must be positive and nonzero.");
  type(s, {"-2"});
  EXPECT_EQ(s.history.back(), "Value must be positive and nonzero.");
  type(s, {"wide"});
  EXPECT_EQ(s.history.back(), "Requires numeric distance or second point.");
  type(s, {""});
  std::vector<doc::Circle> circles = model_of<doc::Circle>(s);
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_EQ(circles[0].radius, 2.5);

  // A remembered radius of zero is no default: the prompt shows no value in brackets, and Enter
  // leaves the command running instead of finishing it.
  doc::set_header_var(doc::drawing_make_mut(s.current_document()->drawing).header, "CIRCLERAD", 0.0);
  type(s, {"circle", "0,0", ""});
  EXPECT_TRUE(s.running.has_value());
  EXPECT_EQ(prompt_line(s), "CIRCLE Specify radius of circle or [Diameter]:");
  // The command is still open here, so it must be escaped before the next typed word can start a
  // new one.
  handle_escape(s);
  type(s, {"circle", "3p", "bad"});
  EXPECT_EQ(s.history.back(), "Invalid point.");
  handle_escape(s);
  EXPECT_EQ(model_of<doc::Circle>(s).size(), 1u);

  // The same point twice in 2P is refused like a zero radius, and the second point is asked again.
  type(s, {"circle", "2p", "1,1", "1,1"});
  EXPECT_EQ(s.history.back(), "Value must be positive and nonzero.");
  EXPECT_EQ(prompt_line(s), "CIRCLE Specify second end point of circle's diameter:");
  EXPECT_EQ(model_of<doc::Circle>(s).size(), 1u);
  // The fallback of -1 tells a stored zero from a missing variable, which shows that the refused
  // circle did not touch the remembered radius.
  EXPECT_EQ(doc::header_real_or(s.current_document()->drawing->header, "CIRCLERAD", -1), 0.0);
  // The first point (1,1) was kept, so (3,1) completes a diameter of 2.
  type(s, {"3,1"});
  ASSERT_EQ(model_of<doc::Circle>(s).size(), 2u);
  EXPECT_EQ(model_of<doc::Circle>(s)[1].radius, 1.0);
}

TEST(CircleCalls, FormsAndMessages) {
  struct Case { const char* id; const char* args; const char* error; double r; };
  // The radius wins when a diameter is given too. An unreadable p3 is ignored, leaving a two-point
  // circle. The value 1e-13 is positive but still too small, so it fails at a different check with
  // a text that lacks the backquotes. A diameter of -6 counts by its size and gives radius 3. In
  // circle.3p without p3, two equal points make a two-point circle of radius zero.
  const Case cases[] = {
      {"circle", R"({"center": [0,0], "radius": 2, "diameter": 10})", nullptr, 2},
      {"circle", R"({"center": [0,0], "diameter": 3})", nullptr, 1.5},
      {"circle", R"({"p1": [0,0], "p2": [2,0], "p3": "bad"})", nullptr, 1},
      {"circle", R"({"center": [0,0], "radius": 0})", "invalid parameters for `circle`: `radius` must be positive", 0},
      {"circle", R"({"center": [0,0], "radius": 1e-13})", "invalid parameters for `circle`: radius must be positive", 0},
      {"circle", R"({"center": [0,0]})", "invalid parameters for `circle`: `radius` or `diameter` is required", 0},
      {"circle", R"({"p1": [0,0]})", "invalid parameters for `circle`: give {center, radius} or {p1, p2[, p3]}", 0},
      {"circle.2p", R"({"center": [0,0], "diameter": -6})", nullptr, 3},
      {"circle.cd", R"({"center": [0,0]})",
       "invalid parameters for `circle`: give {center, diameter}, {p1, p2} or {p1, p2, p3}", 0},
      {"circle.3p", R"({"p1": [0,0], "p2": [1,1], "p3": [2,2]})", "invalid parameters for `circle`: points are collinear",
       0},
      {"circle.3p", R"({"p1": [0,0], "p2": [0,0]})", "invalid parameters for `circle`: radius must be positive", 0},
  };
  for (const Case& c : cases) {
    Session s = drawing_session();
    EXPECT_EQ(call_error(s, c.id, c.args), c.error ? c.error : "ok") << c.args;
    std::vector<doc::Circle> circles = model_of<doc::Circle>(s);
    ASSERT_EQ(circles.size(), c.error ? 0u : 1u) << c.args;
    // The radius is read just for accepted calls, since a refused call leaves the vector empty.
    if (!c.error) {
      EXPECT_DOUBLE_EQ(circles[0].radius, c.r) << c.args;
    }
  }
}

}  // namespace
}  // namespace quodra::engine
