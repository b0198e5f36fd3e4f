// Quick dimensioning geometry.
#include "engine/cmd/dim/qdim_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "base/ascii.h"
#include "doc/dim_overrides.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/entity/entity_curves.h"
#include "doc/header_vars.h"
#include "engine/args/call_args.h"
#include "engine/cmd/dim/dim_create.h"
#include "engine/cmd/dim/dim_internal.h"
#include "engine/pick/nearest_candidate.h"
#include "engine/session/session.h"
#include "render/dimension_graphics.h"

namespace quodra::engine {

namespace {

using dim_detail::positive_finite;
using geom::Vec2;

// Turns objects into points and circles, and those, with a mode and a position, into dimensions
// that are returned and not put in the drawing. Gathering comes first, then any removal, then the
// build, which filters, sorts and merges the points before handing them to a series builder. The
// series builders neither sort nor filter, so whoever calls them directly must supply finite
// points in the wanted order. The order of the gathered list matters up to the sort, because it
// decides which of several points at one coordinate is kept.
CommandError too_many_points() {
  return invalid_params(kQdimName, "at most " + std::to_string(kQdimMaxItems) + " distinct points per call");
}

// The distance between rows of a staggered or baseline run, as DIMBASELINE spaces them.
double row_spacing(const Session& session) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return 0.38;
  const doc::Drawing& d = *slot->drawing;
  // A throwaway dimension, built the same way as the real ones, so that the spacing comes from the
  // style and overrides they will carry.
  const doc::Dimension probe = new_dimension_command_state(session, {doc::DimKind::Linear{0}}, {}, {}, {});
  const doc::DimStyle style = doc::dim_style_with_overrides(render::named_dim_style(d, probe), probe.overrides);
  const double dimscale = doc::header_real_or(d.header, "DIMSCALE", 1.0);
  // The style's own scale wins, then DIMSCALE, then 1. With a baseline spacing of 0.38, a style
  // scale of 0 and a DIMSCALE of 2, the rows are 0.76 apart.
  const double scale = positive_finite(style.scale) ? style.scale : positive_finite(dimscale) ? dimscale : 1.0;
  const double spacing = style.baseline_spacing * scale;
  // Zero would stack the rows on one line and a negative value would send them back across the
  // objects, so both fall back to 0.38.
  return positive_finite(spacing) ? spacing : 0.38;
}

Vec2 arc_point(const geom::ArcGeom& a, double angle) {
  return a.center + Vec2{std::cos(angle), std::sin(angle)} * a.radius;
}

}  // namespace

std::optional<QdimMode> parse_qdim_mode(std::string_view text) {
  const std::string t = base::ascii_to_lower(base::trim_ascii(text));
  static constexpr std::string_view kWords[] = {"continuous", "staggered", "baseline", "ordinate", "radius", "diameter"};
  // The six first letters differ, so one letter is unambiguous; a longer part such as "bas"
  // matches nothing. The words must stand in the order of `QdimMode`, as the index is cast to it.
  for (std::size_t i = 0; i < std::size(kWords); ++i)
    if (t == kWords[i] || (t.size() == 1 && t[0] == kWords[i][0])) return static_cast<QdimMode>(i);
  return std::nullopt;
}

std::string_view qdim_mode_name(QdimMode mode) {
  static constexpr std::string_view kWords[] = {"continuous", "staggered", "baseline", "ordinate", "radius", "diameter"};
  // The view points into static storage, so it stays valid after the return.
  return kWords[static_cast<std::size_t>(mode)];
}

CommandError qdim_mode_error(std::string_view text) {
  return invalid_params(kQdimName, "unknown mode `" + std::string(text) +
                                       "` (continuous, staggered, baseline, ordinate, radius, diameter)");
}

std::expected<QdimGeometry, CommandError> collect_qdim_geometry(const Session& session,
                                                                const std::vector<doc::Handle>& handles) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  QdimGeometry g;
  auto point = [&](Vec2 p) -> bool {
    // Stored first and counted after, so exactly `kQdimMaxGathered` points still pass and the next
    // one fails.
    g.points.push_back(p);
    return g.points.size() <= kQdimMaxGathered;
  };
  for (doc::Handle h : handles) {
    const doc::SharedEntity* e = doc::entity_by_handle(*slot->drawing, h);
    if (!e || !*e) continue;
    for (const geom::Curve& c : doc::entity_curves((*e)->kind)) {
      bool ok = true;
      if (const auto* s = std::get_if<geom::Segment>(&c)) {
        if (const auto* l = std::get_if<geom::LineGeom>(s)) {
          ok = point(l->start) && point(l->end);
        } else {
          // The arc's points in the order the piece is travelled.
          const geom::ArcSegment& piece = std::get<geom::ArcSegment>(*s);
          const geom::ArcGeom& a = piece.arc;
          // A clockwise piece runs from its end angle to its start angle. A half circle about (5,
          // 0) with radius 5 and angles 0 to π, travelled clockwise, therefore gives (0, 0) first
          // and (10, 0) second.
          const double first = piece.ccw ? a.start_angle : a.end_angle, last = piece.ccw ? a.end_angle : a.start_angle;
          ok = point(arc_point(a, first)) && point(arc_point(a, last));
          // An arc's centre serves only radius and diameter dimensions; unlike a full circle's, it
          // is not among the points to measure.
          g.circles.push_back({a.center, a.radius});
        }
      } else if (const auto* ci = std::get_if<geom::CircleGeom>(&c)) {
        ok = point(ci->center);
        g.circles.push_back({ci->center, ci->radius});
      } else if (const auto* p = std::get_if<geom::CurvePoint>(&c)) {
        ok = point(p->p);
      }
      if (!ok) return std::unexpected(too_many_points());
    }
  }
  return g;
}

std::optional<std::size_t> nearest_point_within(const std::vector<Vec2>& points, Vec2 at, double tolerance) {
  std::optional<std::size_t> best;
  double best_d = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double d = geom::length(points[i] - at);
    // The strict comparison keeps the first of equally near points. A negative tolerance or a NaN
    // distance matches nothing.
    if (d <= tolerance && (!best || d < best_d)) {
      best = i;
      best_d = d;
    }
  }
  return best;
}

void qdim_remove_points(std::vector<Vec2>& points, const std::vector<Vec2>& remove, double tolerance) {
  // The search repeats because the point moved into the gap may match too. Removing (5, 0) from
  // (0, 0), (5, 0), (10, 1), (5, 0) first moves the last (5, 0) into the second place, then
  // replaces it with (10, 1), leaving two points. Each round shortens the list, so the loop ends.
  for (Vec2 r : remove)
    while (std::optional<std::size_t> i = nearest_point_within(points, r, tolerance)) {
      // The last point takes the removed one's place: removal stays linear, and since the builder's
      // stable sort keeps the first of points sharing a coordinate, this order decides which survives.
      points[*i] = points.back();
      points.pop_back();
    }
}

std::optional<doc::Dimension> staggered_pair_dimensions(const Session& session, StaggeredPairs& state) {
  while (state.hi > state.lo) {
    // Walks down from `hi`: with six points, `hi` = 3 and `m` = 6, the index pairs are 2 and 3, 1
    // and 4, 0 and 5, on rows 0, 1 and 2.
    const std::size_t j = --state.hi;
    const std::size_t row = state.count++;
    // The row is already taken when a pair is skipped. Testing `m` < j + 1 before the subtraction
    // keeps the unsigned partner index from wrapping.
    if (j >= state.points.size() || state.m < j + 1 || state.m - 1 - j >= state.points.size()) continue;
    const Vec2 line = state.base + state.direction * (state.spacing * static_cast<double>(row));
    return new_dimension_command_state(session, {doc::DimKind::Linear{state.rotation}}, line, state.points[j],
                                       state.points[state.m - 1 - j]);
  }
  return std::nullopt;
}

namespace {

// Level 2 from a base at y = 5, with an upward direction and a step of 0.38, puts the dimension
// line at y = 5.76.
doc::Dimension series_dimension(const Session& session, const QdimSeries& series, Vec2 a, Vec2 b, std::size_t level) {
  return new_dimension_command_state(session, {doc::DimKind::Linear{series.rotation}},
                                     series.base + series.direction * (static_cast<double>(level) * series.step), a, b);
}

}  // namespace

std::vector<doc::Dimension> qdim_continuous_series(const Session& session, const QdimSeries& series,
                                                   std::span<const Vec2> points) {
  std::vector<doc::Dimension> out;
  // Written as i + 1 < size because size − 1 would wrap on an empty list; fewer than two points
  // give no dimensions.
  for (std::size_t i = 0; i + 1 < points.size(); ++i)
    out.push_back(series_dimension(session, series, points[i], points[i + 1], 0));
  return out;
}

std::vector<doc::Dimension> qdim_staggered_series(const Session& session, const QdimSeries& series,
                                                  std::span<const Vec2> points) {
  std::vector<doc::Dimension> out;
  const std::size_t n = points.size();
  std::size_t count = 0;
  // Starting at n / 2 makes the innermost pair the first row: four points give 10 to 20, then 0 to
  // 30. `pairs` holds `count` by reference, so the counter must outlive it.
  StaggeredPairs pairs{0, n / 2, count, points, n, series.base, series.direction, series.step, series.rotation};
  while (std::optional<doc::Dimension> d = staggered_pair_dimensions(session, pairs)) out.push_back(std::move(*d));
  return out;
}

std::vector<doc::Dimension> qdim_baseline_series(const Session& session, const QdimSeries& series,
                                                 std::span<const Vec2> points, Vec2 datum) {
  std::vector<doc::Dimension> out;
  // The position in the list sets the row, so the caller must pass the points nearest to the datum
  // first to keep short dimensions inside long ones.
  for (std::size_t k = 0; k < points.size(); ++k) out.push_back(series_dimension(session, series, datum, points[k], k));
  return out;
}

std::expected<std::vector<doc::Dimension>, CommandError> build_qdim_dimensions(
    const Session& session, std::span<const Vec2> points, std::span<const QdimCircle> circles, QdimMode mode, Vec2 at,
    std::optional<bool> vertical, std::optional<Vec2> datum) {
  std::vector<doc::Dimension> run;
  // These two modes use only the circles and the position; points, datum and direction play no
  // part.
  if (mode == QdimMode::Radius || mode == QdimMode::Diameter) {
    if (circles.empty())
      return std::unexpected(invalid_params(kQdimName, "select circles or arcs for radius or diameter dimensions"));
    // Circles past the limit are left out, whereas too many distinct points are an error.
    const std::size_t n = std::min(circles.size(), kQdimMaxItems);
    for (std::size_t i = 0; i < n; ++i) {
      const QdimCircle& c = circles[i];
      if (!std::isfinite(c.center.x) || !std::isfinite(c.center.y) || !std::isfinite(c.radius)) continue;
      const Vec2 d = at - c.center;
      const double len = geom::length(d);
      // A position on the centre gives no direction to divide by, so the dimension then points up
      // and to the right at 45 degrees.
      const Vec2 u = len > 1e-9 && std::isfinite(len) ? d / len : Vec2{std::numbers::sqrt2 / 2, std::numbers::sqrt2 / 2};
      // For a centre at (30, 0), a radius of 4 and a position at (40, 0), this is (34, 0), and the
      // diameter starts opposite at (26, 0).
      const Vec2 p15 = c.center + u * c.radius;
      run.push_back(mode == QdimMode::Radius
                        ? new_dimension_command_state(session, {doc::DimKind::Radius{}}, c.center, {}, {}, p15)
                        : new_dimension_command_state(session, {doc::DimKind::Diameter{}}, c.center - u * c.radius, {},
                                                      {}, p15));
    }
    // Reached when every circle examined had a centre or radius that is not finite.
    if (run.empty())
      return std::unexpected(invalid_params(kQdimName, "select circles or arcs for radius or diameter dimensions"));
    return run;
  }

  // The box of the finite points decides the automatic direction and the side of the rows.
  bool any = false;
  Vec2 lo{0, 0}, hi{0, 0};
  for (Vec2 p : points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    // The first finite point replaces the zero box, so the origin is not counted as part of the
    // objects.
    lo = any ? Vec2{std::min(lo.x, p.x), std::min(lo.y, p.y)} : p;
    hi = any ? Vec2{std::max(hi.x, p.x), std::max(hi.y, p.y)} : p;
    any = true;
  }
  // Vertical only when the position lies beside the box and within its height. For points (0, 0)
  // and (10, 10), (-5, 5) measures vertically, while (5, 5) and the diagonal (-5, 20) measure
  // horizontally.
  const bool vert = vertical ? *vertical : any && (at.x < lo.x || at.x > hi.x) && at.y >= lo.y && at.y <= hi.y;
  auto coord = [vert](Vec2 p) { return vert ? p.y : p.x; };

  // A point of a damaged object that is not finite can neither be ordered nor measured.
  std::vector<Vec2> sorted;
  sorted.reserve(points.size());
  for (Vec2 p : points)
    if (std::isfinite(p.x) && std::isfinite(p.y)) sorted.push_back(p);
  // Only the measured coordinate is compared, so points at one x but different heights keep their
  // incoming order and the first of them survives the merge.
  std::stable_sort(sorted.begin(), sorted.end(), [&](Vec2 a, Vec2 b) { return coord(a) < coord(b); });
  std::vector<Vec2> kept;
  for (Vec2 p : sorted) {
    // Compared with the last kept point, not the last seen one: of 0, 6e-10 and 1.2e-9 the second
    // is dropped and the third kept.
    if (!kept.empty() && !(std::abs(coord(p) - coord(kept.back())) >= 1e-9)) continue;
    kept.push_back(p);
    if (kept.size() > kQdimMaxItems) return std::unexpected(too_many_points());
  }

  // One point is enough here, since each is measured from the origin and not from a neighbour;
  // hence this comes before the check for two.
  if (mode == QdimMode::Ordinate) {
    if (kept.empty()) return std::unexpected(invalid_params(kQdimName, "select objects with points to dimension"));
    const Vec2 origin = datum.value_or(Vec2{0, 0});
    for (Vec2 p : kept)
      run.push_back(new_dimension_command_state(session, {doc::DimKind::Ordinate{!vert}}, origin, p,
                                                vert ? Vec2{at.x, p.y} : Vec2{p.x, at.y}));
    return run;
  }
  if (kept.size() < 2)
    return std::unexpected(invalid_params(kQdimName, "select objects with at least two distinct points"));

  const double spacing = row_spacing(session);
  const Vec2 centre = any ? (lo + hi) * 0.5 : Vec2{0, 0};
  // The side of the box's centre on which the position lies decides where further rows go, so they
  // step away from it; a position level with the centre counts as above or right.
  const Vec2 side = vert ? Vec2{at.x < centre.x ? -1.0 : 1.0, 0} : Vec2{0, at.y < centre.y ? -1.0 : 1.0};
  const QdimSeries series{vert ? std::numbers::pi / 2 : 0.0, at, side, spacing};
  if (mode == QdimMode::Continuous) {
    run = qdim_continuous_series(session, series, kept);
  } else if (mode == QdimMode::Staggered) {
    run = qdim_staggered_series(session, series, kept);
  } else {
    // Chosen among the merged points, so the base is one that can be measured from. A datum of
    // (19, 1) over 0, 10, 20 and 30 picks 20; without a datum the lowest coordinate is the base.
    const Vec2 base = (datum ? nearest_point(kept, *datum) : std::nullopt).value_or(kept.front());
    std::vector<Vec2> others;
    // Leaves out the base itself, which would give a dimension of length zero.
    for (Vec2 p : kept)
      if (std::abs(coord(p) - coord(base)) > 1e-9) others.push_back(p);
    // Nearest first, so the rows grow outward. From base 20 the order is 10, 30, 0: the tie
    // between 10 and 30 keeps the sorted order because the sort is stable.
    std::stable_sort(others.begin(), others.end(), [&](Vec2 a, Vec2 b) {
      return std::abs(coord(a) - coord(base)) < std::abs(coord(b) - coord(base));
    });
    run = qdim_baseline_series(session, series, others, base);
  }
  return run;
}

}  // namespace quodra::engine
