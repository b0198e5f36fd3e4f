// Viewport properties by structured call: scale, model view, display lock and the
// per-viewport layer freeze, colour and plot style overrides.
#pragma once

#include <string_view>
#include <vector>

#include "doc/handle.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

/// The floating viewports a call works on: the given ones, else the selected ones, else
/// the active one.
std::expected<std::vector<doc::Handle>, CommandError> target_viewports(const Session& session, std::string_view command,
                                                                       const Json& args);
HandlerResult viewport_set_api(Session& session, const Json& args);
HandlerResult viewport_lock_api(Session& session, const Json& args);

}  // namespace quodra::engine
