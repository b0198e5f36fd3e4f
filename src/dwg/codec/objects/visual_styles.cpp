// Visual styles. Files before 2010 hold a fixed list of face, edge and display
// properties; from 2010 on each property carries a flag beside it (DXF's 176), and from
// 2013 on thirty more follow, which DXF then lists by value type alone after their count.
// A style is read into one form that holds every version's fields, so that a style read
// from a file of one version writes into a file of any other.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "dwg/codec/objects/object_lists.h"
#include "dwg/codec/objects/style_colors.h"

namespace quodra::dwg::obj {

namespace {

using dxf::DxfPair;

enum class PropKind : std::uint8_t { Bit, Short, Long, Real, Color, Text };

struct PropertyType {
  PropKind kind;
  std::int32_t code;  ///< the group DXF of 2010 (and of files before) gives it; 0 for the later ones
};

constexpr std::size_t kFirstProperties = 28, kProperties = 58;
using VK = PropKind;

// The properties in their stored order. Before 2010 the same first 28 are stored in
// another order and with smaller integers where noted at the reading.
constexpr std::array<PropertyType, kProperties> kTypes{{
    {VK::Long, 71}, {VK::Long, 72}, {VK::Long, 73}, {VK::Short, 90}, {VK::Real, 40}, {VK::Real, 41}, {VK::Color, 63},
    {VK::Long, 74}, {VK::Long, 91}, {VK::Color, 64}, {VK::Color, 65}, {VK::Long, 75}, {VK::Long, 175},
    {VK::Real, 42}, {VK::Long, 92}, {VK::Color, 66}, {VK::Real, 43}, {VK::Long, 76}, {VK::Long, 77}, {VK::Long, 78},
    {VK::Color, 67}, {VK::Long, 79}, {VK::Long, 170}, {VK::Long, 171}, {VK::Bit, 290}, {VK::Long, 93},
    {VK::Real, 44}, {VK::Long, 173},
    // From 2013 on.
    {VK::Bit, 0}, {VK::Bit, 0}, {VK::Bit, 0}, {VK::Bit, 0}, {VK::Bit, 0}, {VK::Bit, 0}, {VK::Bit, 0}, {VK::Bit, 0},
    {VK::Bit, 0}, {VK::Long, 0}, {VK::Real, 0}, {VK::Real, 0}, {VK::Long, 0}, {VK::Color, 0}, {VK::Long, 0},
    {VK::Long, 0}, {VK::Color, 0}, {VK::Bit, 0}, {VK::Long, 0}, {VK::Long, 0}, {VK::Long, 0}, {VK::Bit, 0},
    {VK::Long, 0}, {VK::Color, 0}, {VK::Real, 0}, {VK::Long, 0}, {VK::Text, 0}, {VK::Bit, 0}, {VK::Real, 0},
    {VK::Real, 0},
}};

// The lighting model DXF gives in the listed form is one past the stored one.
constexpr std::int64_t kListedLightingStep = 1;

// The face modifier's bits: opacity and specular highlights on.
constexpr std::int64_t kOpacityOn = 1, kSpecularOn = 2;
constexpr std::size_t kModifier = 3, kOpacity = 4, kSpecular = 5, kBrightness = 26;

struct Property {
  std::int64_t integer = 0;
  double real = 0;
  StyleColor color;
  std::string text;
  std::int16_t flag = 1;
};

// The DXF code of a property in the form of 2013 and later.
std::int32_t listed_property_code(PropKind k) {
  switch (k) {
    case PropKind::Bit: return 290;
    case PropKind::Short:
    case PropKind::Long: return 90;
    case PropKind::Real: return 40;
    case PropKind::Color: return 62;
    case PropKind::Text: return 1;
  }
  return 0;
}

struct VisualStyle {
  std::string description;
  std::int64_t type = 0;
  std::int64_t lighting_model = 2;  // 177, from 2010 on
  std::int64_t internal = 0;        // 291
  std::int64_t edge_style_apply = 0;  // 174, before 2010
  double before_2010_45 = 0;          // 45, stored from 2007 on, before 2010
  std::array<Property, kProperties> p;
  /// Which form the properties' values are in: before 2010 the opacity and specular
  /// values are negative when off, and the brightness is a whole number.
  bool old_values = false;
};

// The thirty properties files from 2013 on add, as the styles of other programs carry them.
VisualStyle with_later_defaults() {
  VisualStyle s;
  auto& p = s.p;
  const std::array<std::int64_t, 30> integers{0, 1, 1, 0, 0, 0, 0, 0, 0, 50, 0, 0, 0, 0, 50,
                                              3, 0, 0, 50, 50, 50, 0, 50, 0, 0, 2, 0, 0, 0, 0};
  for (std::size_t i = 0; i < 30; ++i) p[kFirstProperties + i].integer = integers[i];
  p[38].real = 0;
  p[39].real = 1;
  p[41].color = {0, 0xC2000000u};
  p[44].color = {0, 0xC20000FFu};
  p[51].color = {0, 0xC0000000u};
  p[51].flag = 0;
  p[52].real = 1;
  p[52].flag = 0;
  p[54].text = "strokes_ogs.tif";
  p[56].real = 1;
  p[57].real = 1;
  return s;
}

// ---- decoding ----

bool read_property(DecodeContext& ctx, PropKind kind, Property& p) {
  BitReader& d = *ctx.data;
  switch (kind) {
    case PropKind::Bit: p.integer = d.b(); break;
    case PropKind::Short: p.integer = d.bs(); break;
    case PropKind::Long: p.integer = d.bl(); break;
    case PropKind::Real: p.real = d.bd(); break;
    case PropKind::Color: return read_style_color(ctx, p.color);
    case PropKind::Text: p.text = ctx.text(); break;
  }
  return true;
}

bool read_before_2010(DecodeContext& ctx, VisualStyle& s) {
  BitReader& d = *ctx.data;
  auto& p = s.p;
  s.old_values = true;
  p[0].integer = d.bl();
  p[1].integer = d.bl();
  p[2].integer = d.bl();
  p[kOpacity].real = d.bd();
  p[kSpecular].real = d.bd();
  if (!read_style_color(ctx, p[6].color)) return false;
  p[kModifier].integer = d.bl();
  p[7].integer = d.bl();
  p[8].integer = d.bl();
  if (!read_style_color(ctx, p[9].color) || !read_style_color(ctx, p[10].color)) return false;
  p[11].integer = d.bl();
  p[13].real = d.bd();
  p[14].integer = d.bl();
  if (!read_style_color(ctx, p[15].color)) return false;
  p[16].real = d.bd();
  p[17].integer = d.bs();
  p[18].integer = d.bs();
  p[19].integer = d.bl();
  if (!read_style_color(ctx, p[20].color)) return false;
  p[21].integer = d.bs();
  p[22].integer = d.rc();
  p[23].integer = d.bs();
  p[24].integer = d.b();
  s.edge_style_apply = d.bs();
  p[12].integer = d.bs();
  p[25].integer = d.bl();
  p[kBrightness].real = d.bl();
  p[27].integer = d.bl();
  if (ctx.r2007_plus()) s.before_2010_45 = d.bd();
  s.internal = d.b();
  return true;
}

bool read_from_2010(DecodeContext& ctx, VisualStyle& s) {
  BitReader& d = *ctx.data;
  s.lighting_model = d.bs();
  s.internal = d.b();
  const std::size_t n = ctx.r2013_plus() ? kProperties : kFirstProperties;
  for (std::size_t i = 0; i < n; ++i) {
    if (!read_property(ctx, kTypes[i].kind, s.p[i])) return false;
    s.p[i].flag = d.bs();
  }
  return true;
}

void put_property(Out& o, std::int32_t code, PropKind kind, const Property& p) {
  switch (kind) {
    case PropKind::Bit:
    case PropKind::Short:
    case PropKind::Long: o.integer(code, p.integer); break;
    case PropKind::Real: o.real(code, p.real); break;
    case PropKind::Color: put_style_color(o, code, p.color); break;
    case PropKind::Text: o.text(code, p.text); break;
  }
}

bool decode_visual_style(DecodeContext& ctx, std::vector<DxfPair>& v) {
  VisualStyle s;
  s.description = ctx.text();
  s.type = ctx.data->bl();
  if (!(ctx.r2010_plus() ? read_from_2010(ctx, s) : read_before_2010(ctx, s)) || !ctx.ok()) return false;
  Out o{v};
  o.marker("AcDbVisualStyle");
  o.text(2, s.description);
  o.integer(70, s.type);
  if (!ctx.r2010_plus()) {
    for (std::size_t i = 0; i < kFirstProperties; ++i) {
      // DXF gives every style a 62 of 5 before the face colour, which the file does not hold.
      if (i == 6) o.integer(62, 5);
      put_property(o, kTypes[i].code, kTypes[i].kind, s.p[i]);
      if (i == 24) o.integer(174, s.edge_style_apply);
    }
    o.integer(291, s.internal);
    o.real(45, s.before_2010_45);
    return true;
  }
  const bool listed = ctx.r2013_plus();
  o.integer(177, s.lighting_model + (listed ? kListedLightingStep : 0));
  o.integer(291, s.internal);
  if (listed) o.integer(70, std::int64_t(kProperties));
  for (std::size_t i = 0; i < (listed ? kProperties : kFirstProperties); ++i) {
    put_property(o, listed ? listed_property_code(kTypes[i].kind) : kTypes[i].code, kTypes[i].kind, s.p[i]);
    o.integer(176, s.p[i].flag);
  }
  return true;
}

// ---- encoding ----

// Reads a property's value pairs at the cursor: its value and, for a colour, a true
// colour's value after it.
bool take_property(std::span<const DxfPair> pairs, std::size_t& at, std::int32_t code, PropKind kind, Property& p) {
  if (at >= pairs.size() || pairs[at].code != code) return false;
  const DxfPair& q = pairs[at++];
  switch (kind) {
    case PropKind::Bit:
    case PropKind::Short:
    case PropKind::Long: p.integer = dxf::pair_value_as_int(q); break;
    case PropKind::Real: p.real = dxf::pair_value_as_real(q); break;
    case PropKind::Text: p.text = pair_string(q); break;
    case PropKind::Color: {
      std::optional<std::int64_t> rgb;
      if (at < pairs.size() && pairs[at].code == true_color_code(code)) rgb = dxf::pair_value_as_int(pairs[at++]);
      auto c = style_color_of(dxf::pair_value_as_int(q), rgb);
      if (!c) return false;
      p.color = *c;
      break;
    }
  }
  return true;
}

// The style from its pairs in any version's form; none when they are in none of them.
std::optional<VisualStyle> style_of(std::span<const DxfPair> pairs) {
  VisualStyle s = with_later_defaults();
  std::size_t at = 0;
  auto take = [&](std::int32_t code, std::int64_t& out) {
    if (at >= pairs.size() || pairs[at].code != code) return false;
    out = dxf::pair_value_as_int(pairs[at++]);
    return true;
  };
  if (at < pairs.size() && pairs[at].code == 2) s.description = pair_string(pairs[at++]);
  if (!take(70, s.type)) return std::nullopt;
  if (at < pairs.size() && pairs[at].code == 177) {
    take(177, s.lighting_model);
    if (!take(291, s.internal)) return std::nullopt;
    std::int64_t count = 0;
    const bool listed = take(70, count);
    if (listed && count != std::int64_t(kProperties)) return std::nullopt;
    if (listed) s.lighting_model -= kListedLightingStep;
    for (std::size_t i = 0; i < (listed ? kProperties : kFirstProperties); ++i) {
      const PropKind kind = kTypes[i].kind;
      const std::int32_t code = listed ? listed_property_code(kind) : kTypes[i].code;
      if (!take_property(pairs, at, code, kind, s.p[i])) return std::nullopt;
      std::int64_t flag = 0;
      if (!take(176, flag)) return std::nullopt;
      s.p[i].flag = std::int16_t(flag);
    }
    return s;
  }
  s.old_values = true;
  for (std::size_t i = 0; i < kFirstProperties; ++i) {
    std::int64_t ignored = 0;
    if (i == 6) take(62, ignored);
    if (!take_property(pairs, at, kTypes[i].code, kTypes[i].kind, s.p[i])) return std::nullopt;
    if (i == 24) take(174, s.edge_style_apply);
  }
  take(291, s.internal);
  if (at < pairs.size() && pairs[at].code == 45) s.before_2010_45 = dxf::pair_value_as_real(pairs[at++]);
  return s;
}

// Moves the values between the forms before and from 2010.
void convert_values(VisualStyle& s, bool to_old) {
  if (s.old_values == to_old) return;
  auto& p = s.p;
  if (to_old) {
    const std::int64_t m = p[kModifier].integer;
    p[kOpacity].real = (m & kOpacityOn) ? std::fabs(p[kOpacity].real) : -std::fabs(p[kOpacity].real);
    p[kSpecular].real = (m & kSpecularOn) ? std::fabs(p[kSpecular].real) : -std::fabs(p[kSpecular].real);
    p[kBrightness].real = std::round(p[kBrightness].real);
  } else {
    p[kOpacity].real = std::fabs(p[kOpacity].real);
    p[kSpecular].real = std::fabs(p[kSpecular].real);
  }
  s.old_values = to_old;
}

// The brightness as the whole number files before 2010 store (0 for a value that is no number).
std::int32_t whole_brightness(double v) {
  if (!std::isfinite(v)) return 0;
  return std::int32_t(std::clamp(std::round(v), -2147483648.0, 2147483647.0));
}

void write_property(EncodeContext& ctx, PropKind kind, const Property& p) {
  BitWriter& w = *ctx.data;
  switch (kind) {
    case PropKind::Bit: w.b(p.integer != 0); break;
    case PropKind::Short: w.bs(std::int16_t(p.integer)); break;
    case PropKind::Long: w.bl(std::int32_t(p.integer)); break;
    case PropKind::Real: w.bd(p.real); break;
    case PropKind::Color: write_style_color(ctx, p.color); break;
    case PropKind::Text: ctx.text(p.text); break;
  }
}

bool encode_visual_style(EncodeContext& ctx, PairCursor& in) {
  View body = View(in.all()).sub("AcDbVisualStyle");
  auto parsed = style_of(body.all());
  if (!parsed) return false;
  VisualStyle& s = *parsed;
  convert_values(s, !ctx.r2010_plus());
  BitWriter& w = *ctx.data;
  const auto& p = s.p;
  ctx.text(s.description);
  w.bl(std::int32_t(s.type));
  if (ctx.r2010_plus()) {
    w.bs(std::int16_t(s.lighting_model));
    w.b(s.internal != 0);
    for (std::size_t i = 0; i < (ctx.r2013_plus() ? kProperties : kFirstProperties); ++i) {
      write_property(ctx, kTypes[i].kind, p[i]);
      w.bs(p[i].flag);
    }
  } else {
    for (std::size_t i : {0, 1, 2}) w.bl(std::int32_t(p[i].integer));
    w.bd(p[kOpacity].real);
    w.bd(p[kSpecular].real);
    write_style_color(ctx, p[6].color);
    for (std::size_t i : {kModifier, std::size_t(7), std::size_t(8)}) w.bl(std::int32_t(p[i].integer));
    write_style_color(ctx, p[9].color);
    write_style_color(ctx, p[10].color);
    w.bl(std::int32_t(p[11].integer));
    w.bd(p[13].real);
    w.bl(std::int32_t(p[14].integer));
    write_style_color(ctx, p[15].color);
    w.bd(p[16].real);
    w.bs(std::int16_t(p[17].integer));
    w.bs(std::int16_t(p[18].integer));
    w.bl(std::int32_t(p[19].integer));
    write_style_color(ctx, p[20].color);
    w.bs(std::int16_t(p[21].integer));
    w.rc(std::uint8_t(p[22].integer));
    w.bs(std::int16_t(p[23].integer));
    w.b(p[24].integer != 0);
    w.bs(std::int16_t(s.edge_style_apply));
    w.bs(std::int16_t(p[12].integer));
    w.bl(std::int32_t(p[25].integer));
    w.bl(whole_brightness(p[kBrightness].real));
    w.bl(std::int32_t(p[27].integer));
    if (ctx.r2007_plus()) w.bd(s.before_2010_45);
    w.b(s.internal != 0);
  }
  in.seek(in.all().size());
  return true;
}

}  // namespace

void add_visual_style_codecs(std::vector<ObjectCodec>& list) {
  list.push_back({"VISUALSTYLE", -1, false, &decode_visual_style, &encode_visual_style, nullptr});
}

}  // namespace quodra::dwg::obj
