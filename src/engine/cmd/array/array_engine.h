// Associative and plain arrays: the item layout of array parameters, the building of an
// array from selected objects, and the lookup and rebuild of an associative array (a
// block reference whose anonymous block holds one reference per item to a source block).
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/array_layout.h"
#include "doc/array_params.h"
#include "doc/block_definition.h"
#include "doc/drawing.h"
#include "doc/entity/insert_kind.h"
#include "engine/state/command_error.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

using ArrayItem = doc::ArrayItem;
using doc::array_item_affine;
using doc::array_item_count;
using doc::array_item_offsets;
using doc::associative_array_of;
using doc::for_each_array_item;
using doc::sync_array_from_block;

/// The transforms of the level-0 items other than (0, 0) about a drawing point: what
/// plain copies and previews use.
std::vector<geom::Affine2> array_item_transforms(const doc::ArrayParams& p, geom::Vec2 base);

/// The product of the counts, saturating at the largest 64-bit value.
std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b);

/// The number of objects an array of `items` items of `objects` objects makes (no
/// objects count as one; an overflow as the largest 64-bit value), or the refusal
/// "The array would create {n} objects; the limit is {limit} (MAXARRAY). ..." when
/// the session's MAXARRAY is smaller.
std::expected<std::uint64_t, CommandError> check_array_size(std::uint64_t items, std::uint64_t objects,
                                                            const Session& session);

/// How deeply the entities nest block references, 0 to 17 (17 for cycles and beyond).
/// `memo` maps upper-cased block names to their depth for one measurement.
std::uint32_t array_nesting_depth(const doc::Drawing& d, const std::vector<doc::Entity>& entities,
                                  std::map<std::string, std::uint32_t>& memo, std::uint32_t depth);

/// Makes an array of the objects: associative (source block, array block, and one
/// block reference to it in the current space) or plain copies. See the result shapes
/// {"handle", "created", "associative": true} and {"created"}.
std::expected<nlohmann::json, CommandError> create_array(Session& session, const std::vector<doc::Handle>& handles,
                                                         geom::Vec2 base, doc::ArrayParams params, bool associative);

/// ARRAYASSOCIATIVITY of the current drawing: on unless it reads as the integer 0.
bool array_associativity_default(const Session& session);

/// The union of the objects' extents (model space, then the layouts); empty when none.
geom::Extents objects_extents(const doc::Drawing& d, const std::vector<doc::Handle>& handles);
/// The middle of a box per axis without overflow; (0, 0) when empty or not finite.
geom::Vec2 box_middle(const geom::Extents& box);
/// The middle of the united extents of the objects named (model space first, then the
/// layouts; unknown handles skipped); (0, 0) when there are none or it is not finite.
geom::Vec2 handles_extents_center(const doc::Drawing& d, const std::vector<doc::Handle>& handles);

/// An associative array found by the handle of its block reference.
struct ArrayReference {
  doc::Handle handle;
  doc::Insert insert;
  doc::SharedBlock block;
  doc::ArrayParams params;
};

std::expected<ArrayReference, CommandError> array_by_handle(const doc::Drawing& d, doc::Handle handle);

/// The placement of the array block in the drawing, and its inverse ("The array's
/// scale is zero." when singular).
geom::Affine2 array_placement(const ArrayReference& a);
std::expected<geom::Affine2, CommandError> array_placement_inverse(const ArrayReference& a);

/// The inverse of a placement; "The array's scale is zero." when singular.
std::expected<geom::Affine2, CommandError> affine_inverse(const geom::Affine2& t);

/// The transform that places item (i, j, level) in the array block's frame; "The array
/// has no such item." for numbers the array does not have.
std::expected<geom::Affine2, CommandError> array_item_transform(const doc::ArrayParams& p, const ArrayItem& numbers);

/// Rebuilds the array from changed parameters: a new array block, the reference (same
/// handle) pointed at it and optionally moved, and the former anonymous blocks that
/// nothing shows any more removed. Refusals leave the drawing unchanged.
std::expected<void, CommandError> rebuild_array(Session& session, doc::Handle handle, doc::ArrayParams params,
                                                std::optional<geom::Vec2> new_insert);

/// Moves the array's base point to a drawing point, the first item's objects staying put.
std::expected<void, CommandError> set_array_base_point(Session& session, doc::Handle handle, geom::Vec2 point);

/// A new anonymous block of copies of the objects (the array itself left out) in the
/// array block's frame, its base point the given drawing point; the block's name. The
/// drawing is unchanged on refusal.
std::expected<std::string, CommandError> replacement_block_from_objects(Session& session, doc::Handle array,
                                                                        const std::vector<doc::Handle>& handles,
                                                                        geom::Vec2 base);

/// True when a block reference shows one of the blocks, directly or through nesting.
bool reference_reaches_blocks(const doc::Drawing& d, const doc::Entity& e, const std::vector<std::string>& names);

/// Item numbers [i, j?, level?] from JSON: i an unsigned 32-bit integer, the others 0
/// unless they are such integers.
std::optional<ArrayItem> json_item_triple(const nlohmann::json& value);

/// Removes the named anonymous blocks that no entity, block or array refers to.
void purge_unused_anonymous_blocks(doc::Drawing& d, const std::vector<std::string>& names);

/// A fill angle in degrees checked (not 0, at most 360 in size) and clamped to ±360.
std::expected<double, std::string> clamp_fill_angle(double degrees);
/// The fill angle that an angle between neighbouring items gives for a count.
std::expected<double, std::string> fill_from_angle_between(double degrees, std::uint64_t items);

}  // namespace quodra::engine
