// The catalog list of the text commands, joined with the other families' in the catalog's
// fixed order above the families (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

std::vector<CommandSpec> text_command_specs();  // TEXT, MTEXT, TEXTEDIT, TXT2MTXT

}  // namespace quodra::engine
