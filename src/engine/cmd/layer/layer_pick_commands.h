// The classic layer commands that start from picked objects.
#pragma once

#include <expected>

#include "engine/session/catalog.h"

namespace quodra::engine {

// Each factory builds a fresh interactive command: the first five run a structured tool on
// selected objects, while the last two gather layer names, ask for a Yes and only then run theirs.
std::expected<CommandPtr, CommandError> layfrz_command_factory(Session& session);
std::expected<CommandPtr, CommandError> layoff_command_factory(Session& session);
std::expected<CommandPtr, CommandError> laylck_command_factory(Session& session);
std::expected<CommandPtr, CommandError> layulk_command_factory(Session& session);
std::expected<CommandPtr, CommandError> laycur_command_factory(Session& session);
std::expected<CommandPtr, CommandError> laydel_command_factory(Session& session);
std::expected<CommandPtr, CommandError> laymrg_command_factory(Session& session);

}  // namespace quodra::engine
