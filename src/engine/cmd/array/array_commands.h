// The typed array commands: ARRAYRECT, ARRAYPOLAR, ARRAYPATH and ARRAY, which asks for
// the type and hands the dialogue over to one of the other three; ARRAYEDIT and
// ARRAYCLOSE.
#pragma once

#include <expected>

#include "engine/session/catalog.h"
#include "engine/session/command.h"

namespace quodra::engine {

std::expected<CommandPtr, CommandError> arrayrect_command_factory(Session& session);
std::expected<CommandPtr, CommandError> arraypolar_command_factory(Session& session);
std::expected<CommandPtr, CommandError> arraypath_command_factory(Session& session);
std::expected<CommandPtr, CommandError> array_command_factory(Session& session);
/// ARRAYEDIT: changes an associative array at the command line, each answer at once.
std::expected<CommandPtr, CommandError> arrayedit_command_factory(Session& session);
/// ARRAYCLOSE: saves or discards the open source edit of an array.
std::expected<CommandPtr, CommandError> arrayclose_command_factory(Session& session);

}  // namespace quodra::engine
