// DIVIDE and MEASURE: their calls and the command that runs them.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/cmd/draw/divide_measure_command.h"
#include "engine/cmd/draw/draw_test_support.h"

namespace quodra::engine {
namespace {

using namespace draw_test;

// Checks where DIVIDE and MEASURE put their marks, first through the structured calls, then
// through typed input, and tests the span and parameter helpers directly. The usual path is to
// build a curve in a new session, run the command on its handle, and read the marks back out of
// the drawing. Positions are compared one by one in stored order, so a test also fixes the order
// in which marks are made. Table cases each get their own session, because marks left by one case
// would be counted in the next.
std::vector<geom::Vec2> point_marks(const Session& s) {
  std::vector<geom::Vec2> out;
  for (const doc::Point& p : model_of<doc::Point>(s)) out.push_back({p.p.x, p.p.y});
  return out;
}

// The size is asserted first because a failed ASSERT leaves this function, which keeps the loop
// from reading past the end of the shorter list. It does not stop the calling test.
void expect_points(const std::vector<geom::Vec2>& got, const std::vector<geom::Vec2>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << what << " " << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << what << " " << i;
  }
}

TEST(DivideMeasureCalls, MarksAndMessages) {
  // A null error means that the call must succeed. The args hold bare members without braces,
  // because the loop puts the handle in front of them.
  struct Case { const char* object; const char* id; std::string args; const char* error; std::vector<geom::Vec2> marks; };
  const char* line = R"({"points": [[0,0],[10,0]]})";
  // Covers both sides of the limits. A length equal to the whole line gives success with no marks,
  // since its end gets none, and 10 / 0.0001 asks for 100000 intervals, which is over the limit.
  const Case cases[] = {
      {line, "divide", R"("segments": 5)", nullptr, {{2, 0}, {4, 0}, {6, 0}, {8, 0}}},
      {line, "divide", R"("segments": 1)", "invalid parameters for `divide`: segments must be 2..32767", {}},
      {line, "divide", R"("segments": 32768)", "invalid parameters for `divide`: segments must be 2..32767", {}},
      {line, "divide", R"("segments": 2.0)", "invalid parameters for `divide`: `segments` (2..32767) is required", {}},
      {line, "divide", R"("segments": -3)", "invalid parameters for `divide`: `segments` (2..32767) is required", {}},
      {line, "divide", R"("segments": 2, "block": "NOPE")", "Block \"NOPE\" not found.", {}},
      {line, "measure", R"("length": 2.5)", nullptr, {{2.5, 0}, {5, 0}, {7.5, 0}}},
      {line, "measure", R"("length": 10)", nullptr, {}},
      {line, "measure", R"("length": 3, "from": [10, 0])", nullptr, {{7, 0}, {4, 0}, {1, 0}}},
      {line, "measure", R"("length": 0.0001)", "invalid parameters for `measure`: length must be positive (and not tiny)",
       {}},
      {line, "measure", R"("length": -1)", "invalid parameters for `measure`: length must be positive (and not tiny)", {}},
      {line, "measure", R"("from": [0,0])", "invalid parameters for `measure`: `length` (number) is required", {}},
  };
  for (const Case& c : cases) {
    Session s = drawing_session();
    HandlerResult made = call(s, "line", c.object);
    ASSERT_TRUE(made);
    // The line call answers with a list of handles, while circle, arc and pline answer with a
    // single one, so the lookup differs between tests.
    std::string args = "{\"handle\": \"" + (*made)["handles"][0].get<std::string>() + "\", " + c.args + "}";
    EXPECT_EQ(call_error(s, c.id, args.c_str()), c.error ? c.error : "ok") << args;
    // Runs for refused calls too, where the empty list proves that nothing was placed before the
    // error.
    expect_points(point_marks(s), c.marks, args);
  }
  Session s = drawing_session();
  EXPECT_EQ(call_error(s, "divide", R"({"segments": 3})"), "invalid parameters for `divide`: `handle` is required");
}

TEST(DivideMeasureCalls, ClosedPathsAndArcs) {
  Session s = drawing_session();
  auto circle = call(s, "circle", R"({"center": [0,0], "radius": 1})");
  ASSERT_TRUE(circle);
  std::string args = "{\"handle\": \"" + (*circle)["handle"].get<std::string>() + "\", \"segments\": 4}";
  ASSERT_TRUE(call(s, "divide", args.c_str()));
  // A closed path has a mark at its start, so four segments give four marks: at 0, 90, 180 and 270
  // degrees.
  expect_points(point_marks(s), {{1, 0}, {0, 1}, {-1, 0}, {0, -1}}, "circle");

  Session t = drawing_session();
  auto arc = call(t, "arc", R"({"center": [0,0], "radius": 2, "start": 0, "end": 90})");
  ASSERT_TRUE(arc);
  std::string h = (*arc)["handle"];
  // From the centre, measuring starts at the arc's end.
  ASSERT_TRUE(call(t, "measure", ("{\"handle\": \"" + h + "\", \"length\": 3, \"from\": [0, 0]}").c_str()));
  // The quarter arc is 2 * pi / 2, about 3.14 long, so only one step of 3 fits. On radius 2 that
  // step is 1.5 radians, taken back from the end at 90 degrees.
  expect_points(point_marks(t), {{2 * std::cos(3.14159265358979 / 2 - 1.5), 2 * std::sin(3.14159265358979 / 2 - 1.5)}},
                "arc from its end");
  EXPECT_EQ(call_error(t, "divide", R"({"handle": "FFFF", "segments": 2})"), "no such object");
}

// A polyline's pick position counts its stored vertex pairs, a repeated vertex too, so
// a closing vertex that repeats the first still counts as a piece.
TEST(DivideMeasureCalls, PolylinePickCountsStoredPieces) {
  struct Case { const char* object; const char* from; std::vector<geom::Vec2> marks; };
  // In the square, the pick lies 0.2 along span 2, which is 2.2. The repeated corner makes five
  // spans, so the half is 2.5 and measuring starts at the beginning; with four spans the half
  // would be 2 and it would start at the end. In the open line the pick is again at 2.2, now
  // against a half of 2, so it starts at the end; without the repeated vertex it would be 1.2
  // against 1.5.
  const Case cases[] = {
      {R"({"vertices": [[0,0],[10,0],[10,10],[0,10],[0,0]], "closed": true})", "[8,10]",
       {{4, 0}, {8, 0}, {10, 2}, {10, 6}, {10, 10}, {6, 10}, {2, 10}, {0, 8}, {0, 4}}},
      {R"({"vertices": [[0,0],[10,0],[10,0],[20,0],[30,0]]})", "[12,0]",
       {{26, 0}, {22, 0}, {18, 0}, {14, 0}, {10, 0}, {6, 0}, {2, 0}}},
  };
  for (const Case& c : cases) {
    Session s = drawing_session();
    HandlerResult made = call(s, "pline", c.object);
    ASSERT_TRUE(made) << c.object;
    const std::string args =
        "{\"handle\": \"" + (*made)["handle"].get<std::string>() + "\", \"length\": 4, \"from\": " + c.from + "}";
    ASSERT_EQ(call_error(s, "measure", args.c_str()), "ok") << c.object;
    expect_points(point_marks(s), c.marks, c.object);
  }
}

TEST(PolylineSpans, OneSpanPerVertexPair) {
  // The last vertex alone has a bulge, so that bulge shows up only in the closing span and must be
  // missing from the open result.
  const std::vector<geom::PolyVertex> square{{{0, 0}, 0}, {{1, 0}, 0}, {{1, 1}, 0}, {{0, 1}, 1}};
  const std::vector<geom::PolyVertex> one{{{2, 3}, 0.5}};
  struct Case { std::span<const geom::PolyVertex> vertices; bool closed; std::vector<BulgeSpan> want; };
  const Case cases[] = {
      {square, true, {{{0, 0}, {1, 0}, 0}, {{1, 0}, {1, 1}, 0}, {{1, 1}, {0, 1}, 0}, {{0, 1}, {0, 0}, 1}}},
      {square, false, {{{0, 0}, {1, 0}, 0}, {{1, 0}, {1, 1}, 0}, {{1, 1}, {0, 1}, 0}}},
      {one, true, {{{2, 3}, {2, 3}, 0.5}}},
      {one, false, {}},
      {{}, false, {}},
      {{}, true, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(polyline_spans(c.vertices, c.closed), c.want) << c.closed;
  // Three points above one another share one place in plan, yet both spans must be kept although
  // they have no length.
  const std::vector<geom::Vec3> upright{{5, 5, 0}, {5, 5, 2}, {5, 5, 7}};
  EXPECT_EQ(polyline_spans(std::span<const geom::Vec3>(upright), false),
            (std::vector<BulgeSpan>{{{5, 5}, {5, 5}, 0}, {{5, 5}, {5, 5}, 0}}));
}

TEST(ChainParameterAtPoint, NearestSpanIndexPlusFraction) {
  const double h = std::sqrt(0.5);
  struct Case { std::vector<BulgeSpan> spans; geom::Vec2 p; double t; };
  // In the first case span 0 comes no nearer than its end, 5 away, while span 1 passes through the
  // point at its middle, which gives 1 + 0.5.
  const Case cases[] = {
      {{{{0, 0}, {10, 0}, 0}, {{10, 0}, {10, 10}, 0}}, {10, 5}, 1.5},
      {{{{0, 0}, {10, 0}, 0}, {{10, 0}, {10, 10}, 0}}, {2, -1}, 0.2},
      // A clockwise half circle over the top from (0, 0) to (2, 0): 135 degrees is a
      // quarter of the way along it, counted in the span's own direction.
      {{{{0, 0}, {2, 0}, -1}}, {1 - h, h}, 0.25},
      // A span of no length is passed over: the pick counts on the next one.
      {{{{0, 0}, {0, 0}, 0}, {{0, 0}, {4, 0}, 0}}, {0, 0}, 1.0},
      {{}, {3, 3}, 0.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(chain_parameter_at_point(c.spans, c.p), c.t, 1e-9) << c.p.x << "," << c.p.y;
}

// The block MARK: a circle, an attribute definition NUM (default 7, at (1, 0)) and a
// constant one.
void add_mark_block(Session& s) {
  doc::BlockDefinition b = doc::new_block_definition("MARK");
  auto attdef = [](std::string tag, geom::Vec2 at, bool constant) {
    doc::AttDef a;
    a.tag = std::move(tag);
    a.text.insert = {at.x, at.y, 0};
    a.text.value = constant ? "pole" : "7";
    a.constant = constant;
    return a;
  };
  // Each entity takes the next number, so the three have different handles within the block.
  std::uint64_t h = 0x9000;
  for (doc::EntityKind k : {doc::EntityKind(doc::Circle{{0, 0, 0}, 0.5}), doc::EntityKind(attdef("NUM", {1, 0}, false)),
                            doc::EntityKind(attdef("KIND", {0, 1}, true))})
    doc::store_upsert_entity(b.entities, doc::Entity{doc::Handle{h++}, {}, std::move(k)});
  doc::drawing_make_mut(s.current_document()->drawing).blocks["MARK"] =
      std::make_shared<const doc::BlockDefinition>(std::move(b));
}

// A block mark is a whole reference: one attribute for each non-constant definition,
// with its default, placed and turned with the mark.
TEST(DivideMeasureCalls, BlockMarksCarryTheBlocksAttributes) {
  struct Case { const char* id; const char* args; std::vector<geom::Vec2> at; double rotation; };
  // The line runs down from (0, 9), so thirds fall at 6 and 3 and steps of 4 at 5 and 1. Its
  // direction is 270 degrees, which aligned marks take over; with align off the rotation must be
  // 0.
  const Case cases[] = {
      {"divide", R"("segments": 3)", {{0, 6}, {0, 3}}, 3 * kPi / 2},
      {"divide", R"("segments": 2, "align": false)", {{0, 4.5}}, 0},
      {"measure", R"("length": 4)", {{0, 5}, {0, 1}}, 3 * kPi / 2},
  };
  for (const Case& c : cases) {
    Session s = drawing_session();
    add_mark_block(s);
    auto line = call(s, "line", R"({"points": [[0,9],[0,0]]})");
    ASSERT_TRUE(line);
    // The name is sent in lower case on purpose: the references must still carry the definition's
    // spelling, MARK.
    const std::string args = "{\"handle\": \"" + (*line)["handles"][0].get<std::string>() +
                             "\", \"block\": \"mark\", " + c.args + "}";
    ASSERT_EQ(call_error(s, c.id, args.c_str()), "ok") << args;
    const std::vector<doc::Insert> marks = model_of<doc::Insert>(s);
    ASSERT_EQ(marks.size(), c.at.size()) << args;
    for (std::size_t i = 0; i < marks.size(); ++i) {
      const doc::Insert& m = marks[i];
      EXPECT_EQ(m.block, "MARK");
      EXPECT_NEAR(m.insert.x, c.at[i].x, 1e-9) << args;
      EXPECT_NEAR(m.insert.y, c.at[i].y, 1e-9) << args;
      EXPECT_NEAR(m.rotation, c.rotation, 1e-12) << args;
      ASSERT_EQ(m.attribs.size(), 1u) << args << ": the constant definition gives no attribute";
      EXPECT_EQ(m.attribs[0].tag, "NUM");
      EXPECT_EQ(m.attribs[0].text.value, "7");
      // The definition's point (1, 0) of the block, carried to the mark.
      EXPECT_NEAR(m.attribs[0].text.insert.x, c.at[i].x + std::cos(c.rotation), 1e-9) << args;
      // Turning (1, 0) by the rotation gives (cos, sin), which is added to the mark's place. For
      // the mark at (0, 6) turned by 270 degrees the attribute lands at (0, 5).
      EXPECT_NEAR(m.attribs[0].text.insert.y, c.at[i].y + std::sin(c.rotation), 1e-9) << args;
    }
  }
}

TEST(DivideMeasureCommand, TypedRuns) {
  Session s = drawing_session();
  ASSERT_TRUE(call(s, "line", R"({"points": [[0,0],[10,0]]})"));
  // There is nothing at 40,40, so the selection is refused but the command keeps running, and the
  // next point typed goes to the same question.
  type(s, {"divide", "40,40"});
  EXPECT_EQ(s.history.back(), "*Invalid selection*");
  type(s, {"1,0"});
  EXPECT_EQ(prompt_text(s), "Enter the number of segments or [Block]:");
  type(s, {"4.5"});
  EXPECT_EQ(s.history.back(), "Requires an integer between 2 and 32767.");
  type(s, {"b", "NOPE"});
  EXPECT_EQ(s.history.back(), "Block \"NOPE\" not found.");
  // An unknown block name keeps the question open, and an empty line there cancels the whole
  // command, so no marks exist yet when divide is started again.
  type(s, {""});
  EXPECT_FALSE(s.running.has_value());
  type(s, {"divide", "1,0", "2"});
  expect_points(point_marks(s), {{5, 0}}, "divide");
  // The pick near the far end decides where measuring starts.
  type(s, {"measure", "9,0", "4"});
  EXPECT_FALSE(s.running.has_value());
  // The session is shared, so the mark from divide at (5, 0) comes first. The pick at 9 is 0.9
  // along the only segment, past 1/2, so steps of 4 count back from 10 to 6 and 2.
  expect_points(point_marks(s), {{5, 0}, {6, 0}, {2, 0}}, "measure");
}

}  // namespace
}  // namespace quodra::engine
