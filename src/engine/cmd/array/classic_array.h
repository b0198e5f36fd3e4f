// -ARRAY: separate copies of the selected objects in a rectangular grid or around a
// centre, asked one question at a time on the command line, and the `-array` call.
// No associative array is made.
#pragma once

#include <expected>
#include <optional>

#include "doc/entity/entity.h"
#include "engine/session/catalog.h"
#include "engine/session/command.h"
#include "geom/types.h"

namespace quodra::doc {
struct Drawing;
}

namespace quodra::engine {

std::expected<CommandPtr, CommandError> classic_array_command_factory(Session& session);

/// {handles?, type?, rows?, cols?, rowSpacing?, colSpacing?, center, count, angle?,
/// rotate?, base?} → {created}.
HandlerResult classic_array_handler(Session& session, const Json& args);


}  // namespace quodra::engine
