// Centre marks and centre lines: their calls, the CENTER linetype and the command.
#include <gtest/gtest.h>

#include "base/ascii.h"
#include "doc/header_vars.h"
#include "engine/cmd/draw/center_mark_command.h"
#include "engine/cmd/draw/draw_test_support.h"

namespace quodra::engine {
namespace {

using namespace draw_test;

// Each comparison adds 0 or 1. Ignoring case matches the lookup in `add_center_line`, so a
// duplicate spelled differently would be counted too.
std::size_t center_linetypes(const Session& s) {
  std::size_t n = 0;
  for (const doc::Linetype& lt : s.current_document()->drawing->linetypes) n += base::ascii_iequal(lt.name, "center");
  return n;
}

void set_header(Session& s, const char* name, doc::HeaderValue v) {
  doc::set_header_var(doc::drawing_make_mut(s.current_document()->drawing).header, name, std::move(v));
}

// The rows cover both defaults, text with blanks around a number, text that is no number and so
// falls back to the metric default, and an integer.
TEST(CenterMark, ExtensionFromTheHeader) {
  struct Case { std::optional<doc::HeaderValue> centerexe, measurement; double extension; };
  const Case cases[] = {
      {std::nullopt, std::int64_t{0}, 0.12},
      {std::nullopt, std::int64_t{1}, 3.5},
      {std::string("  0.5 "), std::nullopt, 0.5},
      {std::string("wide"), std::int64_t{1}, 3.5},
      {std::int64_t{2}, std::nullopt, 2.0},
  };
  for (const Case& c : cases) {
    Session s = drawing_session();
    // Removed first so that the rows without a CENTEREXE value really run without one, whatever
    // the new drawing holds.
    doc::remove_header_var(doc::drawing_make_mut(s.current_document()->drawing).header, "CENTEREXE");
    if (c.centerexe) set_header(s, "CENTEREXE", *c.centerexe);
    if (c.measurement) set_header(s, "MEASUREMENT", *c.measurement);
    EXPECT_EQ(center_extension(s), c.extension);
  }
  // With no drawing open there is no header to read, and the non-metric default applies.
  EXPECT_EQ(center_extension(new_session()), 0.12);
}

TEST(CenterMarkCalls, MarksLinesAndMessages) {
  Session s = drawing_session();
  // Fixes the extension that the coordinates below rely on: radius 2 gives a half length of 2.12
  // and radius 1 gives 1.12.
  set_header(s, "CENTEREXE", 0.12);
  auto circle = call(s, "circle", R"({"center": [1,1], "radius": 2})");
  auto arc = call(s, "arc", R"({"center": [10,0], "radius": 1, "start": 0, "end": 90})");
  auto l1 = call(s, "line", R"({"points": [[0,0],[10,0]]})");
  auto l2 = call(s, "line", R"({"points": [[10,4],[0,4]]})");
  auto dot = call(s, "line", R"({"points": [[0,0],[0,0.5]]})");
  ASSERT_TRUE(circle && arc && l1 && l2 && dot);
  std::string ch = (*circle)["handle"], ah = (*arc)["handle"], a = (*l1)["handles"][0], b = (*l2)["handles"][0];

  HandlerResult marks = call(s, "centermark", ("{\"handles\": [\"" + ch + "\", \"" + ah + "\"]}").c_str());
  ASSERT_TRUE(marks) << marks.error().text();
  // Two objects with two lines each.
  EXPECT_EQ((*marks)["handles"].size(), 4u);
  // Four lines were added, but the linetype went in only with the first.
  EXPECT_EQ(center_linetypes(s), 1u);
  std::vector<doc::Entity> es = model_entities(s);
  // The marks are the last four entities, in the order of the handles: this one is the circle's
  // horizontal line, and the last is the arc's vertical line.
  const doc::Entity& first = es[es.size() - 4];
  EXPECT_EQ(first.common.linetype, "CENTER");
  EXPECT_EQ(first.kind, doc::EntityKind(doc::Line{{1 - 2.12, 1, 0}, {1 + 2.12, 1, 0}}));
  // The line reaches below the centre although the arc covers only 0 to 90 degrees.
  EXPECT_EQ(es.back().kind, doc::EntityKind(doc::Line{{10, -1.12, 0}, {10, 1.12, 0}}));

  // Lines drawn in opposite directions pair up end to end.
  HandlerResult cl = call(s, "centerline", ("{\"h1\": \"" + a + "\", \"h2\": \"" + b + "\"}").c_str());
  ASSERT_TRUE(cl) << cl.error().text();
  // The midline of y 0 and y 4 is y 2, running from x 0 to x 10 and lengthened by 0.12 at each
  // end.
  EXPECT_EQ(model_entities(s).back().kind, doc::EntityKind(doc::Line{{-0.12, 2, 0}, {10.12, 2, 0}}));
  EXPECT_EQ(center_linetypes(s), 1u);

  struct Case { const char* id; std::string args; const char* error; };
  const Case cases[] = {
      {"centermark", "{}", "invalid parameters for `centermark`: `handle` or `handles` is required"},
      {"centermark", "{\"handle\": \"" + a + "\"}", "Select a circle or arc."},
      {"centerline", "{\"h2\": \"" + a + "\"}", "invalid parameters for `centerline`: `h1` is required"},
      {"centerline", "{\"h1\": \"" + a + "\"}", "invalid parameters for `centerline`: `h2` is required"},
      {"centerline", "{\"h1\": \"" + ch + "\", \"h2\": \"" + a + "\"}", "Select a line."},
  };
  for (const Case& c : cases) {
    // Counted anew for each row, to show that a refused call adds no entity.
    std::size_t before = model_entities(s).size();
    EXPECT_EQ(call_error(s, c.id, c.args.c_str()), c.error) << c.args;
    EXPECT_EQ(model_entities(s).size(), before);
  }
}

TEST(CenterMarkCommand, PicksObjects) {
  Session s = drawing_session();
  set_header(s, "CENTEREXE", 0.5);
  ASSERT_TRUE(call(s, "circle", R"({"center": [0,0], "radius": 2})"));
  ASSERT_TRUE(call(s, "line", R"({"points": [[0,5],[6,5]]})"));
  ASSERT_TRUE(call(s, "line", R"({"points": [[0,7],[6,7]]})"));
  // What was selected before is dropped, not marked.
  set_selection(s, {model_entities(s).front().handle});
  // Starting the command is what clears the selection made above.
  type(s, {"centermark"});
  EXPECT_TRUE(s.current_document()->selection.empty());
  EXPECT_EQ(prompt_text(s), "Select circle or arc to add center mark:");
  // The first point lies on the circle and marks it. The second is the end of the line at y 5,
  // which is refused while the command keeps running.
  type(s, {"2,0", "0,5"});
  EXPECT_EQ(s.history.back(), "Select a circle or arc.");
  // Nothing lies near this point, so the error comes from the lookup and not from the kind of
  // object.
  type(s, {"40,40"});
  EXPECT_EQ(s.history.back(), "*Invalid selection*");
  // Empty input acts as Enter, which is how mark mode ends.
  type(s, {""});
  EXPECT_FALSE(s.running.has_value());
  // The mark's own lines now cross the circle at (2, 0): pick the circle off them.
  type(s, {"centerline", "1.41421356,1.41421356"});
  // The point typed is (√2, √2), at distance 2 from the centre and so on the circle. The refusal
  // leaves the command waiting for its first line, which the next pick supplies.
  EXPECT_EQ(s.history.back(), "Select a line.");
  type(s, {"3,5"});
  EXPECT_EQ(prompt_text(s), "Select second line:");
  type(s, {"3,7"});
  // The second line completes the run without an Enter.
  EXPECT_FALSE(s.running.has_value());
  std::vector<doc::Line> lines = model_of<doc::Line>(s);
  // Two lines drawn at the start, two from the mark and one centre line.
  ASSERT_EQ(lines.size(), 5u);
  // Halfway between y 5 and y 7, with the extension of 0.5 added beyond x 0 and x 6.
  EXPECT_EQ(lines.back(), (doc::Line{{-0.5, 6, 0}, {6.5, 6, 0}}));
}

}  // namespace
}  // namespace quodra::engine
