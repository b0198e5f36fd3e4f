// Where lines, line pieces, circles, arcs and polyline pieces cross, and the point the
// drawing aids fix from two construction guides. Result orders are fixed.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "geom/types.h"

namespace quodra::geom {

struct LineHit {
  Vec2 point;
  double t = 0.0;  ///< along the first line, 0 at its start, 1 at its end
  double u = 0.0;  ///< along the second line
  friend bool operator==(const LineHit&, const LineHit&) = default;
};

/// The crossing of the infinite lines p1–p2 and q1–q2; none when they are parallel
/// within a relative 1e-14 (overlapping collinear lines included).
std::optional<LineHit> line_intersection(Vec2 p1, Vec2 p2, Vec2 q1, Vec2 q2);

/// The crossing of two pieces, each parameter allowed 1e-9 beyond its ends.
std::optional<Vec2> segment_segment_intersection(const LineGeom& a, const LineGeom& b);

struct CircleHit {
  Vec2 point;
  double t = 0.0;  ///< along the line, 0 at its start, 1 at its end
  friend bool operator==(const CircleHit&, const CircleHit&) = default;
};

/// The infinite line with the circle, in increasing t; one point when it touches within
/// 1e-12·r².
std::vector<CircleHit> line_circle_intersections(const LineGeom& line, const CircleGeom& circle);

/// The points of two circles: the one left of the line from a's centre to b's first.
std::vector<Vec2> circle_circle_intersections(const CircleGeom& a, const CircleGeom& b);

/// The crossings of two polyline pieces; with `extend` line pieces are infinite lines and
/// arcs their whole circles, without it a hit must lie on both pieces. Line–arc points
/// come in order along the line.
std::vector<Vec2> segment_intersections(const Segment& a, const Segment& b, bool extend);

/// One point where two pieces of a list meet.
struct PieceCrossing {
  std::size_t first = 0;   ///< index of the earlier piece
  std::size_t second = 0;  ///< index of the later piece
  Vec2 point;
  friend bool operator==(const PieceCrossing&, const PieceCrossing&) = default;
};

/// Every point where two different pieces of the list meet, as segment_intersections
/// gives them without extension (pieces that share an end meet there), ordered by
/// (first, second) and within a pair as segment_intersections orders them. Pairs are
/// found through a box index, so the work grows as n log n plus the pairs whose boxes
/// meet. A piece with a non-finite number meets nothing. Fails when more than
/// `max_crossings` points are found, or when so many boxes overlap that the search
/// would not end in reasonable time.
std::expected<std::vector<PieceCrossing>, std::string> piece_crossings(std::span<const Segment> pieces,
                                                                         std::size_t max_crossings);

struct GuideRay {
  Vec2 origin;
  Vec2 direction;  ///< unit length
  friend bool operator==(const GuideRay&, const GuideRay&) = default;
};
struct GuideCircle {
  double radius = 0.0;
  Vec2 center;
  friend bool operator==(const GuideCircle&, const GuideCircle&) = default;
};
/// A locus the drawing aids offer: points at an angle from a reference point, or at a
/// distance from it.
using ConstructionGuide = std::variant<GuideRay, GuideCircle>;
/// The locus a typed dynamic dimension holds the point to: the guide of its anchor.
using DimensionLocus = ConstructionGuide;

/// A reference point of the drawing aids: its point, an offset and its kind (0 circle of
/// the value, 1 circle of value + offset, 2 ray at angle value, 3 ray at value + offset,
/// 4 circle of the value: an arc's radius).
struct GuideReference {
  Vec2 point;
  double offset = 0.0;
  int kind = 0;
};
/// One entry: the index of a reference point and a value.
struct GuideEntry {
  std::size_t index = 0;
  double value = 0.0;
};

/// The guide of an entry; none for an index beyond the list, an unknown kind, a radius
/// that is not finite and above 1e-12, or an angle that is not finite.
std::optional<DimensionLocus> dynamic_dimension_locus(const std::vector<GuideReference>& refs,
                                                      const GuideEntry& entry);

/// The candidate nearest the reference point (hypot), skipping non-finite ones; a later
/// candidate wins only when strictly nearer. `first` is the point chosen so far.
Vec2 nearest_finite_point(const std::vector<Vec2>& candidates, Vec2 first, Vec2 reference);

/// The point fixed by the first two guides nearest the cursor; with one guide, or none
/// of two crossing, the cursor projected onto the first; without guides the cursor.
Vec2 nearest_intersection_point(const std::vector<ConstructionGuide>& guides, Vec2 cursor);

}  // namespace quodra::geom
