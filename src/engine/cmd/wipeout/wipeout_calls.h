// Wipeouts from points or from a closed straight-sided polyline, the drawing's
// WIPEOUTFRAME mode, and the `wipeout` structured call that offers all three.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string_view>

#include "doc/handle.h"
#include "engine/session/catalog.h"
#include "engine/state/command_error.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// The most points a wipeout boundary made here may have.
inline constexpr std::size_t kMaxWipeoutPoints = 20000;

/// The signed area of the closed polygon through three or more points, positive when
/// they run counter-clockwise.
double polygon_signed_area(std::span<const geom::Vec2> points);

/// Sets WIPEOUTFRAME from "0"/"off", "1"/"on" or "2"/"d"/"display"/"display but not
/// plot" (trimmed, any case); the mode set.
std::expected<int, CommandError> set_wipeout_frame(Session& session, std::string_view text);

/// A wipeout through the vertices of a closed polyline without arcs, in the current
/// space with the current properties; with `erase` the polyline is then removed.
std::expected<doc::Handle, CommandError> wipeout_from_polyline(Session& session, doc::Handle polyline, bool erase);

/// {points: [[x,y],...]} | {handle, erase?: bool} | {frames: on|off|display}.
HandlerResult wipeout_api(Session& session, const Json& args);

}  // namespace quodra::engine
