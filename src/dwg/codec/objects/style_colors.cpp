// Colours of visual styles and view styles between their stored form and DXF's.
#include "dwg/codec/objects/style_colors.h"

namespace quodra::dwg::obj {

namespace {
// The method is the top byte of the stored value and the payload the lower three: 0xC3000005 is
// index 5.
constexpr std::uint32_t kMethodByLayer = 0xC0, kMethodByBlock = 0xC1, kMethodTrue = 0xC2, kMethodIndexed = 0xC3,
                        kMethodNone = 0xC8;
}

bool read_style_color(DecodeContext& ctx, StyleColor& c) {
  BitReader& d = *ctx.data;
  c.index = d.bs();
  if (!ctx.r2004_plus()) {
    // A zero value marks a colour without a method, whose index alone counts.
    c.value = 0;
    return true;
  }
  c.value = std::uint32_t(d.bl());
  const std::uint8_t flags = d.rc();
  if (flags & 1) ctx.text();
  if (flags & 2) ctx.text();
  if (flags != 0) return false;
  // Only a colour that its DXF form rebuilds exactly is accepted. Index 5 beside 0xC3000005 is
  // refused, because the rebuilt colour has index 0.
  const auto kept = style_color_of(style_color_number(c), style_true_color(c));
  return kept && kept->index == c.index && kept->value == c.value;
}

void write_style_color(EncodeContext& ctx, const StyleColor& c) {
  BitWriter& w = *ctx.data;
  if (!ctx.r2004_plus()) {
    w.bs(std::int16_t(style_color_number(c)));
    return;
  }
  // A colour of a file before 2004 has no method yet.
  const StyleColor rich = c.value != 0 ? c : style_color_of(c.index, std::nullopt).value_or(StyleColor{});
  w.bs(rich.index);
  w.bl(std::int32_t(rich.value));
  w.rc(0);
}

std::int64_t style_color_number(const StyleColor& c) {
  // This must come before the switch, whose default would turn a plain index 0, ByBlock, into 7.
  if (c.value == 0) return c.index;
  switch (c.value >> 24) {
    case kMethodByLayer: return 256;
    case kMethodByBlock: return 0;
    case kMethodIndexed: return c.value & 0xFF;
    case kMethodNone: return 257;
    // A true colour's number is white, as for the other records' colours.
    default: return c.index != 0 ? c.index : 7;
  }
}

std::optional<std::int64_t> style_true_color(const StyleColor& c) {
  if ((c.value >> 24) == kMethodTrue) return c.value & 0xFFFFFF;
  return std::nullopt;
}

void put_style_color(Out& o, std::int32_t code, const StyleColor& c) {
  o.integer(code, style_color_number(c));
  if (auto rgb = style_true_color(c)) o.integer(true_color_code(code), *rgb);
}

std::optional<StyleColor> style_color_of(std::int64_t number, std::optional<std::int64_t> rgb) {
  // A true colour wins over the number, which is dropped: 104 with 0x12AB34 is stored as
  // 0xC212AB34 and later gives 7 as its number.
  if (rgb) return StyleColor{0, (kMethodTrue << 24) | std::uint32_t(*rgb & 0xFFFFFF)};
  if (number == 256) return StyleColor{0, kMethodByLayer << 24};
  if (number == 0) return StyleColor{0, kMethodByBlock << 24};
  if (number == 257) return StyleColor{0, kMethodNone << 24};
  if (number >= 1 && number <= 255) return StyleColor{0, (kMethodIndexed << 24) | std::uint32_t(number)};
  return std::nullopt;
}

}  // namespace quodra::dwg::obj
