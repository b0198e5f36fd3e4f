// Multiline geometry: construction from a style, segment and miter directions, element
// offsets, and the drawable pieces (element lines with their cuts, caps, joints, fill)
// that drawing, picking, curves, explode and the DXF writer all take from one place.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "doc/entity/fill_kinds.h"
#include "geom/types.h"

namespace quodra::doc {

/// A visible stretch of one element line.
struct MLinePiece {
  Vec2 start;
  std::uint64_t element = 0;  ///< index into the style's elements
  Vec2 end;
  friend bool operator==(const MLinePiece&, const MLinePiece&) = default;
};

/// Pieces per segment in path order, elements in style order within a segment; cap
/// segments (start then end) before joint segments; fill rings empty without a fill
/// colour. Every coordinate is finite.
struct MLineGeometry {
  std::vector<MLinePiece> pieces;
  std::vector<geom::Segment> segments;
  std::vector<std::vector<Vec2>> fill;
  friend bool operator==(const MLineGeometry&, const MLineGeometry&) = default;
};

/// A multiline with its own copy of the style, vertices at z = 0 without cuts, caps shown.
MLine new_mline(const MLineStyle& style, const std::vector<Vec2>& points, bool closed,
                MLineJustification justification, double scale);

/// The visible stretches of [0, len] outside the cuts of one element, as distances.
std::vector<std::pair<double, double>> visible_stretches(const std::vector<MLineCut>& cuts, std::uint64_t element,
                                                         double len);

/// One unit direction per segment ((0, 0) for one of length 1e-9 or less); a closed
/// multiline's closing segment comes last.
std::vector<Vec2> mline_segment_directions(const MLine& ml);

/// One miter per vertex: an element at offset w lies at vertex + w · miter.
std::vector<Vec2> mline_miter_directions(const MLine& ml);

/// One offset per style element along the miters, justified and scaled.
std::vector<double> mline_element_offsets(const MLine& ml);

/// Empty for fewer than two vertices or a vertex with a non-finite x or y.
MLineGeometry mline_geometry(const MLine& ml);

/// The pieces as line segments, then the cap and joint segments (no fill).
std::vector<geom::Segment> mline_curves(const MLine& ml);

}  // namespace quodra::doc
