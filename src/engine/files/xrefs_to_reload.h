// Which external references to load again after a drawing was opened.
#pragma once

#include <string>
#include <vector>

namespace quodra::doc {
struct Drawing;
}

namespace quodra::engine {

/// Names of the blocks with an external path, not "Unloaded" and without "|" in the
/// name (those came in through another reference), in block-map order.
std::vector<std::string> xrefs_to_reload(const doc::Drawing& drawing);

}  // namespace quodra::engine
