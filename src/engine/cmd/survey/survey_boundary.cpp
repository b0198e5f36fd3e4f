// Reading closed boundaries and checking that their sides don't cross.
#include "engine/cmd/survey/survey_boundary.h"

#include "engine/curves/boundary_crossing.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/cmd/survey/survey_inputs.h"
#include "engine/forms/entity_names.h"
#include "engine/session/session.h"
#include "survey/lot_table.h"
#include "survey/survey_error.h"
#include "survey/surface_measure.h"

namespace quodra::engine {

namespace {

using geom::Vec2;

// Wraps a finished sentence as a command error, to keep the many refusals below short.
CommandError boundary_error(std::string text) { return CommandError::message(std::move(text)); }

// An open polyline whose ends lie this close together is taken as closed.
constexpr double kEndsMeet = 1e-6;

}  // namespace

// Finds the object in the current drawing, turns its kind into plan points in one of three
// branches, and then puts all kinds through the same closing checks. It looks neither at the
// object's space nor for crossing sides; read_survey_boundary adds both.
std::expected<std::vector<Vec2>, CommandError> closed_boundary_points(const Session& session, doc::Handle handle) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  const std::string hex = doc::handle_hex(handle);
  const doc::SharedEntity* found = doc::entity_by_handle(*slot->drawing, handle);
  if (!found) return std::unexpected(boundary_error(fmt::format("there is no object {}", hex)));
  const doc::Entity& e = **found;
  std::vector<Vec2> ring;
  if (const auto* c = e.kind.get_if<doc::Circle>()) {
    const double r = c->radius;
    // Written as a negated condition so that NaN is refused together with infinite, zero and
    // negative radii, before the radius is used as a divisor.
    if (!(std::isfinite(r) && r > 0)) return std::unexpected(boundary_error(fmt::format("object {} has an invalid radius", hex)));
    // Picks the angle at which a chord strays at most 0.05 from the arc, capped at 2 degrees. The
    // cap applies up to a radius of about 328; at radius 1000 the step is about 0.02 radians,
    // giving 315 points. The clamp matters for radii under 0.025, where 1 - 0.05 / r drops below
    // -1 and acos would return NaN.
    const double step = std::min(2 * std::acos(std::clamp(1 - 0.05 / r, -1.0, 1.0)), 0.03490658503988659);
    // The factor just under 1 absorbs rounding noise, so a quotient a hair above 180 does not
    // round up to 181 chords.
    const double n = std::ceil(2 * M_PI / step * 0.999999999999);
    // For a huge radius 0.05 / r vanishes against 1, the step becomes 0 and n infinite. This has
    // to be caught before n is converted to an integer for the loop.
    if (!std::isfinite(n) || n > double(kMaxFollowPoints))
      return std::unexpected(boundary_error(curve_following_error(handle, CurveFollowingFailure::TooManyPoints)));
    // Stops one step short of the full turn, so the starting point is not repeated at the end.
    for (std::size_t i = 0; i < std::size_t(n); ++i) {
      const double a = 2 * M_PI * double(i) / n;
      ring.push_back({c->center.x + r * std::cos(a), c->center.y + r * std::sin(a)});
    }
  } else if (const auto* pl = e.kind.get_if<doc::LwPolyline>()) {
    // Works on a copy, because a repeated closing vertex may be removed and the drawing's own
    // polyline must stay as it is.
    std::vector<geom::PolyVertex> v = pl->vertices;
    bool closed = pl->closed;
    // The size test comes first because front and back need a vertex to exist. It also keeps a
    // two-point line with coinciding ends from passing as a ring.
    if (!closed && v.size() >= 3 && geom::length(v.front().p - v.back().p) <= kEndsMeet) {
      // The last vertex repeats the first to within the tolerance; keeping it would leave a tiny
      // extra side in the ring.
      v.pop_back();
      closed = true;
    }
    if (!closed)
      return std::unexpected(boundary_error(fmt::format(
          "object {} ({}) is open: close it, or pick a closed polyline or a circle", hex, entity_display_name(e.kind))));
    auto points = closed_ring_points(v);
    if (!points) return std::unexpected(boundary_error(curve_following_error(handle, points.error())));
    ring = std::move(*points);
  } else if (const auto* p3 = e.kind.get_if<doc::Polyline3d>()) {
    // A drawing file may carry a 3D polyline without vertices: look at its ends only when it has some.
    const auto& pts = p3->points;
    // Measures the gap in three dimensions, so ends that meet in plan but differ in height do not
    // close the path. Near-equal ends are both kept here, unlike in the polyline branch.
    const bool ends_meet =
        pts.size() >= 3 && geom::vec3_length(doc::Vec3{pts.back().x - pts.front().x, pts.back().y - pts.front().y,
                                                       pts.back().z - pts.front().z}) <= kEndsMeet;
    if (!p3->closed && !ends_meet)
      return std::unexpected(boundary_error(fmt::format(
          "object {} ({}) is open: close it, or pick a closed polyline or a circle", hex, entity_display_name(e.kind))));
    if (pts.size() > kMaxFollowPoints)
      return std::unexpected(boundary_error(curve_following_error(handle, CurveFollowingFailure::TooManyPoints)));
    // The heights are dropped: levels come from the ground surface, and the boundary only marks
    // out an area in plan.
    for (const doc::Vec3& p : pts) ring.push_back(p.xy());
  } else {
    return std::unexpected(boundary_error(
        fmt::format("object {} ({}) is not a closed polyline or a circle", hex, entity_display_name(e.kind))));
  }
  // Removes a closing point only when it equals the first exactly. The size test avoids reading
  // the ends of an empty ring and leaves a single point alone.
  if (ring.size() > 1 && ring.back() == ring.front()) ring.pop_back();
  // Too few points is the first thing to mend, whatever the coordinates.
  if (ring.size() < 3) return std::unexpected(boundary_error(fmt::format("object {} has fewer than three distinct points", hex)));
  // One unusable x or y refuses the whole ring, so later area and crossing sums do not have to
  // deal with such values.
  for (Vec2 p : ring)
    if (!survey::survey_usable(p.x) || !survey::survey_usable(p.y))
      return std::unexpected(boundary_error(fmt::format("object {} has a point that isn't a usable coordinate", hex)));
  return ring;
}

// Adds the rules for measuring in a fixed order: the object's space, its points, their number and
// then crossings. The number is limited before the crossing check, which compares sides with one
// another and so grows costly with their count.
std::expected<std::vector<Vec2>, CommandError> read_survey_boundary(const Session& session, std::string_view command,
                                                                    doc::Handle handle) {
  if (auto ok = check_in_current_space(session, command, handle); !ok) return std::unexpected(ok.error());
  auto ring = closed_boundary_points(session, handle);
  if (!ring) return std::unexpected(ring.error());
  if (ring->size() > MAX_BOUNDARY_POINTS)
    return std::unexpected(CommandError::message(
        fmt::format("object {} has {} boundary points (arcs followed in chords of 2° or less); a boundary may have at most {}",
                    doc::handle_hex(handle), ring->size(), MAX_BOUNDARY_POINTS)));
  // Each boundary read gets the full budget, so an earlier reading cannot use up what this one
  // needs.
  std::uint64_t crossing_budget = CROSSING_CHECK_BUDGET;
  if (auto ok = check_boundary_self_crossing(handle, *ring, crossing_budget); !ok) return std::unexpected(ok.error());
  return ring;
}

// Differences of up to 0.005 either way give no warning, as they would hardly show in figures with
// two decimals. Overlap is tested first, then an adequate cover, then no cover at all, which
// leaves partial cover for the last line.
std::optional<std::string> surface_cover_warning(double plan, double covered) {
  if (covered > plan + 0.005) return "The ground surface has overlapping faces here: the figures may be too large.";
  // The negated comparison also returns nothing when either area is NaN, instead of wording a
  // warning around it.
  if (!(covered < plan - 0.005)) return std::nullopt;
  if (covered < 0.005) return "The boundary is wholly outside the ground surface.";
  // Only the first of the area texts, the one in sq m, is used: plan 100 and covered 50 give
  // "50.00 sq m".
  return fmt::format("The boundary goes beyond the ground surface: {} of it has no levels.",
                     survey::area_texts(std::max(plan - covered, 0.0))[0]);
}

}  // namespace quodra::engine
