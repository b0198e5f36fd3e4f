// The region around a picked object within which trim and extend look for edges, and
// the extended forms of objects (lines made very long, arcs made whole circles) that
// extend mode and implied edge extension meet.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "doc/entity/entity.h"
#include "geom/types.h"

namespace quodra::engine {

/// An extension counts as infinite at this length in drawing units.
inline constexpr double kExtensionLength = 1e8;
/// A full circle as an arc piece: just short of a whole turn, so that it is not read
/// as an arc without sweep.
inline constexpr double kFullCircleEnd = 6.283185307178586;

struct RegionRay {
  geom::Vec2 p;
  geom::Vec2 v;
};

struct SearchRegion {
  enum class Kind { None, RaysUnbounded, RaysBounded };
  Kind kind = Kind::None;
  geom::Extents bounds;  ///< where bounded rays end
  std::vector<geom::Extents> boxes;
  std::vector<geom::LineGeom> segments;
  std::vector<RegionRay> rays;
};

/// (w + h) × 1e-6 + (largest absolute coordinate) × 1e-12 + 1e-9.
double standard_box_margin(const geom::Extents& box);
/// The box grown by its standard margin on every side.
geom::Extents widen_by_margin(const geom::Extents& box);
/// Min ≤ max on both axes (touching a point counts).
bool box_valid(const geom::Extents& box);

/// Whether something in the box may meet the region (always without a region).
bool region_hits_box(const SearchRegion& region, const geom::Extents& box);
/// Whether the piece may meet the region.
bool region_hits_segment(const SearchRegion& region, const geom::Segment& segment);
/// The box a spatial query must cover; infinite for unbounded rays.
geom::Extents region_bounds(const SearchRegion& region);
/// The part of the ray p + t·v (t ≥ 0) inside the box; the point itself for a zero
/// direction inside the box.
std::optional<geom::LineGeom> clip_ray_to_box(geom::Vec2 p, geom::Vec2 v, const geom::Extents& box);

/// The object made unbounded at its open ends: a line both ways, an arc or an
/// elliptical arc its whole curve, an open polyline its end segments; none otherwise.
std::optional<std::vector<geom::Segment>> extension_segments(const doc::Entity& entity);
/// Rays leaving the curved end segments of an open polyline along their chords.
std::vector<geom::LineGeom> polyline_end_rays(const doc::LwPolyline& polyline);
/// Whether a point known to lie on the piece's line or circle lies within its range: a line
/// allows a billionth of its length beyond either end, an arc a trillionth of a radian.
bool point_on_edge(const geom::Segment& segment, geom::Vec2 p);
/// A short stretch of the piece around a point on it.
geom::Segment edge_stub_at_point(const geom::Segment& segment, geom::Vec2 p);

/// The box of a piece (arcs by their bounds).
geom::Extents segment_box(const geom::Segment& segment);

/// Per point, the short stretch of the segment around the point's projection onto it:
/// the projection widened on both sides by max(1e-12 × the point's larger absolute
/// coordinate, 1e-6 × the length, 1e-9) and kept within the segment (an arc by angle).
std::vector<geom::Segment> segment_gaps_at(const geom::Segment& segment, std::span<const geom::Vec2> points);

}  // namespace quodra::engine
