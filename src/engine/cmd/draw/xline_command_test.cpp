// XLINE typed at the command line and called with JSON.
#include <gtest/gtest.h>

#include <cmath>

#include "doc/header_vars.h"
#include "engine/cmd/draw/draw_test_support.h"

namespace quodra::engine {
namespace {

using namespace draw_test;

// Runs XLINE from JSON arguments and from typed input, and compares the construction lines left in
// model space with an expected base point and unit direction. Refusals are checked by their
// message together with the absence of new lines. Tests that loop over cases open a new session
// for each one, except the offset calls, which share a drawing because they need the handles of
// its objects.
struct Xl { double bx, by, dx, dy; };

// Lines are compared by position, so the expected list must be in the order of drawing. The size
// is asserted first because the loop indexes both lists, and an empty list states that nothing was
// drawn.
void expect_xlines(const Session& s, const std::vector<Xl>& want, const std::string& what) {
  std::vector<doc::XLine> got = model_of<doc::XLine>(s);
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].base.x, want[i].bx, 1e-9) << what;
    EXPECT_NEAR(got[i].base.y, want[i].by, 1e-9) << what;
    EXPECT_NEAR(got[i].dir.x, want[i].dx, 1e-9) << what;
    EXPECT_NEAR(got[i].dir.y, want[i].dy, 1e-9) << what;
  }
}

TEST(XlineCall, FormsAndMessages) {
  // Each component of a unit vector at 45 degrees, about 0.7071.
  const double r = std::sqrt(0.5);
  struct Case { const char* args; const char* error; std::vector<Xl> lines; };
  // Legs to (1, 0) and (-1, 0) are opposite, so the bisector is their normal (0, 1). The array
  // passed as arguments shows that a value which is not an object gets an ordinary message.
  const Case cases[] = {
      {R"({"base": [0,0], "angle": 90})", nullptr, {{0, 0, 0, 1}}},
      {R"({"base": [1,1], "through": [2,2]})", nullptr, {{1, 1, r, r}}},
      {R"({"through": [1,2], "angle": 0})", nullptr, {{1, 2, 1, 0}}},
      {R"({"base": [1,2], "ver": true})", nullptr, {{1, 2, 0, 1}}},
      {R"({"vertex": [0,0], "start": [1,0], "end": [-1,0]})", nullptr, {{0, 0, 0, 1}}},
      {R"({"vertex": [0,0], "start": [1,0], "end": [0,1]})", nullptr, {{0, 0, r, r}}},
      {R"({"base": [0,0], "through": [0,0]})", "invalid parameters for `xline`: through point equals base", {}},
      {R"({"through": [1,2]})", "invalid parameters for `xline`: `angle` (number) is required", {}},
      {R"({"vertex": [0,0], "start": [0,0], "end": [1,0]})", "invalid parameters for `xline`: degenerate angle", {}},
      {R"([1, 2])", "invalid parameters for `xline`: `base` is required", {}},
  };
  for (const Case& c : cases) {
    Session s = drawing_session();
    EXPECT_EQ(call_error(s, "xline", c.args), c.error ? c.error : "ok") << c.args;
    expect_xlines(s, c.lines, c.args);
  }
}

TEST(XlineCall, OffsetsOfLineObjects) {
  Session s = drawing_session();
  auto line = call(s, "line", R"({"points": [[0,0],[10,0]]})");
  auto circle = call(s, "circle", R"({"center": [0,0], "radius": 1})");
  ASSERT_TRUE(line && circle);
  // The line call returns a list of handles, the circle call a single one.
  std::string lh = (*line)["handles"][0], ch = (*circle)["handle"];
  struct Case { std::string args; const char* error; Xl xl; };
  // The line runs along +X from the origin, so a side point at y = -3 moves the base 2 down to (0,
  // -2), while a through point becomes the base itself.
  const Case cases[] = {
      {R"({"handle": ")" + lh + R"(", "distance": 2, "side": [5, -3]})", nullptr, {0, -2, 1, 0}},
      // A side point on the line counts as the left side.
      {R"({"handle": ")" + lh + R"(", "distance": 2, "side": [5, 0]})", nullptr, {0, 2, 1, 0}},
      {R"({"handle": ")" + lh + R"(", "through": [3, 7]})", nullptr, {3, 7, 1, 0}},
      {R"({"handle": ")" + ch + R"(", "through": [3, 7]})", "Select a line object.", {}},
  };
  for (const Case& c : cases) {
    // Lines from earlier cases stay in the shared drawing, so only the growth of the count is
    // checked and the newest line is compared.
    std::size_t before = model_of<doc::XLine>(s).size();
    HandlerResult r = run_command_handler(s, "xline", Json::parse(c.args));
    EXPECT_EQ(r ? std::string("ok") : r.error().text(), c.error ? c.error : "ok") << c.args;
    std::vector<doc::XLine> got = model_of<doc::XLine>(s);
    ASSERT_EQ(got.size(), before + (c.error ? 0 : 1)) << c.args;
    if (c.error) continue;
    EXPECT_NEAR(got.back().base.x, c.xl.bx, 1e-9) << c.args;
    EXPECT_NEAR(got.back().base.y, c.xl.by, 1e-9) << c.args;
  }
}

TEST(XlineCommand, TypedModes) {
  const double r = std::sqrt(0.5);
  struct Case { std::vector<std::string> input; std::vector<Xl> lines; };
  // The last empty entry is the Enter that ends the command. In the bisector case the vertex and
  // start are typed once and two end points give two lines; in the offset cases (5, 0.01) and (5,
  // 0) select the line drawn below, and the point after them sets the side or the through point.
  const Case cases[] = {
      // A through point equal to the base draws nothing and says nothing.
      {{"xline", "0,0", "0,0", "1,1", "0,5", ""}, {{0, 0, r, r}, {0, 0, 0, 1}}},
      {{"xline", "h", "0,3", "0,4", ""}, {{0, 3, 1, 0}, {0, 4, 1, 0}}},
      {{"xline", "v", "2,0", ""}, {{2, 0, 0, 1}}},
      {{"xline", "a", "90", "1,1", ""}, {{1, 1, 0, 1}}},
      {{"xline", "b", "0,0", "1,0", "0,1", "-1,0", ""}, {{0, 0, r, r}, {0, 0, 0, 1}}},
      {{"xline", "o", "2", "5,0.01", "5,-1", ""}, {{0, -2, 1, 0}}},
      {{"xline", "o", "t", "5,0", "3,3", ""}, {{3, 3, 1, 0}}},
  };
  for (const Case& c : cases) {
    // A new session also resets OFFSETDIST, which the offset cases change.
    Session s = drawing_session();
    ASSERT_TRUE(call(s, "line", R"({"points": [[0,0],[10,0]]})"));
    type(s, c.input);
    expect_xlines(s, c.lines, c.input[1]);
    EXPECT_FALSE(s.running.has_value()) << c.input[1];
  }
}

TEST(XlineCommand, RememberedOffsetAndMessages) {
  Session s = drawing_session();
  type(s, {"xline", "o"});
  // The drawing has no OFFSETDIST yet, so the fallback of 1 is offered.
  EXPECT_EQ(prompt_line(s), "XLINE Specify offset distance or [Through] <1>:");
  type(s, {"-3"});
  EXPECT_EQ(s.history.back(), "Requires a non-negative distance.");
  // The refused -3 left the command at the same step, so the keyword still works and stores the
  // marker -1.
  type(s, {"t"});
  const doc::HeaderMap& header = s.current_document()->drawing->header;
  EXPECT_EQ(doc::header_real_or(header, "OFFSETDIST", 0), -1);
  // The drawing is empty, so no object can lie under this point.
  type(s, {"20,20"});
  EXPECT_EQ(s.history.back(), "*Invalid selection*");
  handle_escape(s);
  type(s, {"xline", "o"});
  EXPECT_EQ(prompt_line(s), "XLINE Specify offset distance or [Through] <Through>:");
  handle_escape(s);
  type(s, {"xline", "a", "steep"});
  EXPECT_EQ(s.history.back(), "Requires a valid angle.");
  // Submits a point directly, without the parsing of typed text, to reach the angle step with the
  // wrong kind of input. The command survives it, hence the escape that follows.
  ASSERT_TRUE(submit_input(s, CommandInput::point(1, 1)).has_value());
  EXPECT_EQ(s.history.back(), "Invalid input.");
  handle_escape(s);
  EXPECT_TRUE(model_entities(s).empty());
}

TEST(XlineCommand, ReferenceAngleAddsToTheLinesAngle) {
  Session s = drawing_session();
  ASSERT_TRUE(call(s, "line", R"({"points": [[0,0],[8.660254037844387,5]]})"));  // 30 degrees
  // The point picked is the middle of the line. Its 30 degrees plus the typed 15 make 45, so both
  // components of the direction are equal.
  type(s, {"xline", "a", "r", "4.330127018922194,2.5", "15", "1,1", ""});
  const double r = std::sqrt(0.5);
  expect_xlines(s, {{1, 1, r, r}}, "reference");
}

}  // namespace
}  // namespace quodra::engine
