// The constraint kinds, their display names and the kind texts the drawing stores.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quodra::constraints {

enum class ConstraintKind : std::uint8_t {
  Coincident, Collinear, Concentric, Fix, Parallel, Perpendicular, Horizontal, Vertical, Tangent, Smooth,
  Symmetric, Equal, Distance, HorizontalDistance, VerticalDistance, Angular, Radius, Diameter,
};

/// The kind of a stored kind text ("Coincident", "Distance", "HorizontalDistance" …),
/// or of a display name ("Aligned"); ASCII case ignored.
std::optional<ConstraintKind> kind_from_text(std::string_view text);
/// The text the drawing's constraint records hold for the kind.
std::string_view kind_text(ConstraintKind k);
/// The name every message about a constraint of this kind begins with.
std::string_view kind_display_name(ConstraintKind k);
/// Distances, angles, radii and diameters carry a value.
bool is_dimensional(ConstraintKind k);
bool is_distance(ConstraintKind k);

}  // namespace quodra::constraints
