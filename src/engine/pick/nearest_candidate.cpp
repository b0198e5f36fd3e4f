// The nearest-candidate choices of the picks.
#include "engine/pick/nearest_candidate.h"

#include <cmath>

#include "geom/arc.h"

namespace quodra::engine {

using geom::Vec2;

// Each point gets a cost, even an infinite or NaN one, so the result is none only for an empty
// list.
std::optional<Vec2> nearest_point(std::span<const Vec2> points, Vec2 reference) {
  auto i = least_cost_index(points.size(),
                            [&](std::size_t k) -> std::optional<double> { return geom::length(points[k] - reference); });
  return i ? std::optional<Vec2>(points[*i]) : std::nullopt;
}

// Points on the straight line between the picks share the least sum, so order decides among them.
// For picks (0, 0) and (4, 0), both (3, 0) and (0, 0) cost 4, while (0, 1) costs about 5.12.
std::optional<Vec2> nearest_point_to_two(std::span<const Vec2> points, Vec2 pick1, Vec2 pick2) {
  auto i = least_cost_index(points.size(), [&](std::size_t k) -> std::optional<double> {
    return geom::length(points[k] - pick1) + geom::length(points[k] - pick2);
  });
  return i ? std::optional<Vec2>(points[*i]) : std::nullopt;
}

Vec2 nearest_to_both(Vec2 first, std::span<const Vec2> further, Vec2 a, Vec2 b) {
  Vec2 best = first;
  double best_sum = geom::length(first - a) + geom::length(first - b);
  for (Vec2 p : further) {
    // `first` is taken unchecked and may have a NaN sum. Infinity orders below NaN, so without
    // this test an infinite point could replace it.
    if (!geom::is_finite(p)) continue;
    const double sum = geom::length(p - a) + geom::length(p - b);
    if (geom::total_less(sum, best_sum)) best = p, best_sum = sum;
  }
  return best;
}

std::optional<Vec2> nearest_point_ahead(std::span<const Vec2> points, Vec2 reference, Vec2 anchor, Vec2 direction) {
  auto i = least_cost_index(points.size(), [&](std::size_t k) -> std::optional<double> {
    // Written as a negated comparison so that a NaN product also makes the point unusable.
    // `direction` is not normalized here, so 1e-9 is a distance only when its length is 1.
    if (!(geom::dot(points[k] - anchor, direction) > 1e-9)) return std::nullopt;
    return geom::length(points[k] - reference);
  });
  return i ? std::optional<Vec2>(points[*i]) : std::nullopt;
}

std::optional<std::size_t> nearest_pair_to_two(std::span<const std::pair<Vec2, Vec2>> pairs, Vec2 pick1, Vec2 pick2) {
  return least_cost_index(pairs.size(), [&](std::size_t k) -> std::optional<double> {
    const double c = geom::length(pairs[k].first - pick1) + geom::length(pairs[k].second - pick2);
    // Without this, an infinite cost would be chosen when no pair has a finite one.
    return std::isfinite(c) ? std::optional<double>(c) : std::nullopt;
  });
}

double smallest_turn(std::span<const Vec2> points, Vec2 center, double reference, bool ccw, double sweep,
                     double start) {
  double best = start;
  for (Vec2 p : points) {
    // A point on the center itself has no direction; atan2 gives 0 for it, so it takes part as if
    // it lay at angle 0.
    const double a = geom::normalize_angle(std::atan2(p.y - center.y, p.x - center.x));
    const double raw = ccw ? a - reference : reference - a;
    if (!std::isfinite(raw)) continue;
    const double turn = geom::normalize_angle(raw);
    // With reference 0, clockwise and a sweep of 5, a point at angle 1.5 turns by about 4.78, past
    // the limit of about 1.28, and is skipped.
    if (!(turn > 1e-9 && turn < geom::kTau - sweep - 1e-9)) continue;
    // `start` is also an upper bound: a turn no smaller than it never replaces it, so infinity
    // admits any turn that counts.
    if (geom::total_less(turn, best)) best = turn;
  }
  return best;
}

double segment_distance(const geom::Segment& segment, Vec2 point) {
  if (const auto* l = std::get_if<geom::LineGeom>(&segment)) return geom::length(point - geom::line_closest_point(*l, point));
  // The travel direction of the arc is not read, since it does not change the distance.
  return geom::length(point - geom::arc_closest_point(std::get<geom::ArcSegment>(segment).arc, point));
}

std::optional<std::size_t> nearest_segment(std::span<const geom::Segment> segments, Vec2 point) {
  return least_cost_index(segments.size(),
                          [&](std::size_t k) -> std::optional<double> { return segment_distance(segments[k], point); });
}

std::optional<std::pair<Vec2, Vec2>> first_segment_ends(std::span<const geom::Curve> pieces) {
  for (const geom::Curve& piece : pieces) {
    const auto* segment = std::get_if<geom::Segment>(&piece);
    if (!segment) continue;
    if (const auto* l = std::get_if<geom::LineGeom>(segment)) return std::pair{l->start, l->end};
    const geom::ArcSegment& s = std::get<geom::ArcSegment>(*segment);
    const auto at = [&](double angle) {
      return s.arc.center + Vec2{std::cos(angle), std::sin(angle)} * s.arc.radius;
    };
    const Vec2 a = at(s.arc.start_angle), b = at(s.arc.end_angle);
    // The stored angles run counter-clockwise from start to end. A clockwise unit arc from 0 to
    // π/2 about the origin therefore gives (0, 1) first, then (1, 0).
    return s.ccw ? std::pair{a, b} : std::pair{b, a};
  }
  return std::nullopt;
}

namespace {

// The shared cost of both tangent choices. Ends closer than 1e-9 are refused because they fix no
// direction for a line.
std::optional<double> tangent_cost(Vec2 b, Vec2 d, Vec2 pick1, std::optional<Vec2> pick2) {
  if (!geom::is_finite(b) || !geom::is_finite(d) || !(geom::length(b - d) > 1e-9)) return std::nullopt;
  const double cost = geom::length(b - pick1) + (pick2 ? geom::length(d - *pick2) : 0.0);
  return std::isfinite(cost) ? std::optional<double>(cost) : std::nullopt;
}

}  // namespace

// `far` is the same for each point, so `pick2` adds an equal amount to each cost; a non-finite
// `far` leaves no usable point.
std::optional<Vec2> nearest_tangent_point(std::span<const Vec2> points, Vec2 far, Vec2 pick1,
                                          std::optional<Vec2> pick2) {
  const auto k = least_cost_index(points.size(), [&](std::size_t i) { return tangent_cost(points[i], far, pick1, pick2); });
  return k ? std::optional<Vec2>(points[*k]) : std::nullopt;
}

// Without `pick2` the second point adds nothing to the cost, so pairs with the same first point
// tie and the earliest usable one is kept.
std::optional<std::pair<Vec2, Vec2>> nearest_tangent_pair(std::span<const std::pair<Vec2, Vec2>> pairs, Vec2 pick1,
                                                          std::optional<Vec2> pick2) {
  const auto k = least_cost_index(pairs.size(), [&](std::size_t i) {
    return tangent_cost(pairs[i].first, pairs[i].second, pick1, pick2);
  });
  return k ? std::optional<std::pair<Vec2, Vec2>>(pairs[*k]) : std::nullopt;
}

}  // namespace quodra::engine
