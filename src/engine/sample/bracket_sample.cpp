// The bracket sample: a plate with four mounting holes, a bore and a slot, a hatched
// section view, six dimensions, notes, a title block and a border.
#include "engine/sample/bracket_sample.h"

#include <cmath>

#include "doc/header_vars.h"

namespace quodra::engine {

namespace {

using doc::Vec3;

// Draws a mounting bracket in code: linetypes, layers, header variables and dimension sizes first,
// then the model-space entities through the add lambda. Layers come before entities because an
// entity refers to its layer by name. The order of the add calls matters too, as the test expects
// the handles to run consecutively. Each triple given to closed_polyline is x, y and the bulge of
// the segment that starts there; the last segment runs back to the first point.
doc::LwPolyline closed_polyline(std::initializer_list<std::array<double, 3>> points) {
  doc::LwPolyline p;
  for (const auto& v : points) p.vertices.push_back(geom::PolyVertex{{v[0], v[1]}, v[2], 0, 0});
  p.closed = true;
  return p;
}

doc::Line line(double x0, double y0, double x1, double y1) { return doc::Line{{x0, y0, 0}, {x1, y1, 0}}; }

// The corners go counter-clockwise when x0 < x1 and y0 < y1, as in the calls below, and the first
// is not repeated at the end.
doc::Hatch rect_hatch(double x0, double y0, double x1, double y1) {
  doc::Hatch h;
  h.pattern = "ANSI31";
  h.solid = false;
  h.scale = 1;
  h.angle = 0;
  h.associative = false;
  h.style = 0;
  doc::HatchLoop loop;
  loop.outer = true;
  for (auto [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}) loop.vertices.push_back(geom::PolyVertex{{x, y}});
  h.loops.push_back(loop);
  return h;
}

doc::Dimension sample_dimension(doc::DimKind kind) {
  doc::Dimension d;
  d.kind = kind;
  d.style = "Standard";
  return d;
}

doc::Text sample_text(std::string value, double x, double y, double height) {
  doc::Text t;
  t.value = std::move(value);
  t.insert = {x, y, 0};
  t.height = height;
  t.style = "Standard";
  return t;
}

}  // namespace

doc::Common common_on_layer(std::string_view layer) {
  doc::Common c = doc::default_common();
  c.layer = std::string(layer);
  return c;
}

doc::Layer sample_layer(std::string_view name, std::uint8_t aci, std::string_view linetype, std::uint16_t mm100) {
  doc::Layer l = doc::new_layer(std::string(name));
  l.color = doc::Color::index(aci);
  l.linetype = std::string(linetype);
  l.lineweight = doc::Lineweight::mm100(mm100);
  return l;
}

doc::Drawing build_bracket_sample() {
  doc::Drawing d = doc::new_drawing();
  d.header = doc::imperial_header_vars();
  for (doc::Linetype& lt : doc::standard_linetypes()) d.linetypes.push_back(std::move(lt));
  d.layers.push_back(sample_layer("Outline", 7, "Continuous", 50));
  d.layers.push_back(sample_layer("Center", 1, "CENTER", 18));
  d.layers.push_back(sample_layer("Hidden", 2, "HIDDEN", 25));
  d.layers.push_back(sample_layer("Dimensions", 4, "Continuous", 18));
  d.layers.push_back(sample_layer("Hatch", 8, "Continuous", 13));
  d.layers.push_back(sample_layer("Notes", 3, "Continuous", 18));
  d.layers.push_back(sample_layer("Title", 7, "Continuous", 35));
  doc::set_header_var(d.header, "LTSCALE", 0.5);
  doc::set_header_var(d.header, "CLAYER", std::string("Outline"));
  // front() on an empty vector is undefined, so the sizes are set just when a first style exists.
  if (!d.dim_styles.empty()) {
    doc::DimStyle& s = d.dim_styles.front();
    s.arrow_size = 0.12;
    s.ext_offset = 0.06;
    s.ext_extend = 0.1;
    s.text_height = 0.14;
    s.text_gap = 0.05;
    s.decimals = 2;
    s.text_above = 1;
  }

  auto add = [&](std::string_view layer, doc::EntityKind kind) {
    (void)doc::add_entity(d, doc::Space::model(), common_on_layer(layer), std::move(kind));
  };
  // A bulge is the tangent of a quarter of the arc's angle: for a 90 degree corner that is
  // tan(22.5 degrees), about 0.414. A bulge of 1 makes a half circle.
  const double t = std::tan(M_PI / 8);
  const double y1 = -0.5 + 0.6, y2 = 1.0 - 0.68;

  // The plate spans (1, 1) to (9, 6) with corners of radius 0.5: the bulge at (8.5, 1) curves to
  // (9, 1.5), and the zero there starts the straight right edge.
  add("Outline", closed_polyline({{1.5, 1, 0}, {8.5, 1, t}, {9, 1.5, 0}, {9, 5.5, t}, {8.5, 6, 0}, {1.5, 6, t},
                                  {1, 5.5, 0}, {1, 1.5, t}}));
  // The centre lines reach 0.55 from the centre, past the hole radius of 0.3125, so they stick out
  // of the circle.
  for (auto [px, py] : {std::pair{2.0, 2.0}, {8.0, 2.0}, {2.0, 5.0}, {8.0, 5.0}}) {
    add("Outline", doc::Circle{{px, py, 0}, 0.3125});
    add("Center", line(px - 0.55, py, px + 0.55, py));
    add("Center", line(px, py - 0.55, px, py + 0.55));
  }
  add("Outline", doc::Circle{{5, 3.5, 0}, 1.5});
  add("Outline", doc::Circle{{5, 3.5, 0}, 0.875});
  add("Hidden", doc::Circle{{5, 3.5, 0}, 1.125});
  add("Center", line(3.1, 3.5, 6.9, 3.5));
  add("Center", line(5, 1.6, 5, 5.4));
  // The slot: bulge 1 at (6, 1.5) and at (4, 1.9) rounds each end with radius 0.2, so it spans x
  // 3.8 to 6.2.
  add("Outline", closed_polyline({{4, 1.5, 0}, {6, 1.5, 1}, {6, 1.9, 0}, {4, 1.9, 1}}));
  add("Outline", closed_polyline({{11, 1, 0}, {11.5, 1, 0}, {11.5, 6, 0}, {11, 6, 0}}));
  add("Outline", closed_polyline({{11.5, 2, 0}, {13, 2, 0}, {13, 5, 0}, {11.5, 5, 0}}));
  // The bore edges in the section lie at 3.5 minus and plus the bore radius 0.875. If that radius
  // changes, these lines and the hatch rectangles must follow.
  add("Outline", line(11, 2.625, 13, 2.625));
  add("Outline", line(11, 4.375, 13, 4.375));
  add("Center", line(10.6, 3.5, 13.4, 3.5));
  add("Hatch", rect_hatch(11, 4.375, 11.5, 6));
  add("Hatch", rect_hatch(11, 1, 11.5, 2.625));
  add("Hatch", rect_hatch(11.5, 4.375, 13, 5));
  add("Hatch", rect_hatch(11.5, 2, 13, 2.625));

  // rotation is the measuring direction in radians and defpt places the dimension line. The last
  // call joins (11, 6) and (13, 5), yet at rotation 0 it measures just the x distance, 2.
  auto linear = [&](double rotation, Vec3 p13, Vec3 p14, Vec3 defpt) {
    doc::Dimension dim = sample_dimension(doc::DimKind{doc::DimKind::Linear{rotation}});
    dim.p13 = p13;
    dim.p14 = p14;
    dim.defpt = defpt;
    add("Dimensions", dim);
  };
  linear(0, {1, 1, 0}, {9, 1, 0}, {5, 0.35, 0});
  linear(M_PI / 2, {1, 1, 0}, {1, 6, 0}, {0.3, 3.5, 0});
  linear(0, {2, 5, 0}, {8, 5, 0}, {5, 6.6, 0});
  linear(0, {11, 6, 0}, {13, 5, 0}, {12, 6.6, 0});
  {
    doc::Dimension dim = sample_dimension(doc::DimKind{doc::DimKind::Diameter{}});
    // Two opposite points on the circle of radius 1.5 around (5, 3.5), so they lie one diameter,
    // 3, apart.
    dim.defpt = {5 + 1.5 * std::cos(0.8), 3.5 + 1.5 * std::sin(0.8), 0};
    dim.p15 = {5 - 1.5 * std::cos(0.8), 3.5 - 1.5 * std::sin(0.8), 0};
    add("Dimensions", dim);
  }
  {
    doc::Dimension dim = sample_dimension(doc::DimKind{doc::DimKind::Radius{}});
    dim.defpt = {8, 2, 0};
    dim.p15 = {8 + 0.3125 * std::cos(-0.7), 2 + 0.3125 * std::sin(-0.7), 0};
    // The <> stands for the measured value, so the prefix is added without fixing the number.
    dim.text = "4X <>";
    add("Dimensions", dim);
  }
  add("Notes", sample_text("SECTION A-A", 10.8, -0.3, 0.16));
  add("Notes", sample_text("FRONT VIEW", 4.1, -0.3, 0.16));
  {
    doc::MText m;
    m.insert = {14.2, 6.2, 0};
    m.height = 0.12;
    m.width = 3.4;
    m.attach = 1;
    m.style = "Standard";
    // In MText \P starts a new paragraph and %%c is the diameter sign. The bore figure 1.750 is
    // typed by hand and equals twice the radius 0.875 used above.
    m.contents =
        "NOTES:\\P1. MATERIAL: 6061-T6 ALUMINUM.\\P2. BREAK ALL SHARP EDGES 0.02 MAX.\\P3. BORE %%c1.750 THRU, "
        "H7.\\P4. FINISH: CLEAR ANODIZE.";
    add("Notes", m);
  }
  add("Title", closed_polyline({{14, -0.5, 0}, {18, -0.5, 0}, {18, 1.5, 0}, {14, 1.5, 0}}));
  add("Title", line(14, 0.7, 18, 0.7));
  add("Title", line(14, y1, 18, y1));
  add("Title", line(16, -0.5, 16, y1));
  add("Title", sample_text("MOUNTING BRACKET", 14.15, 1, 0.22));
  add("Title", sample_text("QUODRA SAMPLE  DWG NO. QZ-0001", 14.15, y2, 0.12));
  add("Title", sample_text("SCALE 1:1", 14.15, -0.28, 0.12));
  add("Title", sample_text("SHEET 1 OF 1", 16.15, -0.28, 0.12));
  add("Title", closed_polyline({{-0.5, -0.5, 0}, {18, -0.5, 0}, {18, 7.5, 0}, {-0.5, 7.5, 0}}));
  return d;
}

}  // namespace quodra::engine
