// Tiled viewports: dividing, joining, making a tile current, saving and restoring
// configurations, and the refusals that leave the drawing alone.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "engine/session/operations.h"

namespace quodra::engine {
namespace {

struct Fixture {
  Session s = new_session();
  Fixture() { new_drawing_document(s, false); }
  HandlerResult call(const Json& args) { return run_command_handler(s, "-vports", args); }
  std::string text(const HandlerResult& r) { return r ? r->dump() : "error: " + r.error().text(); }
  std::vector<std::pair<geom::Vec2, geom::Vec2>> rects() {
    std::vector<std::pair<geom::Vec2, geom::Vec2>> out;
    auto r = call({{"option", "list"}});
    for (const Json& t : (*r)["tiles"])
      out.push_back({{t["min"][0], t["min"][1]}, {t["max"][0], t["max"][1]}});
    return out;
  }
};

TEST(Vports, DivideJoinActivateAndConfigurations) {
  Fixture f;
  ASSERT_TRUE(f.call({{"option", 3}}));
  auto r = f.rects();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0], (std::pair<geom::Vec2, geom::Vec2>{{0.5, 0}, {1, 1}}));  // the right half, current
  ASSERT_TRUE(f.call({{"option", "2"}, {"arrangement", "h"}}));
  EXPECT_EQ(f.rects().size(), 4u);
  EXPECT_EQ(f.text(f.call({{"option", "j"}, {"join", 1}})),
            "error: Select a different viewport to join.");
  ASSERT_TRUE(f.call({{"option", "join"}, {"dominant", 1}, {"join", 4}})) << f.text(f.call({{"option", "join"}, {"dominant", 1}, {"join", 4}}));
  EXPECT_EQ(f.rects().size(), 3u);
  ASSERT_TRUE(f.call({{"option", "s"}, {"name", "Three"}}));
  ASSERT_TRUE(run_command_handler(f.s, "vports.activate", {{"index", 2}}));
  ASSERT_TRUE(f.call({{"option", "si"}}));
  EXPECT_EQ(f.rects().size(), 1u);
  ASSERT_TRUE(f.call({{"option", "restore"}, {"name", "three"}}));
  EXPECT_EQ(f.rects().size(), 3u);
  const doc::Drawing& d = *f.s.current_document()->drawing;
  EXPECT_EQ(d.vports.front().name, "*Active");
  EXPECT_EQ(d.vports.back().name, "Three");
  EXPECT_EQ((*f.call({{"option", "d"}, {"names", "T*"}}))["deleted"], Json::array({"Three"}));
}

TEST(Vports, RefusalsLeaveTheDrawingAsItWas) {
  Fixture f;
  ASSERT_TRUE(f.call({{"option", "2"}}));
  const doc::SharedDrawing before = f.s.current_document()->drawing;
  const std::string cases[][2] = {
      {R"({"option":"l"})", "error: invalid parameters for `-vports`: option must be single, 2, 3, 4, join, save, restore, delete or list"},
      {R"({"option":"2","arrangement":"above"})", "error: invalid parameters for `-vports`: unknown arrangement `above` for 2 viewports"},
      {R"({"option":"join","join":9})", "error: invalid parameters for `-vports`: `join` must be a viewport number from 1 to 2"},
      {R"({"option":"join"})", "error: invalid parameters for `-vports`: `join` (the viewport to join) is required"},
      {R"({"option":"save","name":"*x"})", "error: \"*x\" is not a valid viewport configuration name."},
      {R"({"option":"restore","name":"none"})", "error: Could not find viewport configuration \"none\"."},
      {R"({"option":"delete","names":"none"})", "error: No matching viewport configurations found."},
  };
  for (const auto& [args, answer] : cases) EXPECT_EQ(f.text(f.call(Json::parse(args))), answer) << args;
  EXPECT_EQ(f.text(run_command_handler(f.s, "vports.activate", {{"index", 3}})),
            "error: invalid parameters for `-vports`: `index` must be a viewport number from 1 to 2");
  EXPECT_EQ(f.s.current_document()->drawing, before);
}

}  // namespace
}  // namespace quodra::engine
