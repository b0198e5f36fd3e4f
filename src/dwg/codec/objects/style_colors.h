// The colours of visual styles and of detail and section view styles: a CMC colour kept
// exactly as stored, and its DXF form, a colour number and, for a true colour, its value.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "dwg/codec/object_codec.h"
#include "dwg/codec/objects/object_fields.h"

namespace quodra::dwg::obj {

/// A CMC colour as stored: the index field and, from 2004 on, the method value
/// (method byte << 24 | payload). Colours with a name or a colour book are not held.
struct StyleColor {
  std::int16_t index = 256;
  std::uint32_t value = 0xC0000000u;
};

/// The code of a true colour's value beside its colour number's code (62 → 420, 63 → 421).
constexpr std::int32_t true_color_code(std::int32_t code) { return code + 358; }

/// Reads a CMC colour; false for one that names a colour or a colour book (DXF gives
/// such colours groups of their own that these styles' forms do not hold).
bool read_style_color(DecodeContext& ctx, StyleColor& c);
void write_style_color(EncodeContext& ctx, const StyleColor& c);

/// The colour number DXF gives a stored colour: 256 ByLayer, 0 ByBlock, 257 none, else
/// its index; a true colour also has its value (0xRRGGBB).
std::int64_t style_color_number(const StyleColor& c);
std::optional<std::int64_t> style_true_color(const StyleColor& c);
/// Appends the colour's pairs: its number at `code` and a true colour's value after it.
void put_style_color(Out& o, std::int32_t code, const StyleColor& c);
/// The colour a colour number and an optional true colour stand for, stored as the files
/// of other programs store it; none for a number no colour has.
std::optional<StyleColor> style_color_of(std::int64_t number, std::optional<std::int64_t> rgb);

}  // namespace quodra::dwg::obj
