// The catalog lists of the draw commands, joined with the other families' in the catalog's
// fixed order above the families (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

// The draw group's own entries; the catalog above the families joins them with the text,
// wipeout, multiline and break-line entries into the group's two lists (catalog_lists.h).
std::vector<CommandSpec> basic_draw_specs();         // the basic draw commands, TEXT and MTEXT aside
std::vector<CommandSpec> draw_construction_specs();  // alternative constructions, wipeout aside

}  // namespace quodra::engine
