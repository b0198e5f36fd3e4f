// The entity JSON form: every kind written in both key orders and read back equal,
// key orders and omissions of the forms, number rules and the finite check.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "base/json_text.h"
#include "doc/entity/entity.h"
#include "engine/detail/numbers.h"
#include "engine/forms/color_json.h"
#include "engine/forms/entity_json.h"

namespace quodra::engine {
namespace {

// One entity of every kind, with the optional parts filled in wherever a kind has them.
std::vector<doc::Entity> every_kind_fixture() {
  using namespace quodra::doc;
  // The kinds are pushed in the order of their tags, which the first test checks one by one. A new
  // kind has to be inserted at its tag's position, not simply added at the end.
  std::vector<EntityKind> kinds;
  kinds.push_back(Line{{0, 0, 0}, {1, 2.5, 0}});
  kinds.push_back(Point{{1, 2, 3}, 0.25});
  kinds.push_back(Circle{{1, 1, 0}, 1e16});
  kinds.push_back(Arc{{0, 0, 0}, 2, 0, 1.5707963267948966});
  kinds.push_back(Ellipse{{0, 0, 0}, {3, 0, 0}, 0.5, 0.1, 6.2});
  kinds.push_back(LwPolyline{{{{0, 0}, 0.5, 0.1, 0.2}, {{4, 0}, 0, 0, 0}}, true, 0.05, 1.5, true});
  kinds.push_back(Polyline3d{{{0, 0, 0}, {1, 1, 1}}, false});
  Spline sp;
  // The counts fit together: 3 control points and degree 2 need 3 + 2 + 1 = 6 knots, and there is
  // one weight for each control point.
  sp.degree = 2;
  sp.knots = {0, 0, 0, 1, 1, 1};
  sp.control = {{0, 0}, {1, 2}, {3, 0}};
  sp.weights = {1, 0.5, 1};
  sp.fit = {{0, 0}, {3, 0}};
  sp.fit_opts = {geom::KnotSpacing::SqrtChord, Vec2{1, 0}, std::nullopt, 1e-10};
  kinds.push_back(sp);
  kinds.push_back(Helix{{1, 2, 0}, 2, 1, 5, 4, 0.5, false, HelixConstrain::TurnHeight});
  Ray ray;
  ray.base = {1, 1, 0};
  ray.dir = {0, 1, 0};
  kinds.push_back(ray);
  XLine xl;
  xl.base = {1, 1, 0};
  xl.dir = {0, 1, 0};
  kinds.push_back(xl);
  Text tx;
  tx.insert = {1, 2, 0};
  tx.align_pt = Vec3{5, 5, 0};
  // The inner quotes must be escaped in the text form, otherwise parsing it back in the first test
  // would fail.
  tx.value = "Hello \"world\"";
  tx.halign = TextHAlign::Fit;
  tx.valign = TextVAlign::Top;
  kinds.push_back(tx);
  MText mt;
  // Holds one real backslash followed by P, so the written JSON has to double the backslash.
  mt.contents = "\\PLine two";
  mt.attach = 5;
  // The columns and the background are optional parts. Filling both here also carries them into
  // the attribute definition and the multileader, which take copies of mt further down.
  mt.columns = MTextColumns{MTextColumnKind::Dynamic, 2, 0.5, 10, true, {4, 6}, true};
  mt.background = MTextBackground{3, Color::rgb(255, 128, 0), 1.25};
  kinds.push_back(mt);
  AttDef ad;
  ad.tag = "PART";
  ad.prompt = "Part number";
  ad.props.layer = "Notes";
  ad.props.lineweight = Lineweight::mm100(25);
  // Copies mt as it is now, so mt has to be complete before this line.
  ad.multiline = MultilineAttrib{mt, "x"};
  ad.modes.preset = true;
  kinds.push_back(ad);
  Insert ins;
  ins.block = "Door";
  ins.insert = {10, 0, 0};
  ins.scale = {2, 2, 1};
  Attrib at;
  at.tag = "NO";
  at.text.value = "12";
  at.props.color = Color::index(3);
  at.props.linetype = "DASHED";
  ins.attribs.push_back(at);
  ins.cols = 3;
  ins.rows = 2;
  ins.col_spacing = 5;
  ins.row_spacing = 4;
  kinds.push_back(ins);
  Dimension dim;
  // The angle is half pi, a quarter turn in radians.
  dim.kind = {DimKind::Linear{1.5707963267948966}};
  dim.defpt = {0, 5, 0};
  dim.p13 = {0, 0, 0};
  dim.p14 = {0, 10, 0};
  dim.block = "*D1";
  // One override is a plain number and the other a nested object, so both shapes of a stored JSON
  // value pass through json() of the sinks.
  dim.overrides = DimOverrides{{"DIMTXT", base::JsonValue(nlohmann::json(2.5))},
                               {"textColor", base::JsonValue(nlohmann::json::parse(R"({"kind":"index","value":1})"))}};
  // The four snaps carry different data: nothing, a real, a second handle and an index. That way
  // each of these alternatives is written at least once.
  dim.assoc = {DimAssoc{"p13", Handle{42}, {DimSnap::Center{}}}, DimAssoc{"p14", Handle{7}, {DimSnap::OnCircle{0.5}}},
               DimAssoc{"defpt", Handle{8}, {DimSnap::Intersection{Handle{9}}}},
               DimAssoc{"p15", Handle{8}, {DimSnap::Vertex{3}}}};
  dim.marks.oblique = 0.5;
  dim.marks.jog_line = Vec3{1, 1, 0};
  dim.marks.jogged = JoggedRadius{{1, 2, 0}, {3, 4, 0}};
  dim.marks.breaks = {DimBreak{{1, 1, 0}, 0.125, true}};
  dim.marks.inspect = Inspection{1, "A", "100%"};
  kinds.push_back(dim);
  MLine ml;
  // The first vertex has one cut with three reals, the second has an empty list of cuts.
  ml.vertices = {MLineVertex{{0, 0, 0}, {MLineCut{1, 0.5, 1.5}}}, MLineVertex{{5, 0, 0}, {}}};
  ml.def.fill = Color::index(4);
  ml.justification = MLineJustification::Bottom;
  kinds.push_back(ml);
  kinds.push_back(Leader{{{0, 0, 0}, {2, 2, 0}}, true, false, "Standard"});
  MLeader mld;
  // The second leader line has no points, which must come out as an empty list and not disturb the
  // entries around it.
  mld.leaders = {{{0, 0, 0}, {1, 1, 0}}, {}};
  mld.landing = {1, 1, 0};
  mld.dogleg = 0.36;
  // Text and block are both set here, so the nested mtext and insert records are written inside
  // one entity. The insert brings its attribute along.
  mld.text = mt;
  mld.block = ins;
  kinds.push_back(mld);
  Hatch h;
  h.pattern = "ANSI31";
  h.solid = false;
  // One loop has vertices and a source handle, the other is empty in every part.
  h.loops = {HatchLoop{{{{0, 0}, 0, 0, 0}, {{1, 0}, 0.4, 0, 0}}, true, {Handle{0x1A3}}}, HatchLoop{{}, false, {}}};
  h.angle = 0.7853981633974483;
  h.style = 1;
  h.gradient = Gradient{};
  h.background = Color::by_block();
  h.pattern_lines = {PatternLine{45, {0, 0}, {0, 0.125}, {0.5, -0.25}}};
  kinds.push_back(h);
  Solid so;
  so.corners = {Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{1, 1, 0}};
  kinds.push_back(so);
  Trace tr;
  tr.corners = so.corners;
  kinds.push_back(tr);
  kinds.push_back(Face3d{so.corners, 5});
  // Two vertices, each with bulge 1, make two half circles: a full circle of diameter 2 from (0,
  // 0) to (2, 0).
  kinds.push_back(Region{{HatchLoop{{{{0, 0}, 1, 0, 0}, {{2, 0}, 1, 0, 0}}, true, {Handle{5}}}}});
  Viewport vp;
  vp.center = {5, 5, 0};
  vp.width = 10;
  vp.height = 8;
  vp.view_center = {100, 50};
  vp.view_height = 40;
  vp.id = 2;
  vp.frozen_layers = {"Hidden"};
  vp.layer_colors = {{"Walls", Color::index(1)}};
  vp.layer_plot_styles = {{"Walls", "Thick"}};
  vp.clip = Handle{0x2A};
  kinds.push_back(vp);
  Image im;
  im.size = {640, 480};
  im.path = "/tmp/a.png";
  im.name = "a";
  im.clip = {{0, 0}, {640, 480}};
  im.clipping = true;
  im.display = 7;
  kinds.push_back(im);
  kinds.push_back(Wipeout{{{0, 0}, {1, 0}, {1, 1}}});
  Table tb;
  tb.col_widths = {2, 3};
  tb.row_heights = {1, 1};
  // Two rows of two cells, matching the two row heights and two column widths. The cells mix set
  // and empty optionals: a span of 1 by 2, a formula and a rotation-like real each appear once.
  tb.cells = {{TableCell{"Title", std::pair{1u, 2u}, "", std::nullopt, std::nullopt}, TableCell{}},
              {TableCell{"3", std::nullopt, "Data", "=Sum(A1:A2)", 0.25}, TableCell{"x", std::nullopt, "", std::nullopt, std::nullopt}}};
  tb.row_styles = {"", "Data"};
  tb.breaks = TableBreak{true, BreakDirection::Down, true, false, 20, {10, 12}, 1, {{1, 2}}};
  tb.data_link = DataLink{"data.csv", 2};
  kinds.push_back(tb);
  kinds.push_back(Tolerance{{1, 1, 0}, {1, 0, 0}, "Standard", "{\\Fgdt;j}%%v0.1"});
  // The value "nan" is a string in a raw tag, not a real, so this entity still has to pass the
  // finite check in the first test.
  kinds.push_back(Unknown{"ACAD_PROXY_ENTITY", {RawTag{90, "nan"}, RawTag{-3, "x"}}});

  std::vector<Entity> out;
  // Handles count up from 1, so the entity at index i gets handle i + 1. Each kind is moved out,
  // which leaves `kinds` unusable after the loop.
  std::uint64_t h_next = 1;
  for (auto& k : kinds) {
    Entity e;
    e.handle = Handle{h_next++};
    e.kind = std::move(k);
    out.push_back(std::move(e));
  }
  // Only the first entity gets common properties. They do not show in the geometry form, but
  // entity_is_finite walks them.
  out[0].common.layer = "Walls";
  out[0].common.color = Color::rgb(1, 2, 3);
  out[0].common.lineweight = Lineweight::mm100(25);
  out[0].common.transparency = Transparency::percent(30);
  out[0].common.anno_scales_mut().push_back(AnnoScale{"1:50", 1, 50});
  out[0].common.xdata_mut().push_back(RawTag{1000, "abc"});
  return out;
}

TEST(EntityJson, EveryKindThroughBothWriters) {
  using namespace quodra::doc;
  auto fixture = every_kind_fixture();
  // Stops the test when a kind is missing from the fixture or added twice, before the loop
  // compares positions.
  ASSERT_EQ(fixture.size(), kKindCount);
  for (std::size_t i = 0; i < fixture.size(); ++i) {
    const Entity& e = fixture[i];
    // Together with the size check this proves that each tag from 0 to kKindCount - 1 occurs
    // exactly once.
    ASSERT_EQ(static_cast<std::size_t>(e.kind.tag()), i) << "fixture follows the kind order";
    std::string text = entity_kind_json_text(e.kind);
    auto value = entity_kind_to_json_value(e.kind);
    ASSERT_TRUE(value.has_value());
    // Same keys and values: the text parsed into a byte-ordered value prints the same.
    EXPECT_EQ(base::json_text(nlohmann::json::parse(text)), base::json_text(value->get())) << text;
    // The comparison above would also hold if both writers gave the same wrong tag, so the tag is
    // compared with the name table here.
    EXPECT_EQ(value->get().at("type"), std::string(kind_type_name(e.kind.tag())));
    EXPECT_TRUE(entity_is_finite(e)) << text;
  }
}

// The parts only some records of a kind have: a polyface mesh's faces, and a region's
// kept modeler record with the outline it gave. Both writers carry them.
TEST(EntityJson, PolyfaceMeshAndKeptModelerRecord) {
  using namespace quodra::doc;
  // The flags after the vertices are closed = false and polyface = true. The faces hold signed
  // indices: -3 has to keep its sign, and a face of four zeros must be written in full.
  Polyline3d mesh{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {5, 5, 5}}, false, true, {{1, 2, -3, 0}, {0, 0, 0, 0}}};
  Region region;
  region.loops = {HatchLoop{{{{0, 0}, 1, 0, 0}, {{2, 0}, 1, 0, 0}}, true, {}}};
  region.modeler = {{100, "AcDbModelerGeometry"}, {70, "1"}, {1, "koo km n o"}};
  region.modeler_loops = region.loops;
  // The closing brace in the pattern shows that "faces" is the last key of the object.
  EXPECT_NE(entity_kind_json_text(mesh).find(R"("closed":false,"polyface":true,"faces":[[1,2,-3,0],[0,0,0,0]]})"),
            std::string::npos);
  // Each raw tag becomes an object with a numeric code and a string value, in the order of the
  // list.
  EXPECT_NE(entity_kind_json_text(region).find(R"("modeler":[{"code":100,"value":"AcDbModelerGeometry"},)"),
            std::string::npos);
  // Both kinds have parts that the shared fixture leaves out, so the comparison of the two writers
  // is repeated for them.
  for (const EntityKind& k : {EntityKind(mesh), EntityKind(region)}) {
    const std::string text = entity_kind_json_text(k);
    auto value = entity_kind_to_json_value(k);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(base::json_text(nlohmann::json::parse(text)), base::json_text(value->get())) << text;
  }
}

TEST(EntityJson, TextKeysInFieldOrderValueKeysInByteOrder) {
  using namespace quodra::doc;
  Text t;
  std::string text = entity_kind_json_text(t);
  // A default Text shows three rules at once: "type" comes first, an unset alignment point is
  // written as null and not left out, and whole reals keep their ".0".
  EXPECT_EQ(text,
            R"({"type":"text","insert":{"x":0.0,"y":0.0,"z":0.0},"alignPt":null,"height":1.0,"value":"","rotation":0.0,)"
            R"("widthFactor":1.0,"oblique":0.0,"style":"Standard","halign":"left","valign":"baseline"})");
  auto value = entity_kind_to_json_value(t);
  std::string printed = base::json_text(value->get());
  // The prefix is exactly 40 characters long and ends after the closing quote of "height". "type"
  // has lost its place at the front, because the value sorts its keys.
  EXPECT_EQ(printed.substr(0, 40), R"({"alignPt":null,"halign":"left","height")");
  // In byte order "type" falls between "style" and "valign".
  EXPECT_NE(printed.find(R"("style":"Standard","type":"text","valign")"), std::string::npos);
  // Two equal geometries give the same bytes.
  EXPECT_EQ(printed, base::json_text(entity_kind_to_json_value(Text{})->get()));
}

TEST(EntityJson, NonFiniteRealsAreNullAndFailTheFiniteCheck) {
  using namespace quodra::doc;
  Entity e;
  // Only one coordinate is bad, so the expected text also shows that its neighbours are written
  // normally.
  e.kind = Line{{kNaN, 0, 0}, {1, 2.5, 0}};
  EXPECT_EQ(entity_kind_json_text(e.kind),
            R"({"type":"line","a":{"x":null,"y":0.0,"z":0.0},"b":{"x":1.0,"y":2.5,"z":0.0}})");
  EXPECT_TRUE(entity_kind_to_json_value(e.kind)->get()["a"]["x"].is_null());
  EXPECT_FALSE(entity_is_finite(e));

  // The geometry is left at its default, so the failure can come only from the common properties.
  Entity c;
  c.common.set_ltscale(std::numeric_limits<double>::infinity());
  EXPECT_FALSE(entity_is_finite(c));

  // A hatch's stored gradient is looked at only when present; pattern lines likewise.
  Hatch h;
  // The infinity sits in the dash list of a pattern line, two lists deep in the hatch.
  h.pattern_lines = {PatternLine{0, {}, {}, {std::numeric_limits<double>::infinity()}}};
  EXPECT_FALSE(entity_kind_is_finite(h));
  // Removing the only bad real makes the same hatch pass, and its empty list then leaves no key in
  // the text.
  h.pattern_lines.clear();
  EXPECT_TRUE(entity_kind_is_finite(h));
  EXPECT_EQ(entity_kind_json_text(h).find("patternLines"), std::string::npos);
  EXPECT_TRUE(entity_kind_is_finite(Unknown{"X", {RawTag{40, "nan"}}}));

  // The kinds with records of their own: a non-finite real deep in one fails the check.
  Dimension d;
  // Each of these records gets exactly one bad real. The attribute needs its NaN before it is
  // copied into the insert, where the check must reach it through the list and the nested text.
  d.text_rotation = kNaN;
  MLeader m;
  m.dogleg = kNaN;
  AttDef a;
  a.text.height = kNaN;
  Insert i;
  i.attribs = {a};
  for (const EntityKind& k : {EntityKind(d), EntityKind(m), EntityKind(a), EntityKind(i)}) {
    EXPECT_FALSE(entity_kind_is_finite(k)) << entity_kind_json_text(k);
  }
  // The defaults pass, so the failures above come from the one field that was set.
  EXPECT_TRUE(entity_kind_is_finite(Dimension{}));
  EXPECT_TRUE(entity_kind_is_finite(MLeader{}));
}

TEST(EntityJson, OmissionsOfTheOptionalParts) {
  using namespace quodra::doc;
  // Parses into an ordered_json, which keeps the keys as they stand in the text. A plain json
  // value would sort them and hide the field order.
  auto keys = [](const EntityKind& k) {
    std::vector<std::string> out;
    auto v = nlohmann::ordered_json::parse(entity_kind_json_text(k));
    for (auto it = v.begin(); it != v.end(); ++it) out.push_back(it.key());
    return out;
  };
  using K = std::vector<std::string>;
  // Ten keys: "type" and the nine counted for MText in kFieldCounts. Columns and background are
  // unset and add none.
  EXPECT_EQ(keys(MText{}), (K{"type", "insert", "height", "width", "attach", "rotation", "style", "contents", "lineSpacing",
                              "lineSpacingExact"}));
  // "type" plus 13 fields that are always written; overrides, associations and marks are left out
  // when empty.
  EXPECT_EQ(keys(Dimension{}).size(), 14u);
  EXPECT_EQ(keys(Viewport{}), (K{"type", "center", "width", "height", "viewCenter", "viewHeight", "id", "locked",
                                 "frozenLayers", "on"}));
  EXPECT_EQ(keys(Image{}).size(), 13u);
  // "header" being last means that no optional part follows it in a default table.
  EXPECT_EQ(keys(Table{}).back(), "header");
  EXPECT_EQ(keys(Ray{}), (K{"type", "base", "dir"}));

  MText cols;
  // Present but default parts are written, unlike unset ones.
  cols.columns = MTextColumns{};
  cols.background = MTextBackground{};
  std::string s = entity_kind_json_text(cols);
  EXPECT_NE(s.find(R"("columns":{"type":"static","count":1,"gutter":0.0,"height":0.0,"autoHeight":false,"flowReversed":false})"),
            std::string::npos);
  // The object closes right after "scale", so an unset background colour has no key.
  EXPECT_NE(s.find(R"("background":{"mask":0,"scale":1.5})"), std::string::npos);

  Attrib plain;
  Insert ins;
  ins.attribs = {plain};
  // "prompt" ends the attribute object, so an attribute without multiline data adds nothing after
  // it, and "cols" follows the list directly.
  EXPECT_NE(entity_kind_json_text(ins).find(R"("prompt":""}],"cols")"), std::string::npos);

  Dimension d;
  d.marks.breaks = {DimBreak{{}, 0.125, false}};
  d.assoc = {DimAssoc{"p15", Handle{42}, {DimSnap::Center{}}}};
  s = entity_kind_json_text(d);
  // An unset block is written as null, while the associations and marks appear only because they
  // were filled in. A center snap carries no data, so its entry ends after the name.
  EXPECT_NE(s.find(R"("block":null,"assoc":[{"point":"p15","handle":42,"snap":"center"}],"marks":{"breaks":[{"at":)"),
            std::string::npos);
  // The brackets close the break, the list and then the marks, so the other marks, all unset,
  // leave no keys.
  EXPECT_NE(s.find(R"("size":0.125,"auto":false}]})"), std::string::npos);
}

}  // namespace
}  // namespace quodra::engine
