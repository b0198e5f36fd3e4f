// The constraint kinds' display names, the texts typed arguments name them by, and what
// each kind carries.
#pragma once

#include <optional>
#include <string_view>

#include "doc/constraint.h"

namespace quodra::constraints {

using doc::ConstraintKind;
using doc::DistanceDirection;

/// The kind a text names: a display name ("Coincident", "Aligned",
/// "HorizontalDistance" …) or the plain "Distance" for an aligned one; ASCII case ignored.
std::optional<ConstraintKind> kind_from_text(std::string_view text);
/// The name every message about a constraint of this kind begins with.
std::string_view kind_display_name(ConstraintKind k);
/// Distances, angles, radii and diameters carry a value.
bool is_dimensional(ConstraintKind k);
bool is_distance(ConstraintKind k);

}  // namespace quodra::constraints
