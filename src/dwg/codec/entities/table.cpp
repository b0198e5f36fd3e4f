// ACAD_TABLE (class-numbered): the block reference of the table's graphics, then its
// grid: column widths, row heights, each cell's content and overrides, and the
// table-wide overrides; from 2007 on each cell holds its content as a typed value, and
// from 2010 on the record holds the table's content structure, read into the same cell
// list. Forms whose layout the sample files do not show (attributes of block cells,
// text-style overrides, border overrides, values of other types, linked or field
// contents) keep the record undecoded. Tables of 2010 and later are written back in the
// content structure, from the cell list.
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>

#include "base/utf8.h"

#include "dwg/codec/entities/entity_fields.h"
#include "dwg/codec/hex_text.h"

namespace quodra::dwg::entities {

namespace {

// Cell override bits and the edges' groups: per edge a colour, a lineweight and a
// visibility, the edges in the order top, right, bottom, left.
constexpr std::uint32_t kCellAlign = 0x1, kCellFillNone = 0x2, kCellFill = 0x4, kCellColor = 0x8,
                        kCellTextStyle = 0x10, kCellHeight = 0x20;
constexpr std::uint32_t kCellKnown = 0x7FFFF & ~kCellTextStyle;
// DXF groups of each edge's colour, lineweight and visibility.
constexpr std::array<std::array<std::int32_t, 3>, 4> kEdgeCodes{{{69, 279, 289}, {65, 275, 285}, {66, 276, 286}, {68, 278, 288}}};
// The order DXF lists the edges in: right, bottom, left, top.
constexpr std::array<int, 4> kEdgeDxfOrder{1, 2, 3, 0};

// Table-wide override bits with plain values: margins and the three row kinds' text heights.
constexpr std::uint32_t kTableHMargin = 0x8, kTableVMargin = 0x10, kTableHeights = 0x700000;
constexpr std::uint32_t kTableKnown = kTableHMargin | kTableVMargin | kTableHeights;
// The file keeps the three row kinds' heights in another order than DXF lists them:
// the sample's one differing height is first in the file and second in DXF. The
// samples do not tell the other two apart; this order is one that fits.
constexpr std::array<int, 3> kRowHeightDxfOrder{2, 0, 1};

// A cell's override bits: the 16-bit group's (DXF of 2007 and later: the whole set in 91),
// and the bit of each override group given, since writers that leave the bits out still
// give the groups.
std::uint32_t cell_override_bits(const PairView& c) {
  std::uint32_t over = c.has(177) ? std::uint32_t(c.integer(177)) & 0xFFFF : std::uint32_t(c.integer(91));
  if (c.has(170)) over |= kCellAlign;
  if (c.has(283)) over |= kCellFillNone;
  if (c.has(63)) over |= kCellFill;
  if (c.has(64)) over |= kCellColor;
  if (c.has(140)) over |= kCellHeight;
  for (int e = 0; e < 4; ++e) {
    const auto& codes = kEdgeCodes[std::size_t(e)];
    if (c.has(codes[0])) over |= 0x40u << e;
    if (c.has(codes[1])) over |= 0x400u << e;
    if (c.has(codes[2])) over |= 0x4000u << e;
  }
  return over;
}

// A colour stored with its method byte; the ones DXF keeps as a colour number.
bool color_number(const DwgColor& c, std::int64_t& out) {
  if (!c.name.empty() || !c.book_name.empty()) return false;
  if (!c.has_rgb) {
    out = c.index;
    return true;
  }
  switch (c.rgb_value >> 24) {
    case 0xC0: out = 256; return true;
    case 0xC1: out = 0; return true;
    case 0xC3: out = c.rgb_value & 0xFF; return true;
    default: return false;
  }
}

DwgColor color_of(std::int64_t number) {
  DwgColor c;
  c.index = std::int16_t(number < 0 || number > 256 ? 256 : number);
  return c;
}

struct CellOverrides {
  std::int16_t align = 0;
  bool fill_none = false;
  std::int64_t fill = 0, color = 0;
  double height = 0;
  std::array<std::int64_t, 4> edge_color{}, edge_weight{}, edge_visible{};
};

// A cell's override groups in DXF order. From 2007 on the whole bit set is in its group,
// and DXF leaves out the visibility of a visible edge (`omit_visible_edges`).
void emit_cell_overrides(PairOut& g, std::uint32_t over, const CellOverrides& o, bool omit_visible_edges) {
  if (over & kCellAlign) g.integer(170, o.align);
  if (over & kCellFill) g.integer(63, o.fill);
  if (over & kCellColor) g.integer(64, o.color);
  if (over & kCellFillNone) g.integer(283, o.fill_none ? 1 : 0);
  if (over & kCellHeight) g.real(140, o.height);
  for (int e : kEdgeDxfOrder) {
    const auto k = std::size_t(e);
    if (over & (0x400u << e)) g.integer(kEdgeCodes[k][1], o.edge_weight[k]);
    if (over & (0x40u << e)) g.integer(kEdgeCodes[k][0], o.edge_color[k]);
    if ((over & (0x4000u << e)) && !(omit_visible_edges && o.edge_visible[k] == 0))
      g.integer(kEdgeCodes[k][2], o.edge_visible[k]);
  }
}

// A cell's value (2007 and later): flags, data type, the data of that type, unit type,
// format and the value as text. DXF writes it between "301 CELL_VALUE" and
// "304 ACVALUE_END".
enum ValueType : std::int32_t { kValueLong = 1, kValueDouble = 2, kValueString = 4, kValueDate = 8,
                                kValuePoint2 = 16, kValuePoint3 = 32 };
constexpr std::uint32_t kValueEmpty = 0x1;

// A value's text is stored as its byte count and UTF-16LE units with a terminating NUL.
std::string utf8_of_utf16(std::string_view bytes) {
  std::string out;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char32_t u = char32_t(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
    if (u == 0) break;
    if (u >= 0xD800 && u < 0xDC00 && i + 3 < bytes.size()) {
      const char32_t low =
          char32_t(static_cast<unsigned char>(bytes[i + 2]) | static_cast<unsigned char>(bytes[i + 3]) << 8);
      if (low >= 0xDC00 && low < 0xE000) {
        base::append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    base::append_utf8(out, u);  // a lone surrogate becomes U+FFFD
  }
  return out;
}

std::string utf16_of_utf8(std::string_view s) {
  std::string out;
  auto unit = [&](char32_t u) {
    out.push_back(char(u & 0xFF));
    out.push_back(char(u >> 8));
  };
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    char32_t cp = 0xFFFD;
    if (len == 0 || i + std::size_t(len) > s.size()) {
      i += 1;
    } else {
      cp = len == 1 ? c : char32_t(c & (0x7F >> len));
      for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + std::size_t(k)]) & 0x3F);
      i += std::size_t(len);
    }
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
      unit(0xD800 + ((cp - 0x10000) >> 10));
      unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      unit(cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000) ? 0xFFFD : cp);
    }
  }
  unit(0);
  return out;
}

// A text in 2 pairs of at most 250 bytes (cut between characters) and a last 1 pair.
void chunked_text(PairOut& g, std::string_view s) {
  while (s.size() > 250) {
    std::size_t cut = 250;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
    if (cut == 0) cut = 250;
    g.text(2, s.substr(0, cut));
    s.remove_prefix(cut);
  }
  g.text(1, s);
}

// Reads a value from its flags on and appends its pairs from "301 CELL_VALUE" to
// "304 ACVALUE_END"; false for a type whose layout is not known.
bool decode_value_body(DecodeContext& ctx, PairOut& g) {
  BitReader& r = *ctx.data;
  const std::uint32_t flags = std::uint32_t(r.bl());
  const std::int32_t type = r.bl();
  g.text(301, "CELL_VALUE");
  g.integer(93, flags);
  g.integer(90, type);
  if (!(flags & kValueEmpty)) {
    switch (type) {
      case kValueLong: g.integer(91, r.bl()); break;
      case kValueDouble: g.real(140, r.bd()); break;
      case kValueString:
      case kValueDate:
      case kValuePoint2:
      case kValuePoint3: {
        const std::int32_t n = r.bl();
        if (n < 0 || !fits(r, n, 8)) return false;
        const std::string bytes = r.bytes(std::size_t(n));
        if (type == kValueString) {
          chunked_text(g, utf8_of_utf16(bytes));
        } else if (type == kValueDate) {
          static constexpr char kHex[] = "0123456789ABCDEF";
          std::string hex;
          for (unsigned char b : bytes) {
            hex += kHex[b >> 4];
            hex += kHex[b & 15];
          }
          g.integer(92, n);
          g.v.push_back(dxf::DxfPair::raw(310, hex));
        } else {
          const std::size_t dims = type == kValuePoint2 ? 2 : 3;
          if (bytes.size() != 8 * dims) return false;
          Vec3 p;
          double* c[3] = {&p.x, &p.y, &p.z};
          for (std::size_t k = 0; k < dims; ++k) std::memcpy(c[k], bytes.data() + 8 * k, 8);
          if (dims == 2) g.point2(11, p.x, p.y);
          else g.point(11, p);
        }
        break;
      }
      default: return false;
    }
  }
  g.integer(94, r.bl());
  g.text(300, ctx.text());
  g.text(302, ctx.text());
  g.text(304, "ACVALUE_END");
  return true;
}

// A 2007 cell's value: a 32-bit group DXF keeps in 92, then the value.
bool decode_value(DecodeContext& ctx, PairOut& g) {
  g.integer(92, ctx.data->bl());
  return decode_value_body(ctx, g);
}

// The block reference part of a table: where and how its block is placed.
struct Placement {
  Vec3 insertion, scale{1, 1, 1};
  double rotation = 0;
  Vec3 extrusion{0, 0, 1};
};

void emit_placement(DecodeContext& ctx, std::vector<dxf::DxfPair>& v, const Placement& at, std::uint64_t block) {
  PairOut o{v};
  o.marker("AcDbBlockReference");
  ctx.name_ref(v, 2, block);
  o.point(10, at.insertion);
  if (!(at.scale == Vec3{1, 1, 1})) {
    o.real(41, at.scale.x);
    o.real(42, at.scale.y);
    o.real(43, at.scale.z);
  }
  if (at.rotation != 0.0) o.degrees(50, at.rotation);
  o.extrusion(at.extrusion);
}

// From 2010 on the record holds the table's content itself: columns and rows, each row
// its cells, each cell its contents and a cell style; rows, columns and the table have
// cell styles of their own. DXF keeps the older cell list, so the reader turns the
// content into it: a style's overrides become the cell's override groups.

// How a content is shown: its overridden properties (`over`) and their values.
struct ContentFormat {
  std::uint32_t over = 0, flags = 0;
  std::int32_t align = 0;
  double rotation = 0, scale = 1, height = 0;
  DwgColor color;
};
// Bits of a format's (and a cell style's) overridden properties.
constexpr std::uint32_t kFormatDataType = 0x1, kFormatAlign = 0x10, kFormatColor = 0x20, kFormatHeight = 0x80,
                        kStyleBackground = 0x200, kStyleMarginLeft = 0x400, kStyleMarginTop = 0x800;
// A format's property flag: a block scaled to fit its cell.
constexpr std::uint32_t kFormatAutoScale = 0x100;

struct Border {
  std::int32_t edge = 0;
  std::uint32_t over = 0;
  DwgColor color;
  std::int32_t weight = 0, invisible = 0;
};
// Bits of a border's overridden properties.
constexpr std::uint32_t kBorderColor = 0x2, kBorderWeight = 0x4, kBorderVisibility = 0x10;
// The border edges DXF keeps (top, right, bottom, left) among a style's six; the
// inside lines have no group there.
constexpr std::array<std::int32_t, 4> kBorderEdges{1, 32, 4, 8};

struct CellStyle {
  bool present = false;
  std::uint32_t over = 0;
  DwgColor background;
  ContentFormat format;
  std::array<double, 6> margins{};  // vertical, horizontal, bottom, right, spacings
  std::vector<Border> borders;
};


void read_format(DecodeContext& ctx, ContentFormat& f) {
  BitReader& r = *ctx.data;
  f.over = std::uint32_t(r.bl());
  f.flags = std::uint32_t(r.bl());
  r.bl();  // value data type
  r.bl();  // value unit type
  ctx.text();  // value format
  f.rotation = r.bd();
  f.scale = r.bd();
  f.align = r.bl();
  f.color = read_named_color(ctx);
  ctx.ref();  // text style
  f.height = r.bd();
}

bool read_cell_style(DecodeContext& ctx, CellStyle& s) {
  BitReader& r = *ctx.data;
  r.bl();  // style kind: cell, row, column, table
  if (r.bs() == 0) return !r.failed();
  s.present = true;
  s.over = std::uint32_t(r.bl());
  r.bl();  // merge flags
  s.background = read_named_color(ctx);
  r.bl();  // content layout
  read_format(ctx, s.format);
  if (r.bs() & 1)
    for (double& m : s.margins) m = r.bd();
  const std::int32_t n = r.bl();
  // A border takes at least five integers, a colour and a real.
  if (n < 0 || n > 6 || !fits(r, n, 24)) return false;
  for (std::int32_t i = 0; i < n; ++i) {
    Border b;
    b.edge = r.bl();
    b.over = std::uint32_t(r.bl());
    r.bl();  // border type
    b.color = read_named_color(ctx);
    b.weight = r.bl();
    ctx.ref();  // linetype
    b.invisible = r.bl();
    r.bd();  // double line spacing
    s.borders.push_back(b);
  }
  return !r.failed();
}

// Named values kept with a cell, row, column or table; not part of DXF's cell list.
bool skip_custom_items(DecodeContext& ctx) {
  BitReader& r = *ctx.data;
  const std::int32_t n = r.bl();
  if (n < 0 || !fits(r, n, 6)) return false;
  std::vector<dxf::DxfPair> ignored;
  PairOut g{ignored};
  for (std::int32_t i = 0; i < n; ++i) {
    ctx.text();
    if (!decode_value_body(ctx, g)) return false;
  }
  return !r.failed();
}

struct ContentCell {
  std::vector<dxf::DxfPair> value;  // "301 CELL_VALUE" … "304 ACVALUE_END"
  bool block = false;
  std::uint64_t block_handle = 0;
  bool has_format = false;
  ContentFormat format;
  CellStyle style;
};

bool read_content_cell(DecodeContext& ctx, ContentCell& c) {
  BitReader& r = *ctx.data;
  r.bl();      // state
  ctx.text();  // tooltip
  r.bl();      // custom data
  if (!skip_custom_items(ctx)) return false;
  if (r.bl() != 0) return false;  // linked to outside data: not in the samples
  ctx.ref();
  // DXF's cell list holds one content per cell.
  const std::int32_t contents = r.bl();
  if (contents < 0 || contents > 1) return false;
  if (contents == 1) {
    const std::int32_t kind = r.bl();
    PairOut g{c.value};
    if (kind == 1) {
      if (!decode_value_body(ctx, g)) return false;
    } else if (kind == 4) {
      c.block = true;
      c.block_handle = ctx.ref();
    } else {
      return false;  // a field, or a kind the samples do not show
    }
    if (r.bl() != 0) return false;  // attribute values of a block
    c.has_format = r.bs() != 0;
    if (c.has_format) read_format(ctx, c.format);
  }
  if (!read_cell_style(ctx, c.style)) return false;
  r.bl();
  if (r.bl() != 0) {  // the cell's laid-out geometry, which DXF derives
    r.bl();
    r.bd();
    r.bd();
    const std::int32_t n = r.bl();
    if (n < 0 || !fits(r, n, 22)) return false;
    for (std::int32_t i = 0; i < n; ++i) {
      for (int k = 0; k < 10; ++k) r.bd();
      r.bl();
    }
  }
  return !r.failed();
}

struct ContentRow {
  std::vector<ContentCell> cells;
  CellStyle style;
  std::int32_t kind = 0;  // 1 title, 2 header, 3 data
  double height = 0;
};

struct MergedRange {
  std::int32_t top = 0, left = 0, bottom = 0, right = 0;
};

// What the merged ranges make of one cell: every cell of a range is merged; its anchor
// (top, left) carries the range's spans and the cells it covers spans of 0.
struct CellMerge {
  std::int32_t span_cols = 1, span_rows = 1;
  bool merged = false;
};

// The ranges as the table can hold them: cut at its last row and column, inverted and
// single-cell ranges dropped, at most one range per cell (and 65,536) looked at, and
// the cells they cover taken from the drawing's budget, so that a damaged record cannot
// ask for unbounded work. A range the budget no longer covers is dropped.
std::vector<CellMerge> cell_merges(std::span<const MergedRange> ranges, std::int32_t rows, std::int32_t cols,
                                   std::uint64_t& budget) {
  const std::uint64_t cells = std::uint64_t(rows) * std::uint64_t(cols);
  std::vector<CellMerge> out(static_cast<std::size_t>(cells));
  const std::size_t used = std::size_t(std::min<std::uint64_t>({ranges.size(), cells, 65536}));
  for (const MergedRange& m : ranges.first(used)) {
    const std::int64_t top = m.top, left = m.left;
    const std::int64_t bottom = std::min<std::int64_t>(m.bottom, rows - 1);
    const std::int64_t right = std::min<std::int64_t>(m.right, cols - 1);
    if (bottom < top || right < left || (bottom == top && right == left)) continue;
    // Both spans are below 2^33, so their product stays within 64 bits.
    const std::uint64_t span_rows = std::uint64_t(bottom - top + 1), span_cols = std::uint64_t(right - left + 1);
    const std::uint64_t count = span_rows * span_cols;
    if (count > budget) continue;
    budget -= count;
    for (std::int64_t i = std::max<std::int64_t>(top, 0); i <= bottom; ++i)
      for (std::int64_t j = std::max<std::int64_t>(left, 0); j <= right; ++j) {
        CellMerge& c = out[std::size_t(i * cols + j)];
        c.merged = true;
        const bool anchor = i == top && j == left;
        c.span_cols = anchor ? std::int32_t(std::min<std::uint64_t>(span_cols, 2147483647)) : 0;
        c.span_rows = anchor ? std::int32_t(std::min<std::uint64_t>(span_rows, 2147483647)) : 0;
      }
  }
  return out;
}

bool decode_table_content(DecodeContext& ctx, std::vector<dxf::DxfPair>& v, const Placement& at) {
  BitReader& r = *ctx.data;
  const std::uint64_t block = ctx.ref();
  if (r.b()) return false;  // attributes
  r.rc();
  r.bl();
  r.b();
  if (ctx.r2013_plus()) r.b();
  ctx.text();  // content name
  ctx.text();  // and description
  const std::int32_t cols = r.bl();
  // A column takes at least its integers, style and width.
  if (cols < 0 || !fits(r, cols, 12)) return false;
  std::vector<double> widths;
  for (std::int32_t i = 0; i < cols && !r.failed(); ++i) {
    ctx.text();
    r.bl();
    if (!skip_custom_items(ctx)) return false;
    CellStyle style;
    if (!read_cell_style(ctx, style)) return false;
    r.bl();
    widths.push_back(r.bd());
  }
  const std::int32_t rows = r.bl();
  if (rows < 0 || !fits(r, rows, 12)) return false;
  // A cell takes at least its state, items, contents, style and geometry flags.
  if (!fits(r, std::int64_t(rows) * cols, 30)) return false;
  std::vector<ContentRow> grid(static_cast<std::size_t>(rows));
  for (auto& row : grid) {
    if (r.bl() != cols) return false;
    row.cells.resize(std::size_t(cols));
    for (auto& cell : row.cells)
      if (!read_content_cell(ctx, cell)) return false;
    r.bl();
    if (!skip_custom_items(ctx) || !read_cell_style(ctx, row.style)) return false;
    row.kind = r.bl();
    row.height = r.bd();
  }
  r.bl();
  CellStyle table_style;
  if (!read_cell_style(ctx, table_style)) return false;
  const std::int32_t merged_count = r.bl();
  if (merged_count < 0 || !fits(r, merged_count, 8)) return false;
  std::vector<MergedRange> merged;
  for (std::int32_t i = 0; i < merged_count; ++i) {
    MergedRange m;
    m.top = r.bl();
    m.left = r.bl();
    m.bottom = r.bl();
    m.right = r.bl();
    merged.push_back(m);
  }
  r.bs();
  const Vec3 dir = r.point3bd();
  for (int k = 0; k < 7; ++k) r.bl();
  // The layout read must end where the record's data ends; anything else is a form
  // the samples do not show.
  if (r.failed() || r.position() != r.end()) return false;
  ctx.ref();
  const std::uint64_t style = ctx.ref();
  if (!ctx.ok()) return false;

  std::uint64_t own_budget = kMergedCellBudget;
  const std::vector<CellMerge> merges =
      cell_merges(merged, rows, cols, ctx.merged_cell_budget ? *ctx.merged_cell_budget : own_budget);
  std::vector<dxf::DxfPair> cells;
  PairOut g{cells};
  for (std::int32_t i = 0; i < rows; ++i) {
    const ContentRow& row = grid[std::size_t(i)];
    for (std::int32_t j = 0; j < cols; ++j) {
      const ContentCell& c = row.cells[std::size_t(j)];
      const ContentFormat* format = c.has_format ? &c.format : nullptr;
      const CellStyle& cs = c.style;
      const CellMerge& merge = merges[std::size_t(i) * std::size_t(cols) + std::size_t(j)];
      const std::int32_t span_cols = merge.span_cols, span_rows = merge.span_rows;
      const bool merged_cell = merge.merged;
      std::uint32_t over = 0;
      std::uint8_t edges = 0;
      CellOverrides o;
      if (format && (format->over & kFormatAlign)) {
        over |= kCellAlign;
        o.align = std::int16_t(format->align);
      } else if (cs.present && (cs.over & kFormatAlign)) {
        over |= kCellAlign;
        o.align = std::int16_t(cs.format.align);
      }
      if (cs.present && (cs.over & kStyleBackground)) {
        over |= kCellFillNone;
        o.fill_none = cs.background.has_rgb && (cs.background.rgb_value >> 24) == 0xC8;
        if (!o.fill_none) {
          if (!color_number(cs.background, o.fill)) return false;
          over |= kCellFill;
        }
      }
      if (format && (format->over & kFormatColor)) {
        if (!color_number(format->color, o.color)) return false;
        over |= kCellColor;
      }
      // The text height the cell shows: its content's, its own style's, its row's.
      const ContentFormat* height = format && (format->over & kFormatHeight) ? format
                                    : cs.present && (cs.over & kFormatHeight) ? &cs.format
                                    : row.style.present && (row.style.over & kFormatHeight) ? &row.style.format
                                                                                            : nullptr;
      if (height) {
        over |= kCellHeight;
        o.height = height->height;
      }
      if (format && (format->over & kFormatDataType)) over |= 0x40000;
      for (const Border& b : cs.borders) {
        const auto* at_edge = std::find(kBorderEdges.begin(), kBorderEdges.end(), b.edge);
        if (at_edge == kBorderEdges.end() || !(b.over & kBorderColor)) continue;
        const auto e = std::size_t(at_edge - kBorderEdges.begin());
        edges |= std::uint8_t(1u << e);
        if (!color_number(b.color, o.edge_color[e])) return false;
        over |= 0x40u << e;
        if (b.over & kBorderWeight) {
          over |= 0x400u << e;
          o.edge_weight[e] = b.weight;
        }
        if (b.over & kBorderVisibility) {
          over |= 0x4000u << e;
          o.edge_visible[e] = b.invisible;
        }
      }
      g.integer(171, c.block ? 2 : 1);
      g.integer(172, edges);
      g.integer(173, merged_cell ? 1 : 0);
      g.integer(174, c.block && format && (format->flags & kFormatAutoScale) ? 1 : 0);
      g.integer(175, span_cols);
      g.integer(176, span_rows);
      g.integer(91, std::int32_t(over));
      g.integer(178, 0);
      g.degrees(145, format ? format->rotation : 0.0);
      if (c.block) {
        g.handle(340, c.block_handle);
        g.real(144, format ? format->scale : 1.0);
        g.integer(179, 0);
      }
      emit_cell_overrides(g, over, o, true);
      g.integer(92, 0);
      if (!c.value.empty()) {
        cells.insert(cells.end(), c.value.begin(), c.value.end());
      } else {
        // A block cell, or a cell without content: DXF gives it an empty value.
        g.text(301, "CELL_VALUE");
        g.integer(93, c.block ? 1 : 7);
        g.integer(90, c.block ? kValueString : 0);
        g.integer(94, 0);
        g.text(300, "");
        g.text(302, "");
        g.text(304, "ACVALUE_END");
      }
    }
  }

  // Table-wide overrides: the table style's margins, each row kind's text height.
  std::uint32_t table_over = 0;
  if (table_style.present && (table_style.over & kStyleMarginLeft)) table_over |= kTableHMargin;
  if (table_style.present && (table_style.over & kStyleMarginTop)) table_over |= kTableVMargin;
  std::array<double, 3> kind_heights{};
  for (const ContentRow& row : grid) {
    if (row.kind < 1 || row.kind > 3 || !row.style.present || !(row.style.over & kFormatHeight)) continue;
    const auto k = std::size_t(row.kind - 1);
    if (table_over & (0x100000u << k)) continue;
    table_over |= 0x100000u << k;
    kind_heights[k] = row.style.format.height;
  }
  emit_placement(ctx, v, at, block);
  PairOut o{v};
  o.marker("AcDbTable");
  o.integer(280, 0);
  o.handle(342, style);
  o.handle(343, block);
  o.point(11, dir);
  o.integer(90, 22);  // DXF's value flag; the content has no such field
  o.integer(91, rows);
  o.integer(92, cols);
  o.integer(93, table_over);
  o.integer(94, 0);
  o.integer(95, 0);
  o.integer(96, 0);
  if (table_over & kTableHMargin) o.real(40, table_style.margins[1]);
  if (table_over & kTableVMargin) o.real(41, table_style.margins[0]);
  for (int k : kRowHeightDxfOrder)
    if (table_over & (0x100000u << k)) o.real(140, kind_heights[std::size_t(k)]);
  for (const ContentRow& row : grid) o.real(141, row.height);
  for (double w : widths) o.real(142, w);
  v.insert(v.end(), cells.begin(), cells.end());
  return true;
}

bool decode_table(DecodeContext& ctx, std::vector<dxf::DxfPair>& v) {
  BitReader& r = *ctx.data;
  Vec3 ins = r.point3bd();
  Vec3 scale{1, 1, 1};
  switch (r.bb()) {
    case 3: break;
    case 1:
      scale.y = r.dd(1.0);
      scale.z = r.dd(1.0);
      break;
    case 2: scale.x = scale.y = scale.z = r.rd(); break;
    default:
      scale.x = r.rd();
      scale.y = r.dd(scale.x);
      scale.z = r.dd(scale.x);
      break;
  }
  double rotation = r.bd();
  Vec3 ex = r.point3bd();
  if (ctx.r2010_plus()) return decode_table_content(ctx, v, Placement{ins, scale, rotation, ex});
  // Attributes keep the record undecoded.
  if (r.b()) return false;
  std::int16_t value_flag = r.bs();
  Vec3 dir = r.point3bd();
  std::int32_t cols = r.bl(), rows = r.bl();
  if (cols < 0 || rows < 0 || !fits(r, cols, 2) || !fits(r, rows, 2)) return false;
  std::vector<double> widths, heights;
  for (std::int32_t i = 0; i < cols; ++i) widths.push_back(r.bd());
  for (std::int32_t i = 0; i < rows; ++i) heights.push_back(r.bd());
  const std::int64_t cells = std::int64_t(rows) * cols;
  // A cell takes at least its type, flags, spans, rotation and override bit.
  if (!fits(r, cells, 18)) return false;
  std::vector<dxf::DxfPair> grid;
  PairOut g{grid};
  std::vector<bool> block_cells;
  for (std::int64_t c = 0; c < cells && !r.failed(); ++c) {
    std::int16_t type = r.bs();
    std::uint8_t flags = r.rc();
    bool merged = r.b(), autofit = r.b();
    std::int32_t span_cols = r.bl(), span_rows = r.bl();
    double cell_rotation = r.bd();
    std::string text;
    double block_scale = 1;
    if (type == 1) {
      if (!ctx.r2007_plus()) text = ctx.text();  // from 2007 on the text is the cell's value
    } else if (type == 2) {
      block_scale = r.bd();
      if (r.b()) return false;  // attribute values of a block cell
    } else {
      return false;
    }
    std::uint32_t over = 0;
    std::uint8_t virtual_edge = 0;
    CellOverrides o;
    if (r.b()) {
      over = std::uint32_t(r.bl());
      virtual_edge = r.rc();
      if (over & ~kCellKnown) return false;
      if (over & kCellAlign) o.align = r.bs();
      if (over & kCellFillNone) o.fill_none = r.b();
      if ((over & kCellFill) && !color_number(r.cmc(true), o.fill)) return false;
      if ((over & kCellColor) && !color_number(r.cmc(true), o.color)) return false;
      if (over & kCellHeight) o.height = r.bd();
      for (int e = 0; e < 4; ++e) {
        if ((over & (0x40u << e)) && !color_number(r.cmc(true), o.edge_color[std::size_t(e)])) return false;
        if (over & (0x400u << e)) o.edge_weight[std::size_t(e)] = r.bs();
        if (over & (0x4000u << e)) o.edge_visible[std::size_t(e)] = r.bs();
      }
    }
    g.integer(171, type);
    g.integer(172, flags);
    g.integer(173, merged ? 1 : 0);
    g.integer(174, autofit ? 1 : 0);
    g.integer(175, span_cols);
    g.integer(176, span_rows);
    // DXF holds the override bits in a 16-bit group; the visibility bits of the bottom
    // and left edges above it are told by their own groups.
    if (ctx.r2007_plus()) g.integer(91, std::int32_t(over));
    else g.integer(177, std::int16_t(std::uint16_t(over & 0xFFFF)));
    g.integer(178, virtual_edge);
    g.degrees(145, cell_rotation);
    block_cells.push_back(type == 2);
    if (type == 1) {
      if (!ctx.r2007_plus()) chunked_text(g, text);
    } else {
      g.handle(340, 0);  // the block record, from the handle stream below
      g.real(144, block_scale);
      g.integer(179, 0);
    }
    emit_cell_overrides(g, over, o, ctx.r2007_plus());
    if (ctx.r2007_plus() && !decode_value(ctx, g)) return false;
  }
  std::uint32_t table_over = 0;
  double hmargin = 0, vmargin = 0;
  std::array<double, 3> row_heights{};
  if (r.b()) {
    table_over = std::uint32_t(r.bl());
    if (table_over & ~kTableKnown) return false;
    if (table_over & kTableHMargin) hmargin = r.bd();
    if (table_over & kTableVMargin) vmargin = r.bd();
    for (int k = 0; k < 3; ++k)
      if (table_over & (0x100000u << k)) row_heights[std::size_t(k)] = r.bd();
  }
  for (int k = 0; k < 3; ++k)
    if (r.b()) return false;  // border colour, lineweight and visibility overrides
  const std::uint64_t block = ctx.ref();
  const std::uint64_t style = ctx.ref();
  // One reference per cell: a block cell's block record; text cells hold none here.
  std::vector<std::uint64_t> cell_blocks;
  for (bool is_block : block_cells) {
    const std::uint64_t h = ctx.ref();
    if (is_block) cell_blocks.push_back(h);
    else if (h != 0) return false;
  }
  std::size_t next_block = 0;
  for (auto& p : grid)
    if (p.code == 340 && next_block < cell_blocks.size()) p = handle_pair(340, cell_blocks[next_block++]);
  if (!ctx.ok()) return false;
  emit_placement(ctx, v, Placement{ins, scale, rotation, ex}, block);
  PairOut o{v};
  o.marker("AcDbTable");
  o.handle(342, style);
  o.handle(343, block);
  o.point(11, dir);
  o.integer(90, value_flag);
  o.integer(91, rows);
  o.integer(92, cols);
  o.integer(93, table_over);
  o.integer(94, 0);
  o.integer(95, 0);
  o.integer(96, 0);
  if (table_over & kTableHMargin) o.real(40, hmargin);
  if (table_over & kTableVMargin) o.real(41, vmargin);
  for (int k : kRowHeightDxfOrder)
    if (table_over & (0x100000u << k)) o.real(140, row_heights[std::size_t(k)]);
  for (double h : heights) o.real(141, h);
  for (double w : widths) o.real(142, w);
  v.insert(v.end(), grid.begin(), grid.end());
  return true;
}

// The table's pairs split at each cell (each starts at its 171 pair).
struct TablePairs {
  std::span<const dxf::DxfPair> head;
  std::vector<std::span<const dxf::DxfPair>> cells;
};

TablePairs split_cells(std::span<const dxf::DxfPair> s) {
  TablePairs t;
  std::size_t i = 0;
  while (i < s.size() && s[i].code != 171) ++i;
  t.head = s.first(i);
  while (i < s.size()) {
    std::size_t j = i + 1;
    while (j < s.size() && s[j].code != 171) ++j;
    t.cells.push_back(s.subspan(i, j - i));
    i = j;
  }
  return t;
}

// A cell's pairs: its own (up to the value), and its value's from "301 CELL_VALUE" on;
// the 92 right before the marker belongs to the value. Cells of older DXF have no value.
struct CellPairs {
  std::span<const dxf::DxfPair> own, value;
  std::int64_t extended = 0;
};

CellPairs split_value(std::span<const dxf::DxfPair> cell) {
  CellPairs c{cell, {}};
  for (std::size_t i = 0; i < cell.size(); ++i) {
    if (cell[i].code != 301) continue;
    std::size_t own_end = i;
    if (i > 0 && cell[i - 1].code == 92) {
      c.extended = dxf::pair_value_as_int(cell[i - 1]);
      own_end = i - 1;
    }
    c.own = cell.first(own_end);
    c.value = cell.subspan(i);
    break;
  }
  return c;
}

// Writes a cell's value from its value pairs; a cell without them (DXF before 2007, or
// our writer's) holds its text, or nothing, or a block.
bool encode_value_body(EncodeContext& ctx, const CellPairs& cell, std::int64_t cell_type, const std::string& text) {
  BitWriter& w = *ctx.data;
  if (cell.value.empty()) {
    const bool empty = cell_type == 1 && text.empty();
    w.bl(cell_type == 2 ? 1 : empty ? 7 : 6);
    w.bl(empty ? 0 : kValueString);
    if (cell_type == 1 && !empty) {
      const std::string bytes = utf16_of_utf8(text);
      w.bl(std::int32_t(bytes.size()));
      for (char b : bytes) w.rc(std::uint8_t(b));
    }
    w.bl(0);
    ctx.text("");
    ctx.text(cell_type == 1 ? text : std::string());
    return true;
  }
  PairView v(cell.value);
  const std::uint32_t flags = std::uint32_t(v.integer(93, 7));
  const std::int64_t type = v.integer(90, 0);
  w.bl(std::int32_t(flags));
  w.bl(std::int32_t(type));
  if (!(flags & kValueEmpty)) {
    switch (type) {
      case kValueLong: w.bl(std::int32_t(v.integer(91))); break;
      case kValueDouble: w.bd(v.real(140)); break;
      case kValueString: {
        std::string s;
        for (const auto& p : cell.value)
          if (p.code == 1 || p.code == 2) s += pair_string(p);
        const std::string bytes = utf16_of_utf8(s);
        w.bl(std::int32_t(bytes.size()));
        for (char b : bytes) w.rc(std::uint8_t(b));
        break;
      }
      case kValueDate: {
        std::string bytes;
        for (const auto& p : cell.value) {
          if (p.code != 310) continue;
          const std::string hex = pair_string(p);
          for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
            const int hi = hex_digit(hex[i]), lo = hex_digit(hex[i + 1]);
            if (hi < 0 || lo < 0) return false;
            bytes.push_back(char(hi << 4 | lo));
          }
        }
        w.bl(std::int32_t(bytes.size()));
        for (char b : bytes) w.rc(std::uint8_t(b));
        break;
      }
      case kValuePoint2:
      case kValuePoint3: {
        const Vec3 p = v.point(11);
        const double c[3] = {p.x, p.y, p.z};
        const int dims = type == kValuePoint2 ? 2 : 3;
        w.bl(8 * dims);
        for (int k = 0; k < dims; ++k) {
          std::uint8_t b[8];
          std::memcpy(b, &c[k], 8);
          for (std::uint8_t x : b) w.rc(x);
        }
        break;
      }
      default: return false;
    }
  }
  w.bl(std::int32_t(v.integer(94)));
  ctx.text(v.text(300));
  ctx.text(v.text(302));
  return true;
}

bool encode_value(EncodeContext& ctx, const CellPairs& cell, std::int64_t cell_type, const std::string& text) {
  ctx.data->bl(std::int32_t(cell.extended));
  return encode_value_body(ctx, cell, cell_type, text);
}

// Writing the content structure of 2010 and later from DXF's cell list: the inverse of
// decode_table_content. The reader derives the cell list from formats and cell styles,
// so each group is put where the reader takes it from: a cell's own properties in its
// content's format (or its cell style when it has no content), fill and borders in its
// cell style, a row kind's text height in the style of a row of that kind. A cell list
// no such structure reads back as is refused, and the table left out.

// Override bits of a cell the content structure can carry.
constexpr std::uint32_t kCellDataType = 0x40000;
constexpr std::uint32_t kContentCellKnown =
    kCellAlign | kCellFillNone | kCellFill | kCellColor | kCellHeight | 0x3C0 | 0x3C00 | 0x3C000 | kCellDataType;

// A colour number as a colour with its method byte (ByLayer, ByBlock or an index).
bool color_with_method(std::int64_t number, DwgColor& c) {
  if (number < 0 || number > 256) return false;
  c = DwgColor{};
  c.index = std::int16_t(number);
  c.rgb_value = number == 256 ? 0xC0000000u : number == 0 ? 0xC1000000u : 0xC3000000u | std::uint32_t(number);
  c.has_rgb = true;
  return true;
}

void write_format(EncodeContext& ctx, const ContentFormat& f) {
  BitWriter& w = *ctx.data;
  w.bl(std::int32_t(f.over));
  w.bl(std::int32_t(f.flags));
  w.bl(0);  // value data type
  w.bl(0);  // value unit type
  ctx.text("");  // value format
  w.bd(f.rotation);
  w.bd(f.scale);
  w.bl(f.align);
  write_named_color(ctx, f.color);
  ctx.ref(RefKind::HardPointer, 0);  // text style: the cell style's
  w.bd(f.height);
}

void write_cell_style(EncodeContext& ctx, std::int32_t kind, const CellStyle& s) {
  BitWriter& w = *ctx.data;
  w.bl(kind);
  w.bs(s.present ? 1 : 0);
  if (!s.present) return;
  w.bl(std::int32_t(s.over));
  w.bl(0);  // merge flags
  write_named_color(ctx, s.background);
  w.bl(1);  // content layout: flow, as the samples carry
  write_format(ctx, s.format);
  const bool margins = s.over & (kStyleMarginLeft | kStyleMarginTop);
  w.bs(margins ? 1 : 0);
  if (margins)
    for (double m : s.margins) w.bd(m);
  w.bl(std::int32_t(s.borders.size()));
  for (const Border& b : s.borders) {
    w.bl(b.edge);
    w.bl(std::int32_t(b.over));
    w.bl(1);  // border type: single line
    write_named_color(ctx, b.color);
    w.bl(b.weight);
    ctx.ref(RefKind::HardPointer, 0);  // linetype
    w.bl(b.invisible);
    w.bd(0);  // double line spacing
  }
}

// The empty value the reader gives a cell without content, and a block cell.
bool is_plain_value(std::span<const dxf::DxfPair> value, std::int64_t flags, std::int64_t type) {
  if (value.empty()) return true;
  PairView v(value);
  return v.integer(93, -1) == flags && v.integer(90, -1) == type && v.integer(94) == 0 && v.text(300).empty() &&
         v.text(302).empty() && !v.has(1) && !v.has(2) && !v.has(91) && !v.has(140) && !v.has(310) && !v.has(11);
}

// One cell of the grid, as the content structure holds it.
struct CellPlan {
  CellPairs parts;
  std::int64_t type = 1;
  bool content = false;
  std::uint64_t block = 0;
  ContentFormat format;
  CellStyle style;
  std::string text;  // a text given without value groups
};

bool plan_cell(std::span<const dxf::DxfPair> whole, CellPlan& plan) {
  plan.parts = split_value(whole);
  PairView c(plan.parts.own);
  plan.type = c.integer(171, 1);
  if (plan.type != 1 && plan.type != 2) return false;
  const bool block = plan.type == 2;
  if (c.integer(178) != 0 || plan.parts.extended != 0 || (block && c.integer(179) != 0)) return false;
  std::uint32_t over = cell_override_bits(c);
  if (over & ~kContentCellKnown) return false;
  // Edges are told by their colour override; the reader gives the edge flags from it.
  if (c.integer(172) != std::int64_t((over >> 6) & 0xF)) return false;
  for (int e = 0; e < 4; ++e)
    if ((over & ((0x400u | 0x4000u) << e)) && !(over & (0x40u << e))) return false;
  const double rotation = c.radians(145);
  const bool autofit = c.integer(174) != 0;
  if (autofit && !block) return false;

  for (const auto& p : block ? std::span<const dxf::DxfPair>{} : plan.parts.own)
    if (p.code == 2 || p.code == 1) plan.text += pair_string(p);
  if (block) {
    if (!is_plain_value(plan.parts.value, 1, kValueString)) return false;
    plan.content = true;
    plan.block = c.handle(340);
  } else {
    const bool needs_format = rotation != 0.0 || (over & (kCellColor | kCellDataType));
    const bool has_value = plan.parts.value.empty() ? !plan.text.empty() : !is_plain_value(plan.parts.value, 7, 0);
    plan.content = has_value || needs_format;
  }

  ContentFormat& f = plan.format;
  f.rotation = rotation;
  f.scale = block ? c.real(144, 1.0) : 1.0;
  if (autofit) f.flags |= kFormatAutoScale;
  if (over & kCellDataType) f.over |= kFormatDataType;
  if (over & kCellColor) {
    if (!color_with_method(c.integer(64, 256), f.color)) return false;
    f.over |= kFormatColor;
  }
  // Alignment and height go with the content, else with the cell's own style.
  ContentFormat& own = plan.content ? f : plan.style.format;
  std::uint32_t& own_over = plan.content ? f.over : plan.style.over;
  if (over & kCellAlign) {
    own_over |= kFormatAlign;
    own.align = std::int32_t(c.integer(170));
  }
  if (over & kCellHeight) {
    own_over |= kFormatHeight;
    own.height = c.real(140);
  }
  CellStyle& s = plan.style;
  if (over & kCellFillNone) {
    s.over |= kStyleBackground;
    const bool none = c.integer(283) != 0;
    if (none == bool(over & kCellFill)) return false;
    if (none) {
      s.background.rgb_value = 0xC8000000u;
      s.background.has_rgb = true;
    } else if (!color_with_method(c.integer(63, 256), s.background)) {
      return false;
    }
  } else if (over & kCellFill) {
    return false;
  }
  for (int e = 0; e < 4; ++e) {
    if (!(over & (0x40u << e))) continue;
    const auto& codes = kEdgeCodes[std::size_t(e)];
    Border b;
    b.edge = kBorderEdges[std::size_t(e)];
    b.over = kBorderColor;
    if (!color_with_method(c.integer(codes[0], 256), b.color)) return false;
    if (over & (0x400u << e)) {
      b.over |= kBorderWeight;
      b.weight = std::int32_t(c.integer(codes[1], -1));
    }
    if (over & (0x4000u << e)) {
      b.over |= kBorderVisibility;
      b.invisible = std::int32_t(c.integer(codes[2]));
    }
    s.borders.push_back(b);
  }
  s.present = s.over != 0 || !s.borders.empty();
  return true;
}

// The table style a table of 2010 or later refers to, when the style is written: kept
// as read from a file of the same version, or encodable from its groups (the style
// codec is tried on a scratch record). A table whose style is left out refers to none
// and takes the default, rather than to a record the file does not hold.
std::uint64_t written_style(const EncodeContext& ctx, std::uint64_t style) {
  const DwgObject* o = style != 0 && ctx.lookup ? ctx.lookup->object(style) : nullptr;
  if (!o) return style;
  if (o->type != "TABLESTYLE") return 0;
  if (o->undecoded()) return o->raw->version == ctx.version ? style : 0;
  const ObjectCodec* codec = codec_for_class("TABLESTYLE");
  if (!codec || !codec->encode) return 0;
  BitWriter data, strings, handles;
  EncodeContext scratch = ctx;
  scratch.data = &data;
  scratch.strings = &strings;
  scratch.handles = &handles;
  scratch.object = o;
  PairCursor in(o->pairs);
  return codec->encode(scratch, in) ? style : 0;
}

// The content structure after the placement. `block` is the table's block record, `style`
// its table style (0 when the file holds none).
bool encode_table_content(EncodeContext& ctx, const TablePairs& t, PairView head, std::uint64_t block,
                          std::uint64_t style, const std::vector<double>& widths, const std::vector<double>& heights,
                          const std::function<std::uint64_t(std::uint64_t)>& known) {
  BitWriter& w = *ctx.data;
  const auto rows = std::int32_t(heights.size()), cols = std::int32_t(widths.size());
  std::vector<CellPlan> plans(t.cells.size());
  for (std::size_t k = 0; k < t.cells.size(); ++k)
    if (!plan_cell(t.cells[k], plans[k])) return false;
  auto at = [&](std::int32_t i, std::int32_t j) -> CellPlan& { return plans[std::size_t(i) * std::size_t(cols) + std::size_t(j)]; };

  // Merged ranges from the spans alone: the file keeps no merge flag of its own (a
  // reader marks the cells a range covers), so a flag that disagrees with the spans
  // cannot be kept and is not a reason to leave the table out. A span is cut at the
  // grid's edge, and one that overlaps an earlier range is not a range.
  std::vector<MergedRange> merged;
  for (std::int32_t i = 0; i < rows; ++i)
    for (std::int32_t j = 0; j < cols; ++j) {
      PairView c(at(i, j).parts.own);
      const std::int64_t span_cols = std::clamp<std::int64_t>(c.integer(175, 1), 1, cols - j),
                         span_rows = std::clamp<std::int64_t>(c.integer(176, 1), 1, rows - i);
      if (span_cols == 1 && span_rows == 1) continue;
      const MergedRange range{i, j, i + std::int32_t(span_rows) - 1, j + std::int32_t(span_cols) - 1};
      const bool overlaps = std::any_of(merged.begin(), merged.end(), [&](const MergedRange& m) {
        return range.top <= m.bottom && m.top <= range.bottom && range.left <= m.right && m.left <= range.right;
      });
      if (!overlaps) merged.push_back(range);
    }

  // Row kinds: the first row the title, the second the header, the rest data. A kind's
  // text height is kept in the style of a row of that kind whose cells all carry their
  // own height (the reader gives a row's height to its cells that have none).
  const std::uint32_t table_over = std::uint32_t(head.integer(93));
  auto kind_of = [](std::int32_t i) { return i == 0 ? 1 : i == 1 ? 2 : 3; };
  const std::vector<double> listed = head.reals(140);
  std::array<double, 3> kind_heights{};
  std::size_t next = 0;
  for (int k : kRowHeightDxfOrder)
    if ((table_over & (0x100000u << k)) && next < listed.size()) kind_heights[std::size_t(k)] = listed[next++];
  std::vector<CellStyle> row_styles(static_cast<std::size_t>(rows));
  for (int k = 0; k < 3; ++k) {
    if (!(table_over & (0x100000u << k))) continue;
    bool placed = false;
    for (std::int32_t i = 0; i < rows && !placed; ++i) {
      if (kind_of(i) != k + 1) continue;
      bool all = true;
      for (std::int32_t j = 0; j < cols; ++j)
        if (!(std::uint32_t(PairView(at(i, j).parts.own).integer(91)) & kCellHeight) &&
            !PairView(at(i, j).parts.own).has(140))
          all = false;
      if (!all) continue;
      CellStyle& rs = row_styles[std::size_t(i)];
      rs.present = true;
      rs.over = kFormatHeight;
      rs.format.height = kind_heights[std::size_t(k)];
      placed = true;
    }
    if (!placed) return false;
  }

  ctx.ref(RefKind::HardPointer, block);
  // Head fields whose meaning is not settled, written as the sample files carry them.
  w.b(false);  // no attributes
  w.rc(0);
  w.bl(0);
  w.b(true);
  if (ctx.r2013_plus()) w.b(false);
  ctx.text("");  // content name
  ctx.text("");  // and description
  w.bl(cols);
  for (double width : widths) {
    ctx.text("");
    w.bl(0);  // custom data
    w.bl(0);  // no named items
    write_cell_style(ctx, 3, CellStyle{});
    w.bl(0);  // style id
    w.bd(width);
  }
  w.bl(rows);
  for (std::int32_t i = 0; i < rows; ++i) {
    w.bl(cols);
    for (std::int32_t j = 0; j < cols; ++j) {
      const CellPlan& p = at(i, j);
      w.bl(0);       // state
      ctx.text("");  // tooltip
      w.bl(0);       // custom data
      // The samples keep a checksum item with most cells, but also cells without it;
      // a cell is written without (its value is not derived here).
      w.bl(0);
      w.bl(0);  // not linked to outside data
      ctx.ref(RefKind::HardPointer, 0);  // as in the samples
      w.bl(p.content ? 1 : 0);
      if (p.content) {
        if (p.type == 2) {
          w.bl(4);
          ctx.ref(RefKind::HardPointer, p.block == 0 ? 0 : known(p.block));
        } else {
          w.bl(1);
          if (!encode_value_body(ctx, p.parts, 1, p.text)) return false;
        }
        w.bl(0);  // no attribute values
        w.bs(1);
        write_format(ctx, p.format);
      }
      write_cell_style(ctx, 1, p.style);
      w.bl(0);  // as in the samples
      w.bl(0);  // no laid-out geometry: readers derive it
    }
    w.bl(0);  // custom data
    w.bl(0);  // no named items
    write_cell_style(ctx, 2, row_styles[std::size_t(i)]);
    w.bl(kind_of(i));
    w.bd(heights[std::size_t(i)]);
  }
  w.bl(0);  // custom data
  CellStyle table_style;
  if (table_over & (kTableHMargin | kTableVMargin)) {
    table_style.present = true;
    if (table_over & kTableHMargin) table_style.over |= kStyleMarginLeft;
    if (table_over & kTableVMargin) table_style.over |= kStyleMarginTop;
    table_style.margins[0] = head.real(41);
    table_style.margins[1] = head.real(40);
  }
  write_cell_style(ctx, 4, table_style);
  w.bl(std::int32_t(merged.size()));
  for (const MergedRange& m : merged) {
    w.bl(m.top);
    w.bl(m.left);
    w.bl(m.bottom);
    w.bl(m.right);
  }
  // Tail fields whose meaning is not settled, written as the sample files carry them.
  w.bs(22);
  w.point3bd(head.point(11, Vec3{1, 0, 0}));
  for (std::int32_t x : {0, 1, 0, 0, 0, 0}) w.bl(x);
  w.bl(rows > 0 ? rows - 1 : 0);
  ctx.ref(RefKind::HardPointer, 0);
  ctx.ref(RefKind::HardPointer, style);
  return true;
}

// The table reduced to what the content structure always holds: the grid, and each
// cell's span with its text (as shown) and own text height, or its block. A table whose
// formatting the structure cannot hold is written in this form rather than left out of
// the file.
std::vector<dxf::DxfPair> plain_table(const TablePairs& t) {
  using dxf::DxfPair;
  std::vector<DxfPair> out;
  for (const auto& p : t.head)
    if (p.code != 93 && p.code != 94 && p.code != 95 && p.code != 96 && p.code != 140 && p.code != 40 &&
        p.code != 41)
      out.push_back(p);
  for (auto whole : t.cells) {
    const CellPairs parts = split_value(whole);
    PairView c(parts.own);
    const bool block = c.integer(171, 1) == 2;
    out.push_back(DxfPair::integer(171, block ? 2 : 1));
    for (int code : {172, 173, 174, 175, 176, 91, 178}) {
      const std::int64_t v = code == 175 || code == 176 ? c.integer(code, 1) : block && code == 174 ? c.integer(174) : 0;
      out.push_back(DxfPair::integer(code, v));
    }
    out.push_back(DxfPair::real(145, 0.0));
    if (block) {
      out.push_back(handle_pair(340, c.handle(340)));
      out.push_back(DxfPair::real(144, c.real(144, 1.0)));
      continue;
    }
    std::string text;
    for (const auto& p : parts.own)
      if (p.code == 2 || p.code == 1) text += pair_string(p);
    if (text.empty() && !parts.value.empty()) text = PairView(parts.value).text(302);
    out.push_back(DxfPair::text(1, text));
    if (c.has(140)) out.push_back(DxfPair::real(140, c.real(140)));
  }
  return out;
}

bool encode_table(EncodeContext& ctx, PairCursor& in) {
  PairView all(in);
  PairView ref = all.sub("AcDbBlockReference");
  TablePairs t = split_cells(all.sub("AcDbTable").all());
  PairView head(t.head);
  BitWriter& w = *ctx.data;
  if (ref.integer(66) != 0) return false;
  const std::uint32_t table_over = std::uint32_t(head.integer(93));
  // Fields no layout holds: refused before 2010, left out of the plain form from 2010 on.
  const bool held = !head.integer(94) && !head.integer(95) && !head.integer(96) && !(table_over & ~kTableKnown);
  if (!held && !ctx.r2010_plus()) return false;
  std::vector<double> heights = head.reals(141), widths = head.reals(142);
  if (std::int64_t(heights.size()) != head.integer(91) || std::int64_t(widths.size()) != head.integer(92) ||
      t.cells.size() != heights.size() * widths.size())
    return false;
  w.point3bd(ref.point(10));
  Vec3 sc{ref.real(41, 1.0), ref.real(42, 1.0), ref.real(43, 1.0)};
  if (sc == Vec3{1, 1, 1}) {
    w.bb(3);
  } else {
    w.bb(0);
    w.rd(sc.x);
    w.dd(sc.y, sc.x);
    w.dd(sc.z, sc.x);
  }
  w.bd(ref.radians(50));
  w.point3bd(ref.extrusion());
  auto known = [&](std::uint64_t h) { return h != 0 && (!ctx.lookup || ctx.lookup->object(h)) ? h : 0; };
  std::uint64_t block = ctx.handle_of("BLOCK_RECORD", ref.text(2));
  if (block == 0) block = known(head.handle(343));
  if (block == 0) return false;
  if (ctx.r2010_plus()) {
    const std::uint64_t style = written_style(ctx, known(head.handle(342)));
    // Tried on scratch streams first: a cell list the structure cannot hold as it is
    // is written in the plain form.
    BitWriter data, strings, handles;
    EncodeContext scratch = ctx;
    scratch.data = &data;
    scratch.strings = &strings;
    scratch.handles = &handles;
    if (held && encode_table_content(scratch, t, head, block, style, widths, heights, known)) {
      encode_table_content(ctx, t, head, block, style, widths, heights, known);
    } else {
      const std::vector<dxf::DxfPair> plain = plain_table(t);
      const TablePairs p = split_cells(plain);
      if (!encode_table_content(ctx, p, PairView(p.head), block, style, widths, heights, known)) return false;
    }
    consume(in);
    return true;
  }
  w.b(false);
  w.bs(std::int16_t(head.integer(90, 22)));
  w.point3bd(head.point(11, Vec3{1, 0, 0}));
  w.bl(std::int32_t(widths.size()));
  w.bl(std::int32_t(heights.size()));
  for (double x : widths) w.bd(x);
  for (double x : heights) w.bd(x);
  std::vector<std::uint64_t> blocks;
  for (auto whole : t.cells) {
    const CellPairs parts = split_value(whole);
    const auto span = parts.own;
    PairView c(span);
    const std::int64_t type = c.integer(171, 1);
    if (type != 1 && type != 2) return false;
    if (type == 2 && c.integer(179) != 0) return false;
    w.bs(std::int16_t(type));
    w.rc(std::uint8_t(c.integer(172)));
    w.b(c.integer(173) != 0);
    w.b(c.integer(174) != 0);
    w.bl(std::int32_t(c.integer(175, 1)));
    w.bl(std::int32_t(c.integer(176, 1)));
    w.bd(c.radians(145));
    std::string text;
    for (const auto& p : type == 1 ? span : std::span<const dxf::DxfPair>{})
      if (p.code == 2 || p.code == 1) text += pair_string(p);
    if (type == 1 && !parts.value.empty() && text.empty()) {
      // Files before 2007 hold the value as shown (its string, or its number formatted).
      text = PairView(parts.value).text(302);
      if (text.empty())
        for (const auto& p : parts.value)
          if (p.code == 2 || p.code == 1) text += pair_string(p);
    }
    if (type == 1) {
      if (!ctx.r2007_plus()) ctx.text(text);
    } else {
      w.bd(c.real(144, 1.0));
      w.b(false);
    }
    blocks.push_back(type == 2 ? c.handle(340) : 0);
    std::uint32_t over = cell_override_bits(c);
    if (over & ~kCellKnown) return false;
    w.b(over != 0);
    if (over != 0) {
      w.bl(std::int32_t(over));
      w.rc(std::uint8_t(c.integer(178)));
      if (over & kCellAlign) w.bs(std::int16_t(c.integer(170)));
      if (over & kCellFillNone) w.b(c.integer(283) != 0);
      if (over & kCellFill) w.cmc(color_of(c.integer(63, 256)), true);
      if (over & kCellColor) w.cmc(color_of(c.integer(64, 256)), true);
      if (over & kCellHeight) w.bd(c.real(140));
      for (int e = 0; e < 4; ++e) {
        const auto& codes = kEdgeCodes[std::size_t(e)];
        if (over & (0x40u << e)) w.cmc(color_of(c.integer(codes[0], 256)), true);
        if (over & (0x400u << e)) w.bs(std::int16_t(c.integer(codes[1], -1)));
        if (over & (0x4000u << e)) w.bs(std::int16_t(c.integer(codes[2])));
      }
    }
    if (ctx.r2007_plus() && !encode_value(ctx, parts, type, text)) return false;
  }
  w.b(table_over != 0);
  if (table_over != 0) {
    w.bl(std::int32_t(table_over));
    if (table_over & kTableHMargin) w.bd(head.real(40));
    if (table_over & kTableVMargin) w.bd(head.real(41));
    // The heights DXF lists, put back in the order the file keeps them.
    const std::vector<double> listed = head.reals(140);
    std::array<double, 3> row_heights{};
    std::size_t next = 0;
    for (int k : kRowHeightDxfOrder)
      if ((table_over & (0x100000u << k)) && next < listed.size()) row_heights[std::size_t(k)] = listed[next++];
    for (int k = 0; k < 3; ++k)
      if (table_over & (0x100000u << k)) w.bd(row_heights[std::size_t(k)]);
  }
  for (int k = 0; k < 3; ++k) w.b(false);
  ctx.ref(RefKind::HardPointer, block);
  ctx.ref(RefKind::HardPointer, known(head.handle(342)));
  for (std::uint64_t h : blocks) ctx.ref(RefKind::HardPointer, h == 0 ? 0 : known(h));
  consume(in);
  return true;
}

}  // namespace

void add_table_codecs(std::vector<ObjectCodec>& list) {
  list.push_back({"ACAD_TABLE", -1, true, decode_table, encode_table, nullptr});
}

}  // namespace quodra::dwg::entities
