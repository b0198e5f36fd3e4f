// Kind texts and display names.
#include "constraints/kinds.h"

#include <array>

#include "base/ascii.h"

namespace quodra::constraints {

namespace {

struct KindNames {
  std::string_view text, display;
};
constexpr std::array<KindNames, 18> kNames = {{
    {"Coincident", "Coincident"}, {"Collinear", "Collinear"}, {"Concentric", "Concentric"}, {"Fix", "Fix"},
    {"Parallel", "Parallel"}, {"Perpendicular", "Perpendicular"}, {"Horizontal", "Horizontal"},
    {"Vertical", "Vertical"}, {"Tangent", "Tangent"}, {"Smooth", "Smooth"}, {"Symmetric", "Symmetric"},
    {"Equal", "Equal"}, {"Distance", "Aligned"}, {"HorizontalDistance", "HorizontalDistance"},
    {"VerticalDistance", "VerticalDistance"}, {"Angular", "Angular"}, {"Radius", "Radius"},
    {"Diameter", "Diameter"},
}};

}  // namespace

std::optional<ConstraintKind> kind_from_text(std::string_view text) {
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (base::ascii_iequal(text, kNames[i].text) || base::ascii_iequal(text, kNames[i].display))
      return static_cast<ConstraintKind>(i);
  return std::nullopt;
}

std::string_view kind_text(ConstraintKind k) { return kNames[static_cast<std::size_t>(k)].text; }
std::string_view kind_display_name(ConstraintKind k) { return kNames[static_cast<std::size_t>(k)].display; }

bool is_distance(ConstraintKind k) {
  return k == ConstraintKind::Distance || k == ConstraintKind::HorizontalDistance ||
         k == ConstraintKind::VerticalDistance;
}

bool is_dimensional(ConstraintKind k) {
  return is_distance(k) || k == ConstraintKind::Angular || k == ConstraintKind::Radius ||
         k == ConstraintKind::Diameter;
}

}  // namespace quodra::constraints
