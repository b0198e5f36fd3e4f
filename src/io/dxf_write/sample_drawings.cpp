// Drawings built in code for tests, interop checks and benchmarks.
#include "io/dxf_write/sample_drawings.h"

#include <cmath>
#include <random>
#include <tuple>

#include <nlohmann/json.hpp>

#include "doc/color_names.h"
#include "doc/header_vars.h"

namespace quodra::io {

namespace {

// The result of add_entity is dropped on purpose, so an entity it did not accept would simply be
// absent from the sample, with no error. Entities go in by call order, and all of them land in
// model space; blocks and layouts need add_to or a direct upsert.
void add(doc::Drawing& d, doc::EntityKind k, doc::Common c = {}) {
  auto r = doc::add_entity(d, doc::Space::model(), std::move(c), std::move(k));
  (void)r;
}

// Takes the handle from the drawing but stores the entity elsewhere, so a block definition can be
// filled while it is still a local variable. When no handle can be had, the entity is skipped
// silently.
void add_to(doc::Drawing& d, doc::EntityStore& store, doc::EntityKind k, doc::Common c = {}) {
  auto h = doc::take_handle(d);
  if (!h) return;
  store.upsert(doc::Entity{*h, std::move(c), std::move(k)});
}

}  // namespace

doc::Drawing sample_new_drawing() {
  doc::Drawing d = doc::new_drawing();
  // Replaces the whole header, so a sample that wants its own header values must set them after
  // this call.
  d.header = doc::imperial_header_vars();
  return d;
}

doc::Drawing sample_text_forms_drawing() {
  doc::Drawing d = sample_new_drawing();
  auto columns = [](doc::MTextColumnKind kind, std::uint16_t count, double height, bool auto_height,
                    std::vector<double> heights, bool reversed) {
    doc::MTextColumns c;
    c.kind = kind;
    c.count = count;
    c.gutter = 1.5;
    c.height = height;
    c.auto_height = auto_height;
    c.heights = std::move(heights);
    c.flow_reversed = reversed;
    return c;
  };
  // The third form gives each of its 3 columns its own height (3, 5 and 4), and the common height
  // equals the tallest; the other two leave the list empty.
  const doc::MTextColumns forms[] = {
      columns(doc::MTextColumnKind::Static, 3, 10.0, false, {}, false),
      columns(doc::MTextColumnKind::Dynamic, 2, 8.0, true, {}, true),
      columns(doc::MTextColumnKind::Dynamic, 3, 5.0, false, {3.0, 5.0, 4.0}, false),
  };
  double y = 0;
  for (const doc::MTextColumns& c : forms) {
    doc::MText mt;
    mt.insert = {0, y, 0};
    mt.height = 0.5;
    mt.width = 20;
    // Only the first text is level: y is exactly 0 in the first pass, then 30 and 60, so the other
    // two are turned by 30 degrees.
    mt.rotation = y == 0 ? 0.0 : M_PI / 6;
    mt.contents = "first column\\Psecond column\\Pthird column";
    mt.columns = c;
    add(d, mt);
    y += 30;
  }

  // One multiline attribute definition in a block, and a reference giving its value.
  doc::MText body;
  // Shared by the attribute definition and the reference's attribute: each copies it and changes
  // only what differs, so height and width stay equal in both.
  body.height = 0.25;
  body.width = 6;
  body.contents = "{\\fArial|b1;Room}\\P12";
  doc::BlockDefinition room = doc::new_block_definition("ROOM");
  {
    doc::AttDef def;
    def.tag = "LABEL";
    def.prompt = "Label?";
    def.text.insert = {0, 1, 0};
    def.text.height = 0.25;
    def.modes.lock_position = true;
    doc::MText m = body;
    m.insert = def.text.insert;
    // The value is held twice: as formatted MTEXT contents, where \P breaks the paragraph, and as
    // plain text with a newline. "{\fArial|b1;Room}\P12" pairs with "Room\n12", and text.value
    // must repeat the plain form.
    def.multiline = doc::MultilineAttrib{m, "Room\n12"};
    def.text.value = "Room\n12";
    add_to(d, room.entities, doc::Line{{0, 0, 0}, {4, 0, 0}});
    add_to(d, room.entities, def);
    doc::AttDef plain;
    plain.tag = "AREA";
    plain.text.insert = {0, -1, 0};
    plain.text.height = 0.25;
    plain.text.value = "0";
    add_to(d, room.entities, plain);
  }
  // The definition is moved into the map, so its entities must all be in place by now and room
  // must not be used afterwards.
  d.blocks.emplace("ROOM", std::make_shared<doc::BlockDefinition>(std::move(room)));
  doc::Insert ins;
  ins.block = "ROOM";
  ins.insert = {40, 0, 0};
  // Only LABEL gets a value here; the AREA definition has no attribute in this reference. The
  // position is the definition's point moved by the insertion point: (0, 1) + (40, 0) = (40, 1).
  doc::Attrib at;
  at.tag = "LABEL";
  at.text.insert = {40, 1, 0};
  at.text.height = 0.25;
  at.modes.lock_position = true;
  doc::MText m = body;
  m.insert = at.text.insert;
  m.contents = "{\\fArial|b1;Kitchen}\\P7";
  at.multiline = doc::MultilineAttrib{m, "Kitchen\n7"};
  at.text.value = "Kitchen\n7";
  ins.attribs.push_back(at);
  add(d, ins);

  // A multileader pointing at the block, its attributes placed with the content.
  doc::MLeader ml;
  ml.leaders = {{{50, 10, 0}, {55, 15, 0}}};
  ml.landing = {55, 15, 0};
  ml.dogleg = 0.36;
  ml.arrow_size = 0.18;
  doc::Insert content;
  content.block = "ROOM";
  content.insert = {56, 15, 0};
  // Both heights follow from the content's insertion at y = 15 and the definitions at y = 1 and y
  // = -1, giving 16 and 14.
  for (const auto& [tag, value, at_y] : {std::tuple{"LABEL", "Hall", 16.0}, std::tuple{"AREA", "20", 14.0}}) {
    doc::Attrib a;
    a.tag = tag;
    a.text.insert = {56, at_y, 0};
    a.text.height = 0.25;
    a.text.value = value;
    // The tuple holds the tag as a const char*, so a plain == would compare pointers; the
    // string_view makes it compare characters.
    a.modes.lock_position = std::string_view(tag) == "LABEL";  // as its definition
    content.attribs.push_back(a);
  }
  ml.block = content;
  add(d, ml);

  // Values a 2000 DIMSTYLE record has no group for travel in extended data.
  doc::DimStyle ds = doc::standard_dim_style();
  ds.name = "Extended";
  ds.fixed_ext = true;
  ds.fixed_ext_length = 2.0;
  ds.jog_angle = 30.0;
  ds.text_fill = 2;
  ds.text_fill_color = doc::Color::index(5);
  ds.arc_symbol = 1;
  // This function adds no dimension, so the style is exercised as a table record alone.
  d.dim_styles.push_back(ds);
  return d;
}

doc::Drawing sample_every_kind_drawing() {
  doc::Drawing d = sample_new_drawing();
  d.layers.push_back(doc::new_layer("Walls"));
  d.layers.back().color = doc::Color::rgb(200, 30, 40);
  d.layers.back().transparency = 40;
  d.layers.back().description = "Outer walls";
  // Positive lengths are dashes and negative ones gaps, so the pattern repeats every 0.75 units.
  d.linetypes.push_back(doc::simple_linetype("DASHED", "Dashed __ __", {0.5, -0.25}));
  doc::Linetype gas{"GAS", "Gas line", {}};
  gas.elements.push_back({std::nullopt, std::nullopt, 0.5, 1, 0, 0, 0, std::nullopt, false});
  gas.elements.push_back({std::string("GAS"), std::string("Standard"), -0.2, 0.1, 0, -0.1, -0.05, std::nullopt, false});
  d.linetypes.push_back(gas);
  doc::TextStyle ts;
  ts.name = "Notes";
  ts.font = "DejaVuSans.ttf";
  ts.oblique = M_PI / 12;
  ts.annotative = true;
  d.text_styles.push_back(ts);

  // These properties go to the first line alone; the entities after it use a default Common. The
  // layer and linetype it names were added to the tables above.
  doc::Common walls;
  walls.layer = "Walls";
  walls.linetype = "DASHED";
  walls.color = doc::Color::rgb(10, 200, 30);
  walls.lineweight = doc::Lineweight::mm100(35);
  walls.transparency = doc::Transparency::percent(30);
  // A 1001 pair opens an application's group, and the pairs after it belong to that application
  // until the next 1001, so this order matters. Values are held as text, the real number included.
  walls.xdata_mut().push_back({1001, "OTHERAPP"});
  walls.xdata_mut().push_back({1000, "kept"});
  walls.xdata_mut().push_back({1040, "2.5"});

  add(d, doc::Line{{0, 0, 0}, {10, 5, 0}}, walls);
  add(d, doc::Point{{1, 1, 0}, 0.3});
  add(d, doc::Circle{{5, 5, 0}, 2});
  add(d, doc::Arc{{5, 5, 0}, 3, 0.1, 2.0});
  add(d, doc::Ellipse{{20, 0, 0}, {4, 0, 0}, 0.5, 0, 2 * M_PI});
  doc::LwPolyline pl;
  pl.vertices = {{{0, 10}, 0.5, 0, 0}, {{5, 10}, 0, 0, 0}, {{5, 15}, 0, 0, 0}};
  pl.closed = true;
  add(d, pl);
  add(d, doc::Polyline3d{{{0, 0, 0}, {1, 2, 3}, {4, 5, 6}}, false});
  geom::Spline sp;
  sp.degree = 3;
  sp.control = {{0, 0}, {1, 2}, {3, 3}, {4, 0}};
  // A spline needs control points + degree + 1 knots, here 4 + 3 + 1 = 8. Repeating each end knot
  // four times makes the curve start at the first control point and end at the last.
  sp.knots = {0, 0, 0, 0, 1, 1, 1, 1};
  add(d, sp);
  add(d, doc::Helix{});
  doc::Ray ray;
  ray.base = {1, 1, 0};
  add(d, ray);
  doc::XLine xl;
  xl.dir = {0, 1, 0};
  add(d, xl);
  doc::Text t;
  t.insert = {0, 20, 0};
  // Leading and trailing blanks, a caret (which DXF text uses to escape control characters) and
  // characters outside ASCII each have to survive writing.
  t.value = "  Größe ^ 5 — 直径  ";
  t.height = 0.5;
  t.rotation = 0.25;
  t.halign = doc::TextHAlign::Center;
  // DXF places text that is not left-aligned by its second point, so a centred text needs align_pt
  // beside insert.
  t.align_pt = geom::Vec3{2, 20, 0};
  add(d, t);
  doc::MText mt;
  mt.insert = {0, 25, 0};
  // DXF carries MTEXT contents in chunks of at most 250 characters, so these 314 have to be split.
  mt.contents = std::string(300, 'x') + "\\Pline two\ttab";
  mt.width = 10;
  mt.background = doc::MTextBackground{1, doc::Color::index(3), 1.5};
  add(d, mt);
  doc::AttDef ad;
  ad.tag = "NAME";
  ad.prompt = "Name?";
  ad.text.value = "default";
  add(d, ad);

  doc::BlockDefinition door = doc::new_block_definition("DOOR");
  door.units = 4;
  {
    doc::AttDef bad;
    bad.tag = "TAG";
    bad.text.value = "D1";
    add_to(d, door.entities, doc::Line{{0, 0, 0}, {1, 0, 0}});
    add_to(d, door.entities, bad);
  }
  d.blocks.emplace("DOOR", std::make_shared<doc::BlockDefinition>(std::move(door)));
  doc::Insert ins;
  ins.block = "DOOR";
  ins.insert = {30, 30, 0};
  doc::Attrib at;
  at.tag = "TAG";
  // Differs from the definition's "D1", so a reader can tell the reference's value from the
  // default.
  at.text.value = "D7";
  at.text.insert = {30, 30, 0};
  ins.attribs.push_back(at);
  add(d, ins);

  doc::Dimension dim;
  dim.kind.v = doc::DimKind::Linear{0.0};
  dim.defpt = {10, 3, 0};
  dim.p13 = {0, 0, 0};
  dim.p14 = {10, 0, 0};
  dim.text_mid = {5, 3, 0};
  // Set by hand to agree with the points: from x = 0 to x = 10 along a horizontal dimension line.
  // Moving p13 or p14 means changing this too.
  dim.measurement = 10;
  add(d, dim);
  doc::Dimension rad;
  // Measures the circle added above: centre (5, 5), and p15 on the curve at (7, 5), hence a
  // measurement of 2.
  rad.kind.v = doc::DimKind::Radius{};
  rad.defpt = {5, 5, 0};
  rad.p15 = {7, 5, 0};
  rad.text_mid = {6, 5.2, 0};
  rad.measurement = 2;
  add(d, rad);
  doc::Leader ld;
  ld.vertices = {{0, 0, 0}, {2, 2, 0}, {4, 2, 0}};
  add(d, ld);
  doc::MLeader ml;
  ml.leaders = {{{0, 40, 0}, {3, 43, 0}}};
  ml.landing = {3, 43, 0};
  ml.dogleg = 0.36;
  doc::MText mlt;
  // The landing starts at x = 3 and the dogleg runs 0.36 to 3.36, which leaves a gap of 0.14
  // before the text.
  mlt.insert = {3.5, 43, 0};
  mlt.contents = "Note";
  mlt.height = 0.18;
  ml.text = mlt;
  add(d, ml);

  doc::Hatch h;
  h.loops.push_back({{{{40, 0}, 0, 0, 0}, {{45, 0}, 0, 0, 0}, {{45, 5}, 0, 0, 0}}, true, {}});
  add(d, h);
  doc::Hatch hp;
  hp.pattern = "ANSI31";
  // Naming a pattern does not turn solid fill off; the name, this flag and the pattern lines are
  // separate fields that have to be set together.
  hp.solid = false;
  hp.loops.push_back({{{{50, 0}, 0, 0, 0}, {{55, 0}, 0.3, 0, 0}, {{55, 5}, 0, 0, 0}}, true, {}});
  hp.pattern_lines.push_back({45, {0, 0}, {0, 0.125}, {}});
  add(d, hp);
  doc::Hatch hg;
  hg.gradient = doc::Gradient{};
  hg.loops.push_back({{{{60, 0}, 0, 0, 0}, {{65, 0}, 0, 0, 0}, {{65, 5}, 0, 0, 0}}, true, {}});
  add(d, hg);
  doc::Solid so;
  // SOLID and TRACE corners go in zigzag order, the third above the first, and the outline runs
  // 1-2-4-3. Listing them around the edge, as the 3D face below does, would give a bow tie.
  so.corners = {geom::Vec3{0, 50, 0}, {2, 50, 0}, {0, 52, 0}, {2, 52, 0}};
  add(d, so);
  doc::Trace tr;
  tr.corners = {geom::Vec3{4, 50, 0}, {6, 50, 0}, {4, 52, 0}, {6, 52, 0}};
  add(d, tr);
  doc::Face3d f;
  f.corners = {geom::Vec3{0, 60, 0}, {1, 60, 0}, {1, 61, 1}, {0, 61, 1}};
  add(d, f);
  doc::Region rg;
  rg.loops.push_back({{{{70, 0}, 0, 0, 0}, {{80, 0}, 0, 0, 0}, {{80, 10}, 0, 0, 0}, {{70, 10}, 0, 0, 0}}, true, {}});
  // This triangle lies wholly inside the square loop before it, and its flag is false where that
  // loop's is true.
  rg.loops.push_back({{{{72, 2}, 0, 0, 0}, {{74, 2}, 0, 0, 0}, {{74, 4}, 0, 0, 0}}, false, {}});
  add(d, rg);
  doc::Image img;
  img.insert = {90, 0, 0};
  // The size is in pixels, and u and v are the steps of one pixel, so the image covers 640 * 0.01
  // = 6.4 by 4.8 units.
  img.size = {640, 480};
  img.u = {0.01, 0, 0};
  img.v = {0, 0.01, 0};
  img.path = "photo.png";
  img.name = "photo";
  add(d, img);
  doc::Wipeout wo;
  wo.boundary = {{100, 0}, {105, 0}, {105, 4}, {100, 4}};
  add(d, wo);
  doc::Table tb;
  tb.insert = {110, 20, 0};
  tb.col_widths = {2.5, 2.5};
  tb.row_heights = {0.5, 0.5};
  // Two rows of two cells, matching the two row heights and two column widths; change them
  // together.
  tb.cells = {{doc::TableCell{"A", {}, "", {}, {}}, doc::TableCell{"B", {}, "", {}, {}}},
              {doc::TableCell{"1", {}, "", {}, {}}, doc::TableCell{"2", {}, "", {}, {}}}};
  add(d, tb);
  doc::Tolerance tol;
  tol.insert = {120, 0, 0};
  // In tolerance text %%v separates the compartments of the frame, and the font code switches to
  // the GDT symbols.
  tol.text = "{\\Fgdt;j}%%v0.5";
  add(d, tol);
  doc::MLine mline;
  mline.vertices = {{{0, 70, 0}, {}}, {{10, 70, 0}, {}}, {{10, 80, 0}, {}}};
  add(d, mline);
  doc::Unknown unk;
  unk.dxf_type = "ACAD_PROXY_ENTITY_X";
  add(d, unk);

  doc::Viewport vp;
  vp.center = {5, 4, 0};
  vp.width = 8;
  vp.height = 6;
  vp.view_center = {10, 10};
  vp.view_height = 20;
  // ID 1 belongs to the layout's own sheet viewport, which next_paper_space_entity passes over, so
  // an ordinary viewport needs another number.
  vp.id = 2;
  vp.frozen_layers = {"Walls"};
  auto hv = doc::take_handle(d);
  // Layout entities bypass add, which reaches model space only. The indexes 0 and 1 rely on the
  // new drawing having at least two layouts.
  if (hv) d.layouts[0].entities.upsert(doc::Entity{*hv, {}, vp});
  auto hl = doc::take_handle(d);
  if (hl) d.layouts[1].entities.upsert(doc::Entity{*hl, {}, doc::Line{{0, 0, 0}, {3, 3, 0}}});

  doc::DrawingGroup g;
  g.name = "PAIR";
  g.description = "two lines";
  // Has to run after the entities are added, because members are their handles. Lines inside DOOR
  // and in the layout are not visited, as the walk covers model space alone.
  d.model.for_each([&](const doc::Entity& e) {
    if (e.kind.is<doc::Line>() || e.kind.is<doc::Circle>()) g.members.push_back(e.handle);
  });
  d.groups.push_back(g);
  d.page_setups.push_back({"Plot A3", doc::default_plot_settings(), false});
  d.views.push_back({"Front", std::nullopt, std::nullopt, {5, 5}, 10, 15, 0});
  // The axes are perpendicular unit vectors: x along world y and y along world -x, a quarter turn
  // about z.
  d.ucss.push_back({"Tilted", {1, 2, 0}, {0, 1, 0}, {-1, 0, 0}});
  d.vports.push_back({"*Active", {{{0, 0}, {1, 1}, {20, 20}, 50, 1.6}}});
  return d;
}

namespace {
// Texts holding every caret form a file can carry, as the model holds them.
const std::string kCaretText = "a^b ^ ^^ ^ J ^J tab\tline\nret\r\x01\x1F^@^_^?end^";
}  // namespace

doc::DimOverrides sample_every_kind_of_override() {
  doc::DimOverrides o;
  o["scale"] = nlohmann::json(2.5);
  o["textHeight"] = nlohmann::json(0.35);
  o["jogAngle"] = nlohmann::json(60.0);
  // The JSON type counts: dxf_field_value takes an integer only when it is held as one, so 3.0
  // would not do here.
  o["decimals"] = nlohmann::json(3);
  o["textAbove"] = nlohmann::json(1);
  o["textInside"] = nlohmann::json(true);
  o["post"] = nlohmann::json("<> mm");
  o["dimLineColor"] = doc::color_to_json(doc::Color::index(1));
  o["decimalSeparator"] = nlohmann::json(",");
  // Style, arrow block and linetype are given by name; the writer looks up their handles, and a
  // name it has not registered yields no value.
  o["textStyle"] = nlohmann::json("Standard");
  o["arrowBlock1"] = nlohmann::json("_DOT");
  o["dimLinetype"] = nlohmann::json("Continuous");
  return o;
}

doc::Drawing sample_overrides_and_carets_drawing() {
  doc::Drawing d = sample_new_drawing();
  const doc::DimOverrides o = sample_every_kind_of_override();
  // Returns the dimension instead of adding it, since some are changed, added twice or put in a
  // block below. Each one carries the same overrides and caret text.
  auto dim = [&](decltype(doc::DimKind::v) k, doc::Vec3 defpt, doc::Vec3 p13, doc::Vec3 p14, doc::Vec3 p15, doc::Vec3 p16) {
    doc::Dimension m;
    m.kind.v = k;
    m.defpt = defpt;
    m.p13 = p13;
    m.p14 = p14;
    m.p15 = p15;
    m.p16 = p16;
    m.text_mid = defpt;
    m.overrides = o;
    m.text = kCaretText;
    return m;
  };
  using K = doc::DimKind;
  // Later lines pick entries by index (0 linear, 1 aligned, 5 radius), so a new entry belongs at
  // the end.
  doc::Dimension dims[] = {
      dim(K::Linear{0.3}, {5, 3, 0}, {0, 0, 0}, {10, 0, 0}, {}, {}),
      dim(K::Aligned{}, {5, 3, 0}, {0, 0, 0}, {10, 2, 0}, {}, {}),
      dim(K::Angular{}, {3, 3, 0}, {0, 0, 0}, {5, 0, 0}, {0, 0, 0}, {4, 4, 0}),
      dim(K::Angular3P{}, {3, 3, 0}, {5, 0, 0}, {0, 5, 0}, {0, 0, 0}, {}),
      dim(K::Diameter{}, {-2, 0, 0}, {}, {}, {2, 0, 0}, {}),
      dim(K::Radius{}, {0, 0, 0}, {}, {}, {2, 0, 0}, {}),
      dim(K::Ordinate{true}, {4, 4, 0}, {4, 4, 0}, {4, 8, 0}, {}, {}),
      dim(K::Ordinate{false}, {4, 4, 0}, {4, 4, 0}, {8, 4, 0}, {}, {}),
      dim(K::ArcLength{}, {0, 6, 0}, {5, 0, 0}, {0, 5, 0}, {0, 0, 0}, {}),
  };
  // Set before the loop adds copies, so the model space dimensions and the later copies all carry
  // the oblique angle.
  dims[0].marks.oblique = 1.2;
  dims[1].marks.oblique = 2.0;
  for (const doc::Dimension& m : dims) add(d, m);

  doc::Common foreign = doc::default_common();
  // Inside the braces, 1070 pairs give a variable's group code and the next pair its value: 173 is
  // 1, 40 is 9.0, 288 is 1. Group 40 is the overall scale, which the dimension's own overrides set
  // to 2.5, so the two sources disagree.
  foreign.set_xdata({{1001, "ACAD"}, {1000, "DSTYLE"}, {1002, "{"}, {1070, "173"}, {1070, "1"}, {1070, "40"},
                     {1040, "9.0"},  {1070, "288"},   {1070, "1"},  {1002, "}"}, {1001, "OTHER_APP"}, {1000, "kept"}});
  add(d, dims[1], foreign);

  doc::BlockDefinition b = doc::new_block_definition("DIMS");
  add_to(d, b.entities, dims[0]);
  add_to(d, b.entities, dims[5]);
  d.blocks.emplace("DIMS", std::make_shared<doc::BlockDefinition>(std::move(b)));
  doc::Insert ins;
  ins.block = "DIMS";
  add(d, ins);

  // The string mixes real control characters with typed caret pairs. As ^J in a DXF file means a
  // newline, the two typed characters must be escaped to come back as they were.
  doc::Text t;
  t.value = kCaretText;
  add(d, t);
  doc::MText mt;
  mt.contents = kCaretText;
  add(d, mt);
  doc::AttDef ad;
  ad.tag = "TAG";
  ad.prompt = kCaretText;
  ad.text.value = kCaretText;
  add(d, ad);
  doc::Tolerance tol;
  tol.text = "{\\Fgdt;j}" + kCaretText;
  add(d, tol);
  doc::MLeader ml;
  ml.leaders = {{{0, 40, 0}, {3, 43, 0}}};
  ml.landing = {3, 43, 0};
  ml.text = mt;
  add(d, ml);
  doc::Table tb;
  tb.col_widths = {2.5};
  tb.row_heights = {0.5};
  tb.cells = {{doc::TableCell{kCaretText, {}, "", {}, {}}}};
  add(d, tb);
  return d;
}

doc::Drawing sample_case_named_blocks_drawing() {
  doc::Drawing d = sample_new_drawing();
  // Defines a block and inserts it once, using the name exactly as given for the definition, the
  // map key and the reference. emplace leaves an existing entry alone, so each name must be new.
  auto block = [&](const char* name, doc::EntityKind k, double x) {
    doc::BlockDefinition b = doc::new_block_definition(name);
    add_to(d, b.entities, std::move(k));
    d.blocks.emplace(name, std::make_shared<doc::BlockDefinition>(std::move(b)));
    doc::Insert ins;
    ins.block = name;
    ins.insert = {x, 0, 0};
    add(d, ins);
  };
  // ABC and Abc become equal once upper-cased, and ABC_2 already occupies the name a numbered
  // suffix on ABC would produce.
  block("ABC", doc::Circle{{0, 0, 0}, 1}, 0);
  block("Abc", doc::Line{{0, 0, 0}, {2, 0, 0}}, 10);
  block("ABC_2", doc::Arc{{0, 0, 0}, 1, 0, 1.5}, 20);
  doc::MLeader ml;
  ml.leaders = {{{30, 0, 0}, {35, 5, 0}}};
  ml.landing = {36, 5, 0};
  doc::Insert content;
  content.block = "Abc";
  content.insert = {38, 5, 0};
  ml.block = content;
  add(d, ml);
  // With the insert and the multileader content, this is the third kind of reference to Abc; a
  // writer that renames the block has to change all three. The check is needed because front() on
  // an empty list is undefined.
  if (!d.dim_styles.empty()) d.dim_styles.front().arrow_block = "Abc";
  return d;
}

doc::Drawing sample_dimensions_drawing() {
  doc::Drawing d = sample_new_drawing();
  if (!d.dim_styles.empty()) d.dim_styles.front().decimals = 2;
  // Adds the dimension at once and leaves measurement and text_mid at their defaults, so a
  // consumer has to work them out from the points.
  auto dim = [&](decltype(doc::DimKind::v) kind, doc::Vec3 defpt, doc::Vec3 p13, doc::Vec3 p14, doc::Vec3 p15 = {},
                 doc::Vec3 p16 = {}) {
    doc::Dimension m;
    m.kind.v = std::move(kind);
    m.defpt = defpt;
    m.p13 = p13;
    m.p14 = p14;
    m.p15 = p15;
    m.p16 = p16;
    add(d, m);
  };
  // Measures 10, the distance along x, and not the slanted distance of about 10.2 between the
  // points.
  dim(doc::DimKind::Linear{0.0}, {5, -3, 0}, {0, 0, 0}, {10, 2, 0});
  // Projects (10, 4) on a 30 degree direction: 10 * 0.866 + 4 * 0.5, about 10.66.
  dim(doc::DimKind::Linear{M_PI / 6}, {20, 8, 0}, {20, 0, 0}, {30, 4, 0});
  dim(doc::DimKind::Aligned{}, {41, 6, 0}, {40, 0, 0}, {46, 3, 0});
  // Two lines from (0, 20): along x to (6, 20), and up to (4, 24); the arc through (6, 24).
  dim(doc::DimKind::Angular{}, {4, 24, 0}, {0, 20, 0}, {6, 20, 0}, {0, 20, 0}, {6, 24, 0});
  dim(doc::DimKind::Angular3P{}, {27, 28, 0}, {24, 20, 0}, {20, 24, 0}, {20, 20, 0});
  dim(doc::DimKind::Radius{}, {40, 20, 0}, {}, {}, {43, 24, 0});
  // The two points are opposite ends of the diameter: (6, 8) apart, so 10. In the radius above,
  // defpt is the centre and (3, 4) gives 5.
  dim(doc::DimKind::Diameter{}, {0, 40, 0}, {}, {}, {6, 48, 0});
  // True measures along x from the origin in defpt: 23.5 - 20 = 3.5. The next one measures along
  // y: 41.25 - 40 = 1.25.
  dim(doc::DimKind::Ordinate{true}, {20, 40, 0}, {23.5, 42, 0}, {23.5, 47, 0});
  dim(doc::DimKind::Ordinate{false}, {20, 40, 0}, {26, 41.25, 0}, {31, 42, 0});
  // An arc of radius 5 about (40, 40) from 0° to 90°, measured on radius 7.
  dim(doc::DimKind::ArcLength{}, {40 + 7 * std::cos(M_PI / 4), 40 + 7 * std::sin(M_PI / 4), 0}, {45, 40, 0},
      {40, 45, 0}, {40, 40, 0});
  return d;
}

doc::Drawing sample_mixed_drawing(std::size_t n) {
  doc::Drawing d = sample_new_drawing();
  // The fixed seed repeats the same drawing on each run with one standard library; the
  // distributions may give other numbers with another. Kinds draw different amounts, so an extra
  // draw in one case shifts everything after it.
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> pos(0, 10000), off(-100, 100), rad(1, 50), ang(0, 2 * M_PI), small(-50, 50);
  for (std::size_t i = 0; i < n; ++i) {
    double x = pos(rng), y = pos(rng);
    // With n = 7 there are two lines, two circles and one each of arc, polyline and text; n = 0
    // leaves the new drawing as it is.
    switch (i % 5) {
      // Braces evaluate their items left to right, so the draws for x and y keep a fixed order,
      // which function arguments in parentheses would not promise.
      case 0: add(d, doc::Line{{x, y, 0}, {x + off(rng), y + off(rng), 0}}); break;
      case 1: add(d, doc::Circle{{x, y, 0}, rad(rng)}); break;
      // Start and end angles are drawn independently, so the end can be smaller than the start and
      // the arc then runs through angle 0.
      case 2: add(d, doc::Arc{{x, y, 0}, rad(rng), ang(rng), ang(rng)}); break;
      case 3: {
        doc::LwPolyline p;
        for (int k = 0; k < 10; ++k) p.vertices.push_back({{x + small(rng), y + small(rng)}, 0, 0, 0});
        add(d, std::move(p));
        break;
      }
      default: {
        doc::Text t;
        t.insert = {x, y, 0};
        t.height = 2.5;
        t.value = "T" + std::to_string(i);
        add(d, std::move(t));
      }
    }
  }
  return d;
}

// Uses its own seed and the same ranges as the mixed drawing's lines; end points can lie up to 100
// units outside the 0 to 10000 square.
doc::Drawing sample_lines_drawing(std::size_t n) {
  doc::Drawing d = sample_new_drawing();
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> pos(0, 10000), off(-100, 100);
  for (std::size_t i = 0; i < n; ++i) {
    double x = pos(rng), y = pos(rng);
    add(d, doc::Line{{x, y, 0}, {x + off(rng), y + off(rng), 0}});
  }
  return d;
}

}  // namespace quodra::io
