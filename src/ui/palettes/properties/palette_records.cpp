/*
 * Turns document values into the text the properties palette shows or sends: kinds into names,
 * handles into hexadecimal, lengths into the drawing's units. An unknown kind or an unusable
 * header value gets a substitute instead of an error. LengthUnits is read from the header once and
 * can then serve many format_length calls.
 */
#include "ui/palettes/properties/palette_records.h"

#include <array>
#include <cmath>
#include <variant>


#include "doc/header_vars.h"
#include "engine/units/unit_format.h"

namespace quodra::ui {

// A name's position is its KindTag value, so the order must follow the enum. Proxy stays last
// because kind_name falls back to the last entry.
const std::array<std::string_view, doc::kKindCount> KIND_NAMES = {
    "Line",       "Point",       "Circle",    "Arc",       "Ellipse",       "Polyline",
    "3D Polyline", "Spline",     "Helix",     "Ray",       "Xline",         "Text",
    "MText",      "Attribute Definition", "Block Reference", "Dimension", "MLine", "Leader",
    "Multileader", "Hatch",      "2D Solid",  "Trace",     "3D Face",       "Region",
    "Viewport",   "Raster Image", "Wipeout",  "Table",     "Tolerance",     "Proxy",
};

std::string_view kind_name(doc::KindTag tag) {
  const auto i = static_cast<std::size_t>(tag);
  return i < KIND_NAMES.size() ? KIND_NAMES[i] : KIND_NAMES.back();
}

std::string handle_text(doc::Handle h) {
  // Written by hand: a selection of many objects makes one text per object.
  char digits[16];
  // Filled backwards, lowest four bits first: 0x1F stores F, then 1. Sixteen digits hold any
  // 64-bit value, and testing after the first digit makes 0 give "0".
  char* end = digits + sizeof digits;
  char* at = end;
  std::uint64_t v = h.value;
  do {
    *--at = "0123456789ABCDEF"[v & 0xF];
    v >>= 4;
  } while (v != 0);
  return std::string(at, end);
}

std::vector<std::string> handle_texts(std::span<const doc::Handle> handles) {
  std::vector<std::string> out;
  out.reserve(handles.size());
  for (doc::Handle h : handles) out.push_back(handle_text(h));
  return out;
}

namespace {

// A whole number only: a real such as 2.5 (a file can hold one) counts as absent, not rounded.
std::int64_t header_integer_or(const doc::HeaderMap& header, std::string_view name, std::int64_t fallback) {
  const doc::HeaderValue* v = doc::header_var(header, name);
  if (!v) return fallback;
  if (const auto* i = std::get_if<std::int64_t>(v)) return *i;
  // Infinity equals its own truncation, so only the finite test keeps it out; 3.0 passes and gives
  // 3.
  if (const auto* r = std::get_if<double>(v); r && std::isfinite(*r) && *r == std::trunc(*r))
    return doc::header_value_as_int(*v).value_or(fallback);
  return fallback;
}

}  // namespace

LengthUnits length_units(const doc::Drawing& drawing) {
  return {header_integer_or(drawing.header, "LUNITS", 2), header_integer_or(drawing.header, "LUPREC", 4)};
}

std::string format_length(const LengthUnits& units, double value) {
  return engine::format_distance(value, units.lunits, units.luprec);
}

}  // namespace quodra::ui
