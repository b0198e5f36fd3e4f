// Paper-space viewports, raster images and tables from their records.
#include <algorithm>
#include <cmath>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/color_names.h"
#include "doc/entity/table_layout.h"
#include "io/dxf_read/entity_record.h"
#include "io/dxf_read/pair_values.h"
#include "io/payloads/program_xdata.h"
#include "io/payloads/table_extra.h"

namespace quodra::io {

namespace {

// The first pairs of one of the viewport's keyed groups: 8192 at most, so a viewport
// holds at most 4096 overrides of each kind.
DxfPairs viewport_group(DxfPairs program, std::string_view key) {
  DxfPairs g = xdata_keyed_block(program, key);
  return g.first(std::min<std::size_t>(g.size(), 8192));
}

// Layer colour overrides: a 1000 layer name, then its colour as a 1000 colour text, or
// as files of earlier versions have it, a 1071 colour number with a 1071 RGB (-1 for
// none) after it.
}  // namespace

std::vector<std::pair<std::string, doc::Color>> read_viewport_layer_colors(DxfPairs pairs) {
  std::vector<std::pair<std::string, doc::Color>> out;
  DxfPairs g = viewport_group(xdata_for_app(pairs, kProgramApp), "VPCOLORS");
  std::string scratch;
  std::optional<std::string> layer;
  for (std::size_t i = 0; i < g.size(); ++i) {
    if (g[i].code == 1000 && !layer) {
      layer = std::string(pair_text(g[i], scratch));
    } else if (g[i].code == 1000) {
      if (auto c = doc::parse_color(pair_text(g[i], scratch))) out.emplace_back(std::move(*layer), *c);
      layer.reset();
    } else if (g[i].code == 1071 && layer) {
      const std::int64_t n = dxf::pair_value_as_int(g[i]);
      std::optional<doc::Color> c;
      if (n == 0) c = doc::Color::by_block();
      else if (n == 256) c = doc::Color::by_layer();
      else if (n >= 1 && n <= 255) c = doc::Color::index(std::uint8_t(n));
      if (i + 1 < g.size() && g[i + 1].code == 1071) {
        const std::int64_t rgb = dxf::pair_value_as_int(g[++i]);
        if (rgb >= 0 && rgb <= 0xFFFFFF) c = true_color_from_int(rgb);
      }
      if (c) out.emplace_back(std::move(*layer), *c);
      layer.reset();
    }
  }
  return out;
}

// Layer plot style overrides: 1000 layer name, 1000 plot style name; blank names drop
// their entry and a style name keeps its first 255 characters.
std::vector<std::pair<std::string, std::string>> read_viewport_layer_plot_styles(DxfPairs pairs) {
  std::vector<std::pair<std::string, std::string>> out;
  DxfPairs g = viewport_group(xdata_for_app(pairs, kProgramApp), "VPPSTYLES");
  std::string scratch;
  std::vector<std::string> texts;
  for (const auto& p : g)
    if (p.code == 1000) texts.emplace_back(pair_text(p, scratch));
  for (std::size_t i = 0; i + 1 < texts.size(); i += 2) {
    if (base::trim_ascii(texts[i]).empty() || base::trim_ascii(texts[i + 1]).empty()) continue;
    std::string style = std::move(texts[i + 1]);
    std::size_t at = 0;
    for (std::size_t n = 0; at < style.size() && n < 255; ++n) base::next_code_point(style, at);
    style.resize(at);
    out.emplace_back(std::move(texts[i]), std::move(style));
  }
  return out;
}

bool is_paper_view_marker(DxfPairs pairs) {
  std::string scratch;
  const dxf::DxfPair* first = first_pair(xdata_for_app(pairs, kProgramApp), 1000);
  return first && base::ascii_iequal(base::trim_ascii(pair_text(*first, scratch)), "paperview");
}

bool viewport_freezes_by_name(DxfPairs pairs) {
  return !xdata_keyed_block(xdata_for_app(pairs, kProgramApp), "VPFROZEN").empty();
}

std::optional<doc::Viewport> read_viewport_geometry(DxfPairs pairs) {
  if (is_paper_view_marker(pairs)) return std::nullopt;
  DxfPairs program = xdata_for_app(pairs, kProgramApp);
  std::string scratch;
  doc::Viewport v;
  DxfPairs own = own_pairs(pairs);
  v.center = pair_point(own, 10);
  v.width = pair_real_or(own, 40, 1.0);
  v.height = pair_real_or(own, 41, 1.0);
  // The view centre is given from the view target.
  v.view_center = pair_point_sum(own, 12, 17);
  v.view_height = pair_real_or(own, 45, 1.0);
  std::int64_t id = pair_int_or(own, 69, 0);
  v.id = std::uint32_t(std::clamp<std::int64_t>(id, 0, INT32_MAX));
  std::int64_t status = pair_int_or(own, 90, 0);
  v.locked = status & 16384;
  // Off by its own flag, or by a status of 0 that other programs give a viewport off.
  v.on = !(status & 131072) && (pair_int_or(own, 68, 1) != 0 || (status & 32768));
  // The program's own list names every frozen layer, also one whose layer record is
  // gone and so has no handle to write; other programs' files list them by handle only.
  if (DxfPairs names = xdata_keyed_block(program, "VPFROZEN"); !names.empty()) {
    for (const auto& p : names.first(std::min<std::size_t>(names.size(), 4096)))
      if (p.code == 1000) v.frozen_layers.emplace_back(pair_text(p, scratch));
  } else {
    for (const auto& p : own)
      if (p.code == 331 && v.frozen_layers.size() < 100'000) v.frozen_layers.emplace_back(pair_text(p, scratch));
  }
  if (auto clip = pair_text_opt(own, 340)) {
    if (auto h = doc::parse_hex_handle(base::trim_ascii(*clip)); h && h->value != 0 && (status & 65536)) v.clip = *h;
  }
  v.layer_colors = read_viewport_layer_colors(pairs);
  v.layer_plot_styles = read_viewport_layer_plot_styles(pairs);
  return v;
}

doc::Image read_image_geometry(DxfPairs pairs) {
  doc::Image im;
  DxfPairs own = pairs_from_marker(own_pairs(pairs), "AcDbRasterImage");
  im.insert = pair_point(own, 10);
  im.u = pair_point(own, 11);
  im.v = pair_point(own, 12);
  im.size = {pair_real_or(own, 13, 1.0), pair_real_or(own, 23, 1.0)};
  const std::int64_t display = pair_int_or(own, 70, 7);
  im.display = std::uint16_t(display >= 0 && display <= 0xFFFF ? display : 7);
  im.clipping = pair_int_or(own, 280, 0) != 0;
  im.brightness = std::uint8_t(std::clamp<std::int64_t>(pair_int_or(own, 281, 50), 0, 100));
  im.contrast = std::uint8_t(std::clamp<std::int64_t>(pair_int_or(own, 282, 50), 0, 100));
  im.fade = std::uint8_t(std::clamp<std::int64_t>(pair_int_or(own, 283, 0), 0, 100));
  // The n-th 14 goes with the n-th 24; a rectangular boundary (71 = 1) is its two corners.
  im.clip = pair_points_2d(own, 14);
  if (im.clip.size() > 100'000) im.clip.resize(100'000);
  if (pair_int_or(own, 71, 0) == 1 && im.clip.size() > 2) im.clip.resize(2);
  // The definition handle (340) is joined with its IMAGEDEF after reading.
  im.name = pair_text_or(own, 340, "");
  return im;
}

namespace {

double positive_or(double v, double fallback) { return std::isfinite(v) && v > 0 ? v : fallback; }

// A cell's text height: the last 140 outside the value blocks (301 … 304).
std::optional<double> cell_text_height(DxfPairs cell) {
  std::optional<double> h;
  bool in_value = false;
  for (const auto& p : cell) {
    if (p.code == 301) in_value = true;
    else if (p.code == 304) in_value = false;
    else if (p.code == 140 && !in_value) h = pair_real_value(p);
  }
  if (h && std::isfinite(*h) && *h > 0 && *h < 1e9) return h;
  return std::nullopt;
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> cell_merge(DxfPairs cell) {
  auto rows = pair_int_opt(cell, 176), cols = pair_int_opt(cell, 175);
  if (!rows || !cols || *rows < 1 || *cols < 1 || *rows > 4294967295LL || *cols > 4294967295LL || (*rows == 1 && *cols == 1))
    return std::nullopt;
  return std::make_pair(std::uint32_t(*rows), std::uint32_t(*cols));
}

}  // namespace

doc::Table read_table_geometry(DxfPairs pairs, std::uint64_t& cell_budget) {
  doc::Table t = doc::default_table_entity();
  t.insert = pair_point(pairs, 10);
  std::string scratch;
  DxfPairs body = pairs;
  for (std::size_t i = 0; i < pairs.size(); ++i)
    if (pairs[i].code == 100 && pair_text(pairs[i], scratch) == "AcDbTable") {
      body = pairs.subspan(i);
      break;
    }
  std::size_t first_cell = body.size();
  for (std::size_t i = 0; i < body.size(); ++i)
    if (body[i].code == 171) {
      first_cell = i;
      break;
    }
  DxfPairs head = body.subspan(0, first_cell);
  std::int64_t rows = std::clamp<std::int64_t>(pair_int_or(head, 91, 0), 0, 10000);
  std::int64_t cols = std::clamp<std::int64_t>(pair_int_or(head, 92, 0), 0, 10000);
  std::uint64_t n = std::uint64_t(rows * cols);
  std::uint64_t markers = 0;
  for (const auto& p : body) markers += p.code == 171;
  // A grid the record cannot hold is a lie about its size: it is read as empty.
  if (n > 1'000'000 || (n > 10'000 && markers < n)) rows = cols = 0, n = 0;
  if (cell_budget < n) return t;
  cell_budget -= n;
  for (const auto& p : head) {
    if (p.code == 141 && std::int64_t(t.row_heights.size()) < rows) t.row_heights.push_back(positive_or(pair_real_value(p), 0.27));
    else if (p.code == 142 && std::int64_t(t.col_widths.size()) < cols) t.col_widths.push_back(positive_or(pair_real_value(p), 0.27));
  }
  t.row_heights.resize(std::size_t(rows), 0.27);
  t.col_widths.resize(std::size_t(cols), 2.5);

  // The cell area runs up to the extended data; each 171 starts a cell.
  DxfPairs area = body.subspan(first_cell);
  for (std::size_t i = 0; i < area.size(); ++i)
    if (area[i].code >= 1000) {
      area = area.subspan(0, i);
      break;
    }
  std::vector<doc::TableCell> cells;
  cells.reserve(std::size_t(n));
  for (std::size_t i = 0; i < area.size() && cells.size() < n;) {
    std::size_t j = i + 1;
    while (j < area.size() && area[j].code != 171) ++j;
    DxfPairs cell = area.subspan(i + 1, j - i - 1);
    doc::TableCell c;
    c.text = concat_text_2_3(cell);
    // Cell texts carry no caret notation: a caret before a letter is that caret.
    if (const auto* tail = first_pair(cell, 1)) c.text += pair_text(*tail, scratch);
    c.merged = cell_merge(cell);
    c.text_height = cell_text_height(cell);
    cells.push_back(std::move(c));
    i = j;
  }
  cells.resize(std::size_t(n));
  t.cells.assign(std::size_t(rows), {});
  if (cols > 0)
    for (std::size_t r = 0; r < std::size_t(rows); ++r)
      t.cells[r].assign(std::make_move_iterator(cells.begin() + std::ptrdiff_t(r * std::size_t(cols))),
                        std::make_move_iterator(cells.begin() + std::ptrdiff_t((r + 1) * std::size_t(cols))));

  // Table-wide values the program keeps in its own extended data.
  DxfPairs own = xdata_for_app(pairs, kProgramApp);
  std::size_t marker = own.size();
  for (std::size_t i = 0; i < own.size(); ++i)
    if (own[i].code == 1000 && pair_text(own[i], scratch) == "TABLE") {
      marker = i;
      break;
    }
  t.style = default_style_name();
  if (marker < own.size()) {
    DxfPairs rest = own.subspan(marker + 1);
    std::vector<std::int64_t> flags;
    std::optional<double> height;
    std::optional<std::string> style;
    for (const auto& p : rest) {
      if (p.code == 1070 && flags.size() < 2) flags.push_back(dxf::pair_value_as_int(p));
      else if (p.code == 1040 && !height) height = pair_real_value(p);
      else if (p.code == 1000 && !style) style = std::string(pair_text(p, scratch));
    }
    t.title = !flags.empty() && flags[0] != 0;
    t.header = flags.size() >= 2 && flags[1] != 0;
    t.text_height = height ? positive_or(*height, 0.18) : 0.18;
    if (style) t.style = *style;
  } else {
    t.header = false;
    t.text_height = 0;
    t.title = cols >= 2 && !t.cells.empty() && !t.cells[0].empty() &&
              t.cells[0][0].merged == std::make_pair(std::uint32_t(1), std::uint32_t(cols));
  }
  if (auto text = xdata_text_after_key(pairs, "TABLEX"))
    if (auto x = parse_table_extra(*text)) apply_table_extra(*x, t);
  return t;
}

}  // namespace quodra::io
