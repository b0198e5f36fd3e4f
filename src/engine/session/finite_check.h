// The after-command check that no changed object got infinite or undefined coordinates.
// It looks only at what changed: chunks and records still shared with the drawing
// before the command were not touched.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>

#include "doc/entity_store.h"
#include "doc/handle.h"

namespace quodra::doc {
struct Drawing;
struct BlockDefinition;
struct BlockExtentsCache;
}  // namespace quodra::doc

namespace quodra::engine {

/// Whether a new or changed entity is reported: not when `before` (the store before the
/// command, or null) holds the very same record under its handle; else when a number
/// of it is not finite or its extents, measured with the pass, reach infinity.
bool changed_entity_not_finite(const doc::EntityStore* before, const doc::Drawing& drawing,
                               const doc::SharedEntity& entity, doc::BlockExtentsCache& pass);

/// The first entity, in draw order, of the chunks not in `before_chunks` (an empty set
/// lets every chunk through) that is not the very record `before_store` holds under its
/// handle and has a non-finite number or extents with a non-finite corner. A chunk made
/// private keeps its id: its earlier form is looked for among `before_chunks`.
std::optional<doc::Handle> first_bad_changed_entity(std::span<const doc::SharedChunk> after_chunks,
                                                    const std::unordered_set<const doc::EntityChunk*>& before_chunks,
                                                    const doc::EntityStore* before_store, const doc::Drawing& after);

/// Over the blocks of the drawing after the command, in name order: the first bad
/// entity of a block that is not the same shared definition (nor the same chunks) as
/// the block of that name before it. `after` is the drawing the blocks belong to (block
/// references inside them are measured against it).
std::optional<doc::Handle> first_bad_changed_block(
    const std::map<std::string, std::shared_ptr<const doc::BlockDefinition>>& after_blocks,
    const doc::Drawing& before, const doc::Drawing& after);

/// The first bad changed entity of one store against the same store before the command
/// (null when it had none, as for a new layout): none at once when both hold the very
/// same chunks.
std::optional<doc::Handle> store_non_finite_change(const doc::EntityStore* before, const doc::EntityStore& after,
                                                   const doc::Drawing& drawing);

/// The first bad changed object in model space, then each layout's paper space, then
/// the blocks.
std::optional<doc::Handle> find_non_finite_change(const doc::Drawing& before, const doc::Drawing& after);

}  // namespace quodra::engine
