// Clipping display geometry to a closed polygon: the outline of a clip boundary object
// as a clean ring, and the ring prepared for many inside tests and cuts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "doc/entity/entity.h"
#include "geom/types.h"

namespace quodra::render {

using geom::Extents;
using geom::Vec2;

/// The closed outline of a closed circle, whole ellipse, closed polyline (2D or 3D) or
/// closed spline, flattened and cleaned; none for other objects and unusable outlines.
std::optional<std::vector<Vec2>> curve_to_clip_path(const doc::EntityKind& kind);

/// The ring without non-finite points, near-repeats and a repeated closing point; none
/// when fewer than three points remain or they enclose no area.
std::optional<std::vector<Vec2>> clean_ring(std::vector<Vec2> points);

inline constexpr std::size_t kClipBands = 64;

/// A ring (closed implicitly) with its edges sorted into 64 horizontal bands and its
/// triangulation, so that inside tests and crossings look at few edges.
struct ClipRegion {
  std::vector<Vec2> ring;
  std::array<std::vector<std::uint32_t>, kClipBands> bands;
  struct Triangle {
    Vec2 a, b, c;
    Extents box;
  };
  std::vector<Triangle> triangles;
  Extents bounds;
  double band_height = 0;
};

/// The region of a ring (cleaned first); none when the ring is unusable.
std::optional<ClipRegion> new_clip_region(std::vector<Vec2> ring);

/// Even-odd inside test; false outside the bounds (edges inclusive) and for non-finite
/// points.
bool clip_region_contains(const ClipRegion& region, Vec2 p);

/// The parameters in (0, 1) where the segment a→b crosses the ring, sorted, without
/// repeats closer than 1e-12.
std::vector<double> clip_region_crossings(const ClipRegion& region, Vec2 a, Vec2 b);

/// The pieces of the polyline inside the region, each of at least two points.
std::vector<std::vector<Vec2>> clip_polyline_to_region(const ClipRegion& region, const std::vector<Vec2>& points);

/// The triangles (every three points one) cut to the region and fanned again.
std::vector<Vec2> clip_triangles_to_region(const ClipRegion& region, const std::vector<Vec2>& triangles);

}  // namespace quodra::render
