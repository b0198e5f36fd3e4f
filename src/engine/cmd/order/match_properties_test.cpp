// Match properties by call and at the command line.
#include <nlohmann/json.hpp>

#include "engine/cmd/testing/session_fixture.h"
#include "engine/session/script_watch.h"

namespace quodra::engine {
namespace {

struct MatchProp : testing::SessionFixture {
  doc::Handle source, target;
  void SetUp() override {
    SessionFixture::SetUp();
    doc::Drawing& d = edit();
    doc::Common c = doc::default_common();
    c.layer = "Walls";
    c.color = doc::Color::index(1);
    c.linetype = "DASHED";
    c.set_ltscale(2);
    source = *doc::add_entity(d, doc::Space::model(), c, doc::Line{{0, 0, 0}, {1, 0, 0}});
    target = line(0, 1, 1, 1);
  }
  const doc::Common& common(doc::Handle h) { return entity(h)->common; }
  HandlerResult match(Json args) {
    args["source"] = hex(source);
    if (!args.contains("targets")) args["targets"] = {hex(target)};
    return call("matchprop", args);
  }
};

TEST_F(MatchProp, PropertySwitches) {
  struct Case {
    Json properties;
    bool color, layer, linetype, ltscale;
  };
  const Case cases[] = {
      {{"Color", "LAYER"}, true, true, false, false},
      {{"ltype"}, false, false, true, false},
      {{{"layer", false}}, true, false, true, true},
      {nullptr, true, true, true, true},
  };
  for (const Case& c : cases) {
    target = line(0, 1, 1, 1);
    HandlerResult r = match({{"properties", c.properties}});
    ASSERT_TRUE(r) << c.properties.dump() << r.error().text();
    EXPECT_EQ(*r, (Json{{"changed", 1}}));
    EXPECT_EQ(common(target).color == common(source).color, c.color) << c.properties.dump();
    EXPECT_EQ(common(target).layer == "Walls", c.layer) << c.properties.dump();
    EXPECT_EQ(common(target).linetype == "DASHED", c.linetype) << c.properties.dump();
    EXPECT_EQ(common(target).ltscale() == 2, c.ltscale) << c.properties.dump();
  }
  EXPECT_NE(doc::layer_by_name(drawing(), "Walls"), nullptr);
}

TEST_F(MatchProp, RefusalsChangeNothing) {
  const doc::SharedDrawing before = doc().drawing;
  const std::string p = "invalid parameters for `matchprop`: ";
  const std::string known = "(known: color, layer, linetype, ltscale, lineweight, transparency, thickness, "
                            "plotStyle, dimension, text, hatch, polyline, viewport, table, multileader)";
  struct Case {
    Json args;
    std::string message;
  };
  const Case cases[] = {
      {{{"targets", {hex(target)}}}, p + "`source` (object handle) is required"},
      {{{"source", "FFFFF"}, {"targets", {hex(target)}}}, p + "no such source object"},
      {{{"source", hex(source)}, {"properties", {{"color", 1}}}}, p + "`properties.color` must be true or false"},
      {{{"source", hex(source)}, {"properties", "color"}},
       p + "`properties` must be a list of names or {name: bool}, got \"color\""},
      {{{"source", hex(source)}, {"properties", {"colour"}}}, p + "unknown property `colour` " + known},
      {{{"source", hex(source)}, {"properties", {7}}}, p + "`properties` holds names, got 7"},
  };
  for (const Case& c : cases) {
    HandlerResult r = call("matchprop", c.args);
    ASSERT_FALSE(r) << c.args.dump();
    EXPECT_EQ(r.error().text(), c.message);
  }
  // The source itself, a target on a locked layer and unknown handles are not counted.
  const doc::Handle locked = line(5, 5, 6, 6, "Locked");
  lock_layer("Locked");
  const doc::SharedDrawing unchanged = doc().drawing;
  EXPECT_EQ(*match({{"targets", {hex(source), hex(locked), "FFFFF"}}}), (Json{{"changed", 0}}));
  EXPECT_EQ(doc().drawing, unchanged);
  EXPECT_EQ(common(locked).layer, "Locked");
  // A source whose layer is missing from the table (as a read file may leave it): the
  // layer is made before the targets are looked at, so it is there even when no target
  // took it.
  std::erase_if(edit().layers, [](const doc::Layer& l) { return l.name == "Walls"; });
  EXPECT_EQ(*match({{"targets", {hex(locked)}}}), (Json{{"changed", 0}}));
  EXPECT_NE(doc::layer_by_name(drawing(), "Walls"), nullptr);
  // No targets given: the selection, here empty.
  EXPECT_EQ(*call("matchprop", {{"source", hex(source)}}), (Json{{"changed", 0}}));
  (void)before;
}

TEST_F(MatchProp, KindSpecifics) {
  doc::MText mt;
  mt.height = 3.5;
  mt.style = "Notes";
  source = add(mt);
  doc::Text tx;
  tx.height = 1;
  tx.width_factor = 0.8;
  target = add(tx);
  ASSERT_TRUE(match({}));
  const auto& t = *entity(target)->kind.get_if<doc::Text>();
  EXPECT_EQ(t.height, 3.5);
  EXPECT_EQ(t.style, "Notes");
  EXPECT_EQ(t.width_factor, 0.8);

  doc::LwPolyline wide, thin;
  wide.const_width = 0.5;
  thin.vertices = {{{0, 0}, 0, 0.2, 0.3}, {{1, 0}, 0, 0.4, 0.1}};
  doc::LwPolyline zero = wide;
  zero.const_width = 0;
  for (const doc::LwPolyline& from : {zero, wide}) {
    source = add(from);
    target = add(thin);
    ASSERT_TRUE(match({}));
    const auto& got = *entity(target)->kind.get_if<doc::LwPolyline>();
    EXPECT_EQ(got.const_width, from.const_width);
    EXPECT_EQ(got.vertices[0].start_width, from.const_width > 0 ? 0 : 0.2);
  }

  // A viewport with no height gives only its display lock; one with a height its scale.
  doc::Viewport flat{.width = 4, .height = 0, .view_height = 10, .locked = true};
  doc::Viewport scaled{.width = 4, .height = 2, .view_height = 20};
  doc::Viewport other{.width = 8, .height = 5, .view_height = 5};
  source = add(flat);
  target = add(other);
  ASSERT_TRUE(match({}));
  EXPECT_TRUE(entity(target)->kind.get_if<doc::Viewport>()->locked);
  EXPECT_EQ(entity(target)->kind.get_if<doc::Viewport>()->view_height, 5);
  source = add(scaled);
  ASSERT_TRUE(match({}));
  EXPECT_EQ(entity(target)->kind.get_if<doc::Viewport>()->view_height, 50);
}

// A word the settings prompt does not know ends a script at its line: the next one is
// not taken for a setting, and nothing is matched.
TEST_F(MatchProp, UnknownSettingEndsTheScript) {
  const doc::Common before = common(target);
  ScriptWatch watch(s, true);
  EXPECT_TRUE(run_script(s, "matchprop\n0.5,0\ns\nwhat\nlayer\n\n0.5,1\n\n").has_value());
  std::optional<ScriptRefusal> refused = watch.take_refusal();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->line, 4u);
  EXPECT_EQ(refused->message, "Invalid option keyword.");
  EXPECT_EQ(common(target), before);
}

TEST_F(MatchProp, Typed) {
  // Offered in the Modify menu under its title.
  const CommandSpec* entry = find_command(command_catalog(), "matchprop");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->menu_path, (std::vector<std::string_view>{"Modify", "Match Properties"}));
  const doc::Handle second = line(0, 2, 1, 2);
  set_selection(s, {source});
  type("MATCHPROP");
  const std::string all =
      "Current active settings: Color Layer Ltype Ltscale Lineweight Transparency Thickness PlotStyle Dim Text "
      "Hatch Polyline Viewport Table Multileader";
  EXPECT_EQ(last_echo(), all);
  EXPECT_TRUE(doc().selection.empty());
  type("bogus");
  EXPECT_EQ(last_echo(), "*Invalid selection*");
  type("S");
  type("LA");
  EXPECT_EQ(last_echo(), "Current active settings: Color Ltype Ltscale Lineweight Transparency Thickness PlotStyle "
                         "Dim Text Hatch Polyline Viewport Table Multileader");
  type("what");
  EXPECT_EQ(last_echo(), "Invalid option keyword.");
  enter();
  input(CommandInput::handles({target}));
  EXPECT_EQ(common(target).layer, "0");
  EXPECT_EQ(common(target).linetype, "DASHED");
  // Still asking for destinations; the switches are kept for the next run.
  input(CommandInput::handles({second}));
  EXPECT_EQ(common(second).linetype, "DASHED");
  enter();
  EXPECT_FALSE(s.running);

  type("MATCHPROP");
  input(CommandInput::handles({source}));
  type("S");
  type("None");
  EXPECT_EQ(last_echo(), "Current active settings: None");
  type("layer");
  EXPECT_EQ(last_echo(), "Current active settings: Layer");
  type("Done");
  input(CommandInput::handles({target}));
  EXPECT_EQ(common(target).layer, "Walls");
  enter();

  // Typed points pick the source and the destinations, as at any selection prompt.
  const doc::Handle third = line(0, 3, 1, 3);
  type("MATCHPROP");
  type("0.5,0");
  EXPECT_EQ(std::string(active_prompt(s)->text), "Select destination object(s)");
  type("0.5,3");
  EXPECT_EQ(common(third).layer, "Walls");
  enter();
  EXPECT_FALSE(s.running);

  // Two objects selected first: the source is asked for and the selection cleared.
  set_selection(s, {source, target});
  type("MATCHPROP");
  EXPECT_TRUE(doc().selection.empty());
  ASSERT_TRUE(s.running);
  EXPECT_EQ(std::string(s.running->command->name()), "MATCHPROP");
}

}  // namespace
}  // namespace quodra::engine
