// Display names of the constraint kinds and the texts that name them.
#include "constraints/kinds.h"

#include <array>

#include "base/ascii.h"

namespace quodra::constraints {

namespace {

// By type, the distance under its aligned name; the two other distances follow.
constexpr std::array<std::string_view, ConstraintKind::kTypeCount> kDisplayNames = {
    "Coincident", "Collinear", "Concentric", "Fix",    "Parallel", "Perpendicular", "Horizontal", "Vertical",
    "Tangent",    "Smooth",    "Symmetric",  "Equal",  "Aligned",  "Angular",       "Radius",     "Diameter",
};
// Indexed by the numeric value of DistanceDirection. kind_from_text casts an index to a direction
// and kind_display_name casts back, so the order here must match the enumerators.
constexpr std::array<std::string_view, 3> kDistanceNames = {"Aligned", "HorizontalDistance", "VerticalDistance"};

}  // namespace

// "Aligned" stands in both tables. The distance names are tried first, so it gets its direction
// from the first loop. For example, "verticaldistance" matches index 2 there and becomes a
// distance with direction 2.
std::optional<ConstraintKind> kind_from_text(std::string_view text) {
  if (base::ascii_iequal(text, "Distance")) return ConstraintKind::distance(DistanceDirection::Aligned);
  for (std::size_t i = 0; i < kDistanceNames.size(); ++i)
    if (base::ascii_iequal(text, kDistanceNames[i])) return ConstraintKind::distance(static_cast<DistanceDirection>(i));
  for (std::size_t i = 0; i < kDisplayNames.size(); ++i)
    if (base::ascii_iequal(text, kDisplayNames[i])) return ConstraintKind(static_cast<ConstraintKind::Type>(i));
  // Only whole names match, so a prefix such as "Horiz" ends here.
  return std::nullopt;
}

// The type alone can't tell the three distances apart, so a distance takes its name from its
// direction.
std::string_view kind_display_name(ConstraintKind k) {
  if (k.type() == ConstraintKind::Distance) return kDistanceNames[static_cast<std::size_t>(k.direction())];
  return kDisplayNames[static_cast<std::size_t>(k.type())];
}

bool is_distance(ConstraintKind k) { return k.type() == ConstraintKind::Distance; }

bool is_dimensional(ConstraintKind k) {
  return is_distance(k) || k == ConstraintKind::Angular || k == ConstraintKind::Radius || k == ConstraintKind::Diameter;
}

}  // namespace quodra::constraints
