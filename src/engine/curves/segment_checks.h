// Small geometric checks on path segments that break, join, polyline fillet and
// chamfer, the constraint commands and the draw commands share. A segment is walked
// from its start to its end; an arc with `ccw` set from its start angle to its end
// angle, otherwise the other way.
#pragma once

#include <span>
#include <utility>
#include <vector>

#include "geom/types.h"

namespace quodra::engine {

struct SegmentJoin {
  bool joined = false;
  double distance = 0;
};

/// Whether `b` ends where `a` starts: the distance from a's walk start to b's walk end,
/// joined at 1e-6 or less.
SegmentJoin segments_join(const geom::Segment& a, const geom::Segment& b);

struct NearerEnd {
  bool nearer_end = false;
  double distance_to_start = 0;
};

/// Whether the point lies nearer the segment's walk end; a tie counts as nearer the end.
NearerEnd point_nearer_walk_end(const geom::Segment& segment, geom::Vec2 point);

struct LengthAndUnit {
  double length = 0;
  geom::Vec2 unit;
};

/// The length from a to b and the unit vector along it (the zero vector when the
/// length is 1e-9 or less).
LengthAndUnit unit_direction(geom::Vec2 a, geom::Vec2 b);

/// Whether the segment from a to b runs parallel to one of the vectors (which need not
/// be unit): |u.y·v.x − u.x·v.y| at most 1e-9 for its unit direction u.
bool any_direction_parallel(geom::Vec2 a, geom::Vec2 b, std::span<const geom::Vec2> vectors);

/// Appends the path travelled the other way: the segments last to first, a line with
/// its ends swapped, an arc with its stored angles kept and its direction flag inverted.
void reverse_segment_path(std::span<const geom::Segment> segments, std::vector<geom::Segment>& out);

}  // namespace quodra::engine
