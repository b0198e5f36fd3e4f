// The catalog list of the text commands, joined with the other families' in the catalog's
// fixed order above the families (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

std::vector<CommandSpec> text_draw_specs();     // TEXT and MTEXT, listed with the draw commands
std::vector<CommandSpec> text_command_specs();  // TXT2MTXT
CommandSpec textedit_command_spec();            // TEXTEDIT, listed with the curve edits

}  // namespace quodra::engine
