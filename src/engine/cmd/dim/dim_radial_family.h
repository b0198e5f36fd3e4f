// The catalog entries of the radius, diameter, angular, arc length and jogged radius
// dimension commands, placed in the dimension group's order.
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

/// dimradius, dimdiameter, dimangular, dimarc (the dimension group) and dimjogged.
std::vector<CommandSpec> dim_radial_command_specs();

}  // namespace quodra::engine
