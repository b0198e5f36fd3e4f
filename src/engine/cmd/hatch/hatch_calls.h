// The structured calls of the hatch group: hatch, gradient, boundary and region.
#pragma once

#include <expected>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/handle.h"
#include "engine/state/command_error.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// {points?, handles?, pattern?, patternFile? | patternText?, scale?, angle?, …} →
/// {handle: first new handle or null, handles: [...]}.
std::expected<nlohmann::json, CommandError> hatch_handler(Session& session, const nlohmann::json& args);
/// The same for gradient fills: {points?, handles?, name?, color1?, color2?, angle?, centered?}.
std::expected<nlohmann::json, CommandError> gradient_handler(Session& session, const nlohmann::json& args);
/// The shared body of the two: checks, settings, boundary groups, creation.
std::expected<nlohmann::json, CommandError> hatch_command(Session& session, const nlohmann::json& args, bool gradient);

/// {points} → {handles, message: "BOUNDARY created {n} polyline(s)"}.
std::expected<nlohmann::json, CommandError> boundary_handler(Session& session, const nlohmann::json& args);
/// The closed polylines made along the loops found around one internal point.
std::expected<std::vector<doc::Handle>, CommandError> boundary_polylines_at(Session& session, geom::Vec2 point);

/// {handles?} → {message: "{n} Region(s) created."}: closed objects become regions in place.
std::expected<nlohmann::json, CommandError> region_handler(Session& session, const nlohmann::json& args);

}  // namespace quodra::engine
