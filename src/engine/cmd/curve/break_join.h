// BREAK, BREAKATPOINT and JOIN: removing the part of a curve between two points, and
// joining curves that touch end to end into one polyline.
#pragma once

#include <expected>
#include <optional>
#include <vector>

#include "doc/entity/entity.h"
#include "engine/session/catalog.h"
#include "engine/session/command.h"

namespace quodra::engine {

struct Session;

/// Replaces a line, circle, arc or polyline by the pieces left when the part between
/// the two points is removed; the handles of the pieces, in order.
std::expected<std::vector<doc::Handle>, CommandError> break_entity(Session& session, doc::Handle handle,
                                                                  geom::Vec2 p1, geom::Vec2 p2);
HandlerResult break_api(Session& session, const Json& args);
HandlerResult breakatpoint_api(Session& session, const Json& args);
std::expected<CommandPtr, CommandError> break_command_factory(Session& session);

/// Joins the listed lines, arcs and open polylines that touch end to end into one
/// polyline (splines and ellipses into one spline); the joined object's handle.
std::expected<doc::Handle, CommandError> join_entities(Session& session, const std::vector<doc::Handle>& handles);
HandlerResult join_api(Session& session, const Json& args);
std::expected<CommandPtr, CommandError> join_command_factory(Session& session);

}  // namespace quodra::engine
