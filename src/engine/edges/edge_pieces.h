// Drawing objects turned into flat line and arc pieces tagged with their elevation, as
// trim and extend meet them. Curves that are neither lines nor arcs (ellipses, splines)
// are sampled; where a picked piece crosses them, only a short piece through the
// refined crossing is kept, so that a cut lands on the curve and not on a chord.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "doc/entity/entity.h"
#include "geom/curve.h"
#include "geom/types.h"

namespace quodra::engine {

/// Where a piece lies in z: unknown, at one elevation, or on a slope between two points.
struct ElevationAny {};
struct ElevationFlat {
  double z = 0.0;
};
struct ElevationSloped {
  geom::Vec3 from;
  geom::Vec3 to;
};
using PieceElevation = std::variant<ElevationAny, ElevationFlat, ElevationSloped>;

struct EdgePiece {
  geom::Segment segment;
  PieceElevation elevation;
  /// A line piece's unit direction, zero when it is no longer than 1e-9; zero for an arc.
  geom::Vec2 direction{};
};

/// The piece along the segment at that elevation, its direction filled in.
EdgePiece edge_piece(geom::Segment segment, PieceElevation elevation);

/// No gathering holds more pieces than this.
inline constexpr std::size_t kMaxEdgePieces = 200000;

/// The elevation of an object as a whole: a line's or ray's slope, a circle's, arc's or
/// ellipse's centre, a polyline's or hatch's elevation, a text's, block reference's or
/// table's insertion point, a dimension's definition point, a solid's first corner, 0 for
/// a spline; unknown for the rest (points, 3D polylines, multilines and the like).
PieceElevation entity_elevation(const doc::Entity& entity);

/// The four sides of a text's box, closed, at that elevation.
void add_text_box_pieces(const std::array<geom::Vec2, 4>& box, const PieceElevation& elevation,
                         std::vector<EdgePiece>& out);

/// Appends the flat pieces of the curves, until `out` holds kMaxEdgePieces. With
/// `picked`, sampled curves give only short pieces at their crossings with them.
void flatten_curves(const std::vector<geom::Curve>& curves, const PieceElevation& elevation,
                    const std::vector<geom::Segment>* picked, std::vector<EdgePiece>& out);
/// The same for the curves of one object, at its elevation.
void flatten_entity_pieces(const doc::Entity& entity, const std::vector<geom::Segment>* picked,
                           std::vector<EdgePiece>& out);

/// Per line segment, the cutting or boundary edge along it with the caller's elevation.
std::vector<EdgePiece> trim_edges(std::span<const geom::LineGeom> segments, const PieceElevation& projection);

}  // namespace quodra::engine
