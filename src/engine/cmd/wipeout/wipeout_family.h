// The catalog entries of the wipeout family, joined with the other families' in the
// catalog's fixed order (engine/cmd/catalog_lists.h).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

std::vector<CommandSpec> wipeout_command_specs();
/// The `scalebar` entry, which the catalog lists among the survey commands (after
/// `areatable`, as on the Survey menu).
CommandSpec scalebar_command_spec();

}  // namespace quodra::engine
