// The texts a property row shows for several selected objects: one object's text when
// all agree byte for byte, the varies marker otherwise; and the per-object texts of a
// justification, a two-way flag and a viewport's scale.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "doc/entity/text_kinds.h"
#include "ui/palettes/properties/palette_records.h"

namespace quodra::doc {
struct Viewport;
}

namespace quodra::ui {

/// The first object's text when every object gives the same bytes, kVaries otherwise;
/// empty for no objects.
template <class T, class Context, class TextOf>
std::string common_property_text(std::span<const T> objects, const Context& context, TextOf text_of) {
  if (objects.empty()) return {};
  std::string first = text_of(context, objects.front());
  for (std::size_t i = 1; i < objects.size(); ++i)
    if (text_of(context, objects[i]) != first) return std::string(kVaries);
  return first;
}

/// The same for text functions that need no context.
template <class T, class TextOf>
std::string common_property_text_plain(std::span<const T> objects, TextOf text_of) {
  return common_property_text(objects, 0, [&](int, const T& o) { return text_of(o); });
}

/// `on` when bit 0 of `flags` is set, else `off`.
std::string two_way_text(std::string_view on, std::string_view off, std::uint8_t flags);

/// The viewport's scale (its height on the sheet per height of the view; 0 when the view
/// has no height) by its standard name, else as a ratio; "?" when it is not positive.
std::string viewport_scale_text(const doc::Viewport& viewport, bool metric_only);

/// The same scale as a number rounded to 6 decimals, in its shortest form without an
/// exponent (1, 0.02, 0.000001); 0 when the view has no height.
std::string viewport_scale_number_text(const doc::Viewport& viewport);

/// The fixed English name of a text justification: "Left", "Top center", "Align", "Fit"…
std::string justification_text(doc::TextHAlign horizontal, doc::TextVAlign vertical);
/// The same from the raw bytes; a horizontal value above 5 reads as left.
std::string justification_text(std::uint8_t horizontal, std::uint8_t vertical);

}  // namespace quodra::ui
