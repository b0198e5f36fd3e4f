// External references that are reloaded after opening a drawing.
#include "engine/files/xrefs_to_reload.h"

#include "doc/drawing.h"
#include "engine/xrefs/xref_names.h"

namespace quodra::engine {

std::vector<std::string> xrefs_to_reload(const doc::Drawing& drawing) {
  std::vector<std::string> names;
  for (const auto& [name, block] : drawing.blocks)
    if (is_loaded_top_level_xref(*block)) names.push_back(name);
  return names;
}

}  // namespace quodra::engine
