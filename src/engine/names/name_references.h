// The stores that hold a drawing's entities, and the rewrite of the entities that name
// a record when that record is renamed.
#pragma once

#include <functional>

namespace quodra::doc {
struct Drawing;
struct Entity;
class EntityStore;
}  // namespace quodra::doc

namespace quodra::engine {

/// Every entity store a layer edit reaches, writable: model space, the layouts' paper
/// spaces, and (when the Block Editor holds them aside) the set-aside model and layouts.
/// Blocks are not included: callers take only the blocks they change.
void for_each_space_store(doc::Drawing& d, const std::function<void(doc::EntityStore&)>& fn);
void for_each_space_store(const doc::Drawing& d, const std::function<void(const doc::EntityStore&)>& fn);

/// Applies `update` to every entity that `test` selects: the space stores, then the
/// blocks that hold one (the others stay shared).
void rewrite_entity_references(doc::Drawing& d, const std::function<bool(const doc::Entity&)>& test,
                               const std::function<void(doc::Entity&)>& update);

}  // namespace quodra::engine
