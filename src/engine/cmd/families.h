// The catalog lists of the command families, joined in a fixed order when the
// catalog is built (engine/session/catalog.cpp). Each family lives in its own folder
// under engine/cmd/ and defines its list there.
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

std::vector<CommandSpec> file_command_specs();      // cmd/file: new, open, save, close, …
std::vector<CommandSpec> audit_command_specs();     // cmd/file: audit, recover, drawingrecovery
std::vector<CommandSpec> edit_command_specs();      // cmd/edit: undo and redo, clipboard, select
std::vector<CommandSpec> view_command_specs();      // cmd/view: zoom, pan, regen, views
std::vector<CommandSpec> draw_command_specs();      // cmd/draw: the basic draw commands
std::vector<CommandSpec> draw_variant_specs();      // cmd/draw: alternative constructions
std::vector<CommandSpec> hatch_command_specs();     // cmd/hatch: hatch and gradient
std::vector<CommandSpec> overkill_command_specs();  // cmd/file: duplicate removal
std::vector<CommandSpec> grip_command_specs();      // cmd/grip: grip edits
std::vector<CommandSpec> compare_command_specs();   // cmd/compare: drawing comparison
std::vector<CommandSpec> exchange_command_specs();  // cmd/exchange: import and export
std::vector<CommandSpec> inquiry_command_specs();   // cmd/inquiry: what a drawing holds

}  // namespace quodra::engine
