// The list conversions of computed geometry.
#include "engine/curves/geometry_conversions.h"

#include <cmath>

namespace quodra::engine {

using geom::Vec2;

std::vector<geom::Affine2> array_item_transforms(std::span<const ArrayItem> items, Vec2 base) {
  std::vector<geom::Affine2> out;
  for (const ArrayItem& item : items) {
    // The source already stands at row and column 0, so a transform for it would draw it twice.
    if (item.level != 0 || (item.row == 0 && item.column == 0)) continue;
    const double c = std::cos(item.rotation), s = std::sin(item.rotation);
    // The translation part adds base minus the rotated base, which keeps the base point fixed
    // before the offset is applied. A quarter turn about (1, 0) with no offset has the translation
    // (1, -1) and takes (2, 0) to (1, 1).
    out.push_back(geom::Affine2{c, s, -s, c, item.offset.x + base.x - c * base.x + s * base.y,
                                item.offset.y + base.y - s * base.x - c * base.y});
  }
  return out;
}

std::vector<doc::Entity> entities_with_properties(std::vector<doc::EntityKind> geometry, const doc::Common& common) {
  std::vector<doc::Entity> out;
  out.reserve(geometry.size());
  // The geometry is moved out of the list, which this function owns, while the properties are
  // copied for each entity.
  for (doc::EntityKind& k : geometry) out.push_back(doc::Entity{doc::Handle{0}, common, std::move(k)});
  return out;
}

std::vector<doc::Entity> entities_like_source(std::vector<doc::EntityKind> geometry, const doc::Entity& source) {
  return entities_with_properties(std::move(geometry), source.common);
}

std::vector<doc::LwPolyline> polyline_pieces(std::span<const std::pair<std::vector<geom::PolyVertex>, bool>> runs,
                                             const doc::LwPolyline& source) {
  std::vector<doc::LwPolyline> out;
  out.reserve(runs.size());
  for (const auto& [vertices, closed] : runs) {
    // Copies the whole source first and then replaces vertices and flag, so width, elevation and
    // other fields carry over.
    doc::LwPolyline p = source;
    p.vertices = vertices;
    p.closed = closed;
    out.push_back(std::move(p));
  }
  return out;
}

std::vector<doc::LwPolyline> rectangle_outlines(std::span<const std::pair<Vec2, Vec2>> corners) {
  std::vector<doc::LwPolyline> out;
  out.reserve(corners.size());
  for (const auto& [p, q] : corners) {
    doc::LwPolyline r;
    // The pair may be any two opposite corners, but their choice sets the winding: (0, 0), (2, 1)
    // runs counterclockwise and (0, 1), (2, 0) clockwise.
    for (Vec2 v : {p, Vec2{q.x, p.y}, q, Vec2{p.x, q.y}}) r.vertices.push_back(geom::PolyVertex{v, 0, 0, 0});
    r.closed = true;
    out.push_back(std::move(r));
  }
  return out;
}

std::vector<std::pair<geom::LineGeom, geom::LineGeom>> tangent_guides(std::span<const Vec2> points, Vec2 center,
                                                                       double length) {
  std::vector<std::pair<geom::LineGeom, geom::LineGeom>> out;
  out.reserve(points.size());
  for (Vec2 p : points) {
    const Vec2 v = p - center;
    const double len = geom::length(v);
    // Near the centre there is no direction to divide out; a zero vector makes both guides end at
    // the centre.
    const Vec2 u = len > 1e-9 ? v * (1.0 / len) : Vec2{0, 0};
    out.push_back({geom::LineGeom{p, center + u * length}, geom::LineGeom{p, center - u * length}});
  }
  return out;
}

std::vector<LinePiece> line_pieces(std::span<const std::pair<double, double>> intervals, Vec2 origin, Vec2 direction,
                                   std::size_t element) {
  std::vector<LinePiece> out;
  out.reserve(intervals.size());
  // Parameters count in multiples of the direction, which is not normalized: with (0, 0.5), a
  // parameter of 2 moves by 1.
  for (const auto& [t0, t1] : intervals)
    out.push_back(LinePiece{origin + direction * t0, element, origin + direction * t1});
  return out;
}

}  // namespace quodra::engine
