// Block definitions: construction, copy on write and constraint re-targeting.
#include "doc/block_definition.h"

#include <unordered_map>

#include "base/release_in_order.h"
#include "doc/cow.h"

namespace quodra::doc {

// Left alone, C++ destroys members in reverse order of declaration, which would release the name
// last.
BlockDefinition::~BlockDefinition() { base::release_in_order(name, entities); }

BlockDefinition new_block_definition(std::string name) {
  BlockDefinition b;
  // Must be read before the name is moved from.
  b.anonymous = !name.empty() && name[0] == '*';
  b.name = std::move(name);
  return b;
}

BlockDefinition clone_block_definition_value(const BlockDefinition& block) { return block; }

BlockDefinition& make_block_unique(SharedBlock& holder) {
  return cow_make_mut(holder);
}

void remap_constraint_refs(BlockDefinition& block, const BlockDefinition& source) {
  std::vector<Handle> src, dst;
  source.entities.for_each([&](const Entity& e) { src.push_back(e.handle); });
  block.entities.for_each([&](const Entity& e) { dst.push_back(e.handle); });
  std::unordered_map<std::uint64_t, Handle> map;
  // Stops at the shorter list; source entities beyond it get no entry, which marks them as
  // unpaired.
  for (std::size_t i = 0; i < std::min(src.size(), dst.size()); ++i) map[src[i].value] = dst[i];
  std::erase_if(block.constraints, [&](Constraint& c) {
    // One unpaired reference drops the whole constraint, so all are tested before the handles are
    // replaced.
    for (const GeomRef& r : c.refs)
      if (!map.count(r.handle.value)) return true;
    for (GeomRef& r : c.refs) r.handle = map[r.handle.value];
    return false;
  });
}

}  // namespace quodra::doc
