// LIST and `list`: a fixed-layout text report of each object (header with type,
// layer, space and handle, then lines by kind, or the geometry as JSON).
#pragma once

#include <string>

#include "doc/handle.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

struct Session;

/// The report of the object in model space or a layout; empty when it is not found.
std::string list_report(const Session& session, doc::Handle handle);

/// {message}: the reports of `handles`, `handle` or the selection, a blank line apart.
HandlerResult list_api(Session& session, const Json& args);

CommandSpec list_entry();

}  // namespace quodra::engine
