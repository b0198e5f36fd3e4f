// ZOOM as a structured call: one core that every zoom entry and the typed command use.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "engine/session/catalog.h"
#include "doc/handle.h"
#include "geom/types.h"

namespace quodra::doc {
struct Drawing;
}

namespace quodra::engine {

/// Changes the view of the current space as the argument object's `mode` says
/// (extents when absent): all, center, dynamic, extents, in, out, object, previous,
/// realtime, scale, window, or their first letters.
HandlerResult zoom_with_args(Session& session, const Json& args);
/// The `zoom` entry's handler: the core with the call's arguments.
HandlerResult zoom_handler(Session& session, const Json& args);
/// A copy of object arguments with `mode` (and `center` when given) set; other
/// values are returned unchanged.
Json zoom_args_with_mode(const Json& args, std::string_view mode, std::optional<geom::Vec2> center = std::nullopt);
/// "2" (relative to the limits), "2x" (to the current view), "2xp" (paper units per
/// model unit) as zoom scale arguments; none when the text is no positive scale.
std::optional<Json> parse_zoom_scale(std::string_view text);
/// The united displayed extents of the objects found, model space first.
geom::Extents handles_extents(const std::vector<doc::Handle>& handles, const doc::Drawing& drawing);

/// The zoom entries of the view family, in catalog order.
std::vector<CommandSpec> zoom_command_specs();

}  // namespace quodra::engine
