// The one-line description of a block definition, by structured call and at the
// command line (BLOCKS.DESCRIPTION).
#pragma once

#include <string>
#include <string_view>

#include "engine/session/catalog.h"

namespace quodra::engine {

/// One line of at most 255 characters; otherwise the invalid-parameters error of `command`.
std::expected<void, CommandError> validate_block_description(std::string_view command, std::string_view description);

/// The stored name of the block whose description may change (the name is trimmed);
/// refuses unknown blocks, external references and anonymous blocks, and while the Block
/// Editor edits a block, every other block.
std::expected<std::string, CommandError> resolve_description_block(const Session& session, std::string_view name);

/// Stores the description on the block `name` and echoes the change; {block, description}.
HandlerResult set_block_description(Session& session, const std::string& name, const std::string& description);

/// {name?, description} → {block, description}; without a name, the block the Block
/// Editor edits, else the block of the one selected block reference.
HandlerResult block_description_api(Session& session, const Json& args);

/// BLOCKS.DESCRIPTION with no block chosen yet (the edited or selected reference's block, if any).
std::expected<CommandPtr, CommandError> block_description_command_factory(Session& session);

}  // namespace quodra::engine
