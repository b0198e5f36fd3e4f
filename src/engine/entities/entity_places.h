// Where listed entities are stored (space, chunk and slot), found once for a whole
// selection, and edits of those entities made chunk by chunk, the chunks in parallel:
// what a change of a million selected objects needs to stay fast.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "doc/drawing.h"

namespace quodra::engine {

/// A handle's place: the index of its space's store (0 model space, then the layouts
/// in order), its chunk's position in that store and its slot in the chunk.
struct EntityPlace {
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  std::uint32_t store = kNone;
  std::uint32_t chunk = 0;
  std::uint32_t slot = kNone;
  bool found() const { return store != kNone && slot != kNone; }
};

/// Chunk id -> position in a store's chunk list (a store built by appends has them equal).
struct ChunkPositions {
  std::unordered_map<std::uint32_t, std::uint32_t> moved;
  bool identity = true;
  explicit ChunkPositions(const doc::EntityStore& store);
  std::optional<std::uint32_t> find(std::uint32_t id, std::size_t count) const;
};

/// Model space, then each layout's paper space.
std::vector<const doc::EntityStore*> space_stores(const doc::Drawing& drawing);
doc::EntityStore& space_store_mut(doc::Drawing& drawing, std::size_t store);

/// The places of the handles, in their order; a handle no space holds is not found.
/// Handles in draw order are found next to the one before, sparing the index.
std::vector<EntityPlace> locate_entities(const doc::Drawing& drawing, std::span<const doc::Handle> handles);

/// The entity at a found place.
const doc::Entity& entity_at(const doc::Drawing& drawing, const EntityPlace& place);

/// Runs `edit(entity, i)` on the writable entity of each listed place `places[i]` (the
/// places found in this drawing, each chunk once made private): the listed places in
/// order within a chunk, different chunks on different threads. The associative
/// objects of each written chunk are noted for the checks that follow an edit.
void edit_entities_at(doc::Drawing& drawing, std::span<const EntityPlace> places,
                      const std::function<void(doc::Entity&, std::size_t)>& edit);

}  // namespace quodra::engine
