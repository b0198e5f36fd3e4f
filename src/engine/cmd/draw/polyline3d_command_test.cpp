// 3DPOLY: its structured call and the command, started directly since the catalog
// withholds the entry.
#include <gtest/gtest.h>

#include "engine/cmd/draw/draw_test_support.h"
#include "engine/cmd/draw/polyline3d_command.h"

namespace quodra::engine {
namespace {

using namespace draw_test;

// Checks the structured call against a table of JSON arguments and drives the command with typed
// input, reading the resulting polylines back from the model each time. The call is made directly,
// and the command is activated by hand, so neither test goes through the catalog.
TEST(Polyline3dCall, PointsAndMessages) {
  struct Case { const char* args; const char* error; std::vector<geom::Vec3> points; bool closed; };
  const Case cases[] = {
      {R"({"points": [[0,0],[1,1,5],[2,2,"x"]]})", nullptr, {{0, 0, 0}, {1, 1, 5}, {2, 2, 0}}, false},
      {R"({"points": [[0,0],[1,1]], "closed": "true"})", nullptr, {{0, 0, 0}, {1, 1, 0}}, false},
      {R"({"points": [[0,0],[1,1],[1,0]], "closed": true})", nullptr, {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}}, true},
      {R"({"points": [[0,0],"a",[1]]})", "invalid parameters for `3dpoly`: `points` needs 2 or more [x,y,z] points", {},
       false},
      {R"({})", "invalid parameters for `3dpoly`: `points` needs 2 or more [x,y,z] points", {}, false},
  };
  for (const Case& c : cases) {
    Session s = drawing_session();
    HandlerResult r = polyline3d_api(s, Json::parse(c.args));
    EXPECT_EQ(r ? std::string("ok") : r.error().text(), c.error ? c.error : "ok") << c.args;
    std::vector<doc::Polyline3d> got = model_of<doc::Polyline3d>(s);
    // A refused call must also leave the model empty, not just report its message.
    ASSERT_EQ(got.size(), c.error ? 0u : 1u) << c.args;
    if (c.error) continue;
    EXPECT_EQ(got[0].points, c.points) << c.args;
    EXPECT_EQ(got[0].closed, c.closed) << c.args;
  }
  Session s = drawing_session();
  Json many = Json::object();
  many["points"] = Json::array();
  // One point over the limit of 20000, and all of them readable, so the refusal can only come from
  // the count.
  for (int i = 0; i < 20001; ++i) many["points"].push_back(Json::array({i, 0}));
  EXPECT_FALSE(polyline3d_api(s, many).has_value());
}

TEST(Polyline3dCommand, TypedPoints) {
  Session s = drawing_session();
  ASSERT_TRUE(activate_command(s, "3dpoly", std::make_unique<Polyline3dCommand>(), false).has_value());
  EXPECT_EQ(prompt_text(s), "Specify start point of polyline:");
  type(s, {"0,0", "1,0"});
  ASSERT_EQ(model_entities(s).size(), 1u);
  doc::Handle first = model_entities(s)[0].handle;
  // Undo leaves one vertex, too few for an entity, so the polyline disappears.
  type(s, {"u"});
  EXPECT_TRUE(model_entities(s).empty());
  // The list still holds 0,0. The first 1,0 creates an entity again, the repeated 1,0 is ignored
  // as a segment without length, and 1,1 makes the third vertex that brings up Close.
  type(s, {"1,0", "1,0", "1,1"});
  EXPECT_EQ(prompt_text(s), "Specify endpoint of line or [Close/Undo]:");
  ASSERT_EQ(model_entities(s).size(), 1u);
  EXPECT_NE(model_entities(s)[0].handle, first);
  type(s, {"c"});
  EXPECT_FALSE(s.running.has_value());
  std::vector<doc::Polyline3d> got = model_of<doc::Polyline3d>(s);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].points, (std::vector<geom::Vec3>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
  EXPECT_TRUE(got[0].closed);
}

}  // namespace
}  // namespace quodra::engine
