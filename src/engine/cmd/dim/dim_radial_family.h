// The catalog entries of the radius, diameter, angular and arc length dimension
// commands, placed in the dimension group's order.
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

/// dimradius, dimdiameter, dimangular and dimarc.
std::vector<CommandSpec> dim_radial_command_specs();

}  // namespace quodra::engine
