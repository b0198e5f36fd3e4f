// Filling closed rings with triangles: text glyphs, hatches, solids, wipeouts.
#pragma once

#include <cstddef>
#include <vector>

#include "geom/types.h"

namespace quodra::render {

enum class FillRule : unsigned char { NonZero, EvenOdd };

/// The limits past which a fill leaves the tessellator for the scan-line filler, and
/// the scan-line filler's own bounds on work and output.
inline constexpr std::size_t kMaxTessellatedFillPoints = 16384;
inline constexpr double kMaxTessellatedFillReach = 1e6;
inline constexpr std::size_t kMaxScanFillEdges = 200000;
inline constexpr std::size_t kMaxScanFillSplits = 100000;
inline constexpr std::size_t kMaxScanFillPoints = 6000000;

/// Triangles (every three points one) covering the rings under the fill rule. Rings are
/// closed implicitly; self-crossings and holes are handled; rings of fewer than three
/// points are ignored. The tessellator fills around the first point, so that large
/// coordinates keep their precision; more than 16,384 points, a point that is not
/// finite or one farther than 1,000,000 from the first (in x or y), or a tessellator
/// failure, go to triangulate_rings instead.
std::vector<geom::Vec2> triangulate_polygon(const std::vector<std::vector<geom::Vec2>>& rings, FillRule rule);

/// The scan-line filler: even-odd, for any input, bounded in work and output. Edges
/// with a coordinate that is not finite are left out; more than 200,000 edges give
/// nothing; crossings split the bands at most 100,000 times; the fill stops once it
/// holds more than 6,000,000 points.
std::vector<geom::Vec2> triangulate_rings(const std::vector<std::vector<geom::Vec2>>& rings);

/// Whether the rings hold more edges than the scan-line filler takes, so that a fill of
/// them is left empty.
bool scan_fill_too_large(const std::vector<std::vector<geom::Vec2>>& rings);

}  // namespace quodra::render
