// Angle definitions, leg ends and the two-line angular dimension.
#include "engine/cmd/dim/dim_angular_geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/cmd/dim/dim_create.h"
#include "engine/dimensions/dimension_picks.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

const doc::Line* line_of(const doc::Drawing& d, doc::Handle h) {
  const doc::SharedEntity* e = doc::entity_by_handle(d, h);
  return e ? (*e)->kind.get_if<doc::Line>() : nullptr;
}

// The end of a line that is the leg of the angle whose arc lies toward `at`, and
// whether it is the line's start.
struct LegEnd {
  geom::Vec2 point;
  bool is_start = false;
};
LegEnd line_leg_toward(geom::Vec2 vertex, geom::Vec2 at, geom::Vec2 start, geom::Vec2 end) {
  const auto [point, snap] = angle_ray_end(vertex, at, start, end);
  return {point, std::holds_alternative<doc::DimSnap::Start>(snap.v)};
}

}  // namespace

std::optional<geom::Vec2> dim_line_crossing(const DimLine& a, const DimLine& b) {
  const geom::Vec2 d1 = a.end - a.start, d2 = b.end - b.start;
  const double c = geom::cross(d1, d2);
  if (!(std::abs(c) >= std::max(geom::length(d1) * geom::length(d2), 1e-300) * 1e-14)) return std::nullopt;
  const double k = geom::cross(b.start - a.start, d2) / c;
  return a.start + d1 * k;
}

std::optional<AngleDefinition> angle_definition(const AnglePicks& picks) {
  if (picks.arc) return picks.arc;
  if (picks.points.size() == 3) return AngleDefinition{picks.points[0], picks.points[1], picks.points[2]};
  if (!picks.first_line || !picks.second_line) return std::nullopt;
  const std::optional<geom::Vec2> v = dim_line_crossing(*picks.first_line, *picks.second_line);
  if (!v) return std::nullopt;
  // The end farther from the vertex; the end point when both are as far.
  auto far_end = [&](const DimLine& l) {
    return geom::length(l.start - *v) > geom::length(l.end - *v) ? l.start : l.end;
  };
  return AngleDefinition{*v, far_end(*picks.first_line), far_end(*picks.second_line)};
}

std::optional<doc::Dimension> angular_dimension_from_lines(const Session& session, doc::Handle first,
                                                           doc::Handle second, geom::Vec2 at) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::nullopt;
  const doc::Drawing& d = *slot->drawing;
  const doc::Line* l1 = line_of(d, first);
  const doc::Line* l2 = line_of(d, second);
  if (!l1 || !l2) return std::nullopt;
  const DimLine a{l1->a.xy(), l1->b.xy()}, b{l2->a.xy(), l2->b.xy()};
  const std::optional<geom::Vec2> v = dim_line_crossing(a, b);
  if (!v) return std::nullopt;
  LegEnd leg1 = line_leg_toward(*v, at, a.start, a.end);
  LegEnd leg2 = line_leg_toward(*v, at, b.start, b.end);
  DimLine line1 = a, line2 = b;
  // Each line is stored from its other end to its leg end (p13 → p14, then p15 →
  // defpt), the first turning counter-clockwise onto the second, so that readers of the
  // file who measure from the first line to the second get the angle shown here.
  if (geom::cross(leg1.point - *v, leg2.point - *v) < 0) {
    std::swap(leg1, leg2);
    std::swap(line1, line2);
    std::swap(first, second);
  }
  const geom::Vec2 other1 = leg1.is_start ? line1.end : line1.start;
  const geom::Vec2 other2 = leg2.is_start ? line2.end : line2.start;
  doc::Dimension dim = new_dimension_command_state(session, {doc::DimKind::Angular{}}, leg2.point, other1, leg1.point, other2);
  dim.p16 = {at.x, at.y, 0.0};
  if (dimassoc_on(session)) {
    auto snap = [](bool is_start) {
      return is_start ? doc::DimSnap{doc::DimSnap::Start{}} : doc::DimSnap{doc::DimSnap::End{}};
    };
    dim.assoc = {{"p13", first, snap(!leg1.is_start)},
                 {"p14", first, snap(leg1.is_start)},
                 {"p15", second, snap(!leg2.is_start)},
                 {"defpt", second, snap(leg2.is_start)}};
  }
  return dim;
}

}  // namespace quodra::engine
