// Fixture drawings built in code, so tests and benchmarks share one definition.
#include "render/test_drawing.h"

#include <cmath>
#include <memory>

#include "doc/block_definition.h"
#include "doc/entity/entity.h"

namespace quodra::render {

namespace {

using doc::Vec2;
using doc::Vec3;

doc::Common colored(std::uint8_t aci, std::string layer = "0") {
  doc::Common c;
  c.color = doc::Color::index(aci);
  c.layer = std::move(layer);
  return c;
}

// Adds to model space and drops the handle, as the fixtures never refer back to an entity.
void add(doc::Drawing& d, doc::EntityKind k, doc::Common c = {}) {
  (void)doc::add_entity(d, doc::Space::model(), std::move(c), std::move(k));
}

// The corners run counterclockwise when x0 < x1 and y0 < y1, and the first is not repeated at the
// end.
doc::HatchLoop rect_loop(double x0, double y0, double x1, double y1) {
  doc::HatchLoop l;
  l.vertices = {{{x0, y0}}, {{x1, y0}}, {{x1, y1}}, {{x0, y1}}};
  return l;
}

}  // namespace

doc::Drawing every_kind_drawing() {
  doc::Drawing d = doc::new_drawing();
  d.layers.push_back(doc::new_layer("Red"));
  d.layers.back().color = doc::Color::index(1);
  d.linetypes.push_back(doc::simple_linetype("DASHED", "__ __", {2.0, -1.0}));
  for (auto& ds : d.dim_styles) ds.scale = 8.0;  // dimensions readable at the fixture's size

  auto blk = std::make_shared<doc::BlockDefinition>(doc::new_block_definition("MARK"));
  {
    // Entities of a block go in through upsert, not doc::add_entity, so their handles are written
    // out here.
    doc::Entity e1{doc::Handle{0x9000}, doc::Common{}, doc::Circle{{0, 0, 0}, 2.0}};
    // The circle takes its colour from the reference that places the block, while the line keeps
    // the default colour, so one reference exercises both.
    e1.common.color = doc::Color::by_block();
    doc::Entity e2{doc::Handle{0x9001}, doc::Common{}, doc::Line{{-2, -2, 0}, {2, 2, 0}}};
    blk->entities.upsert(e1);
    blk->entities.upsert(e2);
  }
  d.blocks["MARK"] = blk;

  add(d, doc::Line{{5, 5, 0}, {30, 5, 0}}, colored(1));
  doc::Common dashed = colored(2);
  dashed.linetype = "DASHED";
  add(d, doc::Line{{5, 8, 0}, {30, 8, 0}}, dashed);
  add(d, doc::Circle{{10, 20, 0}, 5}, colored(3));
  add(d, doc::Arc{{25, 20, 0}, 5, 0.0, geom::kPi}, colored(4));
  add(d, doc::Ellipse{{40, 20, 0}, {6, 0, 0}, 0.5, 0.0, geom::kTau}, colored(5));
  doc::LwPolyline pl;
  // The bulge of 0.5 bends the side from (50, 5) to (60, 5). Its rise is bulge times half the
  // chord, 0.5 × 5 = 2.5, and being counterclockwise it dips to y = 2.5.
  pl.vertices = {{{50, 5}, 0.5}, {{60, 5}}, {{60, 12}}, {{50, 12}}};
  pl.closed = true;
  add(d, pl, colored(6));
  doc::LwPolyline wide;
  wide.vertices = {{{65, 5}}, {{80, 10}}};
  wide.const_width = 1.5;
  add(d, wide, colored(30));
  add(d, doc::Polyline3d{{{85, 5, 0}, {95, 5, 1}, {95, 12, 2}}, false}, colored(40));
  geom::Spline sp;
  sp.degree = 3;
  sp.control = {{5, 30}, {10, 40}, {20, 28}, {28, 38}};
  // Four control points of degree 3 need 4 + 3 + 1 = 8 knots. Repeating each end four times makes
  // the curve start and end on the outer control points.
  sp.knots = {0, 0, 0, 0, 1, 1, 1, 1};
  add(d, sp, colored(150));
  doc::Helix hx;
  hx.center = {40, 35, 0};
  hx.base_radius = 1;
  hx.top_radius = 4;
  hx.turns = 3;
  add(d, hx, colored(200));
  // The direction (0.6, 0.8) has length 1.
  add(d, doc::Ray{{{50, 30, 0}, {0.6, 0.8, 0}}}, colored(8));
  add(d, doc::XLine{{{0, 68, 0}, {1, 0, 0}}}, colored(9));
  add(d, doc::Point{{60, 30, 0}, 0.0});
  doc::Text t;
  t.insert = {5, 45, 0};
  t.height = 3;
  t.value = "QUODRA 2D";
  add(d, t, colored(2));
  doc::MText m;
  m.insert = {5, 60, 0};
  m.height = 2.5;
  m.width = 40;
  // `\C1;` switches to colour 1 and `\P` starts a new paragraph, so the text covers both inline
  // formatting and more than one line.
  m.contents = "Multi \\C1;line\\P text";
  add(d, m, colored(7));
  doc::AttDef ad;
  ad.tag = "TAG";
  ad.text.insert = {50, 45, 0};
  ad.text.height = 2;
  ad.text.value = "TAG";
  add(d, ad, colored(3));
  doc::Insert ins;
  // Must match the key in `d.blocks` above. Two columns 6 apart place the mark at x = 70 and x =
  // 76.
  ins.block = "MARK";
  ins.insert = {70, 25, 0};
  ins.cols = 2;
  ins.col_spacing = 6;
  add(d, ins, colored(1, "Red"));
  doc::Dimension dim;
  dim.kind.v = doc::DimKind::Linear{0.0};
  // The measured points are 25 apart, and `defpt` puts the dimension line at y = 54, 4 above them.
  dim.p13 = {5, 50, 0};
  dim.p14 = {30, 50, 0};
  dim.defpt = {30, 54, 0};
  add(d, dim, colored(4));
  doc::MLine ml;
  ml.vertices = {{{65, 40, 0}, {}}, {{80, 40, 0}, {}}, {{80, 50, 0}, {}}};
  add(d, ml, colored(5));
  doc::Leader ld;
  ld.vertices = {{85, 30, 0}, {92, 38, 0}, {97, 38, 0}};
  add(d, ld, colored(6));
  doc::MLeader mld;
  mld.leaders = {{{85, 45, 0}, {90, 50, 0}}};
  mld.landing = {92, 50, 0};
  doc::MText mt;
  mt.insert = {92, 51, 0};
  mt.height = 1.5;
  mt.contents = "NOTE";
  mld.text = mt;
  add(d, mld, colored(7));
  doc::Hatch solid;
  // The second rectangle lies wholly inside the first and is marked as not outer, which makes it a
  // hole.
  solid.loops = {rect_loop(35, 50, 45, 58), rect_loop(38, 52, 42, 56)};
  solid.loops[1].outer = false;
  add(d, solid, colored(140));
  doc::Hatch pat;
  pat.solid = false;
  pat.pattern = "ANSI31";
  pat.loops = {rect_loop(47, 50, 57, 58)};
  // One family of unbroken lines at 45 degrees. The step (-0.7, 0.7) is square to them, so they
  // lie about 0.99 apart.
  pat.pattern_lines = {{45.0, {0, 0}, {-0.7, 0.7}, {}}};
  add(d, pat, colored(1));
  doc::Hatch grad;
  grad.loops = {rect_loop(59, 52, 63, 58)};
  grad.gradient = doc::Gradient{};
  add(d, grad);
  // Solid and Trace corners go in zigzag order, the third above the first and the fourth above the
  // second; Face3d below goes round its outline. Swapping the orders would give a bow tie.
  add(d, doc::Solid{{Vec3{85, 55, 0}, Vec3{95, 55, 0}, Vec3{85, 62, 0}, Vec3{95, 62, 0}}}, colored(20));
  add(d, doc::Trace{{{Vec3{75, 55, 0}, Vec3{80, 55, 0}, Vec3{75, 57, 0}, Vec3{80, 57, 0}}}}, colored(60));
  add(d, doc::Face3d{{Vec3{65, 55, 0}, Vec3{72, 55, 0}, Vec3{72, 60, 0}, Vec3{65, 60, 0}}, 0}, colored(90));
  doc::Region rg;
  rg.loops = {rect_loop(30, 62, 40, 66)};
  add(d, rg, colored(3));
  add(d, doc::Wipeout{{{87, 56}, {93, 56}, {93, 61}, {87, 61}}});
  doc::Image im;
  im.insert = {45, 62, 0};
  // 80 by 40 pixels at 0.1 units each, from `u` and `v`, cover 8 by 4 units.
  im.size = {80, 40};
  im.u = {0.1, 0, 0};
  im.v = {0, 0.1, 0};
  add(d, im, colored(7));
  doc::Table tb;
  tb.insert = {75, 70, 0};
  tb.col_widths = {8, 8};
  tb.row_heights = {3, 3};
  // Two rows of two cells, to agree with the two row heights and two column widths.
  tb.cells = {{{"A"}, {"B"}}, {{"1"}, {"2"}}};
  tb.text_height = 1.5;
  add(d, tb, colored(7));
  doc::Tolerance tol;
  tol.insert = {5, 65, 0};
  tol.text = "POS 0.1 A";
  add(d, tol, colored(2));
  add(d, doc::Unknown{"ACAD_PROXY", {}});
  add_sheet_viewport(d, 70);
  return d;
}

doc::Handle add_sheet_viewport(doc::Drawing& d, double view_height) {
  doc::DrawingLayout lay;
  lay.name = "Sheet";
  // The layout is in place before the viewport is added to the paper space of the same name.
  d.layouts.push_back(std::move(lay));
  doc::Viewport vp;
  vp.center = {5, 4, 0};
  vp.width = 8;
  vp.height = 6;
  vp.view_center = {50, 35};
  // The width shown follows from the viewport's shape: a view height of 70 shows 70 × 8 / 6, about
  // 93.3, so the model from about (3.3, 0) to (96.7, 70).
  vp.view_height = view_height;
  vp.id = 2;
  return *doc::add_entity(d, doc::Space::paper("Sheet"), doc::Common{}, vp);
}

doc::Drawing mixed_drawing(std::size_t count) {
  doc::Drawing d = doc::new_drawing();
  auto blk = std::make_shared<doc::BlockDefinition>(doc::new_block_definition("CELL"));
  blk->entities.upsert({doc::Handle{0x90000000}, doc::Common{}, doc::Circle{{0, 0, 0}, 0.3}});
  blk->entities.upsert({doc::Handle{0x90000001}, doc::Common{}, doc::Line{{-0.3, 0, 0}, {0.3, 0, 0}}});
  d.blocks["CELL"] = blk;
  // The number of cells in a row, rounded up so that the grid holds them all: 10 entities give 4,
  // and number 9 lands at x = 1, y = 2. A count of 0 gives 0, but the loop that divides by it then
  // does not run.
  const std::size_t side = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(count))));
  for (std::size_t i = 0; i < count; ++i) {
    double x = static_cast<double>(i % side), y = static_cast<double>(i / side);
    // Colours cycle through 1 to 7 and kinds through 8, so the same pairing returns only after 56
    // entities.
    doc::Common c = colored(static_cast<std::uint8_t>(1 + i % 7));
    switch (i % 8) {
      case 0: add(d, doc::Line{{x, y, 0}, {x + 0.8, y + 0.5, 0}}, c); break;
      case 1: add(d, doc::Arc{{x + 0.4, y + 0.4, 0}, 0.35, 0.2, 2.5}, c); break;
      case 2: add(d, doc::Circle{{x + 0.4, y + 0.4, 0}, 0.3}, c); break;
      case 3: {
        doc::LwPolyline p;
        // The bulge of 0.3 on a side of 0.8 dips 0.12 below y, which stays clear of the shapes in
        // the row beneath, 0.2 away at the nearest polyline.
        p.vertices = {{{x, y}, 0.3}, {{x + 0.8, y}}, {{x + 0.8, y + 0.8}}, {{x, y + 0.8}}};
        p.closed = true;
        add(d, p, c);
        break;
      }
      case 4: {
        doc::Text t;
        t.insert = {x, y, 0};
        t.height = 0.3;
        t.value = "A1";
        add(d, t, c);
        break;
      }
      case 5: {
        doc::Insert ins;
        ins.block = "CELL";
        ins.insert = {x + 0.4, y + 0.4, 0};
        add(d, ins, c);
        break;
      }
      case 6: {
        doc::Hatch h;
        h.loops = {rect_loop(x, y, x + 0.7, y + 0.7)};
        add(d, h, c);
        break;
      }
      default: add(d, doc::Point{{x + 0.5, y + 0.5, 0}, 0.0}, c); break;
    }
  }
  return d;
}

doc::Drawing dense_hatch_drawing(std::size_t count) {
  doc::Drawing d = doc::new_drawing();
  const std::size_t side = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(count))));
  for (std::size_t i = 0; i < count; ++i) {
    // A pitch of 12 leaves a gap of 2 between the 10 by 10 squares.
    double x = static_cast<double>(i % side) * 12, y = static_cast<double>(i / side) * 12;
    doc::Hatch h;
    h.solid = false;
    h.pattern = "DENSE";
    h.loops = {rect_loop(x, y, x + 10, y + 10)};
    // Steps of 0.1 across a square of side 10 give a great many lines per hatch. The first family
    // is unbroken; the second is dashed, 0.2 drawn and 0.1 left out, which multiplies its
    // segments.
    h.pattern_lines = {{45.0, {0, 0}, {0, 0.1}, {}}, {135.0, {0, 0}, {0, 0.1}, {0.2, -0.1}}};
    add(d, h, colored(static_cast<std::uint8_t>(1 + i % 7)));
  }
  return d;
}

doc::Drawing round_hatch_drawing(std::size_t count) {
  doc::Drawing d = doc::new_drawing();
  const std::size_t side = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(count))));
  // Two half circles of bulge 1 make a circle.
  auto disc = [](double cx, double cy, double r) {
    doc::HatchLoop l;
    // Two vertices are enough because the loop closes itself: the first bulge draws the lower half
    // from left to right, the second the upper half back.
    l.vertices = {{{cx - r, cy}, 1.0}, {{cx + r, cy}, 1.0}};
    return l;
  };
  for (std::size_t i = 0; i < count; ++i) {
    const double x = static_cast<double>(i % side) * 12, y = static_cast<double>(i / side) * 12;
    doc::Hatch h;
    // The hole is off centre but stays inside: it spans x - 1 to x + 3, and the disc x - 5 to x +
    // 5.
    h.loops = {disc(x, y, 5), disc(x + 1, y, 2)};
    h.loops[1].outer = false;
    add(d, h, colored(static_cast<std::uint8_t>(1 + i % 7)));
  }
  return d;
}

}  // namespace quodra::render
