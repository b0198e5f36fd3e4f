// The catalog list of the external-reference family (XATTACH, XREF, -XREF, XBIND,
// XOPEN) and of in-place reference editing (REFEDIT, REFSET, REFCLOSE), joined with the
// other families' in the catalog's fixed order (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

std::vector<CommandSpec> xref_command_specs();

}  // namespace quodra::engine
