// Finds a changed object whose numbers or extents are no longer finite.
#include "engine/session/finite_check.h"

#include <cmath>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/extents/extents.h"
#include "engine/forms/entity_json.h"

namespace quodra::engine {

namespace {

using namespace quodra::doc;

// Finite numbers may still overflow where they are measured (a centre plus a radius):
// the measure leaves such points out and counts them.
bool extents_finite(const Drawing& drawing, const Entity& e) {
  doc::BlockExtentsCache pass;
  const geom::Extents box = doc::entity_extents_at_scale(drawing, e, 0, false, pass);
  if (pass.left_out != 0) return false;
  if (box.is_empty()) return true;  // nothing to measure
  return geom::is_finite(box.min) && geom::is_finite(box.max);
}

std::unordered_set<const EntityChunk*> chunk_set(const EntityStore& store) {
  std::unordered_set<const EntityChunk*> set;
  set.reserve(store.chunks().size());
  for (const SharedChunk& c : store.chunks()) set.insert(c.get());
  return set;
}

bool same_chunks(const EntityStore& a, const EntityStore& b) {
  if (a.chunks().size() != b.chunks().size()) return false;
  for (std::size_t i = 0; i < a.chunks().size(); ++i)
    if (a.chunks()[i] != b.chunks()[i]) return false;
  return true;
}

std::optional<Handle> scan_space(const EntityStore* before, const EntityStore& after, const Drawing& drawing) {
  if (before && same_chunks(*before, after)) return std::nullopt;
  return first_bad_changed_entity(after.chunks(), before ? chunk_set(*before) : std::unordered_set<const EntityChunk*>{},
                                  before, drawing);
}

}  // namespace

std::optional<Handle> first_bad_changed_entity(std::span<const SharedChunk> after_chunks,
                                               const std::unordered_set<const EntityChunk*>& before_chunks,
                                               const EntityStore* before_store, const Drawing& after) {
  for (const SharedChunk& chunk : after_chunks) {
    if (before_chunks.contains(chunk.get())) continue;
    for (const SharedEntity& e : chunk->entities) {
      if (before_store) {
        const SharedEntity* old = before_store->find(e->handle);
        if (old && *old == e) continue;  // the same record: unchanged
      }
      if (!entity_is_finite(*e) || !extents_finite(after, *e)) return e->handle;
    }
  }
  return std::nullopt;
}

std::optional<Handle> first_bad_changed_block(const std::map<std::string, SharedBlock>& after_blocks,
                                              const Drawing& before, const Drawing& after) {
  for (const auto& [name, block] : after_blocks) {
    auto old = before.blocks.find(name);
    const BlockDefinition* previous = old == before.blocks.end() ? nullptr : old->second.get();
    if (previous == block.get()) continue;
    if (previous && same_chunks(previous->entities, block->entities)) continue;
    if (auto h = first_bad_changed_entity(block->entities.chunks(),
                                          previous ? chunk_set(previous->entities)
                                                   : std::unordered_set<const EntityChunk*>{},
                                          previous ? &previous->entities : nullptr, after))
      return h;
  }
  return std::nullopt;
}

std::optional<Handle> find_non_finite_object(const Drawing& before, const Drawing& after) {
  if (auto h = scan_space(&before.model, after.model, after)) return h;
  for (const DrawingLayout& layout : after.layouts)
    if (auto h = scan_space(space_entities(before, std::string_view(layout.name)), layout.entities, after)) return h;
  return first_bad_changed_block(after.blocks, before, after);
}

}  // namespace quodra::engine
