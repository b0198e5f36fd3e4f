// LINE typed at the command line and called with JSON.
#include <gtest/gtest.h>

#include "engine/cmd/draw/draw_test_support.h"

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
  type(s, {"line", "0,0", "1,0"});
  handle_escape(s);
  EXPECT_FALSE(s.running.has_value());
  EXPECT_EQ(model_of<doc::Line>(s).size(), 1u);
}

}  // namespace
}  // namespace quodra::engine
