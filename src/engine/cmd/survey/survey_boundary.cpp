// Reading closed boundaries and checking that their sides don't cross.
#include "engine/cmd/survey/survey_boundary.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/cmd/survey/survey_inputs.h"
#include "engine/session/session.h"
#include "survey/lot_table.h"
#include "survey/survey_error.h"
#include "survey/surface_measure.h"

namespace quodra::engine {

namespace {

using geom::Vec2;

CommandError boundary_error(std::string text) { return CommandError::message(std::move(text)); }

bool near(Vec2 a, Vec2 b) { return std::abs(a.x - b.x) <= 1e-6 && std::abs(a.y - b.y) <= 1e-6; }

int side_sign(double d, double bound) { return d > bound ? 1 : d < -bound ? -1 : 0; }

// True when a and b lie strictly on either side of the line from o along w.
bool straddles(Vec2 o, Vec2 w, Vec2 a, Vec2 b) {
  const double lw = geom::length(w);
  const int sa = side_sign(geom::cross(w, a - o), lw * 1e-10 * geom::length(a - o));
  const int sb = side_sign(geom::cross(w, b - o), lw * 1e-10 * geom::length(b - o));
  return sa * sb == -1;
}

}  // namespace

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
    if (!(std::isfinite(r) && r > 0)) return std::unexpected(boundary_error(fmt::format("object {} has an invalid radius", hex)));
    const double step = std::min(2 * std::acos(std::clamp(1 - 0.05 / r, -1.0, 1.0)), 0.03490658503988659);
    const double n = std::ceil(2 * M_PI / step * 0.999999999999);
    if (!std::isfinite(n) || n > double(kMaxFollowPoints))
      return std::unexpected(boundary_error(curve_following_error(handle, CurveFollowingFailure::TooManyPoints)));
    for (std::size_t i = 0; i < std::size_t(n); ++i) {
      const double a = 2 * M_PI * double(i) / n;
      ring.push_back({c->center.x + r * std::cos(a), c->center.y + r * std::sin(a)});
    }
  } else if (const auto* pl = e.kind.get_if<doc::LwPolyline>()) {
    std::vector<geom::PolyVertex> v = pl->vertices;
    bool closed = pl->closed;
    if (!closed && v.size() > 1 && near(v.front().p, v.back().p)) {
      v.pop_back();
      closed = true;
    }
    if (!closed)
      return std::unexpected(boundary_error(fmt::format(
          "object {} ({}) is open: close it, or pick a closed polyline or a circle", hex, doc::kind_type_name(e.kind.tag()))));
    auto points = closed_ring_points(v);
    if (!points) return std::unexpected(boundary_error(curve_following_error(handle, points.error())));
    ring = std::move(*points);
  } else if (const auto* p3 = e.kind.get_if<doc::Polyline3d>()) {
    for (const doc::Vec3& p : p3->points) ring.push_back(p.xy());
    const bool ends_meet = ring.size() > 1 && near(ring.front(), ring.back());
    if (!p3->closed && !ends_meet)
      return std::unexpected(boundary_error(fmt::format(
          "object {} ({}) is open: close it, or pick a closed polyline or a circle", hex, doc::kind_type_name(e.kind.tag()))));
    if (ends_meet) ring.pop_back();
  } else {
    return std::unexpected(boundary_error(
        fmt::format("object {} ({}) is not a closed polyline or a circle", hex, doc::kind_type_name(e.kind.tag()))));
  }
  if (ring.size() > 1 && ring.back() == ring.front()) ring.pop_back();
  for (Vec2 p : ring)
    if (!survey::survey_usable(p.x) || !survey::survey_usable(p.y))
      return std::unexpected(boundary_error(fmt::format("object {} has a point that isn't a usable coordinate", hex)));
  if (ring.size() < 3) return std::unexpected(boundary_error(fmt::format("object {} has fewer than three distinct points", hex)));
  return ring;
}

std::expected<void, CommandError> check_boundary_self_crossing(doc::Handle handle, const std::vector<Vec2>& ring,
                                                               std::uint64_t& budget) {
  const std::size_t n = ring.size();
  if (n < 4 || n > survey::MAX_BOUNDARY_VERTICES) return {};
  struct Side {
    Vec2 a, b, lo, hi;
  };
  const Vec2 o = ring[0];
  std::vector<Side> sides(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 a = ring[i] - o, b = ring[(i + 1) % n] - o;
    sides[i] = {a, b, {std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
  }
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t x, std::size_t y) { return std::strong_order(sides[x].lo.x, sides[y].lo.x) < 0; });
  std::vector<std::size_t> active;
  for (std::size_t ci : order) {
    const Side& c = sides[ci];
    std::erase_if(active, [&](std::size_t s) { return sides[s].hi.x < c.lo.x; });
    for (std::size_t si : active) {
      if (budget == 0)
        return std::unexpected(CommandError::message(
            "The boundaries have too many sides to check that none crosses itself: select fewer at a time."));
      --budget;
      const Side& s = sides[si];
      const std::size_t gap = ci > si ? ci - si : si - ci;
      if (gap == 1 || gap == n - 1) continue;
      if (c.lo.y > s.hi.y || s.lo.y > c.hi.y) continue;
      if (!straddles(c.a, c.b - c.a, s.a, s.b) || !straddles(s.a, s.b - s.a, c.a, c.b)) continue;
      const Vec2 d = c.b - c.a, e = s.b - s.a;
      const double t = geom::cross(s.a - c.a, e) / geom::cross(d, e);
      const Vec2 at = (std::isfinite(t) ? c.a + d * t : c.a) + o;
      return std::unexpected(CommandError::message(fmt::format(
          "The boundary crosses itself near ({:.3f}, {:.3f}) (object {}): redraw it so its sides don't cross.", at.x, at.y,
          doc::handle_hex(handle))));
    }
    active.push_back(ci);
  }
  return {};
}

std::expected<std::vector<Vec2>, CommandError> read_survey_boundary(const Session& session, std::string_view command,
                                                                    doc::Handle handle) {
  if (auto ok = check_in_current_space(session, command, handle); !ok) return std::unexpected(ok.error());
  auto ring = closed_boundary_points(session, handle);
  if (!ring) return std::unexpected(ring.error());
  if (ring->size() > survey::MAX_BOUNDARY_VERTICES)
    return std::unexpected(CommandError::message(
        fmt::format("object {} has {} boundary points (arcs followed in chords of 2° or less); a boundary may have at most {}",
                    doc::handle_hex(handle), ring->size(), survey::MAX_BOUNDARY_VERTICES)));
  std::uint64_t budget = kCrossingCheckBudget;
  if (auto ok = check_boundary_self_crossing(handle, *ring, budget); !ok) return std::unexpected(ok.error());
  return ring;
}

std::optional<std::string> surface_cover_warning(double plan, double covered) {
  if (covered > plan + 0.005) return "The ground surface has overlapping faces here: the figures may be too large.";
  if (!(covered < plan - 0.005)) return std::nullopt;
  if (covered < 0.005) return "The boundary is wholly outside the ground surface.";
  return fmt::format("The boundary goes beyond the ground surface: {} of it has no levels.",
                     survey::area_texts(std::max(plan - covered, 0.0))[0]);
}

}  // namespace quodra::engine
