// Bulge polylines: splitting into pieces, flattening, length, signed area, centroid,
// bounds, and points, parameters and directions along pieces.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "geom/types.h"

namespace quodra::geom {

/// The polyline's pieces in order; a zero-length chord without a bulge is skipped, one
/// with a bulge becomes a zero-length line.
std::vector<Segment> polyline_segments(const BulgePolyline& polyline);

/// Appends the piece's points in travel order (a line: its two ends).
void segment_points(const Segment& segment, double tolerance, std::vector<Vec2>& out);

/// The points of each piece in turn; a piece's first point is left out when it equals
/// the last point so far exactly.
std::vector<Vec2> segment_chain_points(std::span<const Segment> segments, double tolerance);

/// The polyline as points; adjoining pieces share their point once. A closed polyline
/// ends with its first point repeated.
std::vector<Vec2> polyline_to_points(const BulgePolyline& polyline, double tolerance);

double polyline_length(const BulgePolyline& polyline);

/// Signed area, counter-clockwise positive; an open polyline counts as closed by the
/// straight chord from its last vertex to its first.
double polyline_area(const BulgePolyline& polyline);

/// The area centroid of the figure, or nothing when it encloses no area.
std::optional<Vec2> polyline_centroid(const BulgePolyline& polyline);

Extents polyline_bounds(const BulgePolyline& polyline);
/// The same of vertices held elsewhere, with no copy of them.
Extents polyline_bounds(std::span<const PolyVertex> vertices, bool closed);

/// Straight vertices at the points, widths 0.
BulgePolyline polyline_from_points(const std::vector<Vec2>& points, bool closed);

/// Where the piece ends and where it starts in travel order (an arc run clockwise
/// starts at its end angle).
Vec2 path_segment_end_point(const Segment& segment);
Vec2 path_segment_start_point(const Segment& segment);

/// The point at fraction t of the piece, measured from its start in travel order
/// (not clamped for lines).
Vec2 segment_point_at(const Segment& segment, double t);

/// The fraction of the piece, in [0, 1], at which it comes nearest to p in direction.
double segment_parameter_at_point(const Segment& segment, Vec2 p);

Vec2 segment_midpoint(const Segment& segment);

/// Length of one piece: the chord of a line, radius × sweep of an arc.
double segment_length(const Segment& segment);

struct PathPoint {
  Vec2 point;
  Vec2 direction;  ///< unit direction of travel, or (0, 0) where it is undefined
  friend bool operator==(const PathPoint&, const PathPoint&) = default;
};

/// The point and direction at a distance along the pieces; a distance before the start
/// lands on the first piece of positive length, one beyond the end on the last end.
std::optional<PathPoint> segments_point_at_length(const std::vector<Segment>& segments, double distance);

/// Prefix lengths of the pieces (size n + 1, starting at 0) for repeated walks.
std::vector<double> segments_cumulative_lengths(const std::vector<Segment>& segments);

/// segments_point_at_length with the prefix lengths of segments_cumulative_lengths;
/// logarithmic in the number of pieces, same answers.
std::optional<PathPoint> segments_point_at_length(const std::vector<Segment>& segments,
                                                   const std::vector<double>& cumulative, double distance);

}  // namespace quodra::geom
