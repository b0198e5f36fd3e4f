// Per-object texts of the property rows.
#include "ui/palettes/properties/property_value_texts.h"

#include <array>
#include <cmath>

#include "doc/entity/sheet_kinds.h"
#include "ui/bars/viewport_controls.h"
#include "ui/look/number_text.h"

namespace quodra::ui {

std::string two_way_text(std::string_view on, std::string_view off, std::uint8_t flags) {
  return std::string((flags & 1) ? on : off);
}

std::string viewport_scale_text(const doc::Viewport& viewport, bool metric_only) {
  // A sheet height of 100 showing a view height of 5000 gives 0.02.
  const double scale = viewport.view_height > 0 ? viewport.height / viewport.view_height : 0.0;
  return viewport_scale_label(scale, metric_only);
}

std::string viewport_scale_number_text(const doc::Viewport& viewport) {
  const double scale = viewport.view_height > 0 ? viewport.height / viewport.view_height : 0.0;
  // Scaling by a million, rounding and scaling back keeps six decimals: 1/48 becomes 0.020833.
  return plain_number_text(std::round(scale * 1e6) / 1e6);
}

std::string justification_text(std::uint8_t horizontal, std::uint8_t vertical) {
  // Indexed by horizontal, then vertical, so 1 and 3 give "Top center".
  static constexpr std::array<std::array<std::string_view, 4>, 3> kNames = {{
      {"Left", "Bottom left", "Middle left", "Top left"},
      {"Center", "Bottom center", "Middle center", "Top center"},
      {"Right", "Bottom right", "Middle right", "Top right"},
  }};
  if (horizontal > 5) horizontal = 0;
  // Values 3 to 5 ignore the vertical part and must return before the lookup, which has only three
  // rows.
  if (horizontal == 3) return "Align";
  if (horizontal == 4) return "Middle";
  if (horizontal == 5) return "Fit";
  // A vertical value above 3 reads as 0, the plain name.
  return std::string(kNames[horizontal][vertical > 3 ? 0 : vertical]);
}

// Relies on the enumerators' numeric values matching the table's order.
std::string justification_text(doc::TextHAlign horizontal, doc::TextVAlign vertical) {
  return justification_text(static_cast<std::uint8_t>(horizontal), static_cast<std::uint8_t>(vertical));
}

}  // namespace quodra::ui
