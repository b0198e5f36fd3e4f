// The start of a tangent continuation.
#include "engine/cmd/draw/last_segment.h"

#include <cmath>

#include "doc/drawing.h"
#include "geom/bulge.h"
#include "engine/session/session.h"
#include "engine/session/space_access.h"

namespace quodra::engine {

namespace {

// Finds the point and direction from which a tangent continuation carries on. Entities are tried
// from the newest back, and the first that yields an end wins. Other kinds, closed polylines and
// lines without length yield nothing, so the search passes over them to older entities. The
// session's last point matters only for arcs, where it tells which end was drawn last.
std::optional<LastSegmentEnd> end_of(const doc::Entity& e, geom::Vec2 last_point) {
  if (const auto* line = e.kind.get_if<doc::Line>()) {
    geom::Vec2 d = geom::unit_or_zero(geom::Vec2{line->b.x - line->a.x, line->b.y - line->a.y});
    if (d.x == 0 && d.y == 0) return std::nullopt;
    return LastSegmentEnd{{line->b.x, line->b.y}, d};
  }
  if (const auto* pl = e.kind.get_if<doc::LwPolyline>()) {
    if (pl->closed) return std::nullopt;
    std::vector<geom::Segment> spans = geom::polyline_segments(geom::BulgePolyline{pl->vertices, false});
    if (spans.empty()) return std::nullopt;
    if (const auto* l = std::get_if<geom::LineGeom>(&spans.back()))
      return LastSegmentEnd{l->end, geom::unit_or_zero(l->end - l->start)};
    const auto& a = std::get<geom::ArcSegment>(spans.back());
    // A clockwise span is still held by its counterclockwise start and end angles, so travel
    // finishes at the start angle and the tangent is reversed.
    double t = a.ccw ? a.arc.end_angle : a.arc.start_angle;
    geom::Vec2 p = a.arc.center + geom::Vec2{std::cos(t), std::sin(t)} * a.arc.radius;
    geom::Vec2 tangent = a.ccw ? geom::Vec2{-std::sin(t), std::cos(t)} : geom::Vec2{std::sin(t), -std::cos(t)};
    return LastSegmentEnd{p, tangent};
  }
  if (const auto* arc = e.kind.get_if<doc::Arc>()) {
    double r = std::abs(arc->radius);
    // The tolerance grows with the radius but never drops below 1e-9: radius 1000 allows 1e-6.
    double tol = std::max(r, 1.0) * 1e-9;
    double al = geom::normalize_angle(arc->start), be = geom::normalize_angle(arc->end);
    geom::Vec2 c{arc->center.x, arc->center.y};
    geom::Vec2 s = c + geom::Vec2{std::cos(al), std::sin(al)} * r;
    geom::Vec2 en = c + geom::Vec2{std::cos(be), std::sin(be)} * r;
    // An arc drawn clockwise is stored from its end, so it ended where it starts.
    if (geom::length(s - last_point) <= tol && geom::length(en - last_point) > tol)
      return LastSegmentEnd{s, {std::sin(al), -std::cos(al)}};
    return LastSegmentEnd{en, {-std::sin(be), std::cos(be)}};
  }
  return std::nullopt;
}

}  // namespace

// Gives nothing when there is no current space or none of its entities has a usable end.
std::optional<LastSegmentEnd> last_segment_end_and_direction(const Session& session) {
  const doc::EntityStore* store = current_space_store(session);
  if (!store) return std::nullopt;
  geom::Vec2 last{session.last_point.x, session.last_point.y};
  const auto& chunks = store->chunks();
  for (auto c = chunks.rbegin(); c != chunks.rend(); ++c)
    for (auto e = (*c)->entities.rbegin(); e != (*c)->entities.rend(); ++e)
      if (auto r = end_of(**e, last)) return r;
  return std::nullopt;
}

}  // namespace quodra::engine
