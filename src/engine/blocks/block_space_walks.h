// Walks over the spaces and the block map of a drawing that the block, reference,
// WBLOCK, table and Block Editor code share: references by block name, the names
// references use, tables with formulas, copies and fresh handles for entities moving
// between drawings, external references by pattern, the block list, and the uses of a
// block inside other blocks. Only `fresh_handle_map_fill` changes the drawing (its seed).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/drawing.h"
#include "geom/types.h"

namespace quodra::engine {

/// Handles of the store's references of the block (ASCII case ignored), in draw order.
std::vector<doc::Handle> block_references_named(const doc::EntityStore& store, std::string_view name);
/// The same over each layout's paper space in layout order (not model space).
std::vector<doc::Handle> insert_handles_in_layouts(std::span<const doc::DrawingLayout> layouts, std::string_view name);
/// The block name of every reference of model space, then of each layout, as stored,
/// once per reference.
std::vector<std::string> insert_block_names(const doc::Drawing& d);
/// Adds the handle of every entity of the store.
void store_handles_into_set(const doc::EntityStore& store, std::unordered_set<std::uint64_t>& set);
/// Adds the handle of every entity of every block definition but the one named (exact text).
void handles_outside_block(const std::map<std::string, doc::SharedBlock>& blocks, std::string_view name,
                           std::unordered_set<std::uint64_t>& set);
/// Maps each entity of the store, in draw order, to the drawing's next handle; the seed
/// stays at the largest value once it reaches it.
void fresh_handle_map_fill(const doc::EntityStore& store, doc::Drawing& d,
                           std::unordered_map<std::uint64_t, std::uint64_t>& map);
/// Copies of the entities (model space first, then the layouts; missing handles
/// skipped, duplicates kept) with the transform applied to their geometry (left as they are
/// under the identity).
std::vector<doc::Entity> wblock_entity_copies(const doc::Drawing& d, std::span<const doc::Handle> handles,
                                              const geom::Affine2& transform);
/// For a reference whose upper-cased block name the map holds: its handle and the new name.
std::optional<std::pair<doc::Handle, std::string>> reference_new_block_name(
    const doc::Entity& e, const std::unordered_map<std::string, std::string>& renames);

/// External references (a path, no '|' in the name) matching one of the patterns, in
/// block-name order.
std::vector<std::string> matching_xref_names(const doc::Drawing& d, std::span<const std::string> patterns);
/// Attached (not overlaid) external references whose name holds no '|'.
std::vector<std::string> nested_attached_xref_names(const doc::Drawing& d);
/// One {name, entities, base, description, dynamic} per named block, in name order.
std::vector<nlohmann::json> block_list_entries(const doc::Drawing& d);
/// Adds every block name, ASCII lower case.
void lowercase_block_name_set(const doc::Drawing& d, std::unordered_set<std::string>& set);
/// References of the block inside the other blocks' definitions (its own not counted).
std::uint64_t references_in_other_blocks(const doc::Drawing& d, std::string_view name);
/// True when an entity of another block names the block: a reference, a dimension's
/// block or arrowhead-block override.
bool referenced_by_other_block(const doc::Drawing& d, std::string_view name);
/// True when the entity uses the block (names trimmed, ASCII case ignored).
bool entity_refers_to_block(const doc::Entity& e, std::string_view name);
/// Linetypes of the layers, in order, whose lower-case name the set lacks.
std::vector<std::string> missing_layer_linetypes(std::span<const doc::Layer> layers,
                                                 const std::unordered_set<std::string>& present_lower);

}  // namespace quodra::engine
