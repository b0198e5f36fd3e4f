// Lists of computed geometry turned into the records the commands need next: array
// items into transforms, geometry into new entities,
// vertex runs into polylines, rectangles into closed polylines, and the points of
// ellipse arcs and circle guides the snaps offer, and the pieces of a cut line. Each
// takes its list in order and gives its results in the same order.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "doc/entity/entity.h"
#include "geom/types.h"

namespace quodra::engine {

/// One item of an array: its offset from the source, its rotation about the array's
/// base point, and where it stands in the array.
struct ArrayItem {
  geom::Vec2 offset;
  double rotation = 0.0;
  std::int64_t row = 0, column = 0, level = 0;
};

/// Per item, the rotation about `base` followed by the move by its offset. Items on a
/// level other than 0 and the source item (row and column 0) give none.
std::vector<geom::Affine2> array_item_transforms(std::span<const ArrayItem> items, geom::Vec2 base);

/// New entities (handle 0) with the geometry and a copy of the properties.
std::vector<doc::Entity> entities_with_properties(std::vector<doc::EntityKind> geometry, const doc::Common& common);
/// New entities (handle 0) with the geometry and the source's properties.
std::vector<doc::Entity> entities_like_source(std::vector<doc::EntityKind> geometry, const doc::Entity& source);

/// A polyline per run of vertices with its closed flag, its other fields the source's.
std::vector<doc::LwPolyline> polyline_pieces(std::span<const std::pair<std::vector<geom::PolyVertex>, bool>> runs,
                                             const doc::LwPolyline& source);

/// Per pair of corners, the closed polyline (x0, y0), (x1, y0), (x1, y1), (x0, y1).
std::vector<doc::LwPolyline> rectangle_outlines(std::span<const std::pair<geom::Vec2, geom::Vec2>> corners);

/// Per point P, the two guides from P to centre ± length along the direction from the
/// centre to P (both to the centre when P is within 1e-9 of it).
std::vector<std::pair<geom::LineGeom, geom::LineGeom>> tangent_guides(std::span<const geom::Vec2> points,
                                                                       geom::Vec2 center, double length);

/// A stretch of a line that stays after a cut, tagged by the caller (a multiline's
/// element index).
struct LinePiece {
  geom::Vec2 a;
  std::size_t element = 0;
  geom::Vec2 b;
  friend bool operator==(const LinePiece&, const LinePiece&) = default;
};

/// Per parameter interval (t0, t1), the piece from origin + t0·direction to
/// origin + t1·direction.
std::vector<LinePiece> line_pieces(std::span<const std::pair<double, double>> intervals, geom::Vec2 origin,
                                   geom::Vec2 direction, std::size_t element);

}  // namespace quodra::engine
