// The catalog lists of the file commands, joined with the other families' in the catalog's
// fixed order above the families (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

std::vector<CommandSpec> file_command_specs();      // new, open, save, close, …
std::vector<CommandSpec> audit_command_specs();     // audit, recover, drawingrecovery
std::vector<CommandSpec> overkill_command_specs();  // duplicate removal
std::vector<CommandSpec> layout_template_commands();  // layout.saveas

}  // namespace quodra::engine
