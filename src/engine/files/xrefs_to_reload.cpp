// External references that are reloaded after opening a drawing.
#include "engine/files/xrefs_to_reload.h"

#include "doc/drawing.h"

namespace quodra::engine {

std::vector<std::string> xrefs_to_reload(const doc::Drawing& drawing) {
  constexpr std::uint8_t kUnloaded = 2;
  std::vector<std::string> names;
  for (const auto& [name, block] : drawing.blocks)
    if (block->xref_path && block->xref_status != kUnloaded && name.find('|') == std::string::npos)
      names.push_back(name);
  return names;
}

}  // namespace quodra::engine
