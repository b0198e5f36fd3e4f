// Arc lookups, the arc length dimension and the partial arc between two points.
#include "engine/cmd/dim/dim_arc_geometry.h"

#include <algorithm>
#include <cmath>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/cmd/dim/dim_create.h"
#include "engine/cmd/dim/dim_radial_geometry.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// A start point at the start angle counts as a full turn, so that on a full circle it
// means the whole sweep rather than nothing.
double relative_angle(const DimArc& arc, geom::Vec2 p) {
  // Measured from the arc's start, so a sweep that crosses angle zero needs no special case later.
  const double rel = dim_normalized_angle(std::atan2(p.y - arc.center.y, p.x - arc.center.x) - arc.start);
  return rel <= 1e-14 ? geom::kTau : rel;
}

}  // namespace

geom::Vec2 DimArc::start_point() const { return center + geom::Vec2{std::cos(start), std::sin(start)} * radius; }
geom::Vec2 DimArc::end_point() const { return center + geom::Vec2{std::cos(end), std::sin(end)} * radius; }

std::optional<DimArc> arc_of(const Session& session, doc::Handle handle) {
  const DocumentSlot* slot = session.current_document();
  // A slot may exist without a drawing, so both are tested before the lookup.
  if (!slot || !slot->drawing) return std::nullopt;
  const doc::SharedEntity* e = doc::entity_by_handle(*slot->drawing, handle);
  if (!e) return std::nullopt;
  const auto* a = (*e)->kind.get_if<doc::Arc>();
  if (!a) return std::nullopt;
  return DimArc{a->center.xy(), std::abs(a->radius), dim_normalized_angle(a->start), dim_normalized_angle(a->end)};
}

doc::Dimension arc_length_dimension(const Session& session, const DimArc& arc, geom::Vec2 at) {
  // The radius is not passed on its own: it is carried by the distance of the two end points from
  // the centre.
  return new_dimension_command_state(session, {doc::DimKind::ArcLength{}}, at, arc.start_point(), arc.end_point(),
                                     arc.center);
}

std::optional<DimArc> partial_arc(const DimArc& arc, geom::Vec2 a, geom::Vec2 b) {
  double sweep = dim_normalized_angle(arc.end - arc.start);
  // Equal start and end angles mean a full circle here, not an empty arc.
  if (sweep <= 1e-14) sweep = geom::kTau;
  auto onto_arc = [&](double rel) {
    if (rel <= sweep) return rel;
    // For an arc from 0° to 90°, a point at 100° is 10° past the end and becomes 90°, while one at
    // 350° is 10° short of the start and becomes 0°.
    return rel - sweep < geom::kTau - rel ? sweep : 0.0;
  };
  const double qa = onto_arc(relative_angle(arc, a)), qb = onto_arc(relative_angle(arc, b));
  const double lo = std::min(qa, qb), hi = std::max(qa, qb);
  // Catches equal points and also two different points beyond the same end, which both land on
  // that end.
  if (!(hi - lo > 1e-9)) return std::nullopt;
  DimArc out = arc;
  out.start = dim_normalized_angle(lo + arc.start);
  out.end = dim_normalized_angle(hi + arc.start);
  return out;
}

}  // namespace quodra::engine
