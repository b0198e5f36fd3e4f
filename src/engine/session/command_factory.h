// Interactive command factories: the catalog holds a plain function per entry that
// makes the command object in its starting state; these templates make such functions.
#pragma once

#include <expected>
#include <memory>
#include <utility>

#include "engine/session/catalog.h"
#include "engine/session/command.h"

namespace quodra::engine {

/// A catalog factory for a command type built with no state: `&new_command<LineCommand>`.
/// Factories never fail; the expected only carries the catalog's factory shape.
template <class T>
std::expected<CommandPtr, CommandError> new_command(Session&) {
  return CommandPtr(std::make_unique<T>());
}

/// A catalog factory for a command type that takes one constant at construction (a
/// construction mode or a flag): `&new_command_with<ArcCircleCommand, ArcMode::StartCenterEnd>`.
template <class T, auto Value>
std::expected<CommandPtr, CommandError> new_command_with(Session&) {
  return CommandPtr(std::make_unique<T>(Value));
}

/// A catalog factory for a command type that reads its starting state from the session
/// (the constructor takes `const Session&`).
template <class T>
std::expected<CommandPtr, CommandError> new_command_from_session(Session& session) {
  return CommandPtr(std::make_unique<T>(static_cast<const Session&>(session)));
}

}  // namespace quodra::engine
