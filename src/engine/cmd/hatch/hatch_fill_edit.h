// Changing the fill of an existing hatch: its pattern (with scale and angle) by name,
// or its gradient field by field.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "doc/entity/entity.h"
#include "engine/hatches/user_hatch_patterns.h"

namespace quodra::engine {

/// A checked gradient change; an absent field leaves that property as it is.
struct GradientEdit {
  std::optional<std::string> name;  // canonical gradient name
  std::optional<double> angle;      // radians
  std::optional<doc::Color> color1;
  std::optional<doc::Color> color2;
  std::optional<bool> centered;
};

/// `pattern`, `scale` (finite, above 0) and `angle` (degrees) of the arguments; values
/// of another type or range are passed over (the caller checked them).
void apply_hatch_pattern_args(doc::Hatch& hatch, const nlohmann::json& args);

/// Makes the hatch a gradient fill: its gradient (or LINEAR, 0, colours 5 and 7,
/// centred) with the edit's fields replaced; the pattern becomes SOLID without lines.
void apply_hatch_gradient(const GradientEdit& edit, doc::Hatch& hatch);

}  // namespace quodra::engine
