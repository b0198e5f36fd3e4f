// Planning the offsets of splines and elliptical arcs.
#include "geom/offset/curve_offset.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geom/ellipse.h"
#include "geom/offset/offset_fit.h"
#include "geom/spline_eval.h"
#include "geom/spline_nearest.h"

namespace quodra::geom {

namespace {

// Signed angle from a to b, positive counterclockwise, within −π to π. Neither vector has to be of
// unit length, since atan2 depends only on the ratio of its arguments.
double turn_angle(Vec2 a, Vec2 b) { return std::atan2(cross(a, b), dot(a, b)); }

// Counts steps of π/8, rounded up: a quarter turn gives 4, a straight window still gives 1, and
// anything beyond four full turns stays at 64.
double eighths(double turning) { return std::clamp(std::ceil(turning / (kPi / 2) * 4), 1.0, 64.0); }

// A sharp corner at parameter u, with the tangents arriving and leaving. The piece before it ends
// at t1 and the piece after it starts at t2. Both equal u when an arc joins them; an overlap moves
// them apart to t1 < u < t2 and leaves arc empty.
struct Corner {
  Vec2 t_in;
  double u;
  Vec2 t_out;
  double t1 = 0.0, t2 = 0.0;
  std::optional<CornerArc> arc;
};

}  // namespace

std::vector<SpanTurning> span_turning(const std::vector<double>& params, std::size_t m, const OffsetSource& src) {
  std::vector<SpanTurning> out;
  for (std::size_t i = 0; i + 1 < params.size(); ++i) {
    const double a = params[i], b = params[i + 1];
    double turning = 0.0;
    std::optional<Vec2> prev;
    for (std::size_t j = 0; j < m; ++j) {
      // Samples sit at the middles of m equal parts, never on a or b, so a jump of the tangent at
      // a knot between two windows counts in neither. With a = 0, b = 1 and m = 8 the first is at
      // 0.0625. A failed sample is skipped and the next is compared with the last good one.
      auto t = source_tangent_at(src, a + ((static_cast<double>(j) + 0.5) * (b - a)) / static_cast<double>(m), 0.0);
      if (!t) continue;
      if (prev) turning += std::fabs(turn_angle(*prev, *t));
      prev = t;
    }
    out.push_back({a, b, turning});
  }
  return out;
}

double sample_demand(const std::vector<SpanTurning>& windows) {
  double n = 0.0;
  for (const SpanTurning& w : windows) n += eighths(w.turning);
  return n;
}

std::optional<Spline> spline_offset(const Spline& s, double d, double tolerance) {
  if (!spline_is_valid(s) || s.degree > 25 || !std::all_of(s.control.begin(), s.control.end(), is_finite))
    return std::nullopt;
  // Written as a negated test so that NaN is refused along with zero, negative and infinite
  // weights; the checks on d and tolerance below work the same way.
  for (double w : s.weights)
    if (!(w > 0 && std::isfinite(w))) return std::nullopt;
  if (!(d != 0 && std::isfinite(d)) || !(tolerance > 0 && std::isfinite(tolerance))) return std::nullopt;
  auto [lo, hi] = spline_domain(s);
  if (!std::isfinite(lo) || !std::isfinite(hi) || !(lo < hi)) return std::nullopt;

  Extents box;
  for (Vec2 p : s.control) box.add(p);
  const double seam_tol = (std::max(bbox_width(box), bbox_height(box)) + 1) * 1e-9;
  // The flag alone does not make the curve closed: its two ends must also meet within a tolerance
  // scaled to the control points, 1e-8 for a box 9 wide and 3 high. Otherwise it is offset as an
  // open curve.
  const bool closed = s.closed && std::isfinite(seam_tol) && seam_tol >= 0 &&
                      length(spline_point_in_domain(s, lo) - spline_point_in_domain(s, hi)) <= seam_tol;
  const OffsetSource src = SplineSource{closed, lo, hi, &s};

  const std::vector<double> breaks = spline_breakpoints(s);
  const std::size_t spans = std::max<std::size_t>(breaks.size() > 0 ? breaks.size() - 1 : 0, 1);
  // 24 samples per span, kept within 1500 to 4000: 100 spans give 2400. Above 166 spans the upper
  // limit is taken directly, so the product cannot overflow.
  const std::size_t budget =
      spans > 4000 / 24 ? 4000 : std::min<std::size_t>(std::max<std::size_t>(24 * spans, 1500), 4000);

  // Corners: knots of full multiplicity inside the domain where the tangent turns.
  std::vector<Corner> corners;
  {
    double run_value = s.knots.front(), prev_value = run_value;
    std::size_t run_count = 0;
    bool first_run = true;
    // Called once per finished run of equal knots. The run at the start never makes a corner, and
    // an inner one needs at least as many knots as the degree. False means that the corners would
    // use up half the budget, which ends the offset.
    const auto close_run = [&]() -> bool {
      if (!first_run && lo < run_value && run_value < hi && run_count >= s.degree) {
        // The incoming tangent is read slightly before the knot, by 1e-9 of the gap to the
        // previous distinct knot, because at the knot itself the outgoing one is wanted.
        auto tin = source_tangent_at(src, run_value, (run_value - prev_value) * 1e-9);
        auto tout = source_tangent_at(src, run_value, 0.0);
        if (tin && tout && std::fabs(turn_angle(*tin, *tout)) > 1e-6) {
          if (corners.size() >= budget / 2) return false;
          corners.push_back({*tin, run_value, *tout});
        }
      }
      return true;
    };
    for (double k : s.knots) {
      if (run_count > 0 && std::fabs(k - run_value) <= std::max(std::fabs(run_value), 1.0) * 1e-15) {
        ++run_count;
        continue;
      }
      if (run_count > 0) {
        if (!close_run()) return std::nullopt;
        prev_value = run_value, first_run = false;
      }
      run_value = k, run_count = 1;
    }
    // No later knot ends the last run, so it is closed here.
    if (!close_run()) return std::nullopt;
  }
  if (closed) {
    const double before = breaks.size() >= 2 ? breaks[breaks.size() - 2] : lo;
    auto tin = source_tangent_at(src, hi, (hi - before) * 1e-9);
    auto tout = source_tangent_at(src, lo, 0.0);
    // A kink at the seam is stored at lo and put first, which keeps the corners in rising order
    // because the others lie strictly above lo.
    if (tin && tout && std::fabs(turn_angle(*tin, *tout)) > 1e-6) corners.insert(corners.begin(), {*tin, lo, *tout});
  }

  const double period = hi - lo;
  for (std::size_t k = 0; k < corners.size(); ++k) {
    Corner& c = corners[k];
    // g and h are the neighbouring corners or the curve's ends, and limit how far a trim may
    // reach. On a closed curve the neighbours wrap by one period, so a lone corner at u gets u −
    // period and u + period.
    const double g = k > 0 ? corners[k - 1].u : (closed ? corners.back().u - period : lo);
    const double h = k + 1 < corners.size() ? corners[k + 1].u : (closed ? corners.front().u + period : hi);
    const CornerJoin join = corner_join(source_point_at(src, c.u), c.t_in, c.t_out, d);
    if (std::holds_alternative<NoCorner>(join)) return std::nullopt;
    if (std::holds_alternative<CornerOverlap>(join)) {
      auto trim = corner_trim_params(src, c.u, g, h, d);
      if (!trim) return std::nullopt;
      c.t1 = trim->first, c.t2 = trim->second;
    } else {
      c.t1 = c.t2 = c.u;
      c.arc = std::get<CornerArc>(join);
    }
  }

  // Pieces, each with the join of the corner at its end.
  struct Piece {
    // Source parameters from x to y; y can pass hi on a closed curve. A null join means that no
    // corner follows.
    double x, y;
    const Corner* join;
  };
  std::vector<Piece> pieces;
  if (corners.empty()) {
    pieces.push_back({lo, hi, nullptr});
  } else if (!closed) {
    pieces.push_back({lo, corners[0].t1, &corners[0]});
    for (std::size_t k = 0; k + 1 < corners.size(); ++k) pieces.push_back({corners[k].t2, corners[k + 1].t1, &corners[k + 1]});
    pieces.push_back({corners.back().t2, hi, nullptr});
  } else {
    // A closed curve is cut at its first corner rather than at the seam, and the last piece runs
    // across the seam. With domain 0 to 4 and arcs at 1 and 3, the pieces are 1 to 3 and 3 to 5.
    for (std::size_t k = 0; k + 1 < corners.size(); ++k) pieces.push_back({corners[k].t2, corners[k + 1].t1, &corners[k + 1]});
    pieces.push_back({corners.back().t2, corners[0].t1 + period, &corners[0]});
  }

  // Windows of w spans, their turning measured with m tangent samples.
  const std::size_t w = std::max<std::size_t>((spans + std::max<std::size_t>(budget / 8, 1) - 1) / std::max<std::size_t>(budget / 8, 1), 1);
  const std::size_t m = 8 * std::min<std::size_t>(w, 8);
  // The breaks are repeated one period later for the piece that crosses the seam. The copy skips
  // the first break, which would land on hi again.
  std::vector<double> keys = breaks;
  if (closed)
    for (std::size_t i = 1; i < breaks.size(); ++i) keys.push_back(breaks[i] + period);
  std::vector<std::vector<SpanTurning>> windows;
  double demand = 0.0;
  for (const Piece& p : pieces) {
    // Trims of adjacent corners can consume everything between them; then there is no offset.
    if (!(p.x < p.y)) return std::nullopt;
    std::vector<double> list{p.x};
    const auto keep = [&](double v) {
      if (!(std::fabs(v - list.back()) <= std::max(std::fabs(v), 1.0) * 1e-15)) list.push_back(v);
    };
    // The keys rise, so the ones inside the piece form one stretch.
    std::size_t seen = 0;
    for (auto it = std::upper_bound(keys.begin(), keys.end(), p.x); it != keys.end() && *it < p.y; ++it)
      if (seen++ % w == 0) keep(*it);
    keep(p.y);
    windows.push_back(span_turning(list, m, src));
    if (windows.back().empty()) return std::nullopt;
    demand += sample_demand(windows.back());
  }
  // Scales the samples down to about half the budget. With a budget of 1500 and a demand of 3000,
  // q is 0.25 and a window asking for 8 gets 2.
  const double q = std::min(std::floor(static_cast<double>(budget / 2)) / demand, 1.0);

  OffsetPlan plan;
  plan.source = src;
  plan.distance = d;
  plan.tolerance = offset_fit_tolerance(tolerance, d, box);
  plan.budget = budget;
  plan.closed = closed;
  std::size_t count = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    OffsetPartPiece part{{pieces[i].x}};
    for (const SpanTurning& win : windows[i]) {
      const auto k = static_cast<std::size_t>(std::max(std::floor(eighths(win.turning) * q), 1.0));
      // Starts at 1 because the window's first parameter is already the last one stored, and ends
      // on win.b exactly so that neighbouring windows share it.
      for (std::size_t j = 1; j <= k; ++j)
        part.params.push_back(j == k ? win.b : win.a + static_cast<double>(j) * (win.b - win.a) / static_cast<double>(k));
    }
    count += part.params.size();
    plan.parts.emplace_back(std::move(part));
    if (pieces[i].join && pieces[i].join->arc) {
      count += pieces[i].join->arc->angles.size();
      plan.parts.emplace_back(OffsetPartArc{pieces[i].join->arc->center, pieces[i].join->arc->angles});
    }
  }
  // Arc angles and the minimum of one sample per window are not scaled by q, so the total can
  // still exceed the budget.
  if (count > budget) return std::nullopt;
  return fit_offset_plan(plan);
}

std::optional<Spline> ellipse_offset(const EllipseGeom& e, double d, double tolerance) {
  const double l = length(e.major_axis);
  const Vec2 minor = ellipse_minor_axis(e);
  const double u = length(minor);
  if (!(d != 0 && std::isfinite(d)) || !(tolerance > 0 && std::isfinite(tolerance))) return std::nullopt;
  if (!is_finite(e.center) || !is_finite(e.major_axis) || !std::isfinite(e.start_param) || !std::isfinite(e.end_param))
    return std::nullopt;
  if (!(std::isfinite(u) && u > 0) || !(l > 0)) return std::nullopt;
  const double s = normalize_angle(e.end_param - e.start_param);
  // Equal start and end parameters, or a sweep within 1e-9 of a full turn, mean the whole ellipse.
  const bool partial = !(s <= kSweepTol || std::fabs(s - kTau) < 1e-9);
  const double orient = cross(e.major_axis, minor);
  // The left side is the inside only when the ellipse runs counterclockwise, so the sign of d is
  // compared with the orientation of the axes.
  const bool inward = (d > 0) == (orient > 0);
  if (!partial && inward && std::fabs(d) >= std::min(l, u)) return std::nullopt;
  const double sweep = s <= kSweepTol ? kTau : s;
  // One step per π/8 of sweep: 4 for a quarter, 16 for a full ellipse, never below 2.
  const auto n = static_cast<std::size_t>(std::max(std::ceil(sweep / (kPi / 2) * 4), 2.0));
  OffsetPlan plan;
  plan.parts.emplace_back(OffsetPartPiece{arc_angles(e.start_param, e.start_param + sweep, n)});
  plan.source = e;
  plan.distance = d;
  plan.tolerance = offset_fit_tolerance(tolerance, d, ellipse_bounds(e));
  plan.budget = 1500;
  plan.closed = !partial;
  return fit_offset_plan(plan);
}

}  // namespace quodra::geom
