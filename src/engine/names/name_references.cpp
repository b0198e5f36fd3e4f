// The stores that hold a drawing's entities, and the rewrite of references on a rename.
#include "engine/names/name_references.h"

#include <memory>
#include <vector>

#include "doc/drawing.h"
#include "doc/entity_store.h"

namespace quodra::engine {

void for_each_space_store(doc::Drawing& d, const std::function<void(doc::EntityStore&)>& fn) {
  fn(d.model);
  for (doc::DrawingLayout& l : d.layouts) fn(l.entities);
  if (d.block_editor_saved) {
    // The Block Editor shows a block in place of model space; the drawing's own model
    // and layouts wait aside and are as much part of the drawing.
    auto saved = std::make_shared<doc::BlockEditorSaved>(*d.block_editor_saved);
    fn(saved->model);
    for (auto& [name, store] : saved->layouts) fn(store);
    d.block_editor_saved = std::move(saved);
  }
}

void for_each_space_store(const doc::Drawing& d, const std::function<void(const doc::EntityStore&)>& fn) {
  fn(d.model);
  for (const doc::DrawingLayout& l : d.layouts) fn(l.entities);
  if (d.block_editor_saved) {
    fn(d.block_editor_saved->model);
    for (const auto& [name, store] : d.block_editor_saved->layouts) fn(store);
  }
}

void rewrite_entity_references(doc::Drawing& d, const std::function<bool(const doc::Entity&)>& test,
                               const std::function<void(doc::Entity&)>& update) {
  auto rewrite = [&](doc::EntityStore& store) {
    std::vector<doc::Handle> hs;
    for (const auto& chunk : store.chunks())
      for (const auto& e : chunk->entities)
        if (test(*e)) hs.push_back(e->handle);
    for (doc::Handle h : hs) doc::store_edit_entity(store, h, update);
  };
  for_each_space_store(d, rewrite);
  for (auto& [name, block] : d.blocks) {
    if (!block) continue;
    bool any = false;
    for (const auto& chunk : block->entities.chunks())
      for (const auto& e : chunk->entities) any = any || test(*e);
    if (any) rewrite(doc::make_block_unique(block).entities);
  }
}

}  // namespace quodra::engine
