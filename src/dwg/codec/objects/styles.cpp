// Multileader styles, table styles and colour-book colours.
#include <algorithm>
#include <array>

#include "dwg/codec/objects/object_fields.h"
#include "dwg/codec/objects/object_lists.h"

namespace quodra::dwg::obj {

namespace {

using dxf::DxfPair;

// Colours DXF writes as a 32-bit colour value (method byte and payload).
std::int64_t color_value(const DwgColor& c) {
  if (c.has_rgb || (c.rgb_value >> 24) != 0) return std::int32_t(c.rgb_value);
  if (c.index == 0) return std::int32_t(0xC1000000u);
  if (c.index == 256) return std::int32_t(0xC0000000u);
  return std::int32_t(0xC3000000u | std::uint8_t(c.index));
}

DwgColor color_of_value(std::int64_t v) {
  const auto u = std::uint32_t(v);
  DwgColor c;
  switch (u >> 24) {
    case 0xC0: c.index = 256; break;
    case 0xC1: c.index = 0; break;
    case 0xC2:
      c.index = 7;
      c.rgb_value = u;
      c.has_rgb = true;
      break;
    case 0xC3: c.index = std::int16_t(u & 0xFF); break;
    default: c.index = std::int16_t(u <= 256 ? u : 256); break;
  }
  return c;
}

DwgColor read_color(DecodeContext& ctx) { return read_cmc(ctx); }

void write_color(EncodeContext& ctx, DwgColor c) {
  if (!ctx.r2004_plus()) c.has_rgb = false, c.rgb_value = 0;
  write_cmc(ctx, c);
}

// ---- MLEADERSTYLE ----

bool decode_mleader_style(DecodeContext& ctx, std::vector<DxfPair>& v) {
  BitReader& d = *ctx.data;
  Out o{v};
  o.marker("AcDbMLeaderStyle");
  if (ctx.r2010_plus()) o.integer(179, d.bs());
  o.integer(170, d.bs());
  o.integer(171, d.bs());
  o.integer(172, d.bs());
  o.integer(90, d.bl());
  o.real(40, d.bd());
  o.real(41, d.bd());
  o.integer(173, d.bs());
  o.integer(91, color_value(read_color(ctx)));
  o.handle(340, ctx.ref());
  o.integer(92, d.bl());
  o.integer(290, d.b());
  o.real(42, d.bd());
  o.integer(291, d.b());
  o.real(43, d.bd());
  o.text(3, ctx.text());
  if (std::uint64_t arrow = ctx.ref()) o.handle(341, arrow);
  o.real(44, d.bd());
  o.text(300, ctx.text());
  o.handle(342, ctx.ref());
  o.integer(174, d.bs());
  o.integer(178, d.bs());
  o.integer(175, d.bs());
  o.integer(176, d.bs());
  o.integer(93, color_value(read_color(ctx)));
  o.real(45, d.bd());
  o.integer(292, d.b());
  o.integer(297, d.b());
  o.real(46, d.bd());
  if (std::uint64_t block = ctx.ref()) o.handle(343, block);
  o.integer(94, color_value(read_color(ctx)));
  Vec3 scale = d.point3bd();
  o.real(47, scale.x);
  o.real(49, scale.y);
  o.real(140, scale.z);
  o.integer(293, d.b());
  o.real(141, d.bd());
  o.integer(294, d.b());
  o.integer(177, d.bs());
  o.real(142, d.bd());
  // The annotative flag comes before the property-changed flag.
  const std::int64_t annotative = d.b();
  o.integer(295, d.b());
  o.integer(296, annotative);
  o.real(143, d.bd());
  if (ctx.r2010_plus()) {
    o.integer(271, d.bs());
    o.integer(272, d.bs());
    o.integer(273, d.bs());
  }
  return ctx.ok();
}

bool encode_mleader_style(EncodeContext& ctx, PairCursor& in) {
  View s = View(in.all()).sub("AcDbMLeaderStyle");
  BitWriter& w = *ctx.data;
  auto bs = [&](std::int32_t code, std::int64_t def) { w.bs(std::int16_t(s.integer(code, def))); };
  auto b = [&](std::int32_t code, std::int64_t def) { w.b(s.integer(code, def) != 0); };
  auto bd = [&](std::int32_t code, double def) { w.bd(s.real(code, def)); };
  if (ctx.r2010_plus()) bs(179, 2);
  bs(170, 2);
  bs(171, 1);
  bs(172, 0);
  w.bl(std::int32_t(s.integer(90, 2)));
  bd(40, 0);
  bd(41, 0);
  bs(173, 1);
  write_color(ctx, color_of_value(s.integer(91, std::int32_t(0xC1000000u))));
  std::uint64_t line_type = s.handle(340);
  if (line_type == 0) line_type = ctx.handle_of("LTYPE", "ByBlock");
  ctx.ref(HP, line_type);
  w.bl(std::int32_t(s.integer(92, -2)));
  b(290, 1);
  bd(42, 0.09);
  b(291, 1);
  bd(43, 0.36);
  ctx.text(s.text(3, "Standard"));
  ctx.ref(HP, s.handle(341));
  bd(44, 0.18);
  ctx.text(s.text(300));
  std::uint64_t text_style = s.handle(342);
  if (text_style == 0) text_style = ctx.handle_of("STYLE", "Standard");
  ctx.ref(HP, text_style);
  bs(174, 1);
  bs(178, 1);
  bs(175, 1);
  bs(176, 0);
  write_color(ctx, color_of_value(s.integer(93, std::int32_t(0xC1000000u))));
  bd(45, 0.18);
  b(292, 0);
  b(297, 0);
  bd(46, 0.18);
  ctx.ref(HP, s.handle(343));
  write_color(ctx, color_of_value(s.integer(94, std::int32_t(0xC1000000u))));
  w.point3bd({s.real(47, 1), s.real(49, 1), s.real(140, 1)});
  b(293, 1);
  bd(141, 0);
  b(294, 1);
  bs(177, 0);
  bd(142, 1);
  b(296, 0);
  b(295, 0);
  bd(143, 0.125);
  if (ctx.r2010_plus()) {
    bs(271, 0);
    bs(272, 9);
    bs(273, 9);
  }
  in.seek(in.all().size());
  return true;
}

// ---- TABLESTYLE ----

constexpr int kCellStyles = 3;  // data, title, header
constexpr int kBorders = 6;

// Table styles keep their colours with value and names in files of every version.
DwgColor read_table_color(DecodeContext& ctx) { return read_named_color(ctx); }

void write_table_color(EncodeContext& ctx, std::int64_t index) {
  ctx.data->cmc(make_color(index), true, ctx.r2007_plus());
}

// From 2010 on a table style is its own cell style (the table-wide one) and a list of
// cell styles, each in the layout the table record uses; DXF keeps the older form: the
// table's margins and three cell styles (data, title, header) with their text, fill and
// border properties. Fields DXF has no place for are written as the sample files carry
// them; cell styles of the style's own beyond the three are not read into DXF (the
// style's cell style map holds them), and a style whose DXF groups the list cannot hold
// is left out.

// The cell styles DXF lists, by their id in the list: data, title, header.
constexpr std::array<std::int32_t, kCellStyles> kCellStyleIds{3, 1, 2};
// The name and the second trailing integer each cell style carries in the samples.
constexpr std::array<std::string_view, 3> kCellStyleNames{"_TITLE", "_HEADER", "_DATA"};
constexpr std::array<std::int32_t, 3> kCellStyleTails{1, 1, 2};
// The merge flags of each: the title's cells are merged across the table.
constexpr std::array<std::uint32_t, 3> kCellStyleMerge{0x8000, 0, 0};
constexpr std::uint32_t kFillNone = 0xC8000000u;

struct StyleBorder {
  DwgColor color;
  std::int32_t weight = -2, invisible = 0;
};

struct StyleCell {
  DwgColor fill, text_color;
  std::int32_t data_type = 512, unit_type = 0, align = 1;
  std::string format;
  std::uint64_t text_style = 0;
  double height = 0.18;
  std::array<double, 6> margins{};
  std::array<StyleBorder, kBorders> borders{};  // by edge: top, inside horizontal, bottom, left, inside vertical, right
};

void write_method_color(EncodeContext& ctx, std::uint32_t method_value) {
  BitWriter& w = *ctx.data;
  const std::uint32_t method = method_value >> 24;
  w.bs(method == 0xC3 ? std::int16_t(method_value & 0xFF) : 0);
  w.bl(std::int32_t(method_value));
  w.rc(0);
}

// The method form of a colour number (0 ByBlock, 256 ByLayer, else an index).
bool method_of(std::int64_t number, std::uint32_t& out) {
  if (number < 0 || number > 256) return false;
  out = number == 256 ? 0xC0000000u : number == 0 ? 0xC1000000u : 0xC3000000u | std::uint32_t(number);
  return true;
}

// A cell style. One may have no properties of its own (it then takes the defaults it was
// made with) and borders for only some of its edges (the others keep theirs); false when
// the record does not read so.
bool read_style_cell(DecodeContext& ctx, StyleCell& s) {
  BitReader& d = *ctx.data;
  d.bl();                          // kind
  if (d.bs() == 0) return ctx.ok();  // no properties of its own
  d.bl();                          // overrides
  d.bl();                          // merge flags
  s.fill = read_named_color(ctx);
  d.bl();  // content layout
  d.bl();  // format overrides
  d.bl();  // format flags
  s.data_type = d.bl();
  s.unit_type = d.bl();
  s.format = ctx.text();
  d.bd();  // rotation
  d.bd();  // scale
  s.align = d.bl();
  s.text_color = read_named_color(ctx);
  s.text_style = ctx.ref();
  s.height = d.bd();
  if (d.bs() & 1)
    for (double& m : s.margins) m = d.bd();
  const std::int32_t n = d.bl();
  // A border takes at least five integers, a colour and a real.
  if (n < 0 || n > kBorders || !fits(d, n, 24)) return false;
  std::uint32_t seen = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    const std::int32_t edge = d.bl();
    d.bl();  // overrides
    d.bl();  // type
    StyleBorder b;
    b.color = read_named_color(ctx);
    b.weight = d.bl();
    ctx.ref();  // linetype
    b.invisible = d.bl();
    d.bd();  // double line spacing
    int k = 0;
    while (k < kBorders && edge != (1 << k)) ++k;
    if (k == kBorders || (seen & (1u << k))) return false;
    seen |= 1u << k;
    s.borders[std::size_t(k)] = b;
  }
  return ctx.ok();
}

// The cell style a table style of 2010 on starts with, before any of its own is read: as
// a new style's (the title's larger text, the title and header centred).
StyleCell default_style_cell(std::int32_t id) {
  StyleCell c;
  c.height = id == 1 ? 0.25 : 0.18;
  c.align = id == 3 ? 2 : 5;
  c.fill.rgb_value = kFillNone;
  c.text_color.index = 0;
  for (StyleBorder& b : c.borders) b.color.index = 0;
  return c;
}

void write_style_cell(EncodeContext& ctx, const StyleCell& s, std::uint32_t merge, std::uint32_t fill,
                      std::uint32_t text_color, const std::array<std::uint32_t, kBorders>& border_colors,
                      bool borders) {
  BitWriter& w = *ctx.data;
  w.bl(5);  // kind, as the samples carry it
  w.bs(1);
  w.bl(0);  // overrides
  w.bl(std::int32_t(merge));
  write_method_color(ctx, fill);
  w.bl(1);  // content layout: flow
  w.bl(0);  // format overrides
  w.bl(0);  // format flags
  w.bl(s.data_type);
  w.bl(s.unit_type);
  ctx.text(s.format);
  w.bd(0);  // rotation
  w.bd(1);  // scale
  w.bl(s.align);
  write_method_color(ctx, text_color);
  ctx.ref(HP, s.text_style);
  w.bd(s.height);
  w.bs(1);
  for (double m : s.margins) w.bd(m);
  w.bl(borders ? kBorders : 0);
  if (!borders) return;
  for (int k = 0; k < kBorders; ++k) {
    const StyleBorder& b = s.borders[std::size_t(k)];
    w.bl(1 << k);
    w.bl(0);  // overrides
    w.bl(1);  // type: single line
    write_method_color(ctx, border_colors[std::size_t(k)]);
    w.bl(b.weight);
    ctx.ref(HP, 0);  // linetype
    w.bl(b.invisible);
    w.bd(0.045);  // double line spacing, as the samples carry it
  }
}

bool decode_table_style_2010(DecodeContext& ctx, std::vector<DxfPair>& v) {
  BitReader& d = *ctx.data;
  Out o{v};
  o.marker("AcDbTableStyle");
  o.integer(280, d.rc());  // version
  o.text(3, ctx.text());
  const std::int16_t flags = d.bs();
  d.bl();     // the table-wide cell style's id
  ctx.ref();  // a reference the samples leave null
  StyleCell table = default_style_cell(0);
  if (!read_style_cell(ctx, table)) return false;
  d.bl();
  d.bl();
  ctx.text();  // its name
  const std::int32_t n = d.bl();
  // Each cell style takes at least its kind, its flags, its ids and its name.
  if (n < 0 || !fits(d, n, 8)) return false;
  // DXF holds the three cell styles a table style starts with (data, title, header);
  // the others live in the style's cell style map.
  std::array<StyleCell, kCellStyles> cells{default_style_cell(1), default_style_cell(2), default_style_cell(3)};
  std::uint32_t seen = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    d.bl();
    StyleCell cell = default_style_cell(0);
    if (!read_style_cell(ctx, cell)) return false;
    const std::int32_t id = d.bl();
    d.bl();      // its type
    ctx.text();  // the cell style's name
    if (id < 1 || id > kCellStyles || (seen & (1u << id))) continue;
    seen |= 1u << id;
    cells[std::size_t(id - 1)] = cell;
  }
  // The layout read must end where the record's data ends; anything else is a form
  // the samples do not show.
  if (!ctx.ok() || d.position() != d.end()) return false;
  // The flags word holds the title's and the header's suppression (bits 0 and 1), which
  // DXF also gives as switches of their own; the flow direction has no field here.
  o.integer(70, 0);
  o.integer(71, flags);
  o.real(40, table.margins[1]);
  o.real(41, table.margins[0]);
  o.integer(280, flags & 1);
  o.integer(281, (flags >> 1) & 1);
  for (std::int32_t id : kCellStyleIds) {
    const StyleCell& c = cells[std::size_t(id - 1)];
    const bool filled = c.fill.rgb_value != kFillNone;
    ctx.name_ref(v, 7, c.text_style);
    o.real(140, c.height);
    o.integer(170, c.align);
    o.integer(62, color_index(c.text_color));
    o.integer(63, filled ? color_index(c.fill) : 7);
    o.integer(283, filled ? 1 : 0);
    o.integer(90, c.data_type);
    o.integer(91, c.unit_type);
    o.text(1, c.format);
    for (int k = 0; k < kBorders; ++k) {
      const StyleBorder& b = c.borders[std::size_t(k)];
      o.integer(274 + k, b.weight);
      o.integer(284 + k, b.invisible ? 0 : 1);
      o.integer(64 + k, color_index(b.color));
    }
  }
  return true;
}

// The groups of a 2010 style's head after its version (the first 280, before 3).
View after_version(View s) {
  auto all = s.all();
  return !all.empty() && all.front().code == 280 ? View(all.subspan(1)) : s;
}

// The three DXF cell styles of a style, each from its 7 (text style) pair on.
std::array<std::span<const DxfPair>, kCellStyles> dxf_cell_styles(View s) {
  std::array<std::span<const DxfPair>, kCellStyles> cells;
  auto all = s.all();
  std::size_t found = 0;
  for (std::size_t i = 0; i < all.size() && found < kCellStyles; ++i) {
    if (all[i].code != 7) continue;
    std::size_t end = i + 1;
    while (end < all.size() && all[end].code != 7) ++end;
    cells[found++] = all.subspan(i, end - i);
  }
  return cells;
}

bool encode_table_style_2010(EncodeContext& ctx, PairCursor& in) {
  const View s = View(in.all()).sub("AcDbTableStyle");
  const View head = after_version(s);
  // The flow direction has no field, and the suppression switches live in the flags
  // word alone: a style whose switches and flags disagree cannot be held.
  const std::int64_t flags = head.integer(71);
  const std::int64_t switches = (head.integer(280) != 0 ? 1 : 0) | (head.integer(281) != 0 ? 2 : 0);
  if (head.integer(70) != 0 || (flags & 3) != switches) return false;
  BitWriter& w = *ctx.data;
  w.rc(0);  // version
  ctx.text(head.text(3));
  w.bs(std::int16_t(flags));
  const double hmargin = head.real(40, 0.06), vmargin = head.real(41, 0.06);
  // The two spacings after the margins, as the samples carry them.
  const std::array<double, 6> margins{vmargin, hmargin, vmargin, hmargin, 0.18, 0.18};
  w.bl(101);  // the table-wide cell style's id, as in the samples
  ctx.ref(HP, 0);
  StyleCell table;
  table.margins = margins;
  write_style_cell(ctx, table, 0, kFillNone, 0xC1000000u, {}, false);
  w.bl(4);  // as the samples carry them
  w.bl(2);
  ctx.text("Table");
  w.bl(kCellStyles);
  const auto dxf_cells = dxf_cell_styles(s);
  for (std::int32_t id = 1; id <= kCellStyles; ++id) {
    const auto at = std::size_t(std::find(kCellStyleIds.begin(), kCellStyleIds.end(), id) - kCellStyleIds.begin());
    const View c(dxf_cells[at]);
    StyleCell cell;
    cell.margins = margins;
    cell.text_style = ctx.handle_of("STYLE", c.text(7, "Standard"));
    if (cell.text_style == 0) cell.text_style = ctx.handle_of("STYLE", "Standard");
    cell.height = c.real(140, id == 1 ? 0.25 : 0.18);
    cell.align = std::int32_t(c.integer(170, id == 3 ? 2 : 5));
    cell.data_type = std::int32_t(c.integer(90, 512));
    cell.unit_type = std::int32_t(c.integer(91, 0));
    cell.format = c.text(1);
    std::uint32_t fill = kFillNone, text_color = 0;
    if (!method_of(c.integer(62, 0), text_color)) return false;
    if (c.integer(283, 0) != 0) {
      if (!method_of(c.integer(63, 7), fill)) return false;
    } else if (c.integer(63, 7) != 7) {
      return false;  // a fill colour kept while the fill is off: the layout has one colour
    }
    std::array<std::uint32_t, kBorders> border_colors{};
    for (int k = 0; k < kBorders; ++k) {
      cell.borders[std::size_t(k)].weight = std::int32_t(c.integer(274 + k, -2));
      cell.borders[std::size_t(k)].invisible = c.integer(284 + k, 1) != 0 ? 0 : 1;
      if (!method_of(c.integer(64 + k, 0), border_colors[std::size_t(k)])) return false;
    }
    w.bl(id);
    write_style_cell(ctx, cell, kCellStyleMerge[std::size_t(id - 1)], fill, text_color, border_colors, true);
    w.bl(id);
    w.bl(kCellStyleTails[std::size_t(id - 1)]);
    ctx.text(kCellStyleNames[std::size_t(id - 1)]);
  }
  in.seek(in.all().size());
  return true;
}

bool decode_table_style(DecodeContext& ctx, std::vector<DxfPair>& v) {
  if (ctx.r2010_plus()) return decode_table_style_2010(ctx, v);
  BitReader& d = *ctx.data;
  Out o{v};
  o.marker("AcDbTableStyle");
  o.text(3, ctx.text());
  o.integer(70, d.bs());
  o.integer(71, d.bs());
  o.real(40, d.bd());
  o.real(41, d.bd());
  o.integer(280, d.b());
  o.integer(281, d.b());
  for (int i = 0; i < kCellStyles && ctx.ok(); ++i) {
    ctx.name_ref(v, 7, ctx.ref());
    o.real(140, d.bd());
    o.integer(170, d.bs());
    o.integer(62, color_index(read_table_color(ctx)));
    o.integer(63, color_index(read_table_color(ctx)));
    o.integer(283, d.b());
    std::vector<DxfPair> borders;
    Out b{borders};
    for (int k = 0; k < kBorders; ++k) {
      b.integer(274 + k, d.bs());
      b.integer(284 + k, d.b());
      b.integer(64 + k, color_index(read_table_color(ctx)));
    }
    // 2007 adds the cell's value type, unit type and format after the borders; DXF
    // lists them before.
    if (ctx.r2007_plus()) {
      o.integer(90, d.bl());
      o.integer(91, d.bl());
      o.text(1, ctx.text());
    }
    v.insert(v.end(), borders.begin(), borders.end());
  }
  return ctx.ok();
}

bool encode_table_style(EncodeContext& ctx, PairCursor& in) {
  if (ctx.r2010_plus()) return encode_table_style_2010(ctx, in);
  // A style read from DXF of 2010 or later has its version before the other groups.
  const View s = after_version(View(in.all()).sub("AcDbTableStyle"));
  BitWriter& w = *ctx.data;
  ctx.text(s.text(3));
  w.bs(std::int16_t(s.integer(70, 0)));
  w.bs(std::int16_t(s.integer(71, 0)));
  w.bd(s.real(40, 0.06));
  w.bd(s.real(41, 0.06));
  w.b(s.integer(280, 0) != 0);
  w.b(s.integer(281, 0) != 0);
  const auto cells = dxf_cell_styles(s);
  for (int i = 0; i < kCellStyles; ++i) {
    View c(cells[std::size_t(i)]);
    std::uint64_t style = ctx.handle_of("STYLE", c.text(7, "Standard"));
    if (style == 0) style = ctx.handle_of("STYLE", "Standard");
    ctx.ref(HP, style);
    w.bd(c.real(140, i == 0 ? 0.18 : 0.25));
    w.bs(std::int16_t(c.integer(170, i == 0 ? 2 : 5)));
    write_table_color(ctx, c.integer(62, 0));
    write_table_color(ctx, c.integer(63, 7));
    w.b(c.integer(283, 0) != 0);
    for (int k = 0; k < kBorders; ++k) {
      w.bs(std::int16_t(c.integer(274 + k, -2)));
      w.b(c.integer(284 + k, 1) != 0);
      write_table_color(ctx, c.integer(64 + k, 0));
    }
    if (ctx.r2007_plus()) {
      w.bl(std::int32_t(c.integer(90, 512)));
      w.bl(std::int32_t(c.integer(91, 0)));
      ctx.text(c.text(1));
    }
  }
  in.seek(in.all().size());
  return true;
}

// ---- DBCOLOR (a colour-book colour that entities refer to) ----

bool decode_db_color(DecodeContext& ctx, std::vector<DxfPair>& v) {
  Out o{v};
  // Its names are texts, of the string stream from 2007 on.
  DwgColor c = ctx.r2004_plus() ? read_named_color(ctx) : read_color(ctx);
  o.marker("AcDbColor");
  o.integer(62, color_index(c));
  if (std::int64_t rgb = color_rgb(c); rgb >= 0) o.integer(420, rgb);
  if (!c.name.empty()) o.text(430, color_name_text(c));
  return ctx.ok();
}

bool encode_db_color(EncodeContext& ctx, PairCursor& in) {
  View s = View(in.all()).sub("AcDbColor");
  DwgColor c = make_color(s.integer(62, 7), s.has(420) ? (s.integer(420) & 0xFFFFFF) : -1);
  set_color_name(c, s.text(430));
  if (!ctx.r2004_plus()) c = make_color(c.index);
  write_color(ctx, c);
  in.seek(in.all().size());
  return true;
}

}  // namespace

void add_style_codecs(std::vector<ObjectCodec>& list) {
  list.push_back({"MLEADERSTYLE", -1, false, &decode_mleader_style, &encode_mleader_style, nullptr});
  list.push_back({"TABLESTYLE", -1, false, &decode_table_style, &encode_table_style, nullptr});
  list.push_back({"DBCOLOR", -1, false, &decode_db_color, &encode_db_color, nullptr});
}

}  // namespace quodra::dwg::obj
