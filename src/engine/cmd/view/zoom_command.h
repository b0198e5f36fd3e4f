// ZOOM typed at the command line: options, scale factors, a window, real time and the
// Dynamic view box.
#pragma once

#include <expected>

#include "engine/session/catalog.h"

namespace quodra::engine {

std::expected<CommandPtr, CommandError> new_zoom_command(Session& session);
std::expected<CommandPtr, CommandError> new_zoom_realtime_command(Session& session);
std::expected<CommandPtr, CommandError> new_zoom_dynamic_command(Session& session);
std::expected<CommandPtr, CommandError> new_zoom_window_command(Session& session);

/// The prompt text of real-time zoom, which the canvas and the session recognise.
inline constexpr std::string_view kRealtimeZoomPrompt =
    "Drag up to zoom in or down to zoom out; press Esc or Enter to exit";

}  // namespace quodra::engine
