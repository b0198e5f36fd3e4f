// Paper-space viewports, raster images and tables from their records.
#include <cmath>

#include "base/ascii.h"
#include "io/dxf_read/entity_record.h"
#include "io/dxf_read/pair_values.h"
#include "io/payloads/program_xdata.h"
#include "io/payloads/table_extra.h"

namespace quodra::io {

std::optional<doc::Viewport> read_viewport_geometry(PairSpan pairs) {
  PairSpan program = xdata_for_app(pairs, kProgramApp);
  std::string scratch;
  if (const auto* first = first_pair(program, 1000);
      first && base::ascii_iequal(base::trim_ascii(pair_text(*first, scratch)), "paperview"))
    return std::nullopt;
  doc::Viewport v;
  PairSpan own = own_pairs(pairs);
  v.center = pair_point(own, 10);
  v.width = pair_real_or(own, 40, 0.0);
  v.height = pair_real_or(own, 41, 0.0);
  doc::Vec3 vc = pair_point(own, 12);
  v.view_center = {vc.x, vc.y};
  v.view_height = pair_real_or(own, 45, 0.0);
  std::int64_t id = pair_int_or(own, 69, 0);
  v.id = std::uint32_t(std::clamp<std::int64_t>(id, 0, INT32_MAX));
  std::int64_t status = pair_int_or(own, 90, 0);
  v.locked = status & 16384;
  v.on = pair_int_or(own, 68, 1) > 0 && !(status & 131072);
  for (const auto& p : own)
    if (p.code == 331 && v.frozen_layers.size() < 100'000) v.frozen_layers.emplace_back(pair_text(p, scratch));
  if (auto clip = pair_text_opt(own, 340)) {
    if (auto h = doc::parse_hex_handle(base::trim_ascii(*clip)); h && h->value != 0 && (status & 65536)) v.clip = *h;
  }
  return v;
}

doc::Image read_image_geometry(PairSpan pairs) {
  doc::Image im;
  PairSpan own = own_pairs(pairs);
  im.insert = pair_point(own, 10);
  im.u = pair_point(own, 11);
  im.v = pair_point(own, 12);
  doc::Vec3 s = pair_point(own, 13);
  im.size = {s.x, s.y};
  im.display = std::uint16_t(pair_int_or(own, 70, 0) & 0xFFFF);
  im.clipping = pair_int_or(own, 280, 0) != 0;
  im.brightness = std::uint8_t(std::clamp<std::int64_t>(pair_int_or(own, 281, 50), 0, 100));
  im.contrast = std::uint8_t(std::clamp<std::int64_t>(pair_int_or(own, 282, 50), 0, 100));
  im.fade = std::uint8_t(std::clamp<std::int64_t>(pair_int_or(own, 283, 0), 0, 100));
  bool open = false;
  geom::Vec2 cur;
  for (const auto& p : own) {
    if (p.code == 14) {
      if (open && im.clip.size() < 100'000) im.clip.push_back(cur);
      cur = {pair_real_value(p), 0};
      open = true;
    } else if (open && p.code == 24) cur.y = pair_real_value(p);
  }
  if (open) im.clip.push_back(cur);
  // The definition handle (340) is joined with its IMAGEDEF after reading.
  im.name = pair_text_or(own, 340, "");
  return im;
}

doc::Table read_table_geometry(PairSpan pairs, std::uint64_t& cell_budget) {
  doc::Table t;
  PairSpan own = own_pairs(pairs);
  t.insert = pair_point(own, 10);
  // The style's handle until the objects are read (apply_style_objects names it).
  t.style = pair_text_or(own, 342, "");
  std::int64_t rows = pair_int_or(own, 91, 0), cols = pair_int_or(own, 92, 0);
  if (rows < 0) rows = 0;
  if (cols < 0) cols = 0;
  // Every row and column needs a pair of its own, so counts above the pairs are lies.
  rows = std::min<std::int64_t>(rows, std::int64_t(own.size()));
  cols = std::min<std::int64_t>(cols, std::int64_t(own.size()));
  std::uint64_t want = std::uint64_t(rows) * std::uint64_t(cols);
  if (want > cell_budget || want > own.size()) {
    // Too many cells for this file: the grid is kept without cell content.
    rows = std::min<std::int64_t>(rows, 1);
    cols = std::min<std::int64_t>(cols, 1);
    want = std::uint64_t(rows * cols);
  }
  cell_budget -= std::min(cell_budget, want);
  for (const auto& p : own) {
    if (p.code == 141 && std::int64_t(t.row_heights.size()) < rows) t.row_heights.push_back(pair_real_value(p));
    else if (p.code == 142 && std::int64_t(t.col_widths.size()) < cols) t.col_widths.push_back(pair_real_value(p));
  }
  t.row_heights.resize(std::size_t(rows), 1.0);
  t.col_widths.resize(std::size_t(cols), 1.0);
  t.cells.assign(std::size_t(rows), std::vector<doc::TableCell>(std::size_t(cols)));
  // Cell texts (group 1, continued by 2 and 3 pieces) in row order after each cell's 171.
  std::size_t idx = 0, total = std::size_t(rows * cols);
  bool in_cell = false;
  std::string scratch;
  for (const auto& p : own) {
    if (p.code == 171) {
      if (in_cell) ++idx;
      in_cell = true;
    } else if (in_cell && idx < total && (p.code == 1 || p.code == 2 || p.code == 3)) {
      auto& cell = t.cells[idx / std::size_t(cols)][idx % std::size_t(cols)];
      if (cell.text.size() < (1u << 20)) cell.text.append(pair_text(p, scratch));
    }
  }
  if (auto text = xdata_text_after_key(pairs, "TABLEX"))
    if (auto x = parse_table_extra(*text)) apply_table_extra(*x, t);
  return t;
}

}  // namespace quodra::io
