// The catalog list of the multiline family (mline, mlstyle, mledit), joined with the
// other families' in the catalog's fixed order (engine/cmd/families.cpp).
#pragma once

#include <vector>

namespace quodra::engine {

struct CommandSpec;

std::vector<CommandSpec> mline_catalog_entries();  // listed after the draw constructions

}  // namespace quodra::engine
