// Multileader styles, table styles and colour-book colours.
#include <array>
#include <cstdio>

#include "dwg/codec/objects/object_fields.h"
#include "dwg/codec/objects/object_lists.h"

namespace quodra::dwg::obj {

namespace {

using dxf::DxfPair;
constexpr RefKind HP = RefKind::HardPointer;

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

DwgColor read_color(DecodeContext& ctx) { return ctx.data->cmc(ctx.r2004_plus(), ctx.r2007_plus()); }

void write_color(EncodeContext& ctx, DwgColor c) {
  if (!ctx.r2004_plus()) c.has_rgb = false, c.rgb_value = 0;
  ctx.data->cmc(c, ctx.r2004_plus(), ctx.r2007_plus());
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

constexpr int kCellStyles = 3;  // data, header, title
constexpr int kBorders = 6;

// Table styles keep their colours with value and names in files of every version.
DwgColor read_table_color(DecodeContext& ctx) { return ctx.data->cmc(true, ctx.r2007_plus()); }

void write_table_color(EncodeContext& ctx, std::int64_t index) {
  ctx.data->cmc(make_color(index), true, ctx.r2007_plus());
}

bool decode_table_style(DecodeContext& ctx, std::vector<DxfPair>& v) {
  // From 2010 on a style is a list of cell styles in another layout, kept undecoded.
  if (ctx.r2010_plus()) {
    BitReader& d = *ctx.data;
    std::string bits;
    while (d.remaining() > 0) bits += d.b() ? '1' : '0';
    std::fprintf(stderr, "TS %d BITS %s\n", int(ctx.version), bits.c_str());
    for (int i = 0; i < 40; ++i) { std::uint64_t h = ctx.ref(); if (!ctx.ok()) break; std::fprintf(stderr, "TS H %d %llx\n", i, (unsigned long long)h); }
    return false;
  }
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
  // The layout below is not the one of 2010 and later; such styles are left out rather
  // than written in a form other readers would take apart wrongly.
  if (ctx.r2010_plus()) return false;
  View s = View(in.all()).sub("AcDbTableStyle");
  BitWriter& w = *ctx.data;
  ctx.text(s.text(3));
  w.bs(std::int16_t(s.integer(70, 0)));
  w.bs(std::int16_t(s.integer(71, 0)));
  w.bd(s.real(40, 0.06));
  w.bd(s.real(41, 0.06));
  w.b(s.integer(280, 0) != 0);
  w.b(s.integer(281, 0) != 0);
  // Each cell style starts at its 7 (text style) pair.
  std::array<std::span<const DxfPair>, kCellStyles> cells;
  auto all = s.all();
  std::size_t found = 0;
  for (std::size_t i = 0; i < all.size() && found < kCellStyles; ++i) {
    if (all[i].code != 7) continue;
    std::size_t end = i + 1;
    while (end < all.size() && all[end].code != 7) ++end;
    cells[found++] = all.subspan(i, end - i);
  }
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
  DwgColor c = read_color(ctx);
  o.marker("AcDbColor");
  o.integer(62, color_index(c));
  if (std::int64_t rgb = color_rgb(c); rgb >= 0) o.integer(420, rgb);
  if (!c.name.empty()) o.text(430, c.book_name.empty() ? c.name : c.book_name + "$" + c.name);
  return ctx.ok();
}

bool encode_db_color(EncodeContext& ctx, PairCursor& in) {
  View s = View(in.all()).sub("AcDbColor");
  DwgColor c = make_color(s.integer(62, 7), s.has(420) ? (s.integer(420) & 0xFFFFFF) : -1);
  std::string name = s.text(430);
  if (auto at = name.find('$'); at != std::string::npos) {
    c.book_name = name.substr(0, at);
    c.name = name.substr(at + 1);
  } else {
    c.name = name;
  }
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
