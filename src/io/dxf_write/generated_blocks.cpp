// Anonymous block content of tables.
#include "io/dxf_write/generated_blocks.h"

#include <cmath>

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

}  // namespace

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
