// Choosing the candidate that best fits a pick: the intersection nearest the cursor, the
// fillet corner nearest both picks, the crossing ahead along a direction and the like.
// One comparison rule for all of them, so that the same pick always chooses the same
// candidate: costs compare by the total order of reals (-0 below +0, NaN above
// infinity), a candidate replaces the best only with a strictly smaller cost, so the
// earliest of equal costs wins; a candidate without a cost is not usable.
#pragma once

#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <utility>

#include "geom/curve.h"
#include "geom/types.h"

namespace quodra::engine {

/// The index of the least cost among `count` candidates; `cost(i)` gives none for an
/// unusable candidate. None when nothing is usable.
template <class Cost>
std::optional<std::size_t> least_cost_index(std::size_t count, Cost&& cost) {
  std::optional<std::size_t> best;
  double best_cost = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::optional<double> c = cost(i);
    if (!c) continue;
    if (!best || geom::total_less(*c, best_cost)) best = i, best_cost = *c;
  }
  return best;
}

/// The value nearest `target` among `candidate(i)` for i in [first, end) other than the
/// two excluded indices (a candidate of none is passed over); a distance that is not a
/// number counts as larger than any other.
template <class Candidate>
std::optional<double> nearest_candidate_value(std::size_t first, std::size_t end, std::size_t excluded1,
                                              std::size_t excluded2, Candidate&& candidate, double target) {
  std::optional<double> best;
  for (std::size_t i = first; i < end; ++i) {
    if (i == excluded1 || i == excluded2) continue;
    const std::optional<double> v = candidate(i);
    if (v && (!best || geom::total_less(std::abs(*v - target), std::abs(*best - target)))) best = v;
  }
  return best;
}

/// The point nearest `reference`; a point with a non-finite coordinate is infinitely far
/// (or, NaN, farther still), so it is the answer only when no point is finite.
std::optional<geom::Vec2> nearest_point(std::span<const geom::Vec2> points, geom::Vec2 reference);

/// Of the first point and the further ones, the one of least distance to `a` plus
/// distance to `b`: the first unless a further point with finite coordinates has a
/// smaller sum.
geom::Vec2 nearest_to_both(geom::Vec2 first, std::span<const geom::Vec2> further, geom::Vec2 a, geom::Vec2 b);

/// The point of least distance to `pick1` plus distance to `pick2`.
std::optional<geom::Vec2> nearest_point_to_two(std::span<const geom::Vec2> points, geom::Vec2 pick1, geom::Vec2 pick2);

/// The point nearest `reference` among those ahead of `anchor` along `direction`
/// ((point − anchor) · direction above 1e-9).
std::optional<geom::Vec2> nearest_point_ahead(std::span<const geom::Vec2> points, geom::Vec2 reference,
                                              geom::Vec2 anchor, geom::Vec2 direction);

/// The index of the pair (first, second) of least distance from `first` to `pick1` plus
/// from `second` to `pick2`; pairs whose cost is not finite are left out.
std::optional<std::size_t> nearest_pair_to_two(std::span<const std::pair<geom::Vec2, geom::Vec2>> pairs,
                                               geom::Vec2 pick1, geom::Vec2 pick2);

/// The smallest turn about `center` from the angle `reference` to a point, turning
/// counter-clockwise when `ccw` (else clockwise); a turn counts when it lies strictly
/// between 1e-9 and 2π − `sweep` − 1e-9. `start` when no point's turn counts.
double smallest_turn(std::span<const geom::Vec2> points, geom::Vec2 center, double reference, bool ccw, double sweep,
                     double start);

/// Distance from the point to a line piece (its start for one of length 0) or an arc.
double segment_distance(const geom::Segment& segment, geom::Vec2 point);

/// The index of the segment nearest the point.
std::optional<std::size_t> nearest_segment(std::span<const geom::Segment> segments, geom::Vec2 point);

/// The first segment longer than 1e-12 (a line by its ends, an arc by its sweep times
/// its radius, a sweep at or below 1e-14 being a full turn) for which `convert` gives a
/// value, with that value.
template <class Convert>
auto first_long_segment(std::span<const geom::Segment> segments, Convert&& convert)
    -> decltype(convert(segments.front())) {
  for (const geom::Segment& s : segments) {
    double length = 0;
    if (const auto* l = std::get_if<geom::LineGeom>(&s)) {
      length = geom::length(l->end - l->start);
    } else {
      const geom::ArcGeom& a = std::get<geom::ArcSegment>(s).arc;
      length = geom::arc_sweep(a.start_angle, a.end_angle) * a.radius;
    }
    if (!(length > 1e-12)) continue;
    if (auto r = convert(s)) return r;
  }
  return {};
}

/// The index of the first snap candidate (anything with a `point`) that lies inside the
/// box when one is given (edges included), at a finite distance of at most `tolerance`
/// from the cursor, and for which `valid` holds.
template <class Candidate, class Valid>
std::optional<std::size_t> first_snap_in_box(std::span<const Candidate> candidates, geom::Vec2 cursor,
                                             double tolerance, const std::optional<geom::Extents>& box,
                                             Valid&& valid) {
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const geom::Vec2 p = candidates[i].point;
    const double distance = geom::length(p - cursor);
    if (!std::isfinite(distance) || !(distance <= tolerance)) continue;
    if (box && !(p.x >= box->min.x && p.x <= box->max.x && p.y >= box->min.y && p.y <= box->max.y)) continue;
    if (valid(candidates[i])) return i;
  }
  return std::nullopt;
}

/// The two ends of the first piece that is a segment, in travel order (an arc's ends by
/// its angles, swapped when it runs clockwise); none when no piece is a segment.
std::optional<std::pair<geom::Vec2, geom::Vec2>> first_segment_ends(std::span<const geom::Curve> pieces);

/// The point B of least distance to `pick1` (plus the distance from `far` to `pick2`
/// when a second pick is given), among those where B and `far` are finite and more than
/// 1e-9 apart and the cost is finite.
std::optional<geom::Vec2> nearest_tangent_point(std::span<const geom::Vec2> points, geom::Vec2 far, geom::Vec2 pick1,
                                                std::optional<geom::Vec2> pick2);

/// The same choice when both ends vary: pairs (B, D) costed by the distance from B to
/// `pick1` plus from D to `pick2` when given.
std::optional<std::pair<geom::Vec2, geom::Vec2>> nearest_tangent_pair(
    std::span<const std::pair<geom::Vec2, geom::Vec2>> pairs, geom::Vec2 pick1, std::optional<geom::Vec2> pick2);

}  // namespace quodra::engine
