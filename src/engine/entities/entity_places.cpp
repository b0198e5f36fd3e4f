/*
 * Turns handles into store, chunk and slot positions, and edits entities through those positions.
 * locate_entities tries the slot after the previous hit first and falls back to each store's
 * handle index; edit_entities_at groups the found places by chunk and gives each chunk to one
 * task. Both number the stores alike: 0 is model space and i is layout i - 1. Places are plain
 * positions, so they hold only while the stores, chunks and slots stay in the same order.
 */
#include "engine/entities/entity_places.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include <tbb/parallel_for.h>

#include "engine/session/associative_index.h"

namespace quodra::engine {

std::vector<const doc::EntityStore*> space_stores(const doc::Drawing& d) {
  std::vector<const doc::EntityStore*> out{&d.model};
  for (const doc::DrawingLayout& l : d.layouts) out.push_back(&l.entities);
  return out;
}

doc::EntityStore& space_store_mut(doc::Drawing& d, std::size_t i) {
  return i == 0 ? d.model : d.layouts.at(i - 1).entities;
}

// One id that differs from its position is enough to need the map: ids 0, 2, 5 give 0->0, 2->1,
// 5->2, so find(5) returns 2.
ChunkPositions::ChunkPositions(const doc::EntityStore& s) {
  const auto& chunks = s.chunks();
  for (std::size_t i = 0; i < chunks.size(); ++i)
    if (chunks[i]->id != i) identity = false;
  if (!identity)
    for (std::size_t i = 0; i < chunks.size(); ++i) moved.emplace(chunks[i]->id, std::uint32_t(i));
}

std::optional<std::uint32_t> ChunkPositions::find(std::uint32_t id, std::size_t count) const {
  if (identity) return id < count ? std::optional<std::uint32_t>(id) : std::nullopt;
  auto it = moved.find(id);
  return it == moved.end() ? std::nullopt : std::optional<std::uint32_t>(it->second);
}

const doc::Entity& entity_at(const doc::Drawing& d, const EntityPlace& p) {
  const doc::EntityStore& s = p.store == 0 ? d.model : d.layouts.at(p.store - 1).entities;
  return *s.chunks()[p.chunk]->entities[p.slot];
}

std::vector<EntityPlace> locate_entities(const doc::Drawing& d, std::span<const doc::Handle> handles) {
  const std::vector<const doc::EntityStore*> stores = space_stores(d);
  std::vector<ChunkPositions> positions;
  positions.reserve(stores.size());
  for (const doc::EntityStore* s : stores) positions.emplace_back(*s);
  auto indexed = [&](doc::Handle h) {
    EntityPlace p;
    for (std::size_t s = 0; s < stores.size(); ++s) {
      // The index is split into shards by handle, so only the shard this handle belongs to is
      // asked.
      std::optional<doc::HandleSlot> slot = stores[s]->shard(doc::shard_of_handle(h))->find(h);
      if (!slot) continue;
      const auto& chunks = stores[s]->chunks();
      std::optional<std::uint32_t> pos = positions[s].find(slot->chunk_id, chunks.size());
      if (!pos) continue;
      const auto& list = chunks[*pos]->entities;
      std::uint32_t at = EntityPlace::kNone;
      // The slot in the index is only a hint: it counts when the entity there has this handle,
      // otherwise the chunk is scanned.
      if (slot->slot_hint < list.size() && list[slot->slot_hint]->handle == h) {
        at = slot->slot_hint;
      } else {
        for (std::size_t k = 0; k < list.size(); ++k)
          if (list[k]->handle == h) at = std::uint32_t(k);
      }
      if (at == EntityPlace::kNone) continue;
      return EntityPlace{std::uint32_t(s), *pos, at};
    }
    return p;
  };
  // The place right after `prev` if it holds `h`: after slot 9 of a chunk of 10 comes slot 0 of
  // the next chunk. The search does not pass from one store to the next.
  auto next_to = [&](const EntityPlace& prev, doc::Handle h) -> std::optional<EntityPlace> {
    if (!prev.found()) return std::nullopt;
    const auto& chunks = stores[prev.store]->chunks();
    EntityPlace p = prev;
    if (++p.slot >= chunks[p.chunk]->entities.size()) {
      if (++p.chunk >= chunks.size()) return std::nullopt;
      p.slot = 0;
    }
    if (chunks[p.chunk]->entities[p.slot]->handle != h) return std::nullopt;
    return p;
  };
  std::vector<EntityPlace> out(handles.size());
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, handles.size(), 4096), [&](const auto& range) {
    // Each range starts without a neighbour, so its first handle goes through the index, as does
    // the one after a handle that was not found.
    EntityPlace prev;
    for (std::size_t i = range.begin(); i != range.end(); ++i) {
      std::optional<EntityPlace> p = next_to(prev, handles[i]);
      out[i] = p ? *p : indexed(handles[i]);
      prev = out[i];
    }
  });
  return out;
}

void edit_entities_at(doc::Drawing& d, std::span<const EntityPlace> places,
                      const std::function<void(doc::Entity&, std::size_t)>& edit) {
  struct Group {
    std::uint32_t store, chunk;
    std::vector<std::uint32_t> items;  // indexes into places
  };
  std::vector<Group> groups;
  std::unordered_map<std::uint64_t, std::size_t> group_of;
  for (std::size_t i = 0; i < places.size(); ++i) {
    const EntityPlace& p = places[i];
    if (!p.found()) continue;
    // Places in draw order come chunk after chunk: the last group is usually the one.
    if (!groups.empty() && groups.back().store == p.store && groups.back().chunk == p.chunk) {
      groups.back().items.push_back(std::uint32_t(i));
      continue;
    }
    // Store and chunk packed into one number: store 2, chunk 5 gives 8589934597. Places that
    // return to an earlier chunk thus join its group, and no chunk has two groups.
    const std::uint64_t key = (std::uint64_t(p.store) << 32) | p.chunk;
    auto [it, fresh] = group_of.try_emplace(key, groups.size());
    if (fresh) groups.push_back(Group{p.store, p.chunk, {}});
    groups[it->second].items.push_back(std::uint32_t(i));
  }
  // One result per group, sized beforehand, so each task writes only its own element.
  std::vector<std::vector<AssociativeObject>> found(groups.size());
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, groups.size(), 1), [&](const auto& range) {
    for (std::size_t g = range.begin(); g != range.end(); ++g) {
      doc::EntityChunk& chunk = space_store_mut(d, groups[g].store).chunk_mut(groups[g].chunk);
      // `edit` runs on several threads at once, so state it shares between chunks needs its own
      // protection; `i` is the index in `places`, not in the group.
      for (std::uint32_t i : groups[g].items) edit(doc::make_entity_unique(chunk.entities[places[i].slot]), i);
      found[g] = chunk_associative_objects(chunk);
    }
  });
  // Noted one after another once all tasks have ended, with each chunk read again from its store
  // after the edits.
  for (std::size_t g = 0; g < groups.size(); ++g)
    remember_associative_objects(space_store_mut(d, groups[g].store).chunks()[groups[g].chunk], std::move(found[g]));
}

}  // namespace quodra::engine
