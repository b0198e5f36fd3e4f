// VPORTS typed at the command line: an option, then an arrangement, names or tiles,
// carried out by the -vports tool.
#pragma once

#include <expected>
#include <optional>

#include "engine/session/command.h"

namespace quodra::engine {

/// A VPORTS command, at its option prompt or, with a preset tile count, past it; none
/// while a paper layout is current.
std::optional<CommandPtr> new_vports_command(Session& session, std::optional<int> preset);

/// -vports typed: the VPORTS command, or the layout viewport command in a layout.
std::expected<CommandPtr, CommandError> vports_factory(Session& session);
/// vports.named typed: as vports_factory, the command going straight to its restore prompt.
std::expected<CommandPtr, CommandError> vports_named_factory(Session& session);

}  // namespace quodra::engine
