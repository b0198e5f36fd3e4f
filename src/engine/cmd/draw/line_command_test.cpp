// LINE typed at the command line and called with JSON.
#include <gtest/gtest.h>

#include <cmath>

#include "doc/header_vars.h"
#include "engine/cmd/draw/draw_test_support.h"
#include "engine/session/session.h"
#include "engine/snap/osnap_cursor.h"
#include "engine/snap/osnap_modes.h"

namespace quodra::engine {
namespace {

using namespace draw_test;

TEST(LineCall, PointListsAndTheirMessages) {
  struct Case { const char* args; const char* error; std::size_t lines; };
  const Case cases[] = {
      {R"({"points": [[0,0],[0,0],[1,0]]})", nullptr, 1},
      {R"({"points": [[0,0],[1,0]], "closed": true})", nullptr, 1},
      {R"({"points": [[0,0],[1,0],[1,1],[0,0]], "closed": true})", nullptr, 3},
      {R"({"points": [[0,0],[1,0],[1,1]], "closed": true})", nullptr, 3},
      {R"({"points": [[0,0],[1,0],[1,1]], "closed": "true"})", nullptr, 2},
      {R"({"points": [[0,0],[0,0]]})", "invalid parameters for `line`: need at least 2 different points", 0},
      {R"({"points": [[0,0]]})", "invalid parameters for `line`: need at least 2 points", 0},
      {R"({"points": [[0,0], "x"]})", "invalid parameters for `line`: `points` [[x,y],...] (2 or more) is required", 0},
      {R"({})", "invalid parameters for `line`: `points` [[x,y],...] (2 or more) is required", 0},
  };
  for (const Case& c : cases) {
    Session s = drawing_session();
    HandlerResult r = call(s, "line", c.args);
    if (c.error) {
      ASSERT_FALSE(r.has_value()) << c.args;
      EXPECT_EQ(r.error().text(), c.error);
    } else {
      ASSERT_TRUE(r.has_value()) << c.args << ": " << r.error().text();
      EXPECT_EQ((*r)["handles"].size(), c.lines) << c.args;
    }
    EXPECT_EQ(model_of<doc::Line>(s).size(), c.lines) << c.args;
  }
}

TEST(LineCall, HandlesAreUpperHexInCreationOrder) {
  Session s = drawing_session();
  HandlerResult r = call(s, "line", R"({"points": [[0,0],[1,0],[1,1]]})");
  ASSERT_TRUE(r.has_value());
  std::vector<doc::Entity> es = model_entities(s);
  ASSERT_EQ(es.size(), 2u);
  EXPECT_EQ((*r)["handles"][0], doc::handle_hex(es[0].handle));
  EXPECT_EQ((*r)["handles"][1], doc::handle_hex(es[1].handle));
  for (char ch : (*r)["handles"][1].get<std::string>()) EXPECT_FALSE(ch >= 'a' && ch <= 'z');
}

TEST(LineCommand, TypedRuns) {
  using L = doc::Line;
  struct Case {
    std::vector<std::string> input;
    std::vector<L> lines;
    bool running;
  };
  const Case cases[] = {
      {{"line", "0,0", "10,0", "10,10", ""}, {L{{0, 0, 0}, {10, 0, 0}}, L{{10, 0, 0}, {10, 10, 0}}}, false},
      // The same point twice draws nothing and says nothing.
      {{"line", "0,0", "0,0", "5,0", ""}, {L{{0, 0, 0}, {5, 0, 0}}}, false},
      // Close from the third point on draws back to the first and ends.
      {{"line", "0,0", "4,0", "4,3", "c"},
       {L{{0, 0, 0}, {4, 0, 0}}, L{{4, 0, 0}, {4, 3, 0}}, L{{4, 3, 0}, {0, 0, 0}}}, false},
      // A run already back at its first point closes without a line of no length.
      {{"line", "0,0", "4,0", "4,3", "0,0", "c"},
       {L{{0, 0, 0}, {4, 0, 0}}, L{{4, 0, 0}, {4, 3, 0}}, L{{4, 3, 0}, {0, 0, 0}}}, false},
      // Undo takes back segments, then the first point.
      {{"line", "0,0", "1,0", "1,1", "2,2", "u", "u", "u", "u"}, {}, true},
      {{"line", "0,0", "1,0", "1,1", "u", "3,3", ""}, {L{{0, 0, 0}, {1, 0, 0}}, L{{1, 0, 0}, {3, 3, 0}}}, false},
      // Enter at the first prompt ends without drawing; a 3D point still draws at z 0.
      {{"line", ""}, {}, false},
      {{"line", "0,0,5", "1,1,7", ""}, {L{{0, 0, 0}, {1, 1, 0}}}, false},
  };
  for (const Case& c : cases) {
    Session s = drawing_session();
    type(s, c.input);
    EXPECT_EQ(model_of<L>(s), c.lines) << c.input.size();
    EXPECT_EQ(s.running.has_value(), c.running) << c.input.size();
  }
}

TEST(LineCommand, PromptsOfferCloseFromTheThirdPoint) {
  Session s = drawing_session();
  type(s, {"line"});
  EXPECT_EQ(prompt_line(s), "LINE Specify first point:");
  type(s, {"0,0", "1,0"});
  EXPECT_EQ(prompt_line(s), "LINE Specify next point or [Undo]:");
  type(s, {"1,1"});
  EXPECT_EQ(prompt_line(s), "LINE Specify next point or [Close/Undo]:");
  type(s, {"u", "u", "u"});
  EXPECT_EQ(prompt_line(s), "LINE Specify first point:");
  type(s, {"0,0", "hello"});
  EXPECT_EQ(s.history.back(), "Point or option keyword required.");
  EXPECT_TRUE(s.running.has_value());
}

TEST(LineCommand, EscKeepsTheSegmentsDrawnAndEndsTheRun) {
  Session s = drawing_session();
  type(s, {"line", "0,0", "1,0", "1,1"});
  handle_escape(s);
  EXPECT_FALSE(s.running.has_value());
  EXPECT_EQ(model_of<doc::Line>(s).size(), 2u);
  // Both segments are one step, which goes back to the drawing without them.
  const UndoHistory& undo = s.current_document()->undo;
  ASSERT_EQ(undo.steps.size(), 1u);
  EXPECT_EQ(undo.steps[0].label, "Line");
  EXPECT_EQ(undo.steps[0].drawing->model.count(), 0u);
}

// A run given up before it drew anything leaves no step to undo, also when it was given
// back the value a drawing variable already holds.
TEST(DrawCommands, ARunCancelledBeforeItDrewLeavesNoUndoStep) {
  const std::vector<std::vector<std::string>> runs = {
      {"circle"}, {"circle", "0,0"}, {"line", "0,0"}, {"polygon", "4"}, {"polygon", "4", "0,0"}};
  for (const std::vector<std::string>& run : runs) {
    Session s = drawing_session();
    doc::set_header_var(doc::drawing_make_mut(s.current_document()->drawing).header, "POLYSIDES", std::int64_t{4});
    const doc::SharedDrawing before = s.current_document()->drawing;
    type(s, run);
    ASSERT_TRUE(s.running.has_value()) << run.back();
    handle_escape(s);
    EXPECT_TRUE(s.current_document()->undo.steps.empty()) << run.front() << " " << run.back();
    EXPECT_EQ(s.current_document()->drawing, before) << run.front() << " " << run.back();
  }
}

// A click on the canvas as the canvas makes it: the object snap of the given modes at
// the cursor, deferred snaps allowed, handed to the session.
void click(Session& s, geom::Vec2 cursor, std::uint32_t modes) {
  CursorSnap snap = osnap_at_cursor(*s.current_document()->drawing, SnapViewContext{}, nullptr, cursor.x, cursor.y,
                                    0.5, modes, std::nullopt, true);
  ASSERT_TRUE(submit_snapped_point(s, cursor, snap.result).has_value());
}

void expect_line(const doc::Line& l, geom::Vec2 a, geom::Vec2 b, const std::string& what) {
  EXPECT_NEAR(l.a.x, a.x, 1e-9) << what;
  EXPECT_NEAR(l.a.y, a.y, 1e-9) << what;
  EXPECT_NEAR(l.b.x, b.x, 1e-9) << what;
  EXPECT_NEAR(l.b.y, b.y, 1e-9) << what;
  EXPECT_EQ(l.a.z, 0.0) << what;
  EXPECT_EQ(l.b.z, 0.0) << what;
}

// One step of a LINE script: a typed line, or a click with snap modes.
struct Act {
  const char* typed = nullptr;
  geom::Vec2 at;
  std::uint32_t modes = 0;
};
Act typed(const char* t) { return {t, {}, 0}; }
Act tan_at(double x, double y) { return {nullptr, {x, y}, kOsnapTangent}; }
Act per_at(double x, double y) { return {nullptr, {x, y}, kOsnapPerpendicular}; }

// Circles of radius 5 at (0,0), radius 1 at (20,0) and (20,10); a line (30,-5)-(30,5).
Session tangent_fixture() {
  Session s = drawing_session();
  type(s, {"circle", "0,0", "5", "circle", "20,0", "1", "circle", "20,10", "1", "line", "30,-5", "30,5", ""});
  return s;
}

TEST(LineCommand, DeferredTangentAndPerpendicularEnds) {
  const double h = 5 * std::sqrt(3.0) / 2;
  struct Case {
    const char* what;
    std::vector<Act> acts;
    std::vector<std::pair<geom::Vec2, geom::Vec2>> lines;
    const char* echo;  // the last history line, when it matters
  };
  const Case cases[] = {
      // The pending tangent waits for the next point, then takes the tangent point
      // nearer the pick.
      {"tangent then point", {typed("line"), tan_at(2.4, 4.4), typed("10,0"), typed("")}, {{{2.5, h}, {10, 0}}}, nullptr},
      {"tangent then point below", {typed("line"), tan_at(2.4, -4.4), typed("10,0"), typed("")},
       {{{2.5, -h}, {10, 0}}}, nullptr},
      // Two deferred tangents give the common tangent nearer both picks; the run goes on
      // from its end.
      {"two tangents", {typed("line"), tan_at(20.9, 10.5), tan_at(20.9, 0.5), typed("25,0"), typed("")},
       {{{21, 10}, {21, 0}}, {{21, 0}, {25, 0}}}, nullptr},
      {"perpendicular to a line", {typed("line"), per_at(30.1, 2), typed("10,1"), typed("")}, {{{30, 1}, {10, 1}}},
       nullptr},
      // Typed snap overrides defer the same way as snaps picked on the canvas.
      {"typed tangents", {typed("line"), typed("tan"), typed("20.9,10.5"), typed("tan"), typed("20.9,0.5"),
                          typed("25,0"), typed("")},
       {{{21, 10}, {21, 0}}, {{21, 0}, {25, 0}}}, nullptr},
      {"typed perpendicular", {typed("line"), typed("per"), typed("30.1,2"), typed("10,1"), typed("")},
       {{{30, 1}, {10, 1}}}, nullptr},
      // A length and angle typed for the point lay the segment along them from the
      // tangent point.
      {"tangent by length and angle", {typed("line"), tan_at(0.1, 5.05), typed("@10<0"), typed("")},
       {{{0, 5}, {10, 5}}}, nullptr},
      // A deferred perpendicular keeps to the perpendicular: the typed length and angle
      // only place the point ((40,5), typed from the fixture's last point (30,5)).
      {"perpendicular by length and angle", {typed("line"), per_at(0.1, 5.05), typed("@10<0"), typed("")},
       {{geom::Vec2{40, 5} * (5 / std::sqrt(1625.0)), {40, 5}}}, nullptr},
      // A deferred end after the first point: the tangent from that point, which then
      // is the last point for relative input.
      {"point then tangent", {typed("line"), typed("10,0"), tan_at(2.4, 4.4), typed("@1,0"), typed("")},
       {{{10, 0}, {2.5, h}}, {{2.5, h}, {3.5, h}}}, nullptr},
      {"no tangent from inside", {typed("line"), typed("1,1"), tan_at(2.4, 4.4)}, {},
       "No tangent or perpendicular from the last point."},
      // No line fits: the message names the snap and LINE keeps its pending point.
      {"no tangent line", {typed("line"), tan_at(2.4, 4.4), typed("1,1")}, {},
       "No tangent line through that point; pick another point."},
      {"no perpendicular line", {typed("line"), per_at(30.1, 2), typed("30,-2")}, {},
       "No perpendicular line through that point; pick another point."},
      {"retry after refusal", {typed("line"), tan_at(2.4, 4.4), typed("1,1"), typed("10,0"), typed("")},
       {{{2.5, h}, {10, 0}}}, nullptr},
  };
  for (const Case& c : cases) {
    Session s = tangent_fixture();
    const std::size_t before = model_of<doc::Line>(s).size();
    for (const Act& a : c.acts) {
      if (a.typed) type(s, {a.typed});
      else click(s, a.at, a.modes);
    }
    std::vector<doc::Line> lines = model_of<doc::Line>(s);
    ASSERT_EQ(lines.size(), before + c.lines.size()) << c.what;
    for (std::size_t i = 0; i < c.lines.size(); ++i)
      expect_line(lines[before + i], c.lines[i].first, c.lines[i].second, c.what);
    if (c.echo) {
      EXPECT_EQ(s.history.back(), c.echo) << c.what;
      EXPECT_TRUE(s.running.has_value()) << c.what;
    }
  }
}

TEST(LineCommand, PendingTangentPromptUndoAndEsc) {
  Session s = tangent_fixture();
  const std::size_t before = model_entities(s).size();
  type(s, {"line"});
  ASSERT_TRUE(active_prompt(s)->deferred_snap);
  click(s, {2.4, 4.4}, kOsnapTangent);
  EXPECT_EQ(prompt_line(s), "LINE Specify next point or [Undo]:");
  EXPECT_FALSE(active_prompt(s)->base_point.has_value());
  EXPECT_TRUE(active_prompt(s)->deferred_snap);
  // The preview follows the cursor as a plain point, or as the deferred snap under it.
  std::vector<doc::EntityKind> preview = s.running->command->preview(s, {10, 0});
  ASSERT_EQ(preview.size(), 1u);
  ASSERT_TRUE(preview[0].get_if<doc::Line>());
  expect_line(*preview[0].get_if<doc::Line>(), {2.5, 5 * std::sqrt(3.0) / 2}, {10, 0}, "preview");
  s.hover_snap = osnap_at_cursor(*s.current_document()->drawing, SnapViewContext{}, nullptr, 20.9, 10.5, 0.5,
                                 kOsnapTangent, std::nullopt, true).result;
  preview = s.running->command->preview(s, {20.9, 10.5});
  ASSERT_EQ(preview.size(), 1u);
  ASSERT_TRUE(preview[0].get_if<doc::Line>());
  EXPECT_NEAR(geom::length(preview[0].get_if<doc::Line>()->b.xy() - geom::Vec2{20, 10}), 1, 1e-9);
  s.hover_snap.reset();
  type(s, {"u"});
  EXPECT_EQ(prompt_line(s), "LINE Specify first point:");
  // Esc with a pending tangent leaves the drawing as it was.
  click(s, {2.4, 4.4}, kOsnapTangent);
  handle_escape(s);
  EXPECT_FALSE(s.running.has_value());
  EXPECT_EQ(model_entities(s).size(), before);
}

TEST(SnappedClick, DeferredOnlyWhereThePromptAsksForIt) {
  // CIRCLE does not ask for deferred snaps: the click is the snapped point on the circle.
  Session s = tangent_fixture();
  type(s, {"circle"});
  ASSERT_FALSE(active_prompt(s)->deferred_snap);
  click(s, {0.1, 5.2}, kOsnapTangent);
  type(s, {"1"});
  std::vector<doc::Circle> circles = model_of<doc::Circle>(s);
  ASSERT_EQ(circles.size(), 4u);
  EXPECT_NEAR(geom::length(circles.back().center.xy() - geom::Vec2{0, 5}), 0.0, 0.1);
  // With nothing snapped, the click is the cursor.
  type(s, {"line"});
  click(s, {40, 40}, kOsnapTangent);
  type(s, {"41,40", ""});
  ASSERT_FALSE(model_of<doc::Line>(s).empty());
  expect_line(model_of<doc::Line>(s).back(), {40, 40}, {41, 40}, "cursor");
}

}  // namespace
}  // namespace quodra::engine
