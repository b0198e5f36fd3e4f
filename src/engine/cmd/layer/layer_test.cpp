// The layer family through the catalog: refusals that leave the drawing alone, renames
// that reach every object, delete and merge, the tools with their snapshots, layer
// states and their files, and -LAYER typed option by option.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "engine/session/operations.h"
#include "engine/session/script_watch.h"

namespace quodra::engine {
namespace {

// A drawing in which one layer is spelled several ways. The table holds "Walls", the model line
// says "WALLS", the line in block B says "walls", and the viewport mixes "Walls" and "walls". A
// command that compared names by exact case would miss some of these references, so the tests can
// tell whether it reached them all. The handles kept here let a test find each object again after
// a command has run.
struct Fixture {
  Session s = new_session();
  doc::Handle wall, door, in_block, viewport;

  Fixture() {
    new_drawing_document(s, false);
    // The setup writes straight into the drawing instead of going through the commands, so the
    // state a test starts from does not depend on the commands it is checking.
    doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
    for (const char* n : {"Walls", "Doors", "Empty"}) d.layers.push_back(doc::new_layer(n));
    // Adds a line in model space and returns its handle. The layer name is stored as given,
    // without being matched to the table's spelling, which is how the wall ends up on "WALLS"
    // while the table says "Walls".
    auto line = [&](const char* layer) {
      doc::Common c;
      c.layer = layer;
      return *doc::add_entity(d, doc::Space::model(), c, doc::Line{{0, 0, 0}, {1, 1, 0}});
    };
    wall = line("WALLS");
    door = line("Doors");
    auto block = std::make_shared<doc::BlockDefinition>();
    block->name = "B";
    doc::Common c;
    c.layer = "walls";
    // The handle comes from the drawing's own supply, but the entity goes into the block's store
    // and not into model space. Delete and rename therefore have to walk the block definitions as
    // well to reach it.
    in_block = *doc::take_handle(d);
    doc::store_upsert_entity(block->entities, doc::Entity{in_block, c, doc::Line{{0, 0, 0}, {2, 0, 0}}});
    d.blocks["B"] = block;
    doc::DrawingLayout layout;
    layout.name = "Sheet";
    d.layouts.push_back(std::move(layout));
    doc::Viewport vp;
    // A viewport refers to layers by name in three separate places: the frozen list, the colour
    // overrides and the plot style overrides. A rename has to rewrite each of them, and a delete
    // or merge has to drop the entry from the frozen list.
    vp.frozen_layers = {"Walls", "Doors"};
    vp.layer_colors = {{"walls", doc::Color::index(1)}};
    vp.layer_plot_styles = {{"Walls", "Thick"}};
    viewport = *doc::add_entity(d, doc::Space::paper("Sheet"), doc::Common{}, vp);
    // Doors is the current layer from the start, so refusals to freeze or delete the current layer
    // show up on "Doors" unless a test switches first.
    doc::set_header_text(d.header, "CLAYER", "Doors");
  }
  // Reads the drawing through the current document on each call, so a test sees what the last
  // command left and not a drawing it picked up earlier.
  const doc::Drawing& d() const { return *s.current_document()->drawing; }
  std::uint64_t counter() const { return s.current_document()->change_counter; }
  HandlerResult call(std::string_view id, const Json& args) { return run_command_handler(s, id, args); }
  const doc::Layer* layer(std::string_view n) const { return doc::layer_by_name(d(), n); }
  // The handle must name an entity that still exists: the lookup gives nullptr for a deleted one,
  // and this dereferences it. Tests that expect an object to be gone call entity_by_handle
  // themselves.
  const doc::Entity& entity(doc::Handle h) const { return **doc::entity_by_handle(d(), h); }
};

// Flattens a result to one string so that success and failure can be compared alike. An error
// becomes "error: " and its text, an object with a message becomes that message, and anything else
// is dumped as JSON, so a call that returns nothing reads "null".
std::string answer(const HandlerResult& r) {
  if (!r) return "error: " + r.error().text();
  return r->is_object() && r->contains("message") ? (*r)["message"].get<std::string>() : r->dump();
}

TEST(LayerCommands, RefusalsLeaveTheDrawingAsItWas) {
  Fixture f;
  struct Case {
    const char* id;
    Json args;
    std::string error;
  };
  // The 256-character name is one past the 255 that layer.new accepts further down. The \xC2\x85
  // case is the UTF-8 form of the control character U+0085; its literal is split because "b" would
  // otherwise be read as another hex digit. Some cases are partly valid, such as laydel with Empty
  // and ghost, and must still change nothing. In the last case 0x1A2 is 256 + 160 + 2 = 418, so
  // all three spellings name the same absent handle.
  const Case cases[] = {
      {"layer.new", {{"name", std::string(256, 'x')}}, "invalid parameters for `layer.new`: invalid layer name"},
      {"layer.new", {{"name", "   "}}, "invalid parameters for `layer.new`: invalid layer name"},
      {"layer.new", {{"name", "a\tb"}}, "invalid parameters for `layer.new`: invalid layer name"},
      {"layer.new", {{"name", "a\xC2\x85" "b"}}, "invalid parameters for `layer.new`: invalid layer name"},
      {"layer.new", {{"name", "a<b"}}, "invalid parameters for `layer.new`: invalid layer name"},
      {"layer.new", {{"name", "a`b"}}, "invalid parameters for `layer.new`: invalid layer name"},
      {"layer.new", {{"name", "WALLS"}}, "invalid parameters for `layer.new`: layer `WALLS` already exists"},
      {"layer.new", {{"name", "N"}, {"color", 0}}, "invalid parameters for `layer`: bad colour"},
      {"layer.new", {{"name", "N"}, {"color", "bylayer"}},
       "invalid parameters for `layer`: a layer colour must be an index or true colour"},
      {"layer.new", {{"name", "N"}, {"lineweight", "thick"}}, "invalid parameters for `layer`: bad lineweight"},
      {"layer.new", {{"name", "N"}, {"linetype", "ByLayer"}},
       "invalid parameters for `layer.new`: a layer linetype cannot be ByLayer or ByBlock"},
      {"layer.new", {{"name", "N"}, {"linetype", "Nowhere"}},
       "invalid parameters for `layer.new`: linetype `Nowhere` is not loaded (load it with LINETYPE)"},
      {"layer.new", {{"name", 3}}, "invalid parameters for `layer.new`: `name` is required"},
      {"layer.set", {{"name", "ghost"}}, "invalid parameters for `layer.set`: no layer `ghost`"},
      {"layer.set", {{"name", "doors"}, {"frozen", true}, {"newName", "D2"}},
       "invalid parameters for `layer.set`: cannot freeze the current layer"},
      {"layer.set", {{"name", "0"}, {"newName", "Zero"}}, "invalid parameters for `layer.set`: cannot rename layer 0 or Defpoints"},
      {"layer.set", {{"name", "Walls"}, {"newName", "Doors"}}, "invalid parameters for `layer.set`: layer `Doors` already exists"},
      {"layer.set", {{"name", "Walls"}, {"newName", "a/b"}}, "invalid parameters for `layer.set`: invalid layer name"},
      {"layer.set", {{"name", "Walls"}, {"plotStyle", " bylayer "}},
       "invalid parameters for `layer`: a layer's plot style is a style name (such as Normal)"},
      {"layer.delete", {{"name", "0"}}, "invalid parameters for `layer.delete`: cannot delete layer 0, Defpoints or the current layer"},
      {"layer.delete", {{"name", "DOORS"}}, "invalid parameters for `layer.delete`: cannot delete layer 0, Defpoints or the current layer"},
      {"layer.delete", {{"name", "Walls"}}, "invalid parameters for `layer.delete`: layer has objects on it"},
      {"laydel", {{"names", {"Empty", "ghost"}}}, "invalid parameters for `laydel`: no layer `ghost`"},
      {"laydel", {{"names", Json::array()}}, "invalid parameters for `laydel`: `names` is required"},
      {"laydel", {{"name", "DEFPOINTS"}}, "invalid parameters for `laydel`: Cannot delete layer \"Defpoints\" (layer 0 and Defpoints always stay)."},
      {"laydel", {{"name", "Xref|Walls"}}, "invalid parameters for `laydel`: no layer `Xref|Walls`"},
      {"laydel", {{"name", "0"}}, "invalid parameters for `laydel`: Cannot delete layer \"0\" (layer 0 and Defpoints always stay)."},
      {"laydel", {{"name", "doors"}}, "invalid parameters for `laydel`: Cannot delete the current layer \"Doors\"."},
      {"laymrg", {{"from", "Walls"}}, "invalid parameters for `laymrg`: `to` is required"},
      {"laymrg", {{"from", "Walls"}, {"to", " walls "}}, "invalid parameters for `laymrg`: cannot merge layer \"Walls\" into itself"},
      {"layerstate.restore", {{"name", "none"}}, "invalid parameters for `layerstate.restore`: no such layer state"},
      {"layerstate.rename", {{"from", "x"}}, "invalid parameters for `layerstate.rename`: `to` is required"},
      {"layerp", Json::object(), "invalid parameters for `layerp`: No previous layer state."},
      {"layuniso", Json::object(), "invalid parameters for `layuniso`: No isolated layers."},
      {"layiso", {{"handles", Json::array()}}, "invalid parameters for `layiso`: select objects on the layers to isolate"},
      {"laymch", {{"handles", Json::array()}}, "invalid parameters for `laymch`: `layer` is required"},
      // A handle that names nothing refuses the call with the drawing's own text (the handle
      // in decimal); the object before it does not move and the new layer is not made.
      {"laymch", {{"handles", {fmt::format("{:X}", f.door.value), " 1a2 ", "1A2", 418}}, {"layer", "Fresh"}},
       "no such entity Handle(418)"},
  };
  // Taken once, before the loop, and compared after each call. A refusal that altered the drawing
  // is therefore reported under its own command id, and later cases are still measured against the
  // starting point.
  const doc::SharedDrawing before = f.s.current_document()->drawing;
  const std::uint64_t counter = f.counter();
  for (const Case& c : cases) {
    EXPECT_EQ(answer(f.call(c.id, c.args)), "error: " + c.error) << c.id << " " << c.args.dump();
    EXPECT_EQ(f.s.current_document()->drawing, before) << c.id;
  }
  // The change counter must stand still too: a refused call that counted as a change would make
  // the document look edited although its contents are the same.
  EXPECT_EQ(f.counter(), counter);
}

TEST(LayerCommands, NewLayerProperties) {
  Fixture f;
  struct Case {
    Json args;
    doc::Layer expect;
  };
  auto l = [](const char* name) { return doc::new_layer(name); };
  // Each expected layer starts from new_layer, and only what the call should change is set on it.
  // Since whole layers are compared, a property that changes by accident fails the test as well.
  // The leading blank in " B" is intended: layer.new keeps the name as given.
  doc::Layer a = l("A"), b = l(" B"), c = l("C"), dd = l("D"), e = l("E");
  a.lineweight = doc::Lineweight::mm100(25);
  b.lineweight = doc::Lineweight::mm100(25);
  b.color = doc::Color::rgb(10, 20, 30);
  // Out-of-range numbers are brought to the limit here instead of being refused: a lineweight of 3
  // mm is stored as 211, which is 2.11 mm, and a transparency of 120 as 90. The typed -LAYER
  // command is stricter and refuses 2.12 and 91.
  c.lineweight = doc::Lineweight::mm100(211);
  c.transparency = 90;
  c.color = doc::Color::index(1);
  // D is also given a transparency of 12.5, yet no transparency is set on the expected layer: a
  // value that is not a whole number leaves the default in place without an error.
  dd.lineweight = doc::Lineweight::by_layer();
  dd.plot = false;
  dd.on = false;
  e.frozen = true;
  e.locked = true;
  e.description = "hatching";
  // The call says "continuous" while the stored name is "Continuous", so the layer takes the
  // linetype table's spelling and not the caller's.
  e.linetype = "Continuous";
  const Case cases[] = {
      {{{"name", "A"}, {"lineweight", 0.25}}, a},
      {{{"name", " B"}, {"lineweight", " 0.25 MM"}, {"color", "10,20,30"}}, b},
      {{{"name", "C"}, {"lineweight", 3}, {"transparency", 120}, {"color", "1"}}, c},
      {{{"name", "D"}, {"lineweight", "ByLayer"}, {"plot", false}, {"on", false}, {"transparency", 12.5}}, dd},
      {{{"name", "E"}, {"frozen", true}, {"locked", true}, {"description", "hatching"}, {"linetype", "continuous"}}, e},
  };
  for (const Case& cs : cases) {
    ASSERT_TRUE(f.call("layer.new", cs.args)) << cs.args.dump();
    // A new layer goes to the end of the table, so back() is the one the call has just made.
    EXPECT_EQ(f.d().layers.back(), cs.expect) << cs.args.dump();
  }
  // 255 characters is the longest accepted name. The call also asks for the layer to be both
  // current and frozen; it must succeed, and CLAYER must hold the new name.
  EXPECT_TRUE(f.call("layer.new", {{"name", std::string(255, 'n')}, {"current", true}, {"frozen", true}}));
  EXPECT_EQ(doc::header_text_or(f.d().header, "CLAYER", ""), std::string(255, 'n'));
}

TEST(LayerCommands, RenameReachesObjectsBlocksViewportsAndTheCurrentLayer) {
  Fixture f;
  // Changing only the case of a name is not a clash with an existing layer, although the lookup
  // ignores case and finds the layer itself. The colour in the same call is applied along with the
  // rename.
  ASSERT_TRUE(f.call("layer.set", {{"name", "walls"}, {"newName", "WALLS"}, {"color", 3}}));
  EXPECT_EQ(f.layer("walls")->name, "WALLS");
  EXPECT_EQ(f.layer("walls")->color, doc::Color::index(3));
  // The object in the block said "walls". After the rename it says "WALLS", so references are
  // rewritten even when old and new names differ only in case.
  EXPECT_EQ(doc::block_by_name(f.d(), "B")->entities.chunks()[0]->entities[0]->common.layer, "WALLS");
  ASSERT_TRUE(f.call("layer.set", {{"name", "walls"}, {"newName", "Structure"}}));
  EXPECT_EQ(f.entity(f.wall).common.layer, "Structure");
  const auto& vp = *f.entity(f.viewport).kind.get_if<doc::Viewport>();
  // The entry is replaced where it stands, so the frozen list keeps its order and Doors stays
  // second.
  EXPECT_EQ(vp.frozen_layers, (std::vector<std::string>{"Structure", "Doors"}));
  EXPECT_EQ(vp.layer_colors[0].first, "Structure");
  EXPECT_EQ(vp.layer_plot_styles[0].first, "Structure");
  ASSERT_TRUE(f.call("layer.set", {{"name", "doors"}, {"newName", "Openings"}}));
  EXPECT_EQ(doc::header_text_or(f.d().header, "CLAYER", ""), "Openings");
}

TEST(LayerCommands, DeleteAndMerge) {
  Fixture f;
  ASSERT_TRUE(f.call("layer.current", {{"name", "0"}}));
  // The selected door lies on Doors, which is not being deleted, yet the selection is expected to
  // be empty afterwards: laydel clears it as a whole rather than picking out the deleted objects.
  set_selection(f.s, {f.door});
  // Three spellings of one layer, across `names` and `name`, must lead to a single deletion. The
  // number 7 is not a name and is passed over without refusing the call.
  auto r = f.call("laydel", {{"names", {"walls", " Walls ", 7}}, {"name", "WALLS"}});
  ASSERT_TRUE(r) << r.error().text();
  // The two objects are the model line and the line inside block B, so the count covers block
  // definitions too. The message uses the table's spelling.
  EXPECT_EQ(answer(r), "Deleted layer \"Walls\" and 2 objects.");
  EXPECT_EQ((*r)["deleted"], Json::array({"Walls"}));
  EXPECT_EQ(f.layer("Walls"), nullptr);
  EXPECT_EQ(doc::entity_by_handle(f.d(), f.wall), nullptr);
  EXPECT_TRUE(doc::block_by_name(f.d(), "B")->entities.count() == 0);
  EXPECT_EQ(f.entity(f.viewport).kind.get_if<doc::Viewport>()->frozen_layers, std::vector<std::string>{"Doors"});
  EXPECT_TRUE(f.s.current_document()->selection.empty());

  ASSERT_TRUE(f.call("layer.current", {{"name", "doors"}}));
  // The merge target is frozen on purpose. Doors is current, so merging it away makes Empty
  // current, and a current layer may not be frozen; the merge therefore has to thaw Empty as well.
  ASSERT_TRUE(f.call("layer.set", {{"name", "Empty"}, {"frozen", true}}));
  r = f.call("laymrg", {{"from", "Doors"}, {"to", "empty"}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(answer(r), "Merged layer \"Doors\" into \"Empty\": 1 object moved.\nLayer \"Empty\" is now current.");
  EXPECT_EQ(f.entity(f.door).common.layer, "Empty");
  EXPECT_FALSE(f.layer("Empty")->frozen);
  EXPECT_EQ(f.layer("Doors"), nullptr);
  // Deleting Walls left only "Doors" in this list. Merging Doors removes that entry without
  // passing it on to Empty, so the objects that moved are not frozen in this viewport through the
  // old entry.
  EXPECT_TRUE(f.entity(f.viewport).kind.get_if<doc::Viewport>()->frozen_layers.empty());
  EXPECT_EQ(answer(f.call("layer.delete", {{"name", "0"}})),
            "error: invalid parameters for `layer.delete`: cannot delete layer 0, Defpoints or the current layer");
}

TEST(LayerCommands, ToolsAndThePreviousLayerTable) {
  Fixture f;
  auto hex = [](doc::Handle h) { return fmt::format("{:X}", h.value); };
  // Freezing the current layer's object leaves it thawed; the other one freezes.
  auto r = f.call("layfrz", {{"handles", {hex(f.wall), hex(f.door)}}});
  ASSERT_TRUE(r);
  // The reply lists the layers of both picked objects, including Doors, which was not frozen. The
  // names are spelled as the objects hold them, hence "WALLS", and their order is not the order of
  // the handles, since the wall was given first.
  EXPECT_EQ((*r)["layers"], Json::array({"Doors", "WALLS"}));
  EXPECT_TRUE(f.layer("Walls")->frozen);
  EXPECT_FALSE(f.layer("Doors")->frozen);
  // layerp goes back one step and not to the beginning. It restores the table from before layon,
  // in which layfrz had already frozen Walls, so Walls must still be frozen afterwards.
  ASSERT_TRUE(f.call("layon", Json::object()));
  ASSERT_TRUE(f.call("layerp", Json::object()));
  EXPECT_TRUE(f.layer("Walls")->frozen);
  ASSERT_TRUE(f.call("laythw", Json::object()));
  EXPECT_EQ(answer(f.call("layiso", {{"handles", {hex(f.door)}}})), "Layer(s) Doors have been isolated.");
  EXPECT_FALSE(f.layer("Walls")->on);
  // Isolating turns off every other layer, and layer 0 is no exception.
  EXPECT_FALSE(f.layer("0")->on);
  EXPECT_TRUE(f.layer("Doors")->on);
  // Late is made while the isolation is in force. layuniso brings back the whole table kept by
  // layiso instead of just switching layers on again, so Late has to vanish.
  ASSERT_TRUE(f.call("layer.new", {{"name", "Late"}}));
  ASSERT_TRUE(f.call("layuniso", Json::object()));
  EXPECT_TRUE(f.layer("Walls")->on);
  EXPECT_EQ(f.layer("Late"), nullptr);
  // With Walls locked, laymch must leave the wall alone and count it under `locked`, while the
  // door still moves. One locked object does not refuse the whole call, and the missing target
  // layer Fresh is made on the way.
  ASSERT_TRUE(f.call("laylck", {{"handles", {hex(f.wall)}}}));
  r = f.call("laymch", {{"handles", {hex(f.wall), hex(f.door)}}, {"layer", "Fresh"}});
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, (Json{{"changed", 1}, {"locked", 1}}));
  EXPECT_EQ(f.entity(f.door).common.layer, "Fresh");
  EXPECT_NE(f.layer("Fresh"), nullptr);
  EXPECT_EQ(answer(f.call("laymcur", {{"handles", {hex(f.door)}}})), "Fresh is now the current layer.");
  // A frozen layer is then made current. CLAYER takes the table's spelling "Walls" although the
  // call said "walls", and after layerp the layer must come out thawed.
  ASSERT_TRUE(f.call("layer.set", {{"name", "Walls"}, {"frozen", true}}));
  ASSERT_TRUE(f.call("layer.current", {{"name", "walls"}}));
  EXPECT_EQ(doc::header_text_or(f.d().header, "CLAYER", ""), "Walls");
  ASSERT_TRUE(f.call("layerp", Json::object()));
  EXPECT_FALSE(f.layer("Walls")->frozen);
}

TEST(LayerCommands, AKeptTableWithoutLayerZeroKeepsTheDrawingsOwn) {
  // Each case puts a kept table in the header variable that its command reads, runs the command,
  // and gives the layer names expected in order along with the colour of layer 0. In the "[{}]"
  // case the nameless record counts as layer 0 with its default colour 7, so the drawing's red one
  // is not used. When the table does name layer 0, its position in the list is kept, as in
  // "Doors", "0".
  struct Case {
    const char* id;
    const char* var;
    const char* kept;
    std::vector<std::string> names;
    int zero_color;
  };
  // Layer "0" of the drawing is red; a kept table that names it brings its own record.
  const Case cases[] = {
      {"layerp", "VANTEL_LAYERP", "[]", {"0"}, 1},
      {"layuniso", "VANTEL_LAYISO", "[]", {"0"}, 1},
      {"layerp", "VANTEL_LAYERP", R"([{"name":"Walls"}])", {"0", "Walls"}, 1},
      {"layerp", "VANTEL_LAYERP", "[{}]", {"0"}, 7},
      {"layerp", "VANTEL_LAYERP", R"([{"name":"Doors"},{"name":"0","color":{"kind":"index","value":3}}])", {"Doors", "0"}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kept);
    Fixture f;
    doc::Drawing& d = doc::drawing_make_mut(f.s.current_document()->drawing);
    d.layers.front().color = doc::Color::index(1);
    // The text is written directly into the header, since the layer tools in the other tests are
    // not made to leave a table without layer 0.
    doc::set_header_text(d.header, c.var, c.kept);
    ASSERT_TRUE(f.call(c.id, Json::object()));
    std::vector<std::string> names;
    for (const doc::Layer& l : f.d().layers) names.push_back(l.name);
    // The order is checked as well as the names: when layer 0 is missing from the kept table it is
    // put in front, so a table holding just Walls gives "0", "Walls". Doors and Empty are gone,
    // because the kept table replaces the drawing's.
    EXPECT_EQ(names, c.names);
    ASSERT_NE(f.layer("0"), nullptr);
    EXPECT_EQ(f.layer("0")->color, doc::Color::index(c.zero_color));
  }
}

TEST(LayerCommands, LayerStatesAndTheirFiles) {
  Fixture f;
  ASSERT_TRUE(f.call("layer.set", {{"name", "Walls"}, {"color", "#102030"}, {"on", false}}));
  ASSERT_TRUE(f.call("layerstate.save", {{"name", "Plan"}}));
  // Layer names ignore case but state names do not: "Plan" and "plan" are two states. The later
  // rename from "plan" to "Plan" is therefore a clash and not a change of spelling.
  ASSERT_TRUE(f.call("layerstate.save", {{"name", "plan"}}));
  // Both the spelling and the on switch are changed so that the restore has something to undo. It
  // must bring back the saved spelling "Walls" as well as the off state.
  ASSERT_TRUE(f.call("layer.set", {{"name", "Walls"}, {"newName", "WALLS"}, {"on", true}}));
  ASSERT_TRUE(f.call("layerstate.restore", {{"name", "Plan"}}));
  EXPECT_EQ(f.layer("walls")->name, "Walls");
  EXPECT_FALSE(f.layer("walls")->on);
  EXPECT_EQ(answer(f.call("layerstate.list", Json::object())), "Plan, plan");
  EXPECT_EQ(answer(f.call("layerstate.rename", {{"from", "plan"}, {"to", "Plan"}})),
            "error: invalid parameters for `layerstate.rename`: layer state `Plan` already exists");
  EXPECT_EQ(answer(f.call("layerstate.rename", {{"from", "plan"}, {"to", " a/b "}})),
            "error: invalid parameters for `layerstate.rename`: invalid name");
  ASSERT_TRUE(f.call("layerstate.rename", {{"from", "plan"}, {"to", "  Section "}}));
  // The new name is trimmed to "Section", and the state keeps its place in the list, second after
  // Plan.
  EXPECT_EQ(f.d().layer_states[1].name, "Section");

  // The process id in the folder name keeps test processes running side by side from writing into
  // each other's files.
  const auto dir = std::filesystem::temp_directory_path() / fmt::format("quodra-layerstates-{}", ::getpid());
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "plan.json").string();
  EXPECT_EQ(answer(f.call("layerstate.export", {{"path", file}, {"name", "Plan"}})),
            "1 layer state(s) written to " + file + ".");
  // The state is deleted and the layer switched on again before the import, so the final restore
  // can succeed only with what the file carried.
  ASSERT_TRUE(f.call("layerstate.delete", {{"name", "Plan"}}));
  ASSERT_TRUE(f.call("layer.set", {{"name", "Walls"}, {"on", true}}));
  EXPECT_EQ(answer(f.call("layerstate.import", {{"path", file}})), "1 layer state(s) imported.");
  ASSERT_TRUE(f.call("layerstate.restore", {{"name", "Plan"}}));
  EXPECT_FALSE(f.layer("Walls")->on);
  EXPECT_EQ(f.layer("Walls")->color, doc::Color::rgb(0x10, 0x20, 0x30));

  // Damaged files: the message names the file and the fault; nothing changes.
  const std::pair<const char*, std::string> damaged[] = {
      {"truncated.json", R"({"version":1,"states":[{"name":"X","layers":[{"name":"A")"},
      {"wrongtype.json", R"({"version":1,"states":[{"name":"X","layers":[{"name":"A","on":"yes"}]}]})"},
      {"badname.json", R"({"version":1,"states":[{"name":"X","layers":[{"name":"a*b"}]}]})"},
      {"future.json", R"({"version":7,"states":[]})"},
      {"deep.json", std::string(5000, '[')},
  };
  // Taken after the successful import and restore, so the check at the end covers the damaged
  // files, the missing file and the paths that are not regular files together.
  const doc::SharedDrawing before = f.s.current_document()->drawing;
  for (const auto& [name, text] : damaged) {
    // The stream is a temporary that is destroyed at the end of the statement, which flushes and
    // closes the file before the import opens it.
    std::ofstream(dir / name) << text;
    const std::string path = (dir / name).string();
    const std::string got = answer(f.call("layerstate.import", {{"path", path}}));
    // Only the beginning is compared, since the rest differs with the fault: cut-off text, a wrong
    // type, a bad layer name, an unknown version or 5000 nested brackets.
    EXPECT_TRUE(got.starts_with("error: The layer-state file " + path + " could not be read: ")) << got;
  }
  EXPECT_TRUE(answer(f.call("layerstate.import", {{"path", (dir / "missing.json").string()}})).starts_with("error: "));
  // Opening a pipe for reading waits until something opens it for writing, and /dev/zero has no
  // end. The import must look at the kind of file before it reads, or this test would hang instead
  // of failing.
  ASSERT_EQ(::mkfifo((dir / "pipe.json").c_str(), 0600), 0);
  for (const std::string& p : {(dir / "pipe.json").string(), std::string("/dev/zero"), dir.string()})
    EXPECT_EQ(answer(f.call("layerstate.import", {{"path", p}})),
              "error: The layer-state file " + p + " could not be read: not a regular file");
  EXPECT_EQ(f.s.current_document()->drawing, before);
  std::filesystem::remove_all(dir);
}

// An imported state takes the place of the drawing's state of its name, and a later one
// in the file that of an earlier one: the other states keep their order and the imported
// ones follow in file order.
TEST(LayerCommands, ImportedLayerStatesReplaceTheirNamesakes) {
  Fixture f;
  for (const char* n : {"A", "B", "C"}) ASSERT_TRUE(f.call("layerstate.save", {{"name", n}}));
  const auto dir = std::filesystem::temp_directory_path() / fmt::format("quodra-layerstates-order-{}", ::getpid());
  std::filesystem::create_directories(dir);
  // The two raw literals join into one document with the states B, D and B again. The second B
  // carries one layer and the first carries none, so the test can tell which of them survived.
  std::ofstream(dir / "s.json") << R"({"version":1,"states":[{"name":"B","layers":[]},{"name":"D","layers":[]},)"
                                   R"({"name":"B","layers":[{"name":"Walls"}]}]})";
  auto r = f.call("layerstate.import", {{"path", (dir / "s.json").string()}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ((*r)["imported"], Json::array({"B", "D", "B"}));
  std::vector<std::string> names;
  for (const doc::LayerState& s : f.d().layer_states) names.push_back(s.name);
  // Traced from A, B, C: the first B in the file takes the old one out and goes to the end, D
  // follows it, and the second B replaces the first. That leaves A, C, D, B. The `imported` list
  // above still names B twice, as it reports each state read.
  EXPECT_EQ(names, (std::vector<std::string>{"A", "C", "D", "B"}));
  EXPECT_EQ(f.d().layer_states.back().layers.size(), 1u);
  std::filesystem::remove_all(dir);
}

// With a window the file is read on a worker thread: the call answers at once, and the
// states join the drawing as one undo step in the frame step after the reading ended;
// Esc, or another drawing made current, stops it and leaves the drawing as it was.
TEST(LayerCommands, ImportReadsOnAWorkerWhereThereIsAWindow) {
  const auto dir = std::filesystem::temp_directory_path() / fmt::format("quodra-layerstates-worker-{}", ::getpid());
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "s.json").string();
  std::ofstream(file) << R"({"version":1,"states":[{"name":"S","layers":[]}]})";
  std::ofstream(dir / "bad.json") << R"({"version":1,"states":[]})";
  // The frame steps until the call has ended; its kept result.
  auto finished = [](Session& s, std::uint64_t id) {
    // The limit of 2000 rounds with a 5 ms pause gives the worker about ten seconds. If the
    // reading never ends, the check below fails instead of the test running on for good.
    for (int i = 0; i < 2000 && s.background_call; ++i) {
      background_call_step(s);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(s.background_call);
    return take_lisp_call_result(s, id);
  };
  {
    Fixture f;
    // This flag is what sends the import to the worker. In the tests above, which leave it alone,
    // the same call reads the file at once and answers with its message.
    f.s.interactive = true;
    const std::size_t steps = f.s.current_document()->undo.steps.size();
    auto r = f.call("layerstate.import", {{"path", file}});
    ASSERT_TRUE(r) << r.error().text();
    EXPECT_TRUE(r->is_null());
    // The immediate reply is null, so these two are the trace of the running import: the
    // background call, and the id under which its result is kept for later collection.
    ASSERT_TRUE(f.s.background_call && f.s.pending_call_result);
    EXPECT_EQ(f.s.background_call->what, "Importing layer states from s.json");
    // No frame step has run yet, so the states must not be in the drawing, even if the worker has
    // already finished reading.
    EXPECT_TRUE(f.d().layer_states.empty());
    auto done = finished(f.s, *f.s.pending_call_result);
    ASSERT_TRUE(done);
    // The kept result holds a JSON value on success and a plain string on failure, which is how
    // the checks here and below tell the two apart.
    ASSERT_TRUE(std::holds_alternative<base::JsonValue>(*done));
    EXPECT_EQ(std::get<base::JsonValue>(*done).get()["message"], "1 layer state(s) imported.");
    ASSERT_EQ(f.d().layer_states.size(), 1u);
    EXPECT_EQ(f.s.current_document()->undo.steps.size(), steps + 1);
    EXPECT_EQ(f.s.history.back(), "1 layer state(s) imported.");

    // A damaged file's failure comes the same way.
    ASSERT_TRUE(f.call("layerstate.import", {{"path", (dir / "bad.json").string()}}));
    auto failed = finished(f.s, *f.s.pending_call_result);
    ASSERT_TRUE(failed && std::holds_alternative<std::string>(*failed));
    EXPECT_EQ(std::get<std::string>(*failed),
              "The layer-state file " + (dir / "bad.json").string() + " could not be read: it holds no layer states");
  }
  for (const bool by_escape : {true, false}) {
    SCOPED_TRACE(by_escape ? "Esc" : "another drawing");
    Fixture f;
    f.s.interactive = true;
    const doc::SharedDrawing before = f.s.current_document()->drawing;
    ASSERT_TRUE(f.call("layerstate.import", {{"path", file}}));
    // The id is copied before the import is stopped, as it is still needed afterwards to collect
    // the message.
    const std::uint64_t id = *f.s.pending_call_result;
    if (by_escape) handle_escape(f.s);
    else new_drawing_document(f.s, false);
    // Esc or a new drawing asks for the stop, and a frame step then has to run before the call is
    // checked as ended and its result is collected.
    background_call_step(f.s);
    EXPECT_FALSE(f.s.background_call);
    auto stopped = take_lisp_call_result(f.s, id);
    ASSERT_TRUE(stopped && std::holds_alternative<std::string>(*stopped));
    EXPECT_EQ(std::get<std::string>(*stopped), "The layer-state import was stopped; nothing was imported.");
    // In the second round the new drawing is the current one, so the drawing the import was meant
    // for is reached as the first document.
    EXPECT_EQ(f.s.documents.front().drawing, before);
  }
  std::filesystem::remove_all(dir);
}

TEST(LayerCommands, ListingReportsUseAndTheCurrentLayer) {
  Fixture f;
  auto r = f.call("layer", Json::object());
  ASSERT_TRUE(r);
  std::map<std::string, Json> by_name;
  // The rows are looked up by name because their order is not under test. A row that is missing
  // would come out as null, and get<bool>() on it throws, which fails the test.
  for (const Json& l : (*r)["layers"]) by_name[l["name"]] = l;
  EXPECT_TRUE(by_name["Walls"]["used"].get<bool>());  // used only inside a block and as WALLS
  EXPECT_FALSE(by_name["Empty"]["used"].get<bool>());
  EXPECT_TRUE(by_name["Doors"]["current"].get<bool>());
  EXPECT_EQ(by_name["0"]["color"], "White");
  EXPECT_EQ(by_name["0"]["colorRgb"], "#ffffff");
  EXPECT_EQ((*r)["states"], Json::array());
  EXPECT_EQ(answer(f.call("layerstate.list", Json::object())), "No saved layer states.");
}

// A blank ends a layer name as it ends any answer, typed or in a script; a description
// alone takes the whole line.
TEST(LayerCommands, ClassicLayerBlankEndsTheName) {
  Fixture f;
  // N takes WIRES, C takes 1 and then WIRES, and D takes the following line whole, blanks
  // included, before asking for its layers. The empty line ends the command.
  ASSERT_TRUE(run_script(f.s, "-LAYER N WIRES C 1 WIRES D\nMain power wires\nWIRES\n\n")) << "script failed";
  const doc::Layer* wires = f.layer("WIRES");
  ASSERT_NE(wires, nullptr);
  EXPECT_EQ(wires->color, doc::Color::index(1));
  EXPECT_EQ(wires->description, "Main power wires");
  // The failure this guards against: had the name run on to the end of its part of the line, one
  // layer with this long name would have been made.
  EXPECT_EQ(f.layer("WIRES C 1 WIRES"), nullptr);
  // No layer is given after "C 5", so the colour goes to the current layer, which "m" has just set
  // to Control.
  for (const char* line : {"-layer m Control C 5 ", ""}) ASSERT_TRUE(submit_typed_line(f.s, line)) << line;
  ASSERT_NE(f.layer("Control"), nullptr);
  EXPECT_EQ(f.layer("Control")->color, doc::Color::index(5));
  EXPECT_EQ(doc::header_text_or(f.d().header, "CLAYER", ""), "Control");
}

TEST(LayerCommands, ClassicLayerTypedOptionByOption) {
  Fixture f;
  const std::uint64_t counter = f.counter();
  // One option per line, each followed by its answers. The empty entry in "A,,B" is skipped. B is
  // given colour 1 and then 10,20,30, and the later one counts. "nowhere" is not a loaded
  // linetype, so that option is refused and the command returns to its options; "lweight" is then
  // read as an option again. The rename comes after the changes to A, so their effects are looked
  // for on Outer.
  const char* script =
      "-layer\n"
      "new\nA,,B\n"
      "color\n1\nA,B\n"
      "color\nt\n10,20,30\nB\n"
      "ltype\nnowhere\n"
      "lweight\n0.3mm\nA\n"
      "tr\n40\nA\n"
      "p\nn\nB\n"
      "freeze\nDoors,A\n"
      "off\nDoors\ny\n"
      "lock\nB\n"
      "d\nExterior walls\nA\n"
      "rename\nA\nOuter\n"
      "make\nFresh\n"
      "\n";
  ASSERT_TRUE(run_script(f.s, script)) << "script failed";
  // The pointer leads into the table of the drawing as it is now. It is read before the next
  // command, and after the undo the layers are looked up afresh.
  const doc::Layer* a = f.layer("Outer");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->color, doc::Color::index(1));
  EXPECT_EQ(a->lineweight, doc::Lineweight::mm100(30));
  EXPECT_EQ(a->transparency, 40);
  EXPECT_TRUE(a->frozen);
  EXPECT_EQ(a->description, "Exterior walls");
  const doc::Layer* b = f.layer("B");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->color, doc::Color::rgb(10, 20, 30));
  EXPECT_FALSE(b->plot);
  EXPECT_TRUE(b->locked);
  EXPECT_FALSE(f.layer("Doors")->frozen);  // the current layer is never frozen
  EXPECT_FALSE(f.layer("Doors")->on);      // turned off after Yes
  EXPECT_EQ(doc::header_text_or(f.d().header, "CLAYER", ""), "Fresh");
  EXPECT_GT(f.counter(), counter);
  // The whole command is one undo step.
  ASSERT_TRUE(run_script(f.s, "u\n"));
  EXPECT_EQ(f.layer("Outer"), nullptr);
  EXPECT_EQ(f.layer("B"), nullptr);
}

TEST(LayerCommands, RenameNamedObjects) {
  Fixture f;
  {
    doc::Drawing& d = doc::drawing_make_mut(f.s.current_document()->drawing);
    // The insert says "b" where the block is named "B", so the rename has to match references
    // without regard to case.
    doc::Insert ins;
    ins.block = "b";
    (void)doc::add_entity(d, doc::Space::model(), doc::Common{}, ins);
    doc::set_header_text(d.header, "INSNAME", "B");
    d.views.push_back(doc::NamedView{"Front", std::nullopt, std::nullopt, {0, 0}, 1, 1, 0});
  }
  struct Case {
    Json args;
    std::string answer;
  };
  // The cases run in order on one drawing, and later ones build on earlier ones. The old name is
  // taken as it stands, so " B" finds nothing, while the new name is trimmed, so " Door " becomes
  // Door. In the "nowhere" case neither name will do, and the clash with Front is reported: the
  // new name is checked before the old one is looked up.
  const Case cases[] = {
      {{{"table", "block"}, {"from", " B"}, {"to", "Door"}}, "error: invalid parameters for `rename`: no such block"},
      {{{"table", "block"}, {"from", "B"}, {"to", "*D"}}, "error: invalid parameters for `rename`: invalid block name"},
      {{{"table", "block"}, {"from", "*Model_Space"}, {"to", "Door"}},
       "error: invalid parameters for `rename`: an anonymous block cannot be renamed"},
      {{{"table", "block"}, {"from", "b"}, {"to", " Door "}}, "null"},
      {{{"table", "tablestyle"}, {"from", "standard"}, {"to", "T"}},
       "error: invalid parameters for `rename`: the Standard style cannot be renamed"},
      {{{"table", "view"}, {"from", "nowhere"}, {"to", "Front"}}, "error: invalid parameters for `rename`: `Front` already exists"},
      {{{"table", "view"}, {"from", "front"}, {"to", "Elevation"}}, "null"},
      {{{"table", "LAYER"}, {"from", "walls"}, {"to", "Structure"}}, "null"},
      {{{"table", "material"}, {"from", "a"}, {"to", "b"}}, "error: invalid parameters for `rename`: unsupported table"},
  };
  for (const Case& c : cases) EXPECT_EQ(answer(f.call("rename", c.args)), c.answer) << c.args.dump();
  EXPECT_NE(doc::block_by_name(f.d(), "Door"), nullptr);
  EXPECT_EQ(doc::block_by_name(f.d(), "Door")->name, "Door");
  EXPECT_EQ(doc::header_text_or(f.d().header, "INSNAME", ""), "Door");
  // Each insert found overwrites the flag, which is enough as the model holds a single insert.
  bool renamed_reference = false;
  for (const auto& chunk : f.d().model.chunks())
    for (const auto& e : chunk->entities)
      if (const auto* i = e->kind.get_if<doc::Insert>()) renamed_reference = i->block == "Door";
  EXPECT_TRUE(renamed_reference);
  EXPECT_EQ(f.d().views[0].name, "Elevation");
  EXPECT_EQ(f.entity(f.wall).common.layer, "Structure");

  // Typed: the kind, an old name that must exist, then the new one.
  ASSERT_TRUE(run_script(f.s, "-rename\nla\ndoors\nOpenings\n"));
  EXPECT_EQ(f.layer("Openings")->name, "Openings");
}

TEST(LayerCommands, ClassicAnswersThatAreRefusedAndLayerDelete) {
  Fixture f;
  auto type = [&](std::string_view line) { (void)submit_typed_line(f.s, line); };
  // Looks for the text inside any line of the history, so a message counts as shown whatever
  // stands around it.
  auto saw = [&](std::string_view text) {
    return std::any_of(f.s.history.begin(), f.s.history.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
  };
  const doc::SharedDrawing before = f.s.current_document()->drawing;
  // 300 is refused and the colour is asked again, so 1 is accepted. No layer is called Nowhere, so
  // that colour goes nowhere and the command is back at its options, where "new" is read. The
  // overlong name is refused in turn, and the drawing must be the one it started with.
  const std::string lines[] = {"-layer", "color", "300", "1", "Nowhere", "new", std::string(256, 'x'), ""};
  for (const std::string& line : lines) type(line);
  EXPECT_TRUE(saw("Enter a color name or a number from 1 to 255."));
  EXPECT_TRUE(saw("Cannot find layer \"Nowhere\"."));
  EXPECT_TRUE(saw("invalid layer name"));
  EXPECT_EQ(f.s.current_document()->drawing, before);

  // "n" switches to typed names. Of "Doors, Empty" the current layer is refused and Empty stays
  // chosen, so one bad name does not drop the rest. The blank ends the list, "maybe" is asked
  // again, and "y" confirms.
  for (const char* line : {"laydel", "n", "Doors, Empty", "", "maybe", "y"}) type(line);
  EXPECT_TRUE(saw("Cannot delete the current layer \"Doors\"."));
  EXPECT_TRUE(saw("Enter Yes or No."));  // a stray answer asks again
  EXPECT_TRUE(saw("You are about to delete layer \"Empty\" and every object on it from this drawing."));
  EXPECT_EQ(f.layer("Empty"), nullptr);
  EXPECT_NE(f.layer("Doors"), nullptr);
}

TEST(LayerCommands, ClassicLineweightAndTransparencyAnswers) {
  struct Case {
    const char* option;
    const char* answer;
    int expected;  // hundredths of a millimetre or a transparency; -1: refused
  };
  // 0.45 falls between the lineweights 0.40 and 0.50 and comes out as 40. 2.11 is the largest
  // accepted, and 2.12 is refused. The unit must be in lower case here, although layer.new takes "
  // 0.25 MM". A blank transparency means 0; other answers must be whole numbers up to 90, so "+90"
  // passes while "40.0" and "1e1" do not.
  const Case cases[] = {
      {"lweight", "0.25mm", 25}, {"lweight", "0.45", 40},   {"lweight", "0.30mm", 30}, {"lweight", "2.11", 211},
      {"lweight", "2.12", -1},   {"lweight", "-1", -1},     {"lweight", "0.25MM", -1}, {"tr", "+90", 90},
      {"tr", "", 0},             {"tr", "91", -1},          {"tr", "-0", -1},          {"tr", "1e1", -1},
      {"tr", "40.0", -1},
  };
  for (const Case& c : cases) {
    Fixture f;
    // Copied and not kept as a pointer, because the commands change the table it would lead into.
    const doc::Layer before = *f.layer("Walls");
    // The same lines serve accepted and refused answers. After a refusal "Walls" is no longer read
    // as the layer list, and the two blanks at the end lead out of the command in either case.
    for (const char* line : {"-layer", c.option, c.answer, "Walls", "", ""}) (void)submit_typed_line(f.s, line);
    const doc::Layer& after = *f.layer("Walls");
    const bool lw = std::string_view(c.option) == "lweight";
    if (c.expected < 0) {
      EXPECT_EQ(after, before) << c.answer;
    } else if (lw) {
      EXPECT_EQ(after.lineweight, doc::Lineweight::mm100(c.expected)) << c.answer;
    } else {
      EXPECT_EQ(after.transparency, c.expected) << c.answer;
    }
  }
}

TEST(LayerCommands, ClassicPlotStyleOffersTheCurrentLayoutsTable) {
  Fixture f;
  {
    doc::Drawing& d = doc::drawing_make_mut(f.s.current_document()->drawing);
    doc::PlotStyleTable pens{.name = "pens.stb", .kind = doc::PlotStyleKind::Named};
    pens.styles = {doc::PlotStyle{.name = "Normal"}, doc::PlotStyle{.name = "Heavy"}};
    d.plot_style_tables = {pens};
    // The table is attached to the layout Sheet, and Sheet is made current below. That is how
    // -LAYER comes to offer the styles of this table.
    d.layouts.back().plot_settings.plot_style_table = "pens.stb";
    // A PSTYLEMODE of 0 stands for named plot styles, the mode in which a layer can be given a
    // style such as Heavy.
    doc::set_header_var(d.header, "PSTYLEMODE", doc::HeaderValue(std::int64_t{0}));
  }
  f.s.current_document()->current_layout = "Sheet";
  ASSERT_TRUE(run_script(f.s, "-layer\nps\nheavy\nWalls\n\n")) << "script failed";
  // The answer was "heavy"; the layer must store the table's spelling.
  EXPECT_EQ(f.layer("Walls")->plot_style, "Heavy");
}

TEST(LayerCommands, ClassicColorAndLinetypeAnswers) {
  struct Case {
    std::vector<const char*> answers;  // after "-layer", up to the layer list
    std::optional<doc::Color> color;   // expected on Walls; none: left as it was
    std::string linetype;              // expected on Walls; empty: left as it was
  };
  // After "t" a true colour is expected, so the plain index 5 is refused and the layer keeps its
  // colour. Without "t" the colour prompt takes a name, an index or three numbers.
  const Case cases[] = {
      {{"color", "10,20,30"}, doc::Color{doc::Color::True{{10, 20, 30}}}, ""},
      {{"color", "red"}, doc::Color::index(1), ""},
      {{"color", "t", "#FF0000"}, doc::Color{doc::Color::True{{255, 0, 0}}}, ""},
      {{"color", "t", "5"}, std::nullopt, ""},
      {{"ltype", "continuous"}, std::nullopt, "Continuous"},
      {{"ltype", "ByLayer"}, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    Fixture f;
    doc::Drawing& d = doc::drawing_make_mut(f.s.current_document()->drawing);
    // Walls starts with Hidden so that the change to Continuous can be seen, and so that a refused
    // ByLayer visibly leaves Hidden in place.
    for (doc::Layer& l : d.layers)
      if (l.name == "Walls") l.linetype = "Hidden";
    if (!doc::linetype_by_name(d, "Hidden")) d.linetypes.push_back(doc::Linetype{.name = "Hidden"});
    const doc::Layer before = *f.layer("Walls");
    (void)submit_typed_line(f.s, "-layer");
    for (const char* a : c.answers) (void)submit_typed_line(f.s, a);
    for (const char* line : {"Walls", "", ""}) (void)submit_typed_line(f.s, line);
    const doc::Layer& after = *f.layer("Walls");
    EXPECT_EQ(after.color, c.color.value_or(before.color)) << c.answers.back();
    EXPECT_EQ(after.linetype, c.linetype.empty() ? before.linetype : c.linetype) << c.answers.back();
  }
  // The refusal a script reports is the one line of the message.
  Fixture f;
  // The watch is set up before the first line is typed, so that it is there when the refusal
  // happens.
  ScriptWatch watch(f.s, false);
  for (const char* line : {"-layer", "ltype", "ByLayer", ""}) (void)submit_typed_line(f.s, line);
  const std::optional<ScriptRefusal> refused = watch.take_refusal();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->message, "Linetype \"ByLayer\" is not loaded. Load it with the LINETYPE command.");
}

TEST(LayerCommands, ClassicListingColumns) {
  Fixture f;
  for (const char* line : {"-layer", "?", "walls", ""}) (void)submit_typed_line(f.s, line);
  // Returns a copy of the first line that begins with the text, or an empty string. On an empty
  // string the searches below find nothing, so a missing line fails the column checks.
  auto line_starting = [&](std::string_view start) {
    auto it = std::find_if(f.s.history.begin(), f.s.history.end(), [&](const std::string& l) { return l.starts_with(start); });
    return it == f.s.history.end() ? std::string() : *it;
  };
  const std::string header = line_starting("Layer name");
  // Columns are counted from 0, so the name has 25 characters of room, the state 27, the colour 11
  // and the linetype 15. The state of Walls must begin at the same column 25 as its heading.
  EXPECT_EQ(header.find("State"), 25u) << header;
  EXPECT_EQ(header.find("Color"), 52u);
  EXPECT_EQ(header.find("Linetype"), 63u);
  EXPECT_EQ(header.find("Lineweight"), 78u);
  const std::string walls = line_starting("Walls ");
  EXPECT_EQ(walls.find("On Thawed Unlocked"), 25u) << walls;
  EXPECT_EQ(line_starting("Current layer:"), "Current layer:  \"Doors\"");
}

}  // namespace
}  // namespace quodra::engine
