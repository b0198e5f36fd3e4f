// Tiled viewports: dividing, joining, making a tile current, saving and restoring
// configurations, the refusals that leave the drawing alone, and VPORTS typed.
#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "engine/cmd/view/vports.h"
#include "engine/cmd/view/vports_command.h"
#include "engine/session/operations.h"

namespace quodra::engine {
namespace {

struct Fixture {
  Session s = new_session();
  Fixture() { new_drawing_document(s, false); }
  HandlerResult call(const Json& args) { return run_command_handler(s, "-vports", args); }
  HandlerResult named(const Json& args) { return run_command_handler(s, "vports.named", args); }
  std::vector<std::string> names() { return vports_configuration_names(s); }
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
  const std::uint64_t before = f.s.current_document()->change_counter;
  ASSERT_TRUE(run_command_handler(f.s, "vports.activate", {{"index", 2}}));  // already current
  EXPECT_EQ(f.s.current_document()->change_counter, before);
  ASSERT_TRUE(f.call({{"option", "si"}}));
  EXPECT_EQ(f.rects().size(), 1u);
  ASSERT_TRUE(f.call({{"option", "restore"}, {"name", "three"}}));
  EXPECT_EQ(f.rects().size(), 3u);
  const doc::Drawing& d = *f.s.current_document()->drawing;
  EXPECT_EQ(d.vports.front().name, "*Active");
  EXPECT_EQ(d.vports.back().name, "Three");
  EXPECT_EQ((*f.call({{"option", "d"}, {"names", "T*"}}))["deleted"], Json::array({"Three"}));
}

TEST(Vports, SizeCountAndShapeLimits) {
  using Rect = std::pair<geom::Vec2, geom::Vec2>;
  Fixture f;
  auto set_tiles = [&](std::vector<Rect> rects) {
    doc::Drawing& d = doc::drawing_make_mut(f.s.current_document()->drawing);
    std::vector<doc::VportTile> tiles;
    for (const Rect& r : rects) tiles.push_back({r.first, r.second, {0, 0}, 10, 1});
    std::erase_if(d.vports, [](const doc::ViewportConfig& c) { return c.name == "*Active"; });
    d.vports.insert(d.vports.begin(), doc::ViewportConfig{"*Active", tiles});
  };
  auto index_of = [&](Rect r) {
    const auto all = f.rects();
    return static_cast<int>(std::find(all.begin(), all.end(), r) - all.begin()) + 1;
  };

  // A current tile 0.03 wide cannot be halved across, only along.
  set_tiles({{{0, 0}, {0.03, 1}}, {{0.03, 0}, {1, 1}}});
  EXPECT_EQ(f.text(f.call({{"option", "2"}})), "error: The current viewport is too small to divide.");
  EXPECT_TRUE(f.call({{"option", "2"}, {"arrangement", "horizontal"}}));

  // 61 tiles divided into 4 make 64; one more tile and the same request is refused.
  for (int others : {60, 61}) {
    std::vector<Rect> rects{{{0, 0}, {0.5, 1}}};
    for (int k = 0; k < others; ++k) rects.push_back({{0.5, k / double(others)}, {1, (k + 1) / double(others)}});
    set_tiles(rects);
    const HandlerResult r = f.call({{"option", "4"}});
    if (others == 60) {
      EXPECT_EQ(f.rects().size(), 64u) << f.text(r);
    } else {
      EXPECT_EQ(f.text(r), "error: At most 64 viewports can be shown.");
    }
  }

  // Halving the top-left quarter: the new left half leads, the right half comes last;
  // that half and the lower-left quarter share only half an edge.
  set_tiles({{{0, 0.5}, {0.5, 1}}, {{0.5, 0.5}, {1, 1}}, {{0, 0}, {0.5, 0.5}}, {{0.5, 0}, {1, 0.5}}});
  ASSERT_TRUE(f.call({{"option", "2"}, {"arrangement", "vertical"}}));
  const auto halved = f.rects();
  ASSERT_EQ(halved.size(), 5u);
  EXPECT_EQ(halved.front(), (Rect{{0, 0.5}, {0.25, 1}}));
  EXPECT_EQ(halved.back(), (Rect{{0.25, 0.5}, {0.5, 1}}));
  EXPECT_EQ(f.text(f.call({{"option", "join"}, {"dominant", 5}, {"join", index_of({{0, 0}, {0.5, 0.5}})}})),
            "error: The selected viewports do not form a rectangle.");

  // Over the whole display the other tiles go.
  ASSERT_TRUE(f.call({{"option", "3"}, {"applyTo", "display"}}));
  EXPECT_EQ(f.rects(), (std::vector<Rect>{{{0.5, 0}, {1, 1}}, {{0, 0.5}, {0.5, 1}}, {{0, 0}, {0.5, 0.5}}}));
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

TEST(Vports, SavedConfigurationsByName) {
  Fixture f;
  ASSERT_TRUE(f.call({{"option", "2"}}));
  ASSERT_TRUE(f.call({{"option", "save"}, {"name", "  Two  "}}));
  ASSERT_TRUE(f.call({{"option", "s"}, {"name", "Other"}}));
  // The same name in another letter case replaces the entry and moves it last.
  EXPECT_EQ((*f.call({{"option", "save"}, {"name", "TWO"}}))["message"], "Viewport configuration \"TWO\" saved.");
  EXPECT_EQ(f.names(), (std::vector<std::string>{"Other", "TWO"}));
  for (const std::string& bad : std::vector<std::string>{"*x", "a;b", "", std::string(256, 'n')})
    EXPECT_EQ(f.text(f.call({{"option", "save"}, {"name", bad}})),
              "error: \"" + bad + "\" is not a valid viewport configuration name.");
  EXPECT_TRUE(is_valid_vports_name(std::string(255, 'n')));
  EXPECT_TRUE(is_valid_vports_name("Süd"));
  EXPECT_EQ(f.text(f.call({{"option", "restore"}, {"name", "*Active"}})),
            "error: Could not find viewport configuration \"*Active\".");
  EXPECT_EQ((*f.call({{"option", "list"}, {"names", "t*"}}))["message"],
            "Current configuration:\n"
            "  1*  0.0000,0.0000  0.5000,1.0000\n"
            "  2   0.5000,0.0000  1.0000,1.0000\n"
            "Saved configurations:\n"
            "  TWO: 2 viewport(s)");
  // vports.named: the listing names the configuration that shows.
  EXPECT_EQ(*f.named(Json::object()), Json::parse(R"({"current":"Other","configurations":[
      {"name":"Other","viewports":2},{"name":"TWO","viewports":2}]})"));
  ASSERT_TRUE(f.call({{"option", "single"}}));
  EXPECT_TRUE((*f.named(Json::object()))["current"].is_null());
  EXPECT_EQ((*f.named({{"name", "two"}}))["tiles"].size(), 2u);
  EXPECT_EQ(viewport_configuration_by_name(f.s, " *active ")->size(), 2u);
  EXPECT_EQ(*f.named({{"name", "other"}, {"delete", true}}),
            Json::parse(R"({"deleted":"Other","message":"Viewport configuration \"Other\" deleted."})"));
  EXPECT_EQ(f.names(), (std::vector<std::string>{"TWO"}));
  // Deleting every saved configuration keeps the live tiling.
  EXPECT_EQ((*f.call({{"option", "d"}, {"names", Json::array({"*", 3})}}))["deleted"], Json::array({"TWO"}));
  EXPECT_EQ(f.rects().size(), 2u);
  EXPECT_EQ((*f.call({{"option", "?"}}))["message"].get<std::string>().ends_with("Saved configurations:\n  (none)"), true);
}

TEST(Vports, NamedRefusalsChangeNothing) {
  Fixture f;
  ASSERT_TRUE(f.call({{"option", "2"}}));
  ASSERT_TRUE(f.call({{"option", "save"}, {"name", "Two"}}));
  doc::SharedDrawing before = f.s.current_document()->drawing;
  const std::uint64_t counter = f.s.current_document()->change_counter;
  EXPECT_EQ(f.text(f.call({{"option", "delete"}, {"names", " , "}})),
            "error: invalid parameters for `-vports`: `names` is required");
  EXPECT_EQ(f.text(f.call({{"option", "delete"}})), "error: invalid parameters for `-vports`: `names` is required");
  EXPECT_EQ(f.text(f.named({{"name", "Two"}, {"delete", "yes"}})),
            "error: invalid parameters for `vports.named`: `delete` must be true or false");
  EXPECT_EQ(f.text(f.named({{"name", std::string(70, 'q')}})),
            "error: Could not find viewport configuration \"" + std::string(64, 'q') + "\".");
  EXPECT_EQ(f.s.current_document()->drawing, before);
  EXPECT_EQ(f.s.current_document()->change_counter, counter);

  // In a paper layout the tile counts make floating viewports, saving is refused and
  // listing still answers.
  f.s.current_document()->current_layout = "Layout1";
  auto handed = f.call({{"option", "2"}, {"arrangement", "horizontal"}});
  ASSERT_TRUE(handed);
  EXPECT_EQ((*handed)["viewports"].size(), 2u);
  before = f.s.current_document()->drawing;
  EXPECT_EQ(f.text(f.call({{"option", "save"}, {"name", "P"}})),
            "error: Tiled viewports are for the Model tab; use MVIEW in a layout.");
  EXPECT_TRUE(f.call({{"option", " List "}}));
  EXPECT_FALSE(new_vports_command(f.s, std::nullopt).has_value());
  EXPECT_EQ(f.s.current_document()->drawing, before);
}

TEST(Vports, PresetCountsStartPastTheOptionPrompt) {
  Fixture f;
  CommandPtr two = *new_vports_command(f.s, 2);
  ASSERT_EQ(two->start(f.s), Step::Continue);
  EXPECT_EQ(two->prompt(f.s).keywords, (std::vector<std::string>{"Horizontal", "Vertical"}));
  CommandPtr four = *new_vports_command(f.s, 4);
  ASSERT_EQ(four->start(f.s), Step::Done);
  EXPECT_EQ(f.rects().size(), 4u);
}

// VPORTS typed at the command line: each line answers one prompt.
TEST(Vports, TypedVportsCommand) {
  Fixture f;
  struct Case {
    const char* line;
    const char* echo;  // the last line echoed, when checked
  };
  const Case cases[] = {
      {"-vports", "Command: -VPORTS"},
      {"1", "Invalid option keyword."},
      {"list", "Invalid option keyword."},
      {"", nullptr},  // Enter: three tiles, asking for the arrangement
      {"", nullptr},  // Enter again: the right half and two left quarters
      {"-vports", nullptr},
      {"s", nullptr},
      {"?", "  (none)"},
      {"  Plan A  ", "Viewport configuration \"Plan A\" saved."},
      {"-vports", nullptr},
      {"2", nullptr},
      {"Left", "invalid parameters for `-vports`: unknown arrangement `left` for 2 viewports"},
      {"h", nullptr},
      {"-vports", nullptr},
      {"j", nullptr},
      {"", nullptr},   // the current tile is dominant
      {"9", "invalid parameters for `-vports`: `tile` must be a viewport number from 1 to 4"},
      {"4", nullptr},
      {"-vports", nullptr},
      {"d", nullptr},
      {"", nullptr},   // no names: nothing deleted
      {"-vports", nullptr},
      {"si", nullptr},
      {"vports.named", nullptr},
      {"plan a", nullptr},
      {"-vports", nullptr},
      {"?", nullptr},
      {"", "  Plan A: 3 viewport(s)"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(submit_typed_line(f.s, c.line).has_value()) << c.line;
    if (c.echo) {
      EXPECT_EQ(f.s.history.back(), c.echo) << c.line;
    }
  }
  EXPECT_FALSE(f.s.running.has_value());
  EXPECT_EQ(f.rects(), (std::vector<std::pair<geom::Vec2, geom::Vec2>>{{{0.5, 0}, {1, 1}}, {{0, 0.5}, {0.5, 1}}, {{0, 0}, {0.5, 0.5}}}));
  EXPECT_EQ(f.names(), (std::vector<std::string>{"Plan A"}));
  // The restore was one undo step: undoing it brings back the single tile.
  ASSERT_TRUE(run_script(f.s, "u\n"));
  EXPECT_EQ(f.rects().size(), 1u);
}

}  // namespace
}  // namespace quodra::engine

namespace quodra::engine {
namespace {

// A click in a tile that is not current makes it current, each tile keeping its number
// and the view it showed; under VPORTS' viewport prompts the click answers with the
// tile's number.
TEST(Vports, ClickInATile) {
  Fixture f;
  EXPECT_TRUE(active_vports(f.s).empty());  // a single tile is no tiling
  EXPECT_EQ(activate_vport(f.s, 0).error().text(), "No such viewport.");
  ASSERT_TRUE(f.call({{"option", 3}}));  // the right half (current), upper and lower left
  DocumentSlot& doc = *f.s.current_document();
  ASSERT_TRUE(store_layout_view(doc, {100, 50}, 20));  // a pan and zoom of the current tile
  std::vector<TiledViewport> tiles = active_vports(f.s);
  ASSERT_EQ(tiles.size(), 3u);
  EXPECT_TRUE(tiles[0].current);
  EXPECT_FALSE(tiles[1].current || tiles[2].current);
  EXPECT_EQ(tiles[0].center, (geom::Vec2{100, 50}));
  const std::vector<TiledViewport> before = tiles;
  const doc::SharedDrawing drawing = doc.drawing;

  // Twice on the third tile: the second click finds it current and changes nothing.
  for (int click = 0; click < 2; ++click) {
    const std::uint64_t counter = doc.change_counter;
    ASSERT_TRUE(pick_tiled_viewport(f.s, 2));
    EXPECT_EQ(doc.change_counter, counter + (click == 0 ? 1 : 0)) << click;
    tiles = active_vports(f.s);
    ASSERT_EQ(tiles.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(tiles[i].lower_left, before[i].lower_left) << i;  // tile numbers stay
      EXPECT_EQ(tiles[i].current, i == 2) << i;
    }
    EXPECT_EQ(current_view(doc).center, before[2].center);  // the canvas shows that tile's view
    EXPECT_EQ(tiles[0].center, (geom::Vec2{100, 50}));      // the tile left kept its own
  }
  EXPECT_EQ(doc.drawing, drawing);  // a change of current tile is no edit
  EXPECT_EQ(activate_vport(f.s, 3).error().text(), "No such viewport.");
  const std::string listed = (*f.call({{"option", "list"}}))["message"];
  EXPECT_TRUE(listed.starts_with("Current configuration:\n"
                                 "  1   0.5000,0.0000  1.0000,1.0000\n"
                                 "  2   0.0000,0.5000  0.5000,1.0000\n"
                                 "  3*  0.0000,0.0000  0.5000,0.5000\n"))
      << listed;
  // A saved configuration begins with the tile that was current.
  ASSERT_TRUE(f.call({{"option", "save"}, {"name", "Mine"}}));
  const doc::ViewportConfig* saved = saved_viewport_configuration(*doc.drawing, "Mine");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->tiles.front().lower_left, before[2].lower_left);
  EXPECT_EQ((*f.named(Json::object()))["current"], "Mine");

  // Join: Enter takes the current tile as the dominant one, a click gives the other.
  ASSERT_TRUE(submit_typed_line(f.s, "-vports"));
  ASSERT_TRUE(submit_typed_line(f.s, "j"));
  ASSERT_TRUE(submit_typed_line(f.s, ""));     // dominant: the lower left quarter
  ASSERT_TRUE(f.s.running);
  ASSERT_TRUE(pick_tiled_viewport(f.s, 1));  // joined with the upper left one above it
  EXPECT_FALSE(f.s.running);
  tiles = active_vports(f.s);
  ASSERT_EQ(tiles.size(), 2u);
  EXPECT_EQ(tiles[0].lower_left, (geom::Vec2{0, 0}));  // the union leads and is current
  EXPECT_TRUE(tiles[0].current);
  EXPECT_EQ(tiles[0].center, before[2].center);  // with the dominant tile's view

  doc.current_layout = "Layout1";
  EXPECT_TRUE(active_vports(f.s).empty());
}

}  // namespace
}  // namespace quodra::engine
