// The catalog of every command family, in its fixed order. The families are libraries
// above the engine core and never include one another; this library joins their lists
// and hands them to the core's catalog.
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

/// The commands of the engine core and of every family, in catalog order.
std::vector<CommandSpec> all_command_specs();

/// Installs `all_command_specs` as the catalog's list (`install_command_list`); call at
/// start, before the first session is made. Calling it again does nothing more.
void install_command_families();

}  // namespace quodra::engine
