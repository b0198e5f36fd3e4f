// Trim and extend of one object, of what a fence crosses and of what a crossing window
// touches, and the structured trim and extend calls built on them.
#pragma once

#include <expected>
#include <optional>
#include <utility>
#include <vector>

#include "doc/entity/entity.h"
#include "engine/edges/cut_edges.h"
#include "engine/session/catalog.h"

namespace quodra::doc {
struct Drawing;
}

namespace quodra::engine {

/// True when the error says that no edge crosses the object (its text holds
/// "intersect").
bool is_no_intersection_error(const CommandError& error);

/// Lines at z 0 joining each point to the next; fewer than two points give none.
std::vector<doc::EntityKind> lines_between_points(const std::vector<geom::Vec2>& points);

/// Where the fence crosses the paths' edges, path by path and edge by edge; a fence
/// through a vertex meets both edges there, so that point comes twice. Crossings within
/// `tol` of a known point are left out (none when `tol` is negative or not finite).
std::vector<geom::Vec2> fence_crossings(const std::vector<std::vector<geom::Vec2>>& paths, geom::Vec2 fence_start,
                                        geom::Vec2 fence_end, const std::vector<geom::Vec2>& known, double tol);

/// One trim or extend; the handles that result (the object itself after an extend).
/// In quick mode a trim of an object that no edge crosses erases it.
std::expected<std::vector<doc::Handle>, CommandError> trim_or_extend_object(Session& session, doc::Handle handle,
                                                                            geom::Vec2 pick, bool extend,
                                                                            const TrimEdges& edges, bool quick);

/// How many operations succeeded, and the edge list with trimmed edges replaced by
/// their pieces (none when none was given).
using BatchResult = std::pair<std::size_t, std::optional<std::vector<doc::Handle>>>;

/// Every object the fence crosses, at each crossing in fence order.
std::expected<BatchResult, CommandError> trim_extend_by_fence(Session& session, const std::vector<geom::Vec2>& fence,
                                                              bool extend, const TrimEdges& edges, bool quick);
/// Every object the window (turned by `angle`) touches, at its point nearest p1.
std::expected<BatchResult, CommandError> trim_extend_by_crossing(Session& session, geom::Vec2 p1, geom::Vec2 p2,
                                                                 double angle, bool extend, const TrimEdges& edges,
                                                                 bool quick);

/// The parts of the geometry's outline (flattened at `tol`) that lie on none of the
/// others, as open polylines: what a trim removes, or what an extend adds.
std::vector<doc::EntityKind> uncovered_outline(const doc::Drawing& drawing, const doc::EntityKind& geometry,
                                               const std::vector<doc::EntityKind>& others, double tol);

/// {handle, pick | fence | crossing, edges?, edgeMode?, mode?}.
HandlerResult trim_api(Session& session, const Json& args);
/// {handle, pick | fence | crossing, edges?, edgeMode?}.
HandlerResult extend_api(Session& session, const Json& args);

}  // namespace quodra::engine
