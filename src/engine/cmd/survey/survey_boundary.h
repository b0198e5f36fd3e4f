// Closed boundaries for measuring: a closed polyline or circle of the current space as
// a plan ring, refused when its sides cross.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/handle.h"
#include "engine/curves/boundary_crossing.h"
#include "engine/state/command_error.h"
#include "geom/types.h"
#include "survey/surface_measure.h"

namespace quodra::engine {

/// The most points a survey boundary may have once its arcs are in chords: the most
/// the ground measure takes.
inline constexpr std::size_t MAX_BOUNDARY_POINTS = survey::MAX_BOUNDARY_VERTICES;

struct Session;

/// The plan ring of a closed polyline, 3D polyline or circle, arcs in chords, without a
/// repeated closing point.
std::expected<std::vector<geom::Vec2>, CommandError> closed_boundary_points(const Session& session, doc::Handle handle);
/// closed_boundary_points for an object of the current space, at most 2000 points,
/// whose sides don't cross.
std::expected<std::vector<geom::Vec2>, CommandError> read_survey_boundary(const Session& session, std::string_view command,
                                                                          doc::Handle handle);
/// How far the boundary reaches beyond the surface, when that is worth saying.
std::optional<std::string> surface_cover_warning(double plan, double covered);

}  // namespace quodra::engine
