// Anonymous block content of dimensions and tables.
#include "io/dxf_write/generated_blocks.h"

#include <cmath>

#include "doc/drawing_lookup.h"
#include "fmt/format.h"

namespace quodra::io {

namespace {

doc::Common by_block() {
  doc::Common c;
  c.color = doc::Color::by_block();
  c.linetype = "ByBlock";
  c.lineweight = doc::Lineweight::by_block();
  return c;
}

doc::Entity entity(doc::EntityKind k) { return doc::Entity{doc::Handle{0}, by_block(), std::move(k)}; }

void line(std::vector<doc::Entity>& out, geom::Vec3 a, geom::Vec3 b) {
  if (!(std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(b.x) && std::isfinite(b.y))) return;
  out.push_back(entity(doc::Line{a, b}));
}

geom::Vec3 add(geom::Vec3 a, geom::Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
geom::Vec3 sub(geom::Vec3 a, geom::Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
geom::Vec3 mul(geom::Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(geom::Vec3 a, geom::Vec3 b) { return a.x * b.x + a.y * b.y; }
geom::Vec3 unit(geom::Vec3 a) {
  double l = std::hypot(a.x, a.y);
  return l > 0 && std::isfinite(l) ? geom::Vec3{a.x / l, a.y / l, 0} : geom::Vec3{1, 0, 0};
}

void tick(std::vector<doc::Entity>& out, geom::Vec3 at, geom::Vec3 dir, double size) {
  geom::Vec3 n{-dir.y, dir.x, 0};
  geom::Vec3 d = mul(add(dir, n), size * 0.5);
  line(out, sub(at, d), add(at, d));
}

}  // namespace

std::string dimension_text(const doc::Drawing& d, const doc::Dimension& dim) {
  const doc::DimStyle* s = doc::dim_style_by_name(d, dim.style);
  int dec = s ? s->decimals : 4;
  double m = dim.measurement;
  if (std::holds_alternative<doc::DimKind::Angular>(dim.kind.v) || std::holds_alternative<doc::DimKind::Angular3P>(dim.kind.v)) {
    m = m * 180.0 / M_PI;
    dec = s ? s->angular_decimals : 0;
  }
  std::string value = std::isfinite(m) ? fmt::format("{:.{}f}", m, dec > 8 ? 8 : dec) : "0";
  if (std::holds_alternative<doc::DimKind::Diameter>(dim.kind.v)) value = "%%c" + value;
  if (std::holds_alternative<doc::DimKind::Radius>(dim.kind.v)) value = "R" + value;
  if (dim.text.empty()) return value;
  if (dim.text == " ") return "";
  std::string out = dim.text;
  if (auto p = out.find("<>"); p != std::string::npos) out.replace(p, 2, value);
  return out;
}

std::vector<doc::Entity> dimension_block_entities(const doc::Drawing& d, const doc::Dimension& dim) {
  std::vector<doc::Entity> out;
  const doc::DimStyle* s = doc::dim_style_by_name(d, dim.style);
  double scale = s && std::isfinite(s->scale) && s->scale > 0 ? s->scale : 1.0;
  double arrow = (s ? s->arrow_size : 0.18) * scale;
  double height = (s ? s->text_height : 0.18) * scale;
  std::visit(
      [&](const auto& k) {
        using T = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<T, doc::DimKind::Linear> || std::is_same_v<T, doc::DimKind::Aligned>) {
          geom::Vec3 u;
          if constexpr (std::is_same_v<T, doc::DimKind::Linear>) u = {std::cos(k.rotation), std::sin(k.rotation), 0};
          else u = unit(sub(dim.p14, dim.p13));
          geom::Vec3 q1 = add(dim.defpt, mul(u, dot(sub(dim.p13, dim.defpt), u)));
          geom::Vec3 q2 = dim.defpt;
          line(out, q1, q2);
          line(out, dim.p13, q1);
          line(out, dim.p14, q2);
          geom::Vec3 dir = unit(sub(q2, q1));
          tick(out, q1, dir, arrow);
          tick(out, q2, dir, arrow);
        } else if constexpr (std::is_same_v<T, doc::DimKind::Radius> || std::is_same_v<T, doc::DimKind::Diameter>) {
          line(out, dim.defpt, dim.p15);
          tick(out, dim.p15, unit(sub(dim.p15, dim.defpt)), arrow);
        } else if constexpr (std::is_same_v<T, doc::DimKind::Ordinate>) {
          line(out, dim.p13, dim.p14);
        } else {
          line(out, dim.p13, dim.p14);
          line(out, dim.p15, dim.p16);
        }
      },
      dim.kind.v);
  std::string text = dimension_text(d, dim);
  if (!text.empty()) {
    doc::MText m;
    m.insert = dim.text_mid;
    m.height = std::isfinite(height) && height > 0 ? height : 0.18;
    m.attach = 5;
    m.rotation = dim.text_rotation;
    m.style = s ? s->text_style : "Standard";
    m.contents = text;
    out.push_back(entity(std::move(m)));
  }
  return out;
}

std::vector<doc::Entity> table_block_entities(const doc::Drawing& d, const doc::Table& t) {
  (void)d;
  std::vector<doc::Entity> out;
  double width = 0, height = 0;
  for (double w : t.col_widths) width += std::isfinite(w) ? w : 0;
  for (double h : t.row_heights) height += std::isfinite(h) ? h : 0;
  // The table's record places the block at its insertion point, so the block holds the
  // grid in its own coordinates: top left at the origin.
  const geom::Vec3 o{0, 0, 0};
  double yy = 0;
  line(out, o, {o.x + width, o.y, o.z});
  for (double h : t.row_heights) {
    yy -= std::isfinite(h) ? h : 0;
    line(out, {o.x, o.y + yy, o.z}, {o.x + width, o.y + yy, o.z});
  }
  double xx = 0;
  line(out, o, {o.x, o.y - height, o.z});
  for (double w : t.col_widths) {
    xx += std::isfinite(w) ? w : 0;
    line(out, {o.x + xx, o.y, o.z}, {o.x + xx, o.y - height, o.z});
  }
  yy = 0;
  for (std::size_t r = 0; r < t.row_heights.size() && r < t.cells.size(); ++r) {
    double h = std::isfinite(t.row_heights[r]) ? t.row_heights[r] : 0;
    xx = 0;
    for (std::size_t c = 0; c < t.col_widths.size() && c < t.cells[r].size(); ++c) {
      double w = std::isfinite(t.col_widths[c]) ? t.col_widths[c] : 0;
      const doc::TableCell& cell = t.cells[r][c];
      if (!cell.text.empty()) {
        doc::MText m;
        m.insert = {o.x + xx + w / 2, o.y + yy - h / 2, o.z};
        double th = cell.text_height.value_or(t.text_height);
        m.height = std::isfinite(th) && th > 0 ? th : 0.18;
        m.attach = 5;
        m.width = w;
        m.contents = cell.text;
        out.push_back(entity(std::move(m)));
      }
      xx += w;
    }
    yy -= h;
  }
  return out;
}

}  // namespace quodra::io
