// Making block references: the one place a reference of a block gets its geometry and
// its attributes, is placed in the current space, and is checked for uniform scaling
// and scaled for the block's units; with the rules every block-defining path shares
// (the name rule and the test that a block would not contain itself).
#pragma once

#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "doc/block_definition.h"
#include "doc/entity/entity.h"
#include "doc/handle.h"
#include "engine/state/command_error.h"
#include "geom/types.h"

namespace quodra::doc {
struct Drawing;
}

namespace quodra::engine {

struct Session;

/// Where and how a reference is placed: point, three scale factors, rotation in
/// radians and an optional block point that is to land on the insertion point.
struct ReferencePlacement {
  geom::Vec2 at;
  geom::Vec3 scale{1.0, 1.0, 1.0};
  double rotation = 0.0;
  std::optional<geom::Vec2> base_point;
};

/// The reference geometry alone, without attributes, one row and one column.
doc::Insert new_insert_record(const doc::BlockDefinition& block, const ReferencePlacement& place);

/// The reference geometry with one attribute for each non-constant attribute
/// definition, in draw order, its value taken from `values` by tag (exact key first,
/// then ignoring ASCII case; strings, numbers and booleans), else the default.
doc::Insert new_block_reference(const doc::BlockDefinition& block, const ReferencePlacement& place,
                                const nlohmann::json& values);

/// The block found by name, its reference made and added to the current space with
/// the current properties; "Block "{name}" not found." when there is no such block.
std::expected<doc::Handle, CommandError> build_block_reference(Session& session, std::string_view name,
                                                               const ReferencePlacement& place,
                                                               const nlohmann::json& values);

/// `build_block_reference` after the checks of an insertion: a uniformly scaling block
/// refuses different X and Y factors, the factors take the unit factor of the block's
/// units to the drawing's, and a factor that becomes 0 or infinite is refused.
std::expected<doc::Handle, CommandError> insert_block(Session& session, std::string_view name,
                                                      ReferencePlacement place, const nlohmann::json& values);

/// The length of one unit of an INSUNITS code in metres; none for 0 and unknown codes.
std::optional<double> insunits_metres(std::int64_t code);
/// The factor from source to target units: 1 when either is unitless or unknown.
double insunits_scale_factor(std::int64_t source, std::int64_t target);

/// How an insertion scales the block: from the block's units (or INSUNITSDEFSOURCE) to
/// the drawing's INSUNITS (or INSUNITSDEFTARGET), and the factor between them.
struct InsertionUnitScale {
  std::int64_t source = 0;
  std::int64_t target = 0;
  double factor = 1.0;
};
InsertionUnitScale insertion_unit_scale(const doc::Drawing& drawing, const doc::BlockDefinition& block);

/// A unit factor as text: up to nine decimals for 1e-6 to 1e9, else the shortest
/// exponent form ("1e13", "2.54e-8").
std::string format_unit_scale(double factor);
/// "Block units: …; drawing units: …. Unit scale factor ….", or none when the block is
/// inserted unscaled.
std::optional<std::string> block_units_message(std::int64_t source, std::int64_t target, double factor);

/// A typed scale factor in the current length formats; "Requires a non-zero number."
/// for unreadable text and 0.
std::expected<double, CommandError> parse_nonzero_factor(std::string_view text);

/// The rule for block (and other symbol) names: at most 255 bytes, not blank, not
/// starting with '*', none of < > / \ " : ; ? * | , = `.
bool is_valid_symbol_name(std::string_view name);

/// True when the entities refer to the block `name` (ASCII case ignored), directly or
/// through the blocks they refer to; each block is expanded once, so cycles already in
/// the drawing end.
bool block_contains_block(const std::map<std::string, doc::SharedBlock>& blocks,
                          std::span<const doc::Entity> entities, std::string_view name);

/// True when the entities of block `from` refer to the block `name`, by the same walk.
bool block_refers_to_block(const std::map<std::string, doc::SharedBlock>& blocks, std::string_view from,
                           std::string_view name);

}  // namespace quodra::engine
