// Changing the fill of an existing hatch: its pattern (with scale and angle) by name,
// or its gradient field by field.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "doc/entity/entity.h"

namespace quodra::engine {

/// A checked gradient change; an absent field leaves that property as it is.
struct GradientEdit {
  std::optional<std::string> name;  // canonical gradient name
  std::optional<double> angle;      // radians
  std::optional<doc::Color> color1;
  std::optional<doc::Color> color2;
  std::optional<bool> centered;
};

/// "SOLID", a built-in pattern or a loaded one; the name is already upper case.
bool hatch_pattern_known(std::string_view upper_name);

/// Whether the name (trimmed, any case) may be given to this hatch: a known pattern,
/// or the hatch's own pattern, which may be defined nowhere else.
bool hatch_pattern_acceptable(const doc::Hatch& hatch, std::string_view name);

/// Sets the pattern by name and drops any gradient; a loaded pattern brings its lines,
/// a built-in one empties them, and the hatch's own keeps them. False, with nothing
/// changed, for a blank or unacceptable name.
bool set_hatch_pattern(doc::Hatch& hatch, std::string_view name);

/// `pattern`, `scale` (finite, above 0) and `angle` (degrees) of the arguments; values
/// of another type or range are passed over (the caller checked them).
void apply_hatch_pattern_args(doc::Hatch& hatch, const nlohmann::json& args);

/// Makes the hatch a gradient fill: its gradient (or LINEAR, 0, colours 5 and 7,
/// centred) with the edit's fields replaced; the pattern becomes SOLID without lines.
void apply_hatch_gradient(const GradientEdit& edit, doc::Hatch& hatch);

}  // namespace quodra::engine
