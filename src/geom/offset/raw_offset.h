// The first stage of a polyline offset: every piece moved sideways by the distance,
// with arc joins at outer corners, trims at inner ones and arcs around vertices.
#pragma once

#include <optional>
#include <vector>

#include "geom/offset/offset_piece.h"

namespace quodra::geom {

/// A raw offset piece; `collapsed` marks an arc whose offset radius reached the
/// tolerance or passed through zero (it gets straight connectors, never trims or joins).
struct RawPiece {
  OffsetPiece piece;
  bool collapsed = false;
};

/// One outer corner of the raw offset, kept so that gap filling can later replace its
/// arc join by extensions or a chamfer.
struct OffsetCorner {
  std::optional<std::size_t> prev_source;
  std::optional<std::size_t> next_source;
  Vec2 vertex;    ///< the input vertex P between the two pieces
  Vec2 bisector;  ///< unit direction from P towards the middle of the join
  Vec2 prev_end;  ///< end of the raw piece before the vertex
  Vec2 next_start;
};

struct RawOffset {
  std::vector<OffsetPiece> pieces;
  std::vector<OffsetCorner> corners;
};

/// The piece moved by `distance` to its left (negative: right).
RawPiece raw_offset_piece(const OffsetPiece& piece, double distance, double tol);

/// The raw offset of the input pieces (from polyline_offset_pieces) with its joins.
RawOffset raw_offset_with_joins(const std::vector<OffsetPiece>& input, bool closed, double distance, double tol);

}  // namespace quodra::geom
