// Refused typed input of the arc and tangent-circle commands: the message, and the
// command stays where it was.
#include <gtest/gtest.h>

#include "engine/cmd/draw/draw_test_support.h"

namespace quodra::engine {
namespace {

using namespace draw_test;

TEST(DrawInputChecks, ArcRefusesWordsAtValuePrompts) {
  struct Case { std::vector<std::string> steps; std::string prompt, message; };
  const Case cases[] = {
      {{"arc.ser", "0,0", "4,0"}, "Specify radius of arc:", "Requires numeric distance or a point."},
      {{"arc.sea", "0,0", "4,0"}, "Specify included angle:", "Requires a valid angle."},
      {{"arc.sca", "4,0", "0,0"}, "Specify included angle:", "Requires a valid angle."},
  };
  for (const Case& c : cases) {
    Session s = drawing_session();
    type(s, c.steps);
    ASSERT_EQ(prompt_text(s), c.prompt) << c.steps[0];
    type(s, {"wide"});
    EXPECT_EQ(s.history.back(), c.message) << c.steps[0];
    EXPECT_EQ(prompt_text(s), c.prompt) << c.steps[0];
    EXPECT_TRUE(model_entities(s).empty()) << c.steps[0];
  }
}

TEST(DrawInputChecks, ThreeTangentsWithoutACircleStartANewSet) {
  Session s = drawing_session();
  for (const char* line : {R"({"points": [[0,0],[10,0]]})", R"({"points": [[0,2],[10,2]]})",
                           R"({"points": [[0,4],[10,4]]})", R"({"points": [[0,0],[0,10]]})",
                           R"({"points": [[6,0],[6,10]]})"})
    ASSERT_TRUE(call(s, "line", line));
  // Three parallel lines: no circle touches them all.
  type(s, {"circle.ttt", "3,0", "3,2", "3,4"});
  EXPECT_EQ(s.history.back(), "Circle does not exist.");
  EXPECT_TRUE(model_of<doc::Circle>(s).empty());
  // The next three picks are a new set, not the fourth of the old one.
  type(s, {"3,0", "0,3", "6,3"});
  std::vector<doc::Circle> c = model_of<doc::Circle>(s);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_NEAR(c[0].radius, 3, 1e-6);
}

}  // namespace
}  // namespace quodra::engine
