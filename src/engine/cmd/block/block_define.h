// Defining and redefining blocks from objects of the drawing, and the optional block
// properties the defining calls and the property calls read.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/block_definition.h"
#include "doc/handle.h"
#include "engine/session/catalog.h"
#include "engine/state/command_error.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// What happens to the objects put into a block.
enum class BlockKeep : std::uint8_t { Convert, Retain, Delete };

/// Block properties given by a call; an absent one leaves the block's value.
struct BlockPropertyArgs {
  std::optional<std::string> description;
  std::optional<std::uint8_t> units;
  std::optional<bool> explodable;
  std::optional<bool> scale_uniformly;
  std::optional<bool> annotative;
};

/// description (text), units 0-24, explodable, scaleUniformly, annotative, each
/// optional (null counts as absent); failures are invalid parameters of `command`.
std::expected<BlockPropertyArgs, CommandError> parse_block_property_args(const Json& args, std::string_view command);
/// Sets the given properties on the block.
void apply_block_properties(doc::BlockDefinition& block, const BlockPropertyArgs& props);

/// Copies of the objects (new handles, in the handles' order) become block `name` with
/// the base point; an existing block of that name (ASCII case ignored) is redefined and
/// keeps its stored name and the properties not given. The objects are then converted
/// into one reference at the base point, retained or deleted; the selection is emptied.
/// The handle of the reference when converted. Nothing changes on failure.
std::expected<std::optional<doc::Handle>, CommandError> create_block_from_objects(
    Session& session, std::string_view name, geom::Vec2 base, const std::vector<doc::Handle>& handles,
    BlockKeep keep, const BlockPropertyArgs& props, std::string_view command = "block");

HandlerResult block_api(Session& session, const Json& args);
/// The same with `keep` defaulting to delete.
HandlerResult dash_block_api(Session& session, const Json& args);

}  // namespace quodra::engine
