// Walks over the entities of a space, of every layout or of every block definition
// that collect something or stop at the first entity that passes a test, and the
// in-place edits of one entity found by its handle (copy on write: other holders of the
// store keep their version).
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "doc/constraint.h"
#include "doc/drawing.h"

namespace quodra::doc {

class PreEditSpaces;

using ChunkList = std::span<const SharedChunk>;

/// Where a walk looks: one chunk list, the paper spaces of every layout in list order,
/// or the stores of every block definition in name order.
struct WalkScope {
  enum class Kind : std::uint8_t { Chunks, Layouts, Blocks };
  Kind kind = Kind::Chunks;
  ChunkList chunks;
  const Drawing* drawing = nullptr;
  static WalkScope of(ChunkList c) { return {Kind::Chunks, c, nullptr}; }
  static WalkScope of(const EntityStore& s) { return of(ChunkList(s.chunks())); }
  static WalkScope layouts(const Drawing& d) { return {Kind::Layouts, {}, &d}; }
  static WalkScope blocks(const Drawing& d) { return {Kind::Blocks, {}, &d}; }
};

/// Adds the name of every block reference of the scope, ASCII letters upper-cased.
void add_referenced_block_names(std::unordered_set<std::string>& names, const WalkScope& scope);
/// True when some block reference of the list names that block (ASCII case ignored).
bool chunks_reference_block(ChunkList chunks, std::string_view block);
/// True when some entity of the list passes the test.
bool any_entity_in_chunks(ChunkList chunks, const std::function<bool(const Entity&)>& test);

/// A proxy object or proxy entity type name, whatever its case and surrounding white space.
bool is_proxy_type_name(std::string_view type);
/// The class a proxy's first group 91 outside brace groups names (500 and up index the
/// drawing's class list); none when missing, unreadable or out of range.
std::optional<std::string> proxy_class_name(std::span<const std::string> classes, std::span<const RawTag> tags);
/// A proxy entity of a record a DWG kept as read whose group 91 names one of the
/// format's fixed types (below 500) rather than a class, with its drawing format (95).
bool kept_fixed_type_proxy(std::span<const RawTag> tags);
/// The first group 93 or 161 reads as an unsigned number other than 0.
bool proxy_has_data(std::span<const RawTag> tags);
/// Runs of pairs each starting at a group 0; pairs before the first belong to none.
std::vector<std::span<const RawTag>> split_kept_pairs_into_records(std::span<const RawTag> tags);
/// Entities that own an ASM_Data record of the kept ACDSDATA section.
std::set<std::uint64_t> acis_record_handles(const Drawing& drawing);
/// A body, region or solid whose modeler data stands in its own groups (1 or 3 in the
/// modeler subclass, or anywhere when it has no subclass markers) rather than in an
/// ASM_Data record of `records`: files from 2013 on have no place for it.
bool is_acis_less_solid(std::string_view type, std::span<const RawTag> tags, Handle handle,
                        const std::set<std::uint64_t>& records);
/// The first proxy entity of the scope whose class resolves and that carries data.
const Entity* find_proxy_with_data(const WalkScope& scope, std::span<const std::string> classes);

/// Stores a copy of the vertices of every closed lightweight polyline under its handle.
void closed_polyline_vertices(ChunkList chunks, std::unordered_map<std::uint64_t, std::vector<PolyVertex>>& out);
/// Each handle replaced by its value in the map when the map holds it.
std::vector<Handle> remap_handles(std::span<const Handle> handles, const std::unordered_map<std::uint64_t, std::uint64_t>& map);

/// Adds the block name of every reference in model space, the layouts and the blocks,
/// as written.
void inserted_block_names(const Drawing& d, std::unordered_set<std::string>& names);
/// Handles of the references to anonymous blocks (names beginning with '*') in model
/// space, then in each layout's paper space.
std::vector<Handle> anonymous_insert_handles(const Drawing& d);
/// Empty, ByLayer, ByBlock and ByColor (trimmed, ASCII case ignored).
bool is_special_plot_style_name(std::string_view name);
/// The entity names a named plot style (neither special nor Normal), itself or, for a
/// viewport, through one of its layer overrides.
bool entity_uses_named_plot_style(const Entity& e);
/// The distinct plot style names that CPLOTSTYLE, the layers and the entities (with a
/// viewport's layer overrides) of model space, the layouts and the blocks refer to, in
/// the order first met (layers, model space, layouts, blocks, then CPLOTSTYLE); trimmed,
/// special names left out, repeats told apart by Unicode lower case. The entities of the
/// blocks of `blocks_left_out` are not counted; the spaces' entities are those of `spaces`
/// when given.
std::vector<std::string> used_plot_style_names(const Drawing& d,
                                               const std::unordered_set<const BlockDefinition*>* blocks_left_out = nullptr,
                                               const PreEditSpaces* spaces = nullptr);
/// The constraints all of whose references name an entity of the store, as copies.
std::vector<Constraint> constraints_with_present_refs(std::span<const Constraint> constraints, const EntityStore& store);

/// Sets the entity's visible flag; false when the store does not hold the handle.
bool set_entity_visible(EntityStore& store, Handle h, bool visible);
/// Replaces the vertices of each hatch loop made from exactly one object found in the
/// map; true whenever the entity was found.
bool refit_hatch_loops(EntityStore& store, Handle h, const std::unordered_map<std::uint64_t, std::vector<PolyVertex>>& loops);

struct RepointRequest {
  std::string block;
  std::unordered_map<std::string, Vec2> tag_points;  // upper-case tag -> point in the block
  geom::Affine2 transform;
  Vec2 q;
};
/// Points a block reference at another block and moves the attributes whose tags the
/// request names by transform(p) − q; true whenever the entity was found.
bool repoint_insert(EntityStore& store, Handle h, const RepointRequest& request);
/// The same edit applied to one entity already found; anything but a reference stays.
void repoint_insert_entity(Entity& e, const RepointRequest& request);

}  // namespace quodra::doc
