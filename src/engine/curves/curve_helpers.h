// Curve operations that commands of several families share: a curve as a chain of
// straight and circular segments, its measure, evenly spaced points along it, and the
// vertex list of a polyline being drawn point by point.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <variant>
#include <vector>

#include "doc/entity/entity.h"
#include "engine/state/command_error.h"
#include "geom/bulge.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// A curve as straight and circular segments in its own direction.
struct CurvePath {
  std::vector<geom::Segment> segments;
  bool closed = false;
};

/// The chain of a line, circle, arc, ellipse or spline (both as chords), polyline or 3D
/// polyline; none for other kinds and for a spline whose record does not fit together.
std::optional<CurvePath> curve_path_of_entity(const doc::EntityKind& kind);
/// Lines between consecutive points, and from the last back to the first when closed.
std::vector<geom::Segment> points_to_line_segments(const std::vector<geom::Vec2>& points, bool closed);
/// The sum of the segments' lengths (geom::segment_length).
double path_length(const CurvePath& path);

/// The chain of an object of the current drawing; "Cannot divide/measure that
/// object." when it has none.
std::expected<CurvePath, CommandError> divisible_path(const Session& session, doc::Handle handle);

struct CurveMeasure {
  struct Length {
    double length = 0;
  };
  struct Arc {
    double length = 0;
    double angle = 0;  ///< included angle, radians
  };
  struct None {};
  std::variant<Length, Arc, None> v;
};

/// Arcs by length and included angle, ellipses and well-formed splines by their arc
/// length, other kinds by the length of their chain; None when there is none.
CurveMeasure measure_curve(const doc::EntityKind& kind);

/// The most points one call of measure_placements gives.
inline constexpr std::size_t kMaxIntervalPoints = 20000;
/// Points and unit tangents every `length` along the path, neither its start nor its end
/// receiving one.
std::vector<geom::PathPoint> measure_placements(const CurvePath& path, double length);

/// Appends a vertex to a polyline being drawn: `bulge` becomes the bulge of the segment
/// from the old last point to the new one; the bulge list is kept one per point.
void push_vertex_with_bulge(std::vector<geom::Vec2>& points, std::vector<double>& bulges, geom::Vec2 point,
                            double bulge);
/// The unit direction in which a polyline being drawn leaves its last point; (1, 0)
/// when there is none.
geom::Vec2 pline_end_tangent(const std::vector<geom::Vec2>& points, const std::vector<double>& bulges);

}  // namespace quodra::engine
