// Finds a changed object whose numbers or extents are no longer finite.
#include "engine/session/finite_check.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <unordered_map>
#include <vector>

#include <tbb/parallel_for.h>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/extents/extents.h"
#include "engine/forms/entity_json.h"

namespace quodra::engine {

namespace {

// Finite numbers may still overflow where they are measured (a centre plus a radius):
// the measure leaves such points out and counts them.
// One pass serves a run of objects (it keeps what it learnt of blocks and layers); only
// its count of points left out is started again for each.
bool extents_finite(const doc::Drawing& drawing, const doc::Entity& e, doc::BlockExtentsCache& pass) {
  pass.left_out = 0;
  const geom::Extents box = doc::entity_extents_at_scale(drawing, e, 0, false, pass);
  if (pass.left_out != 0) return false;
  if (box.is_empty()) return true;  // nothing to measure
  return geom::is_finite(box.min) && geom::is_finite(box.max);
}


}  // namespace

bool changed_entity_not_finite(const doc::EntityStore* before, const doc::Drawing& drawing,
                               const doc::SharedEntity& entity, doc::BlockExtentsCache& pass) {
  if (before) {
    const doc::SharedEntity* old = before->find(entity->handle);
    if (old && *old == entity) return false;
  }
  const doc::Entity& e = *entity;
  if (!entity_is_finite(e)) return true;
  // A line's box is its two points: finite numbers cannot overflow there.
  return !e.kind.is<doc::Line>() && !extents_finite(drawing, e, pass);
}

std::optional<doc::Handle> first_bad_changed_entity(std::span<const doc::SharedChunk> after_chunks,
                                                    const std::unordered_set<const doc::EntityChunk*>& before_chunks,
                                                    const doc::EntityStore* before_store, const doc::Drawing& after) {
  // A chunk made private by an edit keeps its id: the record at the same place in the
  // chunk of that id before is the one to compare with, before the index is asked.
  std::unordered_map<std::uint32_t, const doc::EntityChunk*> before_by_id;
  if (before_store)
    for (const doc::EntityChunk* c : before_chunks) before_by_id.emplace(c->id, c);
  // The store to look the record up in: none where the chunk already tells. A record at
  // its old place is answered there; a record no one else holds is not the drawing's
  // before the command (which is alive and holds its own): it is new.
  enum class Known : std::uint8_t { Same, New, Ask };
  auto known = [&](const doc::EntityChunk* before, const doc::EntityChunk& chunk, std::size_t i) {
    if (!before_store) return Known::New;
    const doc::SharedEntity& e = chunk.entities[i];
    const bool at_place = before && i < before->entities.size();
    if (at_place && before->entities[i] == e) return Known::Same;
    if (e.use_count() == 1) return Known::New;
    if (at_place && before->entities[i]->handle == e->handle) return Known::New;
    return Known::Ask;
  };
  // Chunks are checked in parallel; the first bad object in draw order is the answer.
  constexpr std::size_t kNone = ~std::size_t(0);
  std::atomic<std::size_t> first_chunk{kNone};
  std::vector<std::optional<doc::Handle>> bad(after_chunks.size());
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, after_chunks.size(), 1), [&](const auto& range) {
    doc::BlockExtentsCache pass;
    for (std::size_t c = range.begin(); c != range.end(); ++c) {
      if (c > first_chunk.load(std::memory_order_relaxed)) return;
      const doc::EntityChunk& chunk = *after_chunks[c];
      if (before_chunks.contains(&chunk)) continue;
      auto same_id = before_by_id.find(chunk.id);
      const doc::EntityChunk* before = same_id == before_by_id.end() ? nullptr : same_id->second;
      for (std::size_t i = 0; i < chunk.entities.size(); ++i) {
        const Known k = known(before, chunk, i);
        if (k == Known::Same) continue;
        const doc::SharedEntity& e = chunk.entities[i];
        if (!changed_entity_not_finite(k == Known::Ask ? before_store : nullptr, after, e, pass)) continue;
        bad[c] = e->handle;
        std::size_t seen = first_chunk.load();
        while (c < seen && !first_chunk.compare_exchange_weak(seen, c)) {
        }
        break;
      }
    }
  });
  const std::size_t c = first_chunk.load();
  return c == kNone ? std::nullopt : bad[c];
}

std::optional<doc::Handle> first_bad_changed_block(const std::map<std::string, doc::SharedBlock>& after_blocks,
                                                   const doc::Drawing& before, const doc::Drawing& after) {
  for (const auto& [name, block] : after_blocks) {
    auto old = before.blocks.find(name);
    const doc::BlockDefinition* previous = old == before.blocks.end() ? nullptr : old->second.get();
    if (previous == block.get()) continue;
    if (auto h = store_non_finite_change(previous ? &previous->entities : nullptr, block->entities, after))
      return h;
  }
  return std::nullopt;
}

std::optional<doc::Handle> store_non_finite_change(const doc::EntityStore* before, const doc::EntityStore& after,
                                                   const doc::Drawing& drawing) {
  // An edit leaves most chunks shared, and mostly where they were: only the chunks that
  // differ from the one at the same place before are looked into, so that each command
  // costs what it changed rather than what the drawing holds (a script of many lines
  // runs one check a line). A chunk that only moved, or one made private (its id kept),
  // is among the differing chunks before as well.
  const std::vector<doc::SharedChunk>& now = after.chunks();
  const std::size_t was = before ? before->chunks().size() : 0;
  std::vector<doc::SharedChunk> changed;
  std::unordered_set<const doc::EntityChunk*> before_chunks;
  for (std::size_t i = 0; i < std::max(now.size(), was); ++i) {
    const doc::SharedChunk* old = i < was ? &before->chunks()[i] : nullptr;
    if (i < now.size() && old && *old == now[i]) continue;
    if (i < now.size()) changed.push_back(now[i]);
    if (old) before_chunks.insert(old->get());
  }
  if (changed.empty()) return std::nullopt;
  return first_bad_changed_entity(changed, before_chunks, before, drawing);
}

std::optional<doc::Handle> find_non_finite_change(const doc::Drawing& before, const doc::Drawing& after) {
  if (auto h = store_non_finite_change(&before.model, after.model, after)) return h;
  for (const doc::DrawingLayout& layout : after.layouts)
    if (auto h =
            store_non_finite_change(doc::space_entities(before, std::string_view(layout.name)), layout.entities, after))
      return h;
  return first_bad_changed_block(after.blocks, before, after);
}

}  // namespace quodra::engine
