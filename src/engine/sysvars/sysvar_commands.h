// The catalog entries of the system-variable commands: SETVAR (with its classic
// command-line form), GETVAR and SYSVARS.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/session/catalog.h"

namespace quodra::engine {

/// setvar, getvar and sysvars, in that order.
std::vector<CommandSpec> sysvar_command_specs();

/// A value as plain text: a string without quotes, an array's items joined by ",",
/// anything else as compact JSON.
std::string json_value_text(const nlohmann::json& value);

}  // namespace quodra::engine
