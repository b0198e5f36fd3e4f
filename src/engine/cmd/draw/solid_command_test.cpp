// SOLID typed corner by corner and called with a point list.
#include <gtest/gtest.h>

#include "engine/cmd/draw/draw_test_support.h"

namespace quodra::engine {
namespace {

using namespace draw_test;

// Checks that the structured call and the typed command chain solids alike, by comparing the
// model's solids with expected ones built by the local solid helper. Each case runs in a fresh
// session, so nothing drawn by one case reaches the next. The typed cases also look at the prompt
// and base point left behind while the command is still running.
doc::Solid solid(std::array<geom::Vec2, 4> c) {
  doc::Solid s;
  for (std::size_t i = 0; i < 4; ++i) s.corners[i] = {c[i].x, c[i].y, 0};
  return s;
}

TEST(SolidCall, ChainsAndMessages) {
  struct Case { const char* args; const char* error; std::vector<doc::Solid> solids; };
  // A null error means success. The seven-point case covers a full chain ending in a triangle, and
  // the case with a word among the points shows that one bad element rejects the whole list.
  const Case cases[] = {
      {R"({"points": [[0,0],[1,0],[0,1]]})", nullptr, {solid({{{0, 0}, {1, 0}, {0, 1}, {0, 1}}})}},
      {R"({"points": [[0,0],[1,0],[0,1],[1,1],[0,2],[1,2],[0,3]]})", nullptr,
       {solid({{{0, 0}, {1, 0}, {0, 1}, {1, 1}}}), solid({{{0, 1}, {1, 1}, {0, 2}, {1, 2}}}),
        solid({{{0, 2}, {1, 2}, {0, 3}, {0, 3}}})}},
      {R"({"points": [[0,0],[1,0]]})", "invalid parameters for `solid`: `points` needs at least three points", {}},
      {R"({"points": [[0,0],"word",[1,1]]})", "invalid parameters for `solid`: `points` is required", {}},
      {R"({})", "invalid parameters for `solid`: `points` is required", {}},
  };
  for (const Case& c : cases) {
    Session s = drawing_session();
    HandlerResult r = call(s, "solid", c.args);
    EXPECT_EQ(r ? std::string("ok") : r.error().text(), c.error ? c.error : "ok") << c.args;
    // Also compared for failing calls, whose empty list proves that nothing was drawn.
    EXPECT_EQ(model_of<doc::Solid>(s), c.solids) << c.args;
    if (r) { EXPECT_EQ((*r)["handles"].size(), c.solids.size()); }
  }
}

TEST(SolidCommand, TypedCorners) {
  struct Case { std::vector<std::string> input; std::vector<doc::Solid> solids; const char* prompt; };
  const Case cases[] = {
      {{"solid", "0,0", "1,0", "0,1", "1,1"}, {solid({{{0, 0}, {1, 0}, {0, 1}, {1, 1}}})},
       "SOLID Specify third point:"},
      {{"solid", "0,0", "1,0", "0,1", ""}, {solid({{{0, 0}, {1, 0}, {0, 1}, {0, 1}}})}, "SOLID Specify third point:"},
      {{"solid", "0,0", "1,0", "0,1"}, {}, "SOLID Specify fourth point or <exit>:"},
      {{"solid", "0,0", "hello"}, {}, "SOLID Specify second point:"},
  };
  for (const Case& c : cases) {
    Session s = drawing_session();
    type(s, c.input);
    EXPECT_EQ(model_of<doc::Solid>(s), c.solids) << c.input.size();
    EXPECT_EQ(prompt_line(s), c.prompt);
    ASSERT_TRUE(s.running.has_value());
    // The first entry only starts the command, so a second one means a corner was typed; after a
    // rejected word the earlier corner still serves as base point.
    EXPECT_EQ(active_prompt(s)->base_point.has_value(), c.input.size() > 1);
  }
  Session s = drawing_session();
  // The first empty line closes the triangle and the second ends the command.
  type(s, {"solid", "0,0", "1,0", "0,1", "", ""});
  EXPECT_FALSE(s.running.has_value());
  type(s, {"solid", ""});
  EXPECT_FALSE(s.running.has_value());
  // Still the one triangle: Enter at the first prompt ended the second run without drawing.
  EXPECT_EQ(model_of<doc::Solid>(s).size(), 1u);
}

}  // namespace
}  // namespace quodra::engine
