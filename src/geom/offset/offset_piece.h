// Pieces of a polyline offset: lines and arcs with an explicit direction of travel,
// with the primitives every offset stage shares (points, tangents, parameters,
// distances, bounds, carrier intersections, crossing, merging, back to vertices).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <variant>
#include <vector>

#include "geom/types.h"

namespace quodra::geom {

/// A straight piece travelled from `start` to `end`.
struct OffsetLine {
  Vec2 start;
  Vec2 end;
  friend bool operator==(const OffsetLine&, const OffsetLine&) = default;
};

/// A circular piece travelled from `start_angle` through the signed `sweep` (positive
/// counter-clockwise); a sweep of ±2π is a full circle.
struct OffsetArc {
  double radius = 0.0;
  double start_angle = 0.0;
  double sweep = 0.0;
  Vec2 center;
  friend bool operator==(const OffsetArc&, const OffsetArc&) = default;
};

using OffsetSeg = std::variant<OffsetLine, OffsetArc>;

/// An offset piece with its provenance: `source` is the input piece it derives from
/// (absent on joins, connectors, vertex arcs, cutters and reversed pieces), `corner`
/// the outer-corner record of an arc join.
struct OffsetPiece {
  OffsetSeg seg;
  std::optional<std::size_t> source;
  std::optional<std::size_t> corner;
  double start_width = 0.0;
  double end_width = 0.0;
  friend bool operator==(const OffsetPiece&, const OffsetPiece&) = default;
};

/// The length of v as `length` gives it, by the plain square root wherever the squares
/// can neither overflow nor underflow (hypot's care costs the offset stages a tenth of
/// their time), by hypot elsewhere.
inline double fast_length(Vec2 v) {
  double ax = std::fabs(v.x), ay = std::fabs(v.y);
  double m = ax > ay ? ax : ay;
  if (m < 1e150 && m > 1e-150) return std::sqrt(v.x * v.x + v.y * v.y);
  return std::hypot(v.x, v.y);
}

/// Up to two points, in a fixed order.
struct CarrierPoints {
  std::array<Vec2, 2> points{};
  std::size_t count = 0;
  const Vec2* begin() const { return points.data(); }
  const Vec2* end() const { return points.data() + count; }
};

/// The pieces of a polyline with their input position as `source`; chords of 1e-9 or
/// less are skipped, non-finite widths become 0.
std::vector<OffsetPiece> polyline_offset_pieces(const BulgePolyline& polyline);

/// The point at parameter t (not clamped): t = 0 is the start, t = 1 the end.
Vec2 offset_seg_point(const OffsetSeg& seg, double t);
Vec2 offset_seg_start_point(const OffsetSeg& seg);
Vec2 offset_seg_end_point(const OffsetSeg& seg);
/// Unit direction of travel at parameter t; (0, 0) for a line of 1e-9 or less.
Vec2 offset_seg_tangent(const OffsetSeg& seg, double t);
/// Length: the chord of a line, radius × |sweep| of an arc.
double offset_seg_size(const OffsetSeg& seg);
/// τ / max(size, τ) (τ NaN: divided by the size): the parameter slack of a length τ.
double param_tolerance(const OffsetSeg& seg, double tol);
/// The part of the piece between two parameters (reversed when t1 < t0).
OffsetSeg offset_seg_cut(const OffsetSeg& seg, double t0, double t1);

/// The parameter of p on the piece, not clamped; a point beyond an arc's end but nearer
/// its start reads as negative.
double offset_seg_param(const OffsetSeg& seg, Vec2 p);
double offset_seg_distance(const OffsetSeg& seg, Vec2 p);
/// The same for an arc (`a`, held by `seg`), with its end points when the caller has
/// them already.
double offset_arc_distance(const OffsetSeg& seg, const OffsetArc& a, Vec2 p, const std::array<Vec2, 2>* ends);
/// The same for a line, inline for the clearance tests that call it most.
inline double offset_line_distance(const OffsetLine& l, Vec2 p) {
  Vec2 d = l.end - l.start;
  double len2 = dot(d, d);
  double t = len2 <= kLengthTolSq ? 0.0 : projection_ratio(p - l.start, d);
  t = std::clamp(t, 0.0, 1.0);
  return fast_length(l.start + d * t - p);
}
Extents offset_seg_bounds(const OffsetSeg& seg);

/// Intersections of the infinite line or full circle that carries each piece.
CarrierPoints carrier_intersections(const OffsetSeg& a, const OffsetSeg& b);

/// True when the pieces cross within their parameter windows away from a's ends
/// (farther than 10τ from both); touching near a's ends is not a crossing.
bool offset_segs_cross(const OffsetSeg& a, const OffsetSeg& b, double tol);

/// a and b joined into one piece when they come from the same source and continue
/// each other (same circle and direction, or collinear lines in the same direction).
std::optional<OffsetPiece> merge_offset_pieces(const OffsetPiece& a, const OffsetPiece& b, double tol);

/// The piece when present and longer than the length, else nothing.
std::optional<OffsetPiece> keep_if_longer(const std::optional<OffsetPiece>& piece, double min_length);

/// One vertex per piece: its start point, its bulge, its widths.
std::vector<PolyVertex> offset_pieces_to_vertices(const std::vector<OffsetPiece>& pieces);

}  // namespace quodra::geom
