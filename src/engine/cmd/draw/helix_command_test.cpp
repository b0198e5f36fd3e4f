// HELIX: the structured call and the command, started directly since the catalog
// withholds the entry.
#include <gtest/gtest.h>

#include "engine/cmd/draw/draw_test_support.h"
#include "engine/cmd/draw/helix_command.h"

namespace quodra::engine {
namespace {

using namespace draw_test;

// These tests drive the JSON call and the dialog against real sessions and compare both the
// messages and the stored helix. The table runs each argument set in its own session, so the
// entity count shows whether a refused call left anything behind. The dialog is replayed as typed
// lines, mixing refused values with accepted ones to show that an error does not end the command.
TEST(HelixCall, ValuesAndMessages) {
  struct Case { const char* args; const char* error; };
  const Case cases[] = {
      {R"({"center": [1,2], "baseRadius": 2, "topRadius": 0, "turns": 5, "height": -3, "ccw": false})", nullptr},
      {R"({"center": [1,2], "baseRadius": 0})", "invalid parameters for `helix`: radii must be positive and turns in (0, 500]"},
      {R"({"center": [1,2], "baseRadius": 1, "turns": 501})",
       "invalid parameters for `helix`: radii must be positive and turns in (0, 500]"},
      {R"({"center": [1,2], "baseRadius": 1, "height": 2e12})", "invalid parameters for `helix`: sizes are out of range"},
      {R"({"baseRadius": 1})", "invalid parameters for `helix`: `center` ([x, y]) is required"},
  };
  for (const Case& c : cases) {
    Session s = drawing_session();
    HandlerResult r = helix_api(s, Json::parse(c.args));
    EXPECT_EQ(r ? std::string("ok") : r.error().text(), c.error ? c.error : "ok") << c.args;
    EXPECT_EQ(model_of<doc::Helix>(s).size(), c.error ? 0u : 1u) << c.args;
  }
  // The first case is run again to check the stored values, since the loop only counts entities.
  Session s = drawing_session();
  ASSERT_TRUE(helix_api(s, Json::parse(cases[0].args)));
  doc::Helix h = model_of<doc::Helix>(s).at(0);
  EXPECT_EQ(h.top_radius, 0);
  EXPECT_EQ(h.turns, 5);
  EXPECT_EQ(h.height, -3);
  EXPECT_FALSE(h.ccw);
  EXPECT_EQ(h.constrain, doc::HelixConstrain::Height);
}

TEST(HelixCommand, TypedHelices) {
  Session s = drawing_session();
  ASSERT_TRUE(activate_command(s, "helix", std::make_unique<HelixCommand>(), false).has_value());
  EXPECT_EQ(s.history.back(), "Number of turns = 3.0000     Twist=CCW");
  // The empty line comes before any center exists and is ignored; 0,0 then sets the center.
  type(s, {"", "0,0"});
  EXPECT_EQ(prompt_text(s), "Specify base radius or [Diameter] <1.0000>:");
  type(s, {"-1"});
  EXPECT_EQ(s.history.back(), "Requires a positive distance.");
  // The point 0,2 lies 2 from the center, and the empty line accepts the same radius for the top.
  type(s, {"0,2", ""});
  EXPECT_EQ(prompt_text(s), "Specify helix height or [Axis endpoint/Turns/turn Height/tWist] <1.0000>:");
  type(s, {"t", "600"});
  EXPECT_EQ(s.history.back(), "Turns must be in (0, 500].");
  // The 4 answers the turns question that stayed open after 600, and a turn height of 0.5 then
  // gives the height of 2 expected below.
  type(s, {"4", "w", "cw", "h", "0.5"});
  EXPECT_FALSE(s.running.has_value());
  std::vector<doc::Helix> helices = model_of<doc::Helix>(s);
  ASSERT_EQ(helices.size(), 1u);
  const doc::Helix& h = helices[0];
  EXPECT_EQ(h.base_radius, 2);
  EXPECT_EQ(h.top_radius, 2);
  EXPECT_EQ(h.turns, 4);
  EXPECT_EQ(h.height, 2);
  EXPECT_FALSE(h.ccw);
  EXPECT_NEAR(h.start_angle, 3.14159265358979323846 / 2, 1e-12);
}

}  // namespace
}  // namespace quodra::engine
