// Small display helpers shared by panels: large whole numbers grouped by the interface
// language, an object's short description by its handle, and the blank imperial
// drawing the assistant works on when no drawing is open.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "doc/drawing.h"

namespace quodra::ui {

/// The display names of the entity kinds, in kind order (translated when used).
inline constexpr std::array<std::string_view, doc::kKindCount> ENTITY_KIND_NAMES = {
    "Line",  "Point", "Circle", "Arc",    "Ellipse",   "Polyline", "3D Polyline", "Spline",  "Helix",
    "Ray",   "Xline", "Text",   "MText",  "Attribute Definition", "Block Reference", "Dimension",
    "MLine", "Leader", "Multileader", "Hatch", "2D Solid", "Trace", "3D Face", "Region", "Viewport",
    "Raster Image", "Wipeout", "Table", "Tolerance", "Proxy",
};

struct EntityDescription {
  std::string kind;  ///< the translated display name of the object's kind
  doc::Handle handle;
  std::string layer;
  friend bool operator==(const EntityDescription&, const EntityDescription&) = default;
};

/// Decimal digits in groups of three from the right: commas in English, Chinese and
/// Korean, no-break spaces in every other language.
std::string format_grouped_number(std::uint64_t value);

/// The object with that handle in model space, else in the first layout that holds it;
/// none when no space holds it.
std::optional<EntityDescription> describe_entity_by_handle(const doc::Drawing& drawing, doc::Handle handle);

/// A new drawing with the standard content and the imperial header only.
doc::SharedDrawing new_shared_imperial_drawing();

}  // namespace quodra::ui
