#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

#include "doc/color_names.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "engine/cmd/props/property_set.h"
#include "engine/cmd/testing/session_fixture.h"
#include "engine/session/script_watch.h"
#include "engine/plotting/plot_style_names.h"

namespace quodra::engine {
namespace {

// Which argument keys a call refuses: style variables pass only with a dimension among
// the targets, and keys that name something else never pass as one.
TEST(PropertyKeys, ReportedIgnoredAndNotUsed) {
  const std::vector<std::string> applied{"color", "radius"};
  struct Case {
    bool dimension;
    const char* key;
    nlohmann::json value;
    bool reported;
  };
  const Case cases[] = {
      {false, "color", 1, false},       {false, "handles", 1, false},   {false, "textHeight", nullptr, false},
      {false, "textHeight", 2, true},   {true, "textHeight", 2, false}, {true, "DIMTXT", 2, false},
      {true, "dimtxt", 2, false},       {true, "scale", 2, true},       {true, "prefix", "a", true},
      {true, "name", "x", true},        {true, "annotative", true, true}, {true, "bogus", 1, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(key_reported_ignored(applied, c.dimension, c.key, c.value), c.reported) << c.key << " " << c.dimension;
  AppliedKeys used;
  used.add("layer");
  EXPECT_FALSE(key_not_used(used, "layer"));
  EXPECT_FALSE(key_not_used(used, "handle"));
  EXPECT_TRUE(key_not_used(used, "Layer"));
}

constexpr double kPi = std::numbers::pi;

struct PropsTest : testing::SessionFixture {
  Json handles(std::initializer_list<doc::Handle> hs) {
    Json out = Json::array();
    for (doc::Handle h : hs) out.push_back(hex(h));
    return out;
  }
  Json set(std::initializer_list<doc::Handle> hs, Json args) {
    args["handles"] = handles(hs);
    HandlerResult r = call("properties.set", args);
    EXPECT_TRUE(r) << r.error().text();
    return r ? *r : Json();
  }
  std::string set_error(std::initializer_list<doc::Handle> hs, Json args) {
    args["handles"] = handles(hs);
    HandlerResult r = call("properties.set", args);
    EXPECT_FALSE(r) << r->dump();
    return r ? "" : r.error().text();
  }
  Json describe_one(doc::Handle h) {
    HandlerResult r = call("properties", Json{{"handles", handles({h})}});
    EXPECT_TRUE(r);
    return r ? (*r)["objects"][0] : Json();
  }
  template <class T>
  const T& kind(doc::Handle h) {
    return *entity(h)->kind.get_if<T>();
  }
  void add_linetype(std::string name) { edit().linetypes.push_back(doc::Linetype{.name = std::move(name)}); }
};

TEST_F(PropsTest, NothingChosenDescribesTheCurrentProperties) {
  set_var("CECOLOR", doc::HeaderValue(std::int64_t{0}));
  set_var("CELWEIGHT", doc::HeaderValue(std::int64_t{211}));
  HandlerResult r = call("properties", Json::object());
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["selection"], "No selection");
  EXPECT_EQ((*r)["color"], "ByBlock");
  EXPECT_EQ((*r)["lineweight"], "2.11 mm");
  // An explicit empty list wins over a selection.
  doc().selection = {line(0, 0, 1, 1)};
  r = call("properties", Json{{"handles", Json::array()}});
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["selection"], "No selection");
  // Colours out of range and lineweights past the largest read as ByLayer.
  doc().selection.clear();
  set_var("CECOLOR", doc::HeaderValue(std::int64_t{256}));
  set_var("CELWEIGHT", doc::HeaderValue(std::int64_t{212}));
  r = call("properties", Json::object());
  EXPECT_EQ((*r)["color"], "ByLayer");
  EXPECT_EQ((*r)["lineweight"], "ByLayer");
}

TEST_F(PropsTest, ObjectsAreDescribedWithTheirMeasures) {
  const doc::Handle down = line(0, 0, 0, -1);
  Json d = describe_one(down);
  EXPECT_DOUBLE_EQ(d["length"].get<double>(), 1.0);
  EXPECT_DOUBLE_EQ(d["angle"].get<double>(), 270.0);
  EXPECT_EQ(d["type"], "Line");
  EXPECT_FALSE(d.contains("annotative"));
  EXPECT_EQ(d["bounds"], Json::parse("[[0,-1],[0,0]]"));

  // Across zero the sweep is the short way round; equal angles are a full turn.
  const doc::Handle wrap = add(doc::Arc{{0, 0, 0}, 2, 350 * kPi / 180, 10 * kPi / 180});
  EXPECT_NEAR(describe_one(wrap)["totalAngle"].get<double>(), 20.0, 1e-9);
  const doc::Handle full = add(doc::Arc{{0, 0, 0}, 2, 1, 1});
  EXPECT_EQ(describe_one(full)["totalAngle"], 360.0);
  EXPECT_DOUBLE_EQ(describe_one(full)["arcLength"].get<double>(), 4 * kPi);

  // A clockwise closed outline still has a positive area; an open one has none.
  doc::LwPolyline square;
  for (auto [x, y] : {std::pair{0.0, 0.0}, {0.0, 2.0}, {2.0, 2.0}, {2.0, 0.0}}) square.vertices.push_back({{x, y}});
  square.closed = true;
  EXPECT_DOUBLE_EQ(describe_one(add(square))["area"].get<double>(), 4.0);
  square.closed = false;
  const Json open = describe_one(add(square));
  EXPECT_FALSE(open.contains("area"));
  EXPECT_DOUBLE_EQ(open["length"].get<double>(), 6.0);

  const doc::Handle text = add(doc::Text{.value = "A"});
  EXPECT_EQ(describe_one(text)["annotative"], false);
  EXPECT_EQ(describe_one(text)["annotativeScales"], Json::array());

  // The same handle twice is described twice; a handle of nothing is skipped.
  HandlerResult r = call("properties", Json{{"handles", Json::array({hex(down), hex(down), "FFFFF"})}});
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["count"], 2);
}

TEST_F(PropsTest, DescribeFiltersByTypeNameIgnoringCase) {
  const doc::Handle l = line(0, 0, 1, 0);
  const doc::Handle c = add(doc::Circle{{0, 0, 0}, 1});
  Json args{{"handles", handles({l, c})}, {"type", " line "}};
  HandlerResult r = call("properties.describe", args);
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["filter"], "Line");
  EXPECT_EQ((*r)["count"], 1);
  args["type"] = 5;  // not a text: no filter
  r = call("properties.describe", args);
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->contains("filter"));
  EXPECT_EQ((*r)["count"], 2);
}

TEST_F(PropsTest, KeysNoChosenObjectTakesAreRefusedWithWhatTheyTake) {
  const doc::Handle l = line(0, 0, 1, 0);
  EXPECT_EQ(set_error({l}, {{"radius", 2}}),
            "invalid parameters for `properties.set`: can't set `radius` on the selected objects (Line); they take "
            "layer, color, linetype, lineweight, ltscale, thickness, transparency, plotStyle, visible, annotative, "
            "start, end, length, angle");
  // Eight names at most, each cut to its first 40 characters (not bytes), then a count.
  Json many = Json::object();
  for (char c = 'a'; c < 'k'; ++c) many[std::string("k") + c] = 1;
  many["abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwx"] = 1;
  std::string accented, cut_accented;
  for (int i = 0; i < 45; ++i) accented += "\u00e9";
  for (int i = 0; i < 40; ++i) cut_accented += "\u00e9";
  many[accented] = 1;
  EXPECT_NE(set_error({l}, many).find("can't set `abcdefghijklmnopqrstuvwxyzabcdefghijklmn`, `ka`, `kb`, `kc`, `kd`, "
                                      "`ke`, `kf`, `kg`, and 4 more on"),
            std::string::npos);
  EXPECT_NE(set_error({l}, {{accented, 1}}).find("can't set `" + cut_accented + "` on"), std::string::npos);
  // A circle among the objects takes it; null values are never refused.
  const doc::Handle c = add(doc::Circle{{0, 0, 0}, 1});
  Json r = set({l, c}, {{"radius", 2}, {"diameter", nullptr}});
  EXPECT_EQ(r["changed"], 2);
  EXPECT_EQ(r["ignored"], Json::array({"diameter"}));
  EXPECT_EQ(kind<doc::Circle>(c).radius, 2.0);
}

TEST_F(PropsTest, CommonValuesAreParsedOrTheWholeCallRefused) {
  add_linetype("DASHED");
  const doc::Handle l = line(0, 0, 1, 0);
  struct Case {
    Json args;
    std::string error;  // empty: accepted
  };
  const std::vector<Case> cases = {
      {{{"color", 1.0}}, "bad colour"},
      {{{"color", nullptr}}, "bad colour"},
      {{{"transparency", 90.4}}, "transparency must be ByLayer, ByBlock or a percentage from 0 to 90"},
      {{{"transparency", "50% %"}}, "transparency must be ByLayer, ByBlock or a percentage from 0 to 90"},
      {{{"thickness", "2"}}, "thickness must be a finite number"},
      {{{"lineweight", true}}, "bad lineweight"},
      {{{"linetype", "HIDDEN9"}}, "linetype `HIDDEN9` is not loaded"},
      {{{"plotStyle", "ByColor"}},
       "plotStyle must be ByLayer, ByBlock or a plot style name (not empty, without <>/\\\":;?*|,=` or a leading *)"},
  };
  const doc::SharedDrawing before = doc().drawing;
  const std::size_t steps = undo_steps();
  for (const Case& c : cases) {
    EXPECT_NE(set_error({l}, c.args).find(c.error), std::string::npos) << c.args.dump();
    EXPECT_EQ(doc().drawing, before) << "a refused call wrote " << c.args.dump();
  }
  EXPECT_EQ(undo_steps(), steps);

  struct Accepted {
    Json args;
    std::function<bool(const doc::Common&)> holds;
  };
  const std::vector<Accepted> accepted = {
      {{{"color", 0}}, [](const doc::Common& c) { return c.color.is_by_block(); }},
      {{{"color", 256}}, [](const doc::Common& c) { return c.color.is_by_layer(); }},
      {{{"color", "red"}}, [](const doc::Common& c) { return c.color == doc::Color::index(1); }},
      {{{"transparency", "50%"}}, [](const doc::Common& c) { return c.transparency == doc::Transparency::percent(50); }},
      {{{"transparency", 89.6}}, [](const doc::Common& c) { return c.transparency == doc::Transparency::percent(90); }},
      {{{"lineweight", 0.3}}, [](const doc::Common& c) { return c.lineweight == doc::Lineweight::mm100(30); }},
      {{{"lineweight", -1}}, [](const doc::Common& c) { return c.lineweight == doc::Lineweight::mm100(0); }},
      {{{"lineweight", 5}}, [](const doc::Common& c) { return c.lineweight == doc::Lineweight::mm100(211); }},
      {{{"linetype", "bylayer"}}, [](const doc::Common& c) { return c.linetype == "bylayer"; }},
      {{{"linetype", "dashed"}}, [](const doc::Common& c) { return c.linetype == "DASHED"; }},
      {{{"ltscale", 0}}, [](const doc::Common& c) { return c.ltscale() == 1.0; }},
      {{{"plotStyle", "bylayer"}}, [](const doc::Common& c) { return c.plot_style() == "ByLayer"; }},
      {{{"visible", false}}, [](const doc::Common& c) { return !c.visible; }},
  };
  for (const Accepted& a : accepted) {
    (void)set({l}, a.args);
    EXPECT_TRUE(a.holds(entity(l)->common)) << a.args.dump();
  }
}

TEST_F(PropsTest, PlotStyleNamesTakeTheSpellingOfTheLayoutsTables) {
  const doc::Handle l = line(0, 0, 1, 0);
  doc::PlotStyleTable pens{.name = "pens.stb", .kind = doc::PlotStyleKind::Named};
  pens.styles = {doc::PlotStyle{.name = "Normal"}, doc::PlotStyle{.name = "Heavy"}};
  doc::PlotStyleTable unused{.name = "spare.stb", .kind = doc::PlotStyleKind::Named};
  unused.styles = {doc::PlotStyle{.name = "Spare"}};
  edit().plot_style_tables = {pens, unused};
  doc::DrawingLayout sheet;
  sheet.name = "Sheet";
  sheet.plot_settings.plot_style_table = "pens.stb";
  edit().layouts.push_back(std::move(sheet));
  set_var("PSTYLEMODE", doc::HeaderValue(std::int64_t{0}));
  (void)set({l}, {{"plotStyle", "HEAVY"}});
  EXPECT_EQ(entity(l)->common.plot_style(), "Heavy");
  // Names no table of a layout holds are kept as given.
  (void)set({l}, {{"plotStyle", "spare"}});
  EXPECT_EQ(entity(l)->common.plot_style(), "spare");
  const std::optional<std::vector<std::string>> names = available_plot_style_names(drawing());
  EXPECT_EQ(names, (std::vector<std::string>{"Normal", "Heavy"}));
  // Each layout gives its named table, a shared one once per layout; a colour table none.
  {
    doc::Drawing d = drawing();
    d.plot_style_tables.push_back(doc::PlotStyleTable{.name = "grey.ctb", .kind = doc::PlotStyleKind::ColorDependent});
    for (std::string_view table : {"grey.ctb", "pens.stb"}) {
      doc::DrawingLayout more;
      more.plot_settings.plot_style_table = std::string(table);
      d.layouts.push_back(std::move(more));
    }
    const std::vector<doc::PlotStyleTable> tables = named_plot_style_tables(d);
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0].name, "pens.stb");
    EXPECT_EQ(tables[1].name, "pens.stb");
  }
  // Without a named table: Normal and the drawing's own names, each once.
  edit().layouts.back().plot_settings.plot_style_table.clear();
  edit().plot_style_names = {"normal", "Ink"};
  EXPECT_EQ(available_plot_style_names(drawing()), (std::vector<std::string>{"Normal", "Ink"}));
  // Model space's page setup offers no names, asked for by name or not.
  doc::PlotStyleTable light{.name = "light.stb", .kind = doc::PlotStyleKind::Named};
  light.styles = {doc::PlotStyle{.name = "Normal"}, doc::PlotStyle{.name = "Light"}};
  edit().plot_style_tables.push_back(light);
  edit().model_page_setup = doc::PlotSettings{};
  edit().model_page_setup->plot_style_table = "light.stb";
  edit().plot_style_names = {"Thin", "normal", "Thin", "ByColor", ""};
  using Layout = std::optional<std::string_view>;
  for (Layout layout : {Layout(), Layout("model")})
    EXPECT_EQ(available_plot_style_names(drawing(), layout), (std::vector<std::string>{"Normal", "Thin"}));
  (void)set({l}, {{"plotStyle", "LIGHT"}});
  EXPECT_EQ(entity(l)->common.plot_style(), "LIGHT");
  set_var("PSTYLEMODE", doc::HeaderValue(std::int64_t{1}));
  EXPECT_FALSE(available_plot_style_names(drawing()));
}

TEST_F(PropsTest, EveryKeptObjectCountsAsChangedAndANoChangeCallKeepsNoStep) {
  const doc::Handle a = line(0, 0, 1, 0), b = line(0, 0, 2, 0);
  const doc::Handle c = add(doc::Circle{{0, 0, 0}, 2});
  EXPECT_EQ(set({a}, {{"color", "red"}})["changed"], 1);
  EXPECT_EQ(set({a, b, c}, {{"color", "red"}})["changed"], 3);
  // Nothing new: every kept object still counts, but the drawing stays the same object
  // and no step is kept.
  const std::size_t steps = undo_steps();
  const doc::Drawing* was = &drawing();
  EXPECT_EQ(set({a, b, c}, {{"color", "red"}, {"layer", "0"}}), Json::parse(R"({"changed":3,"ignored":[],"locked":0})"));
  EXPECT_EQ(set({c}, {{"radius", 2}})["changed"], 1);
  EXPECT_EQ(set({a}, {{"plotStyle", "bylayer"}})["changed"], 1);
  EXPECT_EQ(&drawing(), was);
  EXPECT_EQ(undo_steps(), steps);
  EXPECT_EQ(set({a, c}, {{"radius", 3}})["changed"], 2);
  EXPECT_EQ(undo_steps(), steps + 1);
}

TEST_F(PropsTest, LockedObjectsAreLeftOutAndCounted) {
  lock_layer("L");
  const doc::Handle a = line(0, 0, 1, 0, "L"), b = line(0, 0, 2, 0, "L"), c = line(0, 0, 3, 0, "L");
  const std::size_t steps = undo_steps();
  Json r = set({a, b, c}, {{"color", 1}, {"layer", "NEW"}});
  EXPECT_EQ(r, Json::parse(R"({"changed":0,"ignored":[],"locked":3,
                               "message":"3 objects were on a locked layer. Nothing was changed."})"));
  EXPECT_EQ(last_echo(), "3 objects were on a locked layer.");
  EXPECT_EQ(doc::layer_by_name(drawing(), "NEW"), nullptr);
  EXPECT_EQ(undo_steps(), steps);

  // Duplicates count once; a new layer is made for the objects that move to it.
  const doc::Handle free = line(0, 0, 4, 0);
  r = set({free, free, a}, {{"layer", "NEW"}});
  EXPECT_EQ(r["changed"], 1);
  EXPECT_EQ(r["locked"], 1);
  EXPECT_EQ(entity(free)->common.layer, "NEW");
  EXPECT_NE(doc::layer_by_name(drawing(), "new"), nullptr);
  EXPECT_EQ(undo_steps(), steps + 1);

  // A new layer takes only a name the layer commands take.
  HandlerResult bad = call("properties.set", Json{{"handles", handles({free})}, {"layer", "a<b>c"}});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().text(), "invalid parameters for `properties.set`: invalid layer name");
  EXPECT_EQ(doc::layer_by_name(drawing(), "a<b>c"), nullptr);
}

TEST_F(PropsTest, ChpropIsTheSameCallAndEmptyChoicesAreRefused) {
  const doc::Handle l = line(0, 0, 1, 0), m = line(0, 0, 2, 0);
  HandlerResult a = call("chprop", Json{{"handles", handles({l})}, {"color", 3}});
  HandlerResult b = call("properties.set", Json{{"handles", handles({m})}, {"color", 3}});
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);
  EXPECT_EQ(entity(l)->common, entity(m)->common);
  HandlerResult e = call("chprop", Json{{"color", 3}});
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error().text(), "invalid parameters for `properties.set`: nothing selected");
  e = call("chprop", Json{{"handles", Json::array({"FFFFF"})}, {"radius", 1}});
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error().text(), "no such entity FFFFF");
}

TEST_F(PropsTest, GeometryKeysOfEachKind) {
  const doc::Handle l = line(0, 0, 3, 4);
  (void)set({l}, {{"angle", 90}});
  EXPECT_NEAR(kind<doc::Line>(l).b.x, 0.0, 1e-12);
  EXPECT_NEAR(kind<doc::Line>(l).b.y, 5.0, 1e-12);
  Json r = set({l}, {{"length", 1e15}});
  EXPECT_EQ(r["ignored"], Json::array({"length"}));
  r = set({l}, {{"start", 7}});
  EXPECT_EQ(r["ignored"], Json::array());  // recorded though unreadable
  EXPECT_EQ(kind<doc::Line>(l).a.x, 0.0);

  // Among the radius keys the last in order wins; zero is no radius.
  const doc::Handle c = add(doc::Circle{{0, 0, 0}, 1});
  (void)set({c}, {{"radius", 5}, {"area", 4 * kPi}});
  EXPECT_DOUBLE_EQ(kind<doc::Circle>(c).radius, 2.0);
  r = set({c}, {{"diameter", 0}});
  EXPECT_EQ(r["ignored"], Json::array({"diameter"}));

  const doc::Handle a = add(doc::Arc{{0, 0, 0}, 1, 0, 1});
  (void)set({a}, {{"startAngle", -90}, {"endAngle", 720}});
  EXPECT_DOUBLE_EQ(kind<doc::Arc>(a).start, 1.5 * kPi);
  EXPECT_EQ(kind<doc::Arc>(a).end, 0.0);

  doc::Insert ins{.block = "B", .insert = {10, 0, 0}};
  ins.attribs.push_back(doc::Attrib{.tag = "T", .text = doc::Text{.insert = {12, 0, 0}}});
  const doc::Handle i = add(ins);
  (void)set({i}, {{"rotation", 90}});
  EXPECT_NEAR(kind<doc::Insert>(i).attribs[0].text.insert.x, 10.0, 1e-12);
  EXPECT_NEAR(kind<doc::Insert>(i).attribs[0].text.insert.y, 2.0, 1e-12);
  EXPECT_DOUBLE_EQ(kind<doc::Insert>(i).attribs[0].text.rotation, kPi / 2);
  (void)set({i}, {{"scale", 2}});
  EXPECT_NEAR(kind<doc::Insert>(i).attribs[0].text.insert.y, 4.0, 1e-12);
  (void)set({i}, {{"scale", -1}});
  EXPECT_EQ(kind<doc::Insert>(i).scale.z, -1.0);
  EXPECT_NEAR(kind<doc::Insert>(i).attribs[0].text.insert.y, 4.0, 1e-12);

  // Scaling turns the attributes by the entity transform: a stored -30° comes back brought
  // into [0, 2π), and a multi-line attribute's columns scale with its text.
  doc::Insert ins2{.block = "B", .insert = {10, 0, 0}};
  doc::MText columns{.insert = {12, 0, 0}, .height = 1, .width = 5};
  columns.columns = doc::MTextColumns{.count = 2, .gutter = 1, .height = 3, .heights = {3, 2}};
  ins2.attribs.push_back(doc::Attrib{.tag = "M", .text = doc::Text{.insert = {12, 0, 0}, .rotation = -kPi / 6},
                                     .multiline = doc::MultilineAttrib{.mtext = columns}});
  const doc::Handle i2 = add(ins2);
  (void)set({i2}, {{"scale", 4}});
  const doc::Attrib& m = kind<doc::Insert>(i2).attribs[0];
  EXPECT_NEAR(m.text.rotation, 11 * kPi / 6, 1e-12);
  EXPECT_NEAR(m.text.insert.x, 18.0, 1e-12);
  EXPECT_DOUBLE_EQ(m.multiline->mtext.width, 20.0);
  EXPECT_DOUBLE_EQ(m.multiline->mtext.columns->gutter, 4.0);
  EXPECT_EQ(m.multiline->mtext.columns->heights, (std::vector<double>{12, 8}));

  doc::LwPolyline p;
  p.vertices = {{{0, 0}}, {{1, 0}}};
  const doc::Handle pl = add(p);
  r = set({pl}, {{"width", -1}, {"closed", "yes"}});
  EXPECT_EQ(r["ignored"], Json::array({"closed", "width"}));

  // A point's place takes its Z from either point form; a Z that is no number is refused.
  const doc::Handle pt = add(doc::Point{{0, 0, 1}});
  (void)set({pt}, {{"position", {{"x", 2}, {"y", 3}, {"z", 4}}}});
  EXPECT_EQ(kind<doc::Point>(pt).p, (geom::Vec3{2, 3, 4}));
  (void)set({pt}, {{"position", {5, 6}}});
  EXPECT_EQ(kind<doc::Point>(pt).p, (geom::Vec3{5, 6, 4}));
  for (const Json& bad : {Json{1, 2, "z"}, Json{{"x", 1}, {"y", 2}, {"z", true}}})
    EXPECT_EQ(set_error({pt}, {{"position", bad}}),
              "invalid parameters for `properties.set`: `position`: its Z must be a number")
        << bad;
}

TEST_F(PropsTest, HatchPatternsMustBeKnownToEveryHatch) {
  doc::Hatch h;
  h.loops.push_back(doc::HatchLoop{.vertices = {{{0, 0}}, {{1, 0}}, {{1, 1}}}});
  const doc::Handle hatch = add(h);
  (void)set({hatch}, {{"pattern", "ansi31"}, {"angle", 45}});
  EXPECT_EQ(kind<doc::Hatch>(hatch).pattern, "ANSI31");
  EXPECT_FALSE(kind<doc::Hatch>(hatch).solid);
  EXPECT_DOUBLE_EQ(kind<doc::Hatch>(hatch).angle, kPi / 4);
  EXPECT_EQ(set_error({hatch}, {{"pattern", " nosuch "}}), "invalid parameters for `properties.set`: unknown pattern NOSUCH");
}

TEST_F(PropsTest, PatternsLoadedFromAFileAreAccepted) {
  doc::Hatch h;
  h.loops.push_back(doc::HatchLoop{.vertices = {{{0, 0}}, {{1, 0}}, {{1, 1}}}});
  const doc::Handle hatch = add(h);
  EXPECT_EQ(set_error({hatch}, {{"pattern", "tiles"}}), "invalid parameters for `properties.set`: unknown pattern TILES");
  ASSERT_TRUE(call("hatch.patterns", Json{{"text", "*TILES, square tiles\n0, 0,0, 0,1\n90, 0,0, 0,1\n"}}));
  Json r = set({hatch}, {{"pattern", "tiles"}});
  EXPECT_EQ(r["ignored"], Json::array());
  EXPECT_EQ(kind<doc::Hatch>(hatch).pattern, "TILES");
  EXPECT_EQ(kind<doc::Hatch>(hatch).pattern_lines.size(), 2u);  // the drawing keeps the lines it draws with
  // A built-in pattern afterwards is drawn from its name alone.
  (void)set({hatch}, {{"pattern", "ANSI31"}});
  EXPECT_TRUE(kind<doc::Hatch>(hatch).pattern_lines.empty());
  ASSERT_TRUE(call("hatch.patterns", Json{{"clear", true}}));
}

// The pattern list is an entry of the property commands, between the two linetype
// entries, not of the hatch commands.
TEST(PropertyCatalog, ListsThePatternListBetweenTheLinetypeEntries) {
  const std::vector<CommandSpec>& catalog = command_catalog().entries;
  auto at = [&](std::string_view id) {
    return std::find_if(catalog.begin(), catalog.end(), [&](const CommandSpec& c) { return c.id == id; }) -
           catalog.begin();
  };
  ASSERT_LT(std::size_t(at("hatch.patterns")), catalog.size());
  EXPECT_EQ(at("hatch.patterns"), at("linetype") + 1);
  EXPECT_EQ(at("-linetype"), at("hatch.patterns") + 1);
}

TEST_F(PropsTest, TextsMadeAlignedRunTheirMeasuredWidth) {
  const doc::Handle wide = add(doc::Text{.insert = {1, 1, 0}, .height = 2, .value = "WWWWWWWW"});
  (void)set({wide}, {{"justify", "FIT"}});
  const doc::Text& fit = kind<doc::Text>(wide);
  EXPECT_EQ(fit.halign, doc::TextHAlign::Fit);
  EXPECT_EQ(fit.insert, (geom::Vec3{1, 1, 0}));
  ASSERT_TRUE(fit.align_pt);
  EXPECT_GT(fit.align_pt->x - 1, 8.0);  // eight wide letters, not one height
  EXPECT_DOUBLE_EQ(fit.align_pt->y, 1.0);
  const double width = fit.align_pt->x - 1;

  // The values the call gives are the ones measured: a new text, height and rotation.
  const doc::Handle up = add(doc::Text{.insert = {0, 0, 0}, .height = 1, .value = "WWWWWWWW"});
  (void)set({up}, {{"justify", "A"}, {"height", 4}, {"rotation", 90}});
  EXPECT_NEAR(kind<doc::Text>(up).align_pt->x, 0.0, 1e-9);
  EXPECT_NEAR(kind<doc::Text>(up).align_pt->y, 2 * width, 1e-6);
  const doc::Handle empty = add(doc::Text{.insert = {0, 0, 0}, .height = 2.5, .value = "A"});
  (void)set({empty}, {{"justify", "FIT"}, {"text", ""}});
  EXPECT_EQ(kind<doc::Text>(empty).align_pt, (geom::Vec3{2.5, 0, 0}));
  // A text whose style is gone is measured all the same.
  const doc::Handle orphan = add(doc::Text{.insert = {0, 0, 0}, .height = 2, .value = "WWWWWWWW", .style = "Gone"});
  (void)set({orphan}, {{"justify", "FIT"}});
  EXPECT_GT(kind<doc::Text>(orphan).align_pt->x, 8.0);

  // A centred text starts from its alignment point; an aligned one keeps both points,
  // turns its second point with a new rotation and moves by its insertion point.
  const doc::Handle centred = add(doc::Text{.insert = {0, 0, 0}, .align_pt = geom::Vec3{5, 5, 0}, .height = 2,
                                            .value = "WWWWWWWW", .halign = doc::TextHAlign::Center});
  (void)set({centred}, {{"justify", "ALIGN"}});
  EXPECT_EQ(kind<doc::Text>(centred).insert, (geom::Vec3{5, 5, 0}));
  EXPECT_NEAR(kind<doc::Text>(centred).align_pt->x, 5 + width, 1e-6);
  const doc::Handle aligned = add(doc::Text{.insert = {0, 0, 0}, .align_pt = geom::Vec3{10, 0, 0}, .value = "A",
                                            .halign = doc::TextHAlign::Aligned});
  (void)set({aligned}, {{"justify", "FIT"}});
  EXPECT_EQ(kind<doc::Text>(aligned).align_pt, (geom::Vec3{10, 0, 0}));
  (void)set({aligned}, {{"rotation", 90}});
  EXPECT_NEAR(kind<doc::Text>(aligned).align_pt->x, 0.0, 1e-9);
  EXPECT_NEAR(kind<doc::Text>(aligned).align_pt->y, 10.0, 1e-9);
  Json r = set({aligned}, {{"position", {3, 0}}, {"alignmentX", 20}});
  EXPECT_EQ(r["ignored"], Json::array());
  EXPECT_EQ(kind<doc::Text>(aligned).insert.x, 3.0);
  EXPECT_EQ(kind<doc::Text>(aligned).align_pt->x, 20.0);
  // A text's and a multiline text's rotation is kept as given, not wrapped into one turn.
  const doc::Handle note = add(doc::MText{.contents = "x"});
  for (const double degrees : {-30.0, 400.0}) {
    (void)set({aligned, note}, {{"rotation", degrees}});
    EXPECT_DOUBLE_EQ(kind<doc::Text>(aligned).rotation, degrees * kPi / 180) << degrees;
    EXPECT_DOUBLE_EQ(kind<doc::MText>(note).rotation, degrees * kPi / 180) << degrees;
  }
  // alignmentX belongs to aligned and fitted texts only.
  const doc::Handle right = add(doc::Text{.insert = {0, 0, 0}, .align_pt = geom::Vec3{4, 0, 0}, .value = "A",
                                          .halign = doc::TextHAlign::Right});
  r = set({right}, {{"alignmentX", 9}});
  EXPECT_EQ(r["ignored"], Json::array({"alignmentX"}));
}

TEST_F(PropsTest, LineFeedsOfMultilineTextsStartParagraphs) {
  const doc::Handle m = add(doc::MText{.contents = "old"});
  doc::MLeader callout;
  callout.text = doc::MText{.contents = "old"};
  const doc::Handle l = add(callout);
  (void)set({m, l}, {{"text", "a\n{b}"}});
  EXPECT_EQ(kind<doc::MText>(m).contents, "a\\P{b}");  // codes given stay codes
  EXPECT_EQ(kind<doc::MLeader>(l).text->contents, "a\\P{b}");

  // Spacing by distance becomes a factor only where one can be kept.
  struct Case {
    Json args;
    double spacing;
    bool exact;
    Json ignored;
  };
  const Case cases[] = {
      {{{"height", 3}, {"lineSpacingDistance", 5}}, 1.0, false, Json::array()},
      {{{"lineSpacingDistance", 500}}, 1.0, false, Json::array({"lineSpacingDistance"})},
      {{{"lineSpacing", 4.5}, {"lineSpacingStyle", "At-Least"}}, 1.0, false, Json::array({"lineSpacing"})},
      {{{"lineSpacing", 2}, {"lineSpacingStyle", "EXACTLY"}}, 2.0, true, Json::array()},
      {{{"lineSpacingStyle", "loose"}}, 2.0, true, Json::array({"lineSpacingStyle"})},
  };
  for (const Case& c : cases) {
    Json r = set({m}, c.args);
    EXPECT_EQ(r["ignored"], c.ignored) << c.args.dump();
    EXPECT_DOUBLE_EQ(kind<doc::MText>(m).line_spacing, c.spacing) << c.args.dump();
    EXPECT_EQ(kind<doc::MText>(m).line_spacing_exact, c.exact) << c.args.dump();
  }
}

TEST_F(PropsTest, DimensionTextMovesFromWhereItIsDrawnAndKeepsTheStylesPattern) {
  doc::Dimension dim;
  dim.kind.v = doc::DimKind::Linear{};
  dim.p13 = {0, 0, 0};
  dim.p14 = {10, 0, 0};
  dim.defpt = {10, 5, 0};
  dim.text_mid = {0, 0, 0};  // a stale stored position
  const doc::Handle d = add(dim);
  (void)set({d}, {{"textPositionX", 7}});
  const doc::Dimension& moved = kind<doc::Dimension>(d);
  EXPECT_EQ(moved.text_mid.x, 7.0);
  EXPECT_GT(moved.text_mid.y, 4.0);  // at the dimension line, where the text was drawn
  EXPECT_TRUE(moved.user_text_pos);

  doc::DimStyle metric = doc::standard_dim_style();
  metric.name = "Metric";
  metric.post = "<> mm";
  edit().dim_styles.push_back(metric);
  doc::DimStyle plain = doc::standard_dim_style();
  plain.name = "Plain";
  plain.post = "mm";
  edit().dim_styles.push_back(plain);
  dim.style = "metric";
  const doc::Handle m = add(dim);
  dim.style = "Plain";
  const doc::Handle p = add(dim);
  struct Case {
    doc::Handle dimension;
    Json args;
    std::string post;
  };
  const Case cases[] = {
      {m, {{"prefix", "L="}}, "L=<> mm"},
      {m, {{"prefix", ""}}, " mm"},  // no prefix: the suffix alone
      {p, {{"suffix", "m"}}, "m"},   // without "<>" all of the pattern is suffix
      {p, {{"altPrefix", "~"}}, "m"},
  };
  for (const Case& c : cases) {
    (void)set({c.dimension}, c.args);
    EXPECT_EQ(kind<doc::Dimension>(c.dimension).overrides->at("post").get(), c.post) << c.args.dump();
  }
  EXPECT_EQ(kind<doc::Dimension>(p).overrides->at("altPost").get(), "~<>");

  // The prefix and suffix keys name the patterns they change, in `clear` too.
  Json r = set({p}, {{"clear", {"prefix"}}});
  EXPECT_EQ(r["ignored"], Json::array());
  EXPECT_FALSE(kind<doc::Dimension>(p).overrides->contains("post"));
  (void)set({p}, {{"clear", {"altSuffix"}}});
  EXPECT_FALSE(kind<doc::Dimension>(p).overrides);
  EXPECT_EQ(set({p}, {{"clear", Json::array()}})["ignored"], Json::array());  // nothing left to clear

  // Only a real change costs the dimension its cached picture.
  dim.block = "*D7";
  dim.text = "<> typ";
  const doc::Handle cached = add(dim);
  (void)set({cached}, {{"textOverride", "<> typ"}, {"clearOverrides", false}});
  EXPECT_EQ(kind<doc::Dimension>(cached).block, "*D7");
  (void)set({cached}, {{"textRotation", 30}});
  EXPECT_FALSE(kind<doc::Dimension>(cached).block);

  // The rotation is the angle given, not wrapped into one turn.
  for (const double degrees : {30.0, -30.0, 390.0}) {
    (void)set({cached}, {{"textRotation", degrees}});
    EXPECT_DOUBLE_EQ(kind<doc::Dimension>(cached).text_rotation, degrees * kPi / 180) << degrees;
  }
}

TEST_F(PropsTest, DimensionsTakeStyleVariablesAsOverrides) {
  doc::Dimension dim;
  dim.block = "*D1";
  const doc::Handle d = add(dim);
  Json r = set({d}, {{"DIMTXT", 0.25}, {"precision", 3}, {"prefix", "L="}, {"textPositionY", 4}});
  EXPECT_EQ(r["ignored"], Json::array());
  const doc::Dimension& got = kind<doc::Dimension>(d);
  ASSERT_TRUE(got.overrides);
  EXPECT_EQ(got.overrides->at("textHeight").get(), 0.25);
  EXPECT_EQ(got.overrides->at("decimals").get(), 3);
  EXPECT_EQ(got.overrides->at("post").get(), "L=<>");
  EXPECT_FALSE(got.block);  // drawn again
  EXPECT_EQ(got.text_mid.y, 4.0);
  EXPECT_TRUE(got.user_text_pos);
  // A colour given by its number is kept as the colour record a save writes out.
  (void)set({d}, {{"dimLineColor", 5}});
  EXPECT_EQ(kind<doc::Dimension>(d).overrides->at("dimLineColor").get(), doc::color_to_json(doc::Color::index(5)));

  EXPECT_NE(set_error({d}, {{"scale", 2}}).find("can't set `scale` on"), std::string::npos);
  EXPECT_NE(set_error({d}, {{"textHeight", 0}}).find("`textHeight` must be a positive number"), std::string::npos);
  EXPECT_NE(set_error({d}, {{"dimStyle", "None"}}).find("dimension style `None` not found"), std::string::npos);
  EXPECT_NE(set_error({d}, {{"precision", 2.0}}).find("`precision` must be 0 to 8 decimal places"), std::string::npos);
  // A style or linetype given by a number names nothing the drawing has: it is ignored.
  r = set({d}, {{"textStyle", 5}, {"DIMLTEX1", 7}});
  EXPECT_EQ(r["ignored"], (Json{"DIMLTEX1", "textStyle"}));
  EXPECT_FALSE(kind<doc::Dimension>(d).overrides->contains("textStyle"));
  r = set({d}, {{"clearOverrides", true}});
  EXPECT_FALSE(kind<doc::Dimension>(d).overrides);
}

// The style override call takes no text of its own: `text` is a name it ignores and
// lists, like any other that names no style variable, and the dimension's text stays.
TEST_F(PropsTest, StyleOverridesListTextAmongTheIgnoredNames) {
  doc::Dimension dim;
  dim.text = "<> typ";
  const doc::Handle d = add(dim);
  HandlerResult r = call("dimstyle.override", {{"handles", handles({d})}, {"text", "abc"}, {"DIMTXT", 1}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(*r, (Json{{"changed", 1}, {"ignored", {"text"}}}));
  EXPECT_EQ(kind<doc::Dimension>(d).text, "<> typ");
  EXPECT_EQ(kind<doc::Dimension>(d).overrides->at("DIMTXT").get(), 1);
  r = call("dimstyle.override", {{"handles", handles({d})}, {"text", "q"}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(),
            "invalid parameters for `dimoverride`: no valid dimension variables given (ignored: text)");
}

TEST_F(PropsTest, TextsAndAttributeDefinitionsKeepTheirAnchorWhenJustified) {
  doc::AttDef a;
  a.tag = "T";
  a.text.insert = {5, 5, 0};
  const doc::Handle h = add(a);
  Json r = set({h}, {{"justify", "MC"}, {"tag", "NEW"}, {"invisible", true}});
  EXPECT_EQ(r["ignored"], Json::array());
  const doc::AttDef& got = kind<doc::AttDef>(h);
  EXPECT_EQ(got.tag, "NEW");
  EXPECT_TRUE(got.invisible);
  ASSERT_TRUE(got.text.align_pt);
  EXPECT_EQ(got.text.align_pt->x, 5.0);
  EXPECT_EQ(got.text.halign, doc::TextHAlign::Center);

  // The multiline part is made where the text is anchored and follows its justification
  // and height; a new value alone leaves its contents to be made again when shown.
  (void)set({h}, {{"multipleLines", true}});
  ASSERT_TRUE(kind<doc::AttDef>(h).multiline);
  EXPECT_EQ(kind<doc::AttDef>(h).multiline->mtext.attach, 5);  // middle centre
  EXPECT_EQ(kind<doc::AttDef>(h).multiline->mtext.insert, (geom::Vec3{5, 5, 0}));
  (void)set({h}, {{"justify", "TR"}, {"height", 3}, {"value", "{x}"}});
  const doc::MultilineAttrib& part = *kind<doc::AttDef>(h).multiline;
  EXPECT_EQ(part.mtext.attach, 3);
  EXPECT_EQ(part.mtext.height, 3.0);
  EXPECT_EQ(part.mtext.insert, (geom::Vec3{5, 5, 0}));
  EXPECT_EQ(part.read_as, "");
  EXPECT_EQ(doc::attrib_mtext(kind<doc::AttDef>(h))->contents, "\\{x\\}");
  (void)set({h}, {{"multipleLines", false}});
  EXPECT_FALSE(kind<doc::AttDef>(h).multiline);

  // A text going back to left alignment starts where its anchor was.
  const doc::Handle t = add(doc::Text{.insert = {0, 0, 0}, .value = "A"});
  (void)set({t}, {{"justify", "TR"}});
  EXPECT_EQ(kind<doc::Text>(t).align_pt, (geom::Vec3{0, 0, 0}));
  (void)set({t}, {{"position", {4, 4}}});
  EXPECT_EQ(kind<doc::Text>(t).align_pt, (geom::Vec3{4, 4, 0}));
  Json r2 = set({t}, {{"justify", "L"}});
  EXPECT_EQ(r2["ignored"], Json::array());
  EXPECT_EQ(kind<doc::Text>(t).insert, (geom::Vec3{4, 4, 0}));
  EXPECT_FALSE(kind<doc::Text>(t).align_pt);
  // A text's justification word is taken as written, an MText's trimmed.
  const doc::Handle m = add(doc::MText{.height = 1, .contents = "M"});
  EXPECT_EQ(set({t, m}, {{"justify", " ML"}})["ignored"], Json::array());
  EXPECT_EQ(kind<doc::Text>(t).valign, doc::TextVAlign::Baseline);
  EXPECT_EQ(kind<doc::MText>(m).attach, 4);
  EXPECT_EQ(set({t}, {{"justify", " ML"}})["ignored"], Json({"justify"}));
}

// A text takes its Z from `position` and then from `positionZ`; a multiline text only
// from `positionZ`. The Z given is the Z the object ends with.
TEST_F(PropsTest, TextsTakeTheirZFromPositionZOverPosition) {
  struct Case {
    Json args;
    double text_z, mtext_z;
  };
  const Case cases[] = {
      {{{"position", {4, 5, 6}}}, 6, 3},
      {{{"position", {4, 5, 6}}, {"positionZ", 9}}, 9, 9},
      {{{"position", {{"x", 4}, {"y", 5}, {"z", 6}}}, {"positionZ", -1}}, -1, -1},
      {{{"position", {4, 5}}, {"positionZ", 9}}, 9, 9},
      {{{"position", {4, 5}}}, 3, 3},
  };
  for (const Case& c : cases) {
    const doc::Handle t = add(doc::Text{.insert = {1, 2, 3}, .value = "A"});
    (void)set({t}, {{"justify", "TR"}});
    const doc::Handle m = add(doc::MText{.insert = {1, 2, 3}, .height = 1, .contents = "M"});
    Json args = c.args;
    EXPECT_EQ(set({t, m}, args)["ignored"], Json::array()) << c.args.dump();
    EXPECT_EQ(kind<doc::Text>(t).insert.z, c.text_z) << c.args.dump();
    EXPECT_EQ(kind<doc::Text>(t).align_pt->z, c.text_z) << c.args.dump();
    EXPECT_EQ(kind<doc::MText>(m).insert, (geom::Vec3{4, 5, c.mtext_z})) << c.args.dump();
  }
}

}  // namespace
}  // namespace quodra::engine

namespace quodra::engine {
namespace {

struct CurrentPropsTest : testing::SessionFixture {
  const doc::HeaderValue* var(std::string_view name) { return doc::header_var(drawing().header, name); }
  std::string error(std::string_view id, const Json& args) {
    HandlerResult r = call(id, args);
    return r ? "" : r.error().text();
  }
};

TEST_F(CurrentPropsTest, CurrentColourKeepsTheTrueColourBesideItsNearestIndex) {
  ASSERT_TRUE(call("color", Json{{"color", "255,0,0"}}));
  EXPECT_EQ(*var("CECOLOR"), doc::HeaderValue(std::int64_t{1}));
  EXPECT_EQ(*var("CECOLOR_RGB"), doc::HeaderValue(std::int64_t{16711680}));
  ASSERT_TRUE(call("color", Json{{"color", "red"}}));
  EXPECT_EQ(var("CECOLOR_RGB"), nullptr);
  ASSERT_TRUE(call("color", Json{{"color", 0}}));
  EXPECT_EQ(*var("CECOLOR"), doc::HeaderValue(std::int64_t{0}));
  for (const Json& bad : {Json(257), Json(-1), Json(1.0), Json(true)})
    EXPECT_EQ(error("color", Json{{"color", bad}}), "invalid parameters for `color`: `color` is required") << bad;

  // CECOLOR takes back the text it reads as: a true colour survives getvar then setvar.
  ASSERT_TRUE(call("setvar", Json{{"name", "CECOLOR"}, {"value", " rgb:0,255,0 "}}));
  EXPECT_EQ(*var("CECOLOR_RGB"), doc::HeaderValue(std::int64_t{65280}));
  const Json text = (*call("getvar", Json{{"name", "CECOLOR"}}))["value"];
  EXPECT_EQ(text, "RGB:0,255,0");
  ASSERT_TRUE(call("color", Json{{"color", 7}}));
  ASSERT_TRUE(call("setvar", Json{{"name", "CECOLOR"}, {"value", text}}));
  EXPECT_EQ(*var("CECOLOR_RGB"), doc::HeaderValue(std::int64_t{65280}));
  ASSERT_TRUE(call("setvar", Json{{"name", "CECOLOR"}, {"value", 7}}));
  EXPECT_EQ(*var("CECOLOR"), doc::HeaderValue(std::int64_t{7}));
  EXPECT_EQ(var("CECOLOR_RGB"), nullptr);
  for (const Json& bad : {Json("RGB:red"), Json(7.0), Json(257)})
    EXPECT_FALSE(call("setvar", Json{{"name", "CECOLOR"}, {"value", bad}})) << bad;
}

// Header values as a read file may hold them, shown by getvar CECOLOR.
TEST_F(CurrentPropsTest, CurrentColourTextOfStoredValues) {
  struct Case {
    std::optional<std::int64_t> rgb, index;
    const char* text;
  };
  const Case cases[] = {
      {65280, std::nullopt, "RGB:0,255,0"},
      {16777221, std::nullopt, "RGB:0,0,5"},     // a top byte above red
      {4294967296, 7, "7"},                      // beyond 32 bits: not a colour
      {-1, std::nullopt, "BYLAYER"},
      {std::nullopt, 65541, "5"},                // only the low 16 bits count
      {std::nullopt, 65536, "BYBLOCK"},
      {std::nullopt, 256, "BYLAYER"},
      {std::nullopt, std::nullopt, "BYLAYER"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto& header = edit().header;
    doc::remove_header_var(header, "CECOLOR_RGB");
    doc::remove_header_var(header, "CECOLOR");
    if (c.rgb) doc::set_header_var(header, "CECOLOR_RGB", doc::HeaderValue(*c.rgb));
    if (c.index) doc::set_header_var(header, "CECOLOR", doc::HeaderValue(*c.index));
    EXPECT_EQ((*call("getvar", Json{{"name", "CECOLOR"}}))["value"], c.text);
  }
}

TEST_F(CurrentPropsTest, ValuesAreCheckedBeforeTheDrawingIsWritten) {
  struct Case {
    std::string_view id;
    Json args;
    std::string message;  // empty: accepted
  };
  const std::vector<Case> cases = {
      {"lweight", {{"lineweight", 0.250000004}}, ""},
      {"lweight", {{"lineweight", 0.2500004}}, "0.2500004 mm is not a standard lineweight"},
      {"lweight", {{"lineweight", 0.26}}, "0.26 mm is not a standard lineweight"},
      {"lweight", {{"lineweight", 1e-7}}, "0.0000001 mm is not a standard lineweight"},
      {"lweight", {{"lineweight", 1e22}}, "10000000000000000000000 mm is not a standard lineweight"},
      {"lweight", {{"lineweight", " BYLAYER"}}, "bad lineweight"},
      {"lweight", Json::object(), "`lineweight` is required"},
      {"ltscale", {{"scale", 0}}, "scale must be positive"},
      {"ltscale", {{"scale", "2"}}, "`scale` (number) is required"},
      {"thickness", {{"thickness", -1e12}}, ""},
      {"thickness", {{"thickness", 1.0000001e12}}, "thickness is out of range (-1e12 to 1e12)"},
      {"ddptype", {{"pdmode", 35}}, ""},
      {"ddptype", {{"pdmode", 5}}, "`pdmode` must be 0..4, plus 32 and/or 64"},
      {"ddptype", {{"pdmode", 128}}, "`pdmode` must be 0..4, plus 32 and/or 64"},
      {"ddptype", {{"pdmode", 3.0}}, "`pdmode` must be 0..4, plus 32 and/or 64"},
      {"limits", {{"min", Json::array({10, 10})}}, "`max` ([x, y]) is required"},
  };
  for (const Case& c : cases) {
    const doc::SharedDrawing before = doc().drawing;
    const std::string got = error(c.id, c.args);
    if (c.message.empty()) {
      EXPECT_EQ(got, "") << c.id << " " << c.args;
    } else {
      EXPECT_NE(got.find(c.message), std::string::npos) << c.id << " " << c.args << ": " << got;
      EXPECT_EQ(doc().drawing, before);
    }
  }
  EXPECT_EQ(*var("CELWEIGHT"), doc::HeaderValue(std::int64_t{25}));
  EXPECT_EQ(*var("PDMODE"), doc::HeaderValue(std::int64_t{35}));
}

TEST_F(CurrentPropsTest, ResultsAndStoredValues) {
  HandlerResult r = call("ltscale", Json{{"scale", 2.5}});
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["message"], "Regenerating model.");
  EXPECT_EQ(*var("LTSCALE"), doc::HeaderValue(2.5));
  r = call("thickness", Json{{"thickness", -3}});
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, Json::parse(R"({"thickness":-3.0})"));
  // Limits are stored as given, even the wrong way round.
  ASSERT_TRUE(call("limits", Json{{"min", Json::array({10, 10})}, {"max", Json::array({0, 0})}}));
  EXPECT_EQ(*var("LIMMIN"), doc::HeaderValue(geom::Vec3{10, 10, 0}));
  // A point size alone leaves the mode as it was.
  const doc::HeaderValue* mode = var("PDMODE");
  const std::optional<doc::HeaderValue> mode_before = mode ? std::optional(*mode) : std::nullopt;
  ASSERT_TRUE(call("ddptype", Json{{"pdsize", -5}}));
  EXPECT_EQ(*var("PDSIZE"), doc::HeaderValue(-5.0));
  EXPECT_EQ(var("PDMODE") ? std::optional(*var("PDMODE")) : std::nullopt, mode_before);
}

}  // namespace
}  // namespace quodra::engine

namespace quodra::engine {
namespace {

struct ChangeTest : testing::SessionFixture {
  Json change(Json args) {
    HandlerResult r = call("change", args);
    EXPECT_TRUE(r) << r.error().text();
    return r ? *r : Json();
  }
  Json of(std::initializer_list<doc::Handle> hs) {
    Json out = Json::array();
    for (doc::Handle h : hs) out.push_back(hex(h));
    return out;
  }
  const doc::Line& line_of(doc::Handle h) { return *entity(h)->kind.get_if<doc::Line>(); }
};

TEST_F(ChangeTest, ThePointMovesTheNearerEndOfLines) {
  const doc::Handle l = line(0, 0, 10, 0);
  (void)change({{"handles", of({l})}, {"point", {8, 3}}});
  EXPECT_EQ(line_of(l).b, (geom::Vec3{8, 3, 0}));
  // Halfway between the ends, the start moves.
  const doc::Handle m = line(0, 0, 10, 0);
  (void)change({{"handles", of({m})}, {"point", {5, 1}}});
  EXPECT_EQ(line_of(m).a, (geom::Vec3{5, 1, 0}));
  // With ortho the end stays level with the other end.
  s.settings.orthomode = true;
  const doc::Handle o = line(0, 0, 10, 0);
  (void)change({{"handles", of({o})}, {"point", {8, 3}}});
  EXPECT_EQ(line_of(o).b, (geom::Vec3{8, 0, 0}));
}

TEST_F(ChangeTest, CirclesTextsAndReferencesTakeThePointOnlyAlone) {
  const doc::Handle c = add(doc::Circle{{0, 0, 0}, 1});
  Json r = change({{"handles", of({c})}, {"point", {3, 4}}});
  EXPECT_EQ(r["changed"], 1);
  EXPECT_EQ(entity(c)->kind.get_if<doc::Circle>()->radius, 5.0);
  // At the centre the radius stays, but the circle counts as changed.
  r = change({{"handles", of({c})}, {"point", {0, 0}}});
  EXPECT_EQ(r["changed"], 1);
  EXPECT_EQ(entity(c)->kind.get_if<doc::Circle>()->radius, 5.0);
  const doc::Handle l = line(0, 0, 10, 0);
  r = change({{"handles", of({c, l})}, {"point", {9, 0}}});
  EXPECT_EQ(r, Json::parse(R"({"changed":1,"ignored":1,"differingZ":0,"detachedHatches":0,"locked":0})"));

  // A centred text moves by its alignment point.
  doc::Text t{.insert = {0, 0, 0}, .align_pt = geom::Vec3{2, 0, 0}, .value = "A", .halign = doc::TextHAlign::Center};
  const doc::Handle th = add(t);
  (void)change({{"handles", of({th})}, {"point", {5, 5}}});
  const doc::Text& moved = *entity(th)->kind.get_if<doc::Text>();
  EXPECT_EQ(moved.align_pt->x, 5.0);
  EXPECT_EQ(moved.insert.x, 3.0);
}

TEST_F(ChangeTest, ElevationNeedsOneZAndLockedObjectsCountOnce) {
  const doc::Handle slanted = add(doc::Line{{0, 0, 0}, {1, 0, 2}});
  const doc::Handle flat = add(doc::Line{{0, 0, 3}, {1, 0, 3}});
  doc::Hatch h;
  h.associative = true;
  h.loops.push_back(doc::HatchLoop{.vertices = {{{0, 0}}, {{1, 0}}, {{1, 1}}}, .sources = {flat}});
  const doc::Handle hatch = add(h);
  const doc::Handle spline = add(geom::Spline{});
  lock_layer("L");
  const doc::Handle locked = line(0, 0, 1, 1, "L");
  Json r = change({{"handles", of({slanted, flat, hatch, spline, locked, locked})}, {"elevation", 5}});
  EXPECT_EQ(r, Json::parse(R"({"changed":2,"ignored":0,"differingZ":1,"detachedHatches":1,"locked":1})"));
  EXPECT_EQ(line_of(flat).b.z, 5.0);
  EXPECT_EQ(line_of(slanted).b.z, 2.0);
  EXPECT_FALSE(entity(hatch)->kind.get_if<doc::Hatch>()->associative);
  EXPECT_TRUE(entity(hatch)->kind.get_if<doc::Hatch>()->loops[0].sources.empty());

  for (const Json& bad : {Json::object(), Json{{"handles", of({flat})}}}) {
    HandlerResult e = call("change", bad);
    ASSERT_FALSE(e);
    EXPECT_EQ(e.error().text(), "invalid parameters for `change`: `point` or `elevation` is required");
  }
}

}  // namespace
}  // namespace quodra::engine

namespace quodra::engine {
namespace {

// Whether a script line fed to the running command is a refused line, the kind that ends a
// script run.
bool script_refuses(Session& session, std::string_view line) {
  ScriptWatch watch(session, false);
  (void)run_script(session, line);
  return watch.take_refusal().has_value();
}

struct ValuePromptTest : testing::SessionFixture {
  std::string prompt_default() {
    return s.running ? s.running->command->prompt(s).default_keyword.value_or("") : "";
  }
};

TEST_F(ValuePromptTest, LtscaleAsksUntilAPositiveNumber) {
  set_var("LTSCALE", doc::HeaderValue(std::string("2.5")));
  type("ltscale");
  EXPECT_EQ(prompt_default(), "2.5000");
  for (std::string_view bad : {"0", "-1", "abc"}) {
    // Told and asked again; a script ends there, its next line no answer.
    EXPECT_TRUE(script_refuses(s, bad)) << bad;
    EXPECT_EQ(last_echo(), "Requires a positive number.");
  }
  type("0.5");
  EXPECT_EQ(last_echo(), "Regenerating model.");
  EXPECT_EQ(*doc::header_var(drawing().header, "LTSCALE"), doc::HeaderValue(0.5));
}

TEST_F(ValuePromptTest, ThicknessReadsDistancesAndEnterKeepsTheValue) {
  doc::remove_header_var(edit().header, "THICKNESS");
  type("thickness");
  EXPECT_EQ(prompt_default(), "0.0000");
  enter();
  EXPECT_EQ(doc::header_var(drawing().header, "THICKNESS"), nullptr);
  type("thickness");
  EXPECT_TRUE(script_refuses(s, "2e12"));
  EXPECT_EQ(last_echo(), "Requires a value between -1e12 and 1e12.");
  EXPECT_TRUE(script_refuses(s, "x"));
  EXPECT_EQ(last_echo(), "Requires a number.");
  type("2'6\"");
  EXPECT_EQ(*doc::header_var(drawing().header, "THICKNESS"), doc::HeaderValue(30.0));
}

}  // namespace
}  // namespace quodra::engine

namespace quodra::engine {
namespace {

struct ChpropPromptTest : testing::SessionFixture {
  std::string prompt_text() { return s.running ? s.running->command->prompt(s).text : ""; }
  std::string prompt_default() {
    return s.running ? s.running->command->prompt(s).default_keyword.value_or("") : "";
  }
  void choose(std::initializer_list<doc::Handle> hs) {
    type("chprop");
    input(CommandInput::handles(hs));
    enter();
  }
};

TEST_F(ChpropPromptTest, OnePropertyAfterAnotherOnAllObjects) {
  const doc::Handle a = line(0, 0, 1, 0), b = line(0, 0, 2, 0);
  edit().layers.push_back(doc::Layer{.name = "Walls"});
  choose({a, b});
  ASSERT_EQ(prompt_text(), "Enter property to change");
  type("c");
  EXPECT_EQ(prompt_default(), "BYLAYER");
  type("7");
  type("la");
  type("walls");  // found ignoring case, stored in the table's spelling
  type("lw");
  type("0.27");
  EXPECT_EQ(last_echo(), "Lineweight rounded to nearest valid value of 0.25 mm");
  enter();
  EXPECT_FALSE(s.running);
  for (doc::Handle h : {a, b}) {
    EXPECT_EQ(entity(h)->common.color, doc::Color::index(7));
    EXPECT_EQ(entity(h)->common.layer, "Walls");
    EXPECT_EQ(entity(h)->common.lineweight, doc::Lineweight::mm100(25));
  }
}

TEST_F(ChpropPromptTest, RefusedAnswersAskAgain) {
  const doc::Handle a = line(0, 0, 1, 0);
  const doc::Handle b = add(doc::Line{{0, 0, 0}, {1, 1, 0}});
  choose({a, b});
  // A refused answer is told and asked again; a script ends there.
  EXPECT_TRUE(script_refuses(s, "l"));
  EXPECT_EQ(last_echo(), "Ambiguous response, please clarify...");
  // Only a whole keyword or its short form names a property: "col" begins Color alone.
  for (std::string_view bad : {"xyz", "col", "__col"}) {
    EXPECT_TRUE(script_refuses(s, bad)) << bad;
    EXPECT_EQ(last_echo(), "Invalid option keyword.") << bad;
  }
  type("c");
  for (std::string_view bad : {"0", "256", "255,0,0"}) {
    EXPECT_TRUE(script_refuses(s, bad)) << bad;
    EXPECT_EQ(last_echo(), "Invalid color number.") << bad;
  }
  type("t");  // Truecolor
  type("255,0,0");
  EXPECT_EQ(entity(a)->common.color, doc::Color::rgb(255, 0, 0));
  type("lw");
  type("0.225");  // halfway: the smaller width
  EXPECT_EQ(last_echo(), "Lineweight rounded to nearest valid value of 0.20 mm");
  type("lw");
  type("-1");
  EXPECT_EQ(last_echo(), "Invalid lineweight.");
  enter();
  type("tr");
  // The engine's refusal, in the prompt's own words, is the step's error.
  EXPECT_TRUE(script_refuses(s, "95"));
  EXPECT_EQ(last_echo(), "Requires ByLayer, ByBlock or an integer from 0 to 90.");
  type("40");
  EXPECT_EQ(entity(b)->common.transparency, doc::Transparency::percent(40));
  type("la");
  type("nosuch");
  EXPECT_EQ(last_echo(), "Cannot find layer \"nosuch\".");
}

TEST_F(ChpropPromptTest, AMissingLinetypeIsLoadedFromTheLibrary) {
  const doc::Handle a = line(0, 0, 1, 0);
  choose({a});
  type("lt");
  type("dashed");
  EXPECT_EQ(entity(a)->common.linetype, "DASHED");
  EXPECT_NE(doc::linetype_by_name(drawing(), "DASHED"), nullptr);
  const std::size_t loaded = drawing().linetypes.size();
  type("lt");
  type("nosuch");
  EXPECT_EQ(last_echo(), "Cannot find linetype \"nosuch\".");
  type("*");
  EXPECT_EQ(last_echo(), "Cannot find linetype \"*\".");
  EXPECT_EQ(drawing().linetypes.size(), loaded);
}

TEST_F(ChpropPromptTest, LockedPreselectedObjectsAreDroppedAndDefaultsShowVaries) {
  lock_layer("L");
  const doc::Handle a = line(0, 0, 1, 0), b = line(0, 0, 2, 0), locked = line(0, 0, 3, 0, "L");
  (void)call("properties.set", Json{{"handles", Json::array({hex(b)})}, {"color", 1}});
  doc().selection = {a, b, locked};
  type("chprop");
  EXPECT_EQ(last_echo(), "1 was on a locked layer.");
  ASSERT_EQ(prompt_text(), "Enter property to change");
  type("c");
  EXPECT_EQ(prompt_default(), "varies");
}

}  // namespace
}  // namespace quodra::engine

namespace quodra::engine {
namespace {

struct ChangePromptTest : testing::SessionFixture {
  std::string prompt_text() { return s.running ? s.running->command->prompt(s).text : ""; }
  void choose(std::initializer_list<doc::Handle> hs) {
    type("-ch");
    input(CommandInput::handles(hs));
    enter();
  }
};

TEST_F(ChangePromptTest, OneTextTakesThePointThenTheRemainingQuestions) {
  const doc::Handle t = add(doc::Text{.insert = {0, 0, 0}, .height = 1, .value = "A"});
  choose({t});
  ASSERT_EQ(prompt_text(), "Specify change point");
  click(5, 5);
  ASSERT_EQ(prompt_text(), "Enter new text style");
  EXPECT_TRUE(script_refuses(s, "nosuch"));
  EXPECT_EQ(last_echo(), "Style \"nosuch\" not defined - use STYLE command.");
  ASSERT_EQ(prompt_text(), "Enter new text style");
  type("standard");
  ASSERT_EQ(prompt_text(), "Specify new height");
  type("0");
  EXPECT_EQ(last_echo(), "Value must be positive and nonzero.");
  type("2.5");
  ASSERT_EQ(prompt_text(), "Specify new rotation angle");
  enter();
  // A text answer is the whole line, blanks and all.
  type("Hello world");
  EXPECT_FALSE(s.running);
  const doc::Text& got = *entity(t)->kind.get_if<doc::Text>();
  EXPECT_EQ(got.insert, (geom::Vec3{5, 5, 0}));
  EXPECT_EQ(got.style, "Standard");
  EXPECT_EQ(got.height, 2.5);
  EXPECT_EQ(got.value, "Hello world");
}

TEST_F(ChangePromptTest, SeveralObjectsIgnoreThePointForAllButLines) {
  const doc::Handle c = add(doc::Circle{{0, 0, 0}, 1});
  const doc::Handle l = line(0, 0, 10, 0);
  choose({c, l});
  click(9, 1);
  EXPECT_EQ(last_echo(), "Change point ignored");
  EXPECT_EQ(entity(l)->kind.get_if<doc::Line>()->b, (geom::Vec3{9, 1, 0}));
  ASSERT_EQ(prompt_text(), "Specify new circle radius");
  click(0, 0);  // the centre: no radius
  EXPECT_EQ(last_echo(), "Value must be positive and nonzero.");
  click(0, 3);
  EXPECT_FALSE(s.running);
  EXPECT_EQ(entity(c)->kind.get_if<doc::Circle>()->radius, 3.0);
}

TEST_F(ChangePromptTest, PropertiesOffersElevation) {
  const doc::Handle l = line(0, 0, 10, 0);
  choose({l});
  type("p");
  ASSERT_EQ(prompt_text(), "Enter property to change");
  type("e");
  type("5");
  enter();
  EXPECT_FALSE(s.running);
  EXPECT_EQ(entity(l)->kind.get_if<doc::Line>()->a.z, 5.0);

  // Lines alone with Enter: nothing to change.
  choose({l});
  enter();
  EXPECT_EQ(last_echo(), "No changeable object selected");
}

}  // namespace
}  // namespace quodra::engine
