// Entity curves as snapping and picking see them, and their line and arc pieces.
#include "engine/pick/curves.h"

#include <cmath>

#include "doc/drawing.h"
#include "doc/entity/entity_curves.h"
#include "geom/curve_geometry.h"

namespace quodra::engine {

using geom::Vec2;

// The model's curves come first; for a multileader the leg from each leader's last vertex to the
// landing is added behind them.
std::vector<Curve> entity_curves(const doc::Drawing&, const doc::Entity& entity) {
  std::vector<Curve> out = doc::entity_curves(entity.kind);
  if (const auto* ml = entity.kind.get_if<doc::MLeader>()) {
    const geom::Vec2 landing = ml->landing.xy();
    // A leader without vertices has no last leg, and one that already ends on the landing would
    // add a line of no length, so both are passed over.
    for (const auto& line : ml->leaders)
      if (!line.empty() && !(line.back().xy() == landing))
        out.emplace_back(geom::Segment{geom::LineGeom{line.back().xy(), landing}});
  }
  return out;
}

std::vector<geom::Segment> segments_between_points(const std::vector<Vec2>& points) {
  std::vector<geom::Segment> out;
  // The bound is written as i + 1 < size because size - 1 would wrap around for an empty list.
  for (std::size_t i = 0; i + 1 < points.size(); ++i) out.emplace_back(geom::LineGeom{points[i], points[i + 1]});
  return out;
}

std::vector<geom::Segment> ring_segments(const std::vector<Vec2>& points, std::size_t from, std::size_t to) {
  std::vector<geom::Segment> out;
  const std::size_t n = points.size();
  // The modulo closes the outline: with 4 points, from 2 and to 4 give the sides 2-3 and 3-0.
  for (std::size_t i = from; i < to && i < n; ++i) out.emplace_back(geom::LineGeom{points[i], points[(i + 1) % n]});
  return out;
}

std::vector<geom::Segment> curve_to_segments(const Curve& curve) {
  std::vector<geom::Segment> out;
  const auto lines = [&](std::vector<geom::Segment> pieces) {
    out.insert(out.end(), std::make_move_iterator(pieces.begin()), std::make_move_iterator(pieces.end()));
  };
  // A point curve matches none of the branches and so yields no pieces.
  std::visit(
      [&](const auto& c) {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, geom::Segment>) {
          out.push_back(c);
        } else if constexpr (std::is_same_v<T, geom::CircleGeom>) {
          // Equal angles stand for a whole turn here; full_turn_arc widens them for callers that
          // need a real sweep.
          out.emplace_back(geom::ArcSegment{geom::ArcGeom{c.center, std::fabs(c.radius), 0.0, 0.0}, true});
        } else if constexpr (std::is_same_v<T, geom::EllipseGeom>) {
          // The flattening tolerance grows with the ellipse: a major axis of length 50 gives 0.05.
          lines(segments_between_points(geom::ellipse_points(c, geom::length(c.major_axis) * 0.001)));
        } else if constexpr (std::is_same_v<T, geom::Spline>) {
          lines(segments_between_points(geom::spline_to_points(c, 0.001)));
        } else if constexpr (std::is_same_v<T, InfiniteLine>) {
          out.emplace_back(geom::LineGeom{c.base - c.direction * 1e7, c.base + c.direction * 1e7});
        } else if constexpr (std::is_same_v<T, PolygonCurve>) {
          lines(ring_segments(c.points, 0, c.points.size()));
        }
      },
      curve);
  return out;
}

geom::Segment full_turn_arc(const geom::Segment& s) {
  // The original start angle is dropped, so an arc from 1 to 1 also comes back as 0 to a full
  // turn; its direction is kept.
  if (const auto* a = std::get_if<geom::ArcSegment>(&s); a && std::fabs(a->arc.end_angle - a->arc.start_angle) < 1e-15)
    return geom::ArcSegment{geom::ArcGeom{a->arc.center, a->arc.radius, 0.0, 6.283185307178586}, a->ccw};
  return s;
}

}  // namespace quodra::engine
