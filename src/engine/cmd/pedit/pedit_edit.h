// Polyline editing: the structured `pedit` call, the options it applies to one
// polyline (close, open, join, width, fit, spline, decurve, reverse, linetype
// generation, vertex actions) and the fit and spline vertex lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "doc/entity/entity.h"
#include "engine/session/catalog.h"
#include "engine/state/command_error.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// The most vertices a polyline may have before a vertex is inserted, and the most
/// pieces the Spline option samples.
inline constexpr std::size_t kMaxPolylineVertices = 20000;

/// {handle | handles, option, ...}: the option applied to each polyline in turn.
HandlerResult pedit_api(Session& session, const Json& args);

/// Applies one option word (lower case) to one polyline, a line or arc being turned
/// into one unless `convert` is false; {"handle": H} (join and break say more).
std::expected<Json, CommandError> pedit_apply_option(Session& session, doc::Handle handle, std::string_view option,
                                                     const Json& args);

/// Joins the open polylines, lines and arcs among the candidates that touch the
/// polyline's ends within max(fuzz, 1e-6), in list order; the count joined.
std::expected<std::uint64_t, CommandError> pedit_join(Session& session, doc::Handle target,
                                                      const std::vector<doc::Handle>& candidates, double fuzz);

/// One optional unit tangent per vertex; none: estimated from the neighbours.
using FitTangents = std::vector<std::optional<geom::Vec2>>;

/// Two arcs per segment meeting tangentially, through every vertex.
std::vector<geom::PolyVertex> polyline_curve_fit(const std::vector<geom::PolyVertex>& vertices, bool closed,
                                                 const FitTangents& tangents);
/// Points along the cubic B-spline whose control points are the vertices, `pieces`
/// per span; bulges and widths 0.
std::vector<geom::PolyVertex> polyline_spline_fit(const std::vector<geom::PolyVertex>& vertices, bool closed,
                                                  std::uint64_t pieces);
geom::Vec2 fit_vertex_tangent(const std::vector<geom::Vec2>& points, std::size_t i, bool closed,
                              const FitTangents& tangents);
geom::Vec2 fit_default_tangent(const std::vector<geom::Vec2>& points, std::size_t i, bool closed);

/// The `tangents` argument of a fit: [{index, angle (degrees) | direction: [x, y]}];
/// absent or null gives no overrides.
std::expected<FitTangents, CommandError> parse_fit_tangents(const Json& value, std::size_t vertex_count);

/// Removes the vertices strictly between the two indices; the lower one's segment
/// becomes straight.
std::expected<std::vector<geom::PolyVertex>, CommandError> straighten_polyline_vertices(
    const std::vector<geom::PolyVertex>& vertices, std::size_t i, std::size_t j);

/// Breaks the polyline between two vertices (at one vertex when they are equal): the
/// first piece stays in the object, the others become new objects with its properties.
/// The handles, the object's own first.
std::expected<std::vector<doc::Handle>, CommandError> break_polyline_at_vertices(Session& session, doc::Handle handle,
                                                                                const doc::LwPolyline& polyline,
                                                                                std::size_t i, std::size_t j);

}  // namespace quodra::engine
