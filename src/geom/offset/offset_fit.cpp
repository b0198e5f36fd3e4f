// Adaptive spline fitting of offset curves.
#include "geom/offset/offset_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geom/ellipse.h"
#include "geom/spline_eval.h"
#include "geom/spline_fit.h"

namespace quodra::geom {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Gives one view of a part's samples, whether they are source parameters or arc angles, so that
// counting and refining need not tell the two kinds apart.
const std::vector<double>& values_of(const OffsetPart& p) {
  if (const auto* piece = std::get_if<OffsetPartPiece>(&p)) return piece->params;
  return std::get<OffsetPartArc>(p).angles;
}
std::vector<double>& values_of(OffsetPart& p) {
  if (auto* piece = std::get_if<OffsetPartPiece>(&p)) return piece->params;
  return std::get<OffsetPartArc>(p).angles;
}

std::size_t parameter_count(const OffsetPlan& plan) {
  std::size_t n = 0;
  for (const OffsetPart& p : plan.parts) n += values_of(p).size();
  return n;
}

Vec2 source_derivative(const OffsetSource& src, double t) {
  if (const auto* e = std::get_if<EllipseGeom>(&src)) return ellipse_derivative(*e, t);
  const SplineSource& s = std::get<SplineSource>(src);
  double w = t;
  // Wraps a parameter outside the domain of a periodic spline. fmod keeps the sign of its first
  // argument, so a negative rest needs one more period: on 0 to 4, t = -1 gives -1, then 3. A
  // value exactly at hi is not wrapped.
  if (s.periodic && s.lo < s.hi && (t > s.hi || t < s.lo)) {
    double r = std::fmod(t - s.lo, s.hi - s.lo);
    if (r < 0) r += std::fabs(s.hi - s.lo);
    w = s.lo + r;
  }
  return spline_derivative_at(*s.spline, w);
}

// The parameter of the source point between a and b whose normal passes through q, by
// regula falsi with the Illinois rule.
double foot_parameter(const OffsetSource& src, Vec2 q, double a, double b) {
  // Zero where the line from the source point to q is at right angles to the derivative, which is
  // the foot of the normal.
  const auto F = [&](double t) { return dot(q - source_point_at(src, t), source_derivative(src, t)); };
  double fa = F(a), fb = F(b);
  if (!std::isfinite(fa) || !std::isfinite(fb) || fa == 0) return a;
  if (fb == 0) return b;
  // Without a change of sign no root is bracketed, so the end nearer to q is returned.
  if ((fa > 0) == (fb > 0))
    return length(source_point_at(src, b) - q) < length(source_point_at(src, a) - q) ? b : a;
  double r = a;
  int kept = 0;  // 1: b was kept last step, 2: a was kept last step
  for (int i = 0; i < 100; ++i) {
    // The zero of the straight line through both ends: a = 0, b = 1, fa = 3, fb = -1 give t =
    // 0.75.
    const double t = (a * fb - b * fa) / (fb - fa);
    if (!std::isfinite(t)) break;
    // Stops when two successive estimates agree to about 2^-50, relative to t or absolute for |t|
    // below 1.
    if (std::fabs(t - r) <= std::max(std::fabs(t), 1.0) * 0x1p-50) return t;
    r = t;
    const double ft = F(t);
    if (ft == 0 || !std::isfinite(ft)) break;
    if ((ft > 0) != (fb > 0)) {
      a = t, fa = ft;
      // When b stays for a second step running, its value is halved. This pulls the next estimate
      // towards b; without it one end could stay fixed and convergence would be slow. The other
      // branch does the same for a.
      if (kept == 1) fb /= 2;
      kept = 1;
    } else {
      b = t, fb = ft;
      if (kept == 2) fa /= 2;
      kept = 2;
    }
  }
  return r;
}

// Tells which part and sample a fit point came from, so that a deviation found on the fit can be
// traced back to the values to be split.
struct Sample {
  std::size_t part;
  std::size_t index;
};

struct Interval {
  std::size_t part;
  std::size_t index;    // the sample at the interval's start; it ends at index + 1
  std::size_t p0, p1;   // point indices
  double u0, u1;        // fit parameters at the two ends
  double deviation = 0.0;
};

}  // namespace

Vec2 spline_point_in_domain(const Spline& s, double t) {
  auto [lo, hi] = spline_domain(s);
  return spline_point_at(s, t, lo, hi);
}

double offset_fit_tolerance(double tolerance, double d, const Extents& box) {
  // The floor grows with the size of the drawing: d = 5 and a box of 1000 by 200 give 1005e-10,
  // about 1e-7. fmax also returns this floor when the tolerance is NaN.
  return std::fmax(tolerance, (std::fabs(d) + std::max(bbox_width(box), bbox_height(box))) * 1e-10);
}

// Gives neighbouring parts one identical point at their joint. An arc takes both its ends from its
// neighbours, and a piece takes its start from a preceding piece with at least two samples. Only
// the remaining samples are evaluated. An index out of range, an empty part or an endless chain of
// references gives nothing.
std::optional<Vec2> part_sample_point(const OffsetPlan& plan, std::size_t part, std::size_t sample) {
  const std::size_t m = plan.parts.size();
  const bool cyclic = plan.closed && m >= 2;
  // Resolve shared end points; each step moves to a neighbour, so 2m + 2 steps suffice
  // unless the parts form a loop of single-sample arcs.
  for (std::size_t step = 0;; ++step) {
    if (part >= m || step > 2 * m + 2) return std::nullopt;
    const OffsetPart& p = plan.parts[part];
    const std::size_t count = values_of(p).size();
    if (count == 0 || sample >= count) return std::nullopt;
    if (std::holds_alternative<OffsetPartArc>(p)) {
      if (sample == 0) {
        part = part == 0 ? m - 1 : part - 1;
        // An empty neighbour gives sample 0 here, which the count test of the next step then
        // refuses.
        sample = values_of(plan.parts[part]).empty() ? 0 : values_of(plan.parts[part]).size() - 1;
        continue;
      }
      if (sample + 1 == count) {
        part = (part + 1) % m, sample = 0;
        continue;
      }
    } else if (sample == 0 && (part > 0 || cyclic)) {
      const std::size_t prev = part == 0 ? m - 1 : part - 1;
      const OffsetPart& q = plan.parts[prev];
      if (std::holds_alternative<OffsetPartPiece>(q) && values_of(q).size() >= 2) {
        part = prev, sample = values_of(q).size() - 1;
        continue;
      }
    }
    break;
  }
  const OffsetPart& p = plan.parts[part];
  if (const auto* arc = std::get_if<OffsetPartArc>(&p)) {
    const double a = arc->angles[sample], r = std::fabs(plan.distance);
    const Vec2 pt = arc->center + Vec2{std::cos(a), std::sin(a)} * r;
    if (!is_finite(pt)) return std::nullopt;
    return pt;
  }
  const std::vector<double>& params = std::get<OffsetPartPiece>(p).params;
  const double t = params[sample];
  // For the last sample of a piece followed by an arc, the last argument is a billionth of the
  // piece's parameter span instead of 0: a piece from 2 to 5 passes 3e-9.
  const bool before_arc = sample + 1 == params.size() && sample != 0 && part + 1 < m &&
                          std::holds_alternative<OffsetPartArc>(plan.parts[part + 1]);
  return source_offset_point(plan.source, t, plan.distance, before_arc ? (t - params[0]) * 1e-9 : 0.0);
}

std::optional<Vec2> offset_end_tangent(const OffsetPlan& plan, bool at_end) {
  if (plan.parts.empty()) return std::nullopt;
  const auto* piece = std::get_if<OffsetPartPiece>(at_end ? &plan.parts.back() : &plan.parts.front());
  if (!piece || piece->params.empty()) return std::nullopt;
  const double f = at_end ? piece->params.back() : piece->params.front();
  const double g = at_end ? piece->params.front() : piece->params.back();
  // Steps from the end into the piece. For parameters 2 to 6 at the far end, f = 6 and g = 2, so
  // the step is -4e-5.
  const double step = (g - f) * 1e-5;
  auto pf = source_offset_point(plan.source, f, plan.distance, 0.0);
  auto ps = source_offset_point(plan.source, f + step, plan.distance, 0.0);
  if (!pf || !ps) return std::nullopt;
  // The chord always points towards growing parameters, whichever end is examined.
  const Vec2 c = step >= 0 ? *ps - *pf : *pf - *ps;
  const double cl = length(c);
  if (!(cl > 0 && std::isfinite(cl))) return std::nullopt;
  auto tan = source_tangent_at(plan.source, f, 0.0);
  if (!tan) return std::nullopt;
  // Compares the source tangent with the direction in which the offset really runs. The offset can
  // run against its source, and the tangent is then reversed. When the two are too far from
  // parallel, no end tangent is given.
  const double k = dot(*tan, c) / cl;
  if (k > 0.5) return *tan;
  if (k < -0.5) return -*tan;
  return std::nullopt;
}

// Each pass samples the plan, fits a spline through the points, measures it against the true
// offset and splits the intervals that deviate too much. The new samples are written into the
// caller's plan. If a later pass fails, the fit of the pass before is returned; nothing comes back
// only when the first pass fails.
std::optional<Spline> fit_offset_plan(OffsetPlan& plan) {
  std::optional<Spline> result;
  const std::size_t m = plan.parts.size();
  const bool single_closed = plan.closed && m == 1;
  const double r = std::fabs(plan.distance);
  bool stop = false;
  for (int pass = 0; pass < 24; ++pass) {
    std::vector<Vec2> pts;
    std::vector<Sample> where;
    for (std::size_t j = 0; j < m; ++j) {
      std::size_t count = values_of(plan.parts[j]).size();
      // The last sample of a single closed part is its first point again after a full turn. It is
      // left out of the points, but its parameter still ends the closing interval.
      if (single_closed && count > 0) --count;
      for (std::size_t k = 0; k < count; ++k) {
        auto p = part_sample_point(plan, j, k);
        if (!p) return result;
        pts.push_back(*p), where.push_back({j, k});
      }
    }
    // With several parts the list ends on its first point instead. The entry {0, 0} does not
    // continue the sample before it, so it makes no interval of its own.
    if (plan.closed && m > 1) {
      auto p = part_sample_point(plan, 0, 0);
      if (!p) return result;
      pts.push_back(*p), where.push_back({0, 0});
    }
    FitOptions opts;
    if (!plan.closed) opts.start_tangent = offset_end_tangent(plan, false), opts.end_tangent = offset_end_tangent(plan, true);
    Spline s = spline_through_points(pts, plan.closed, opts);
    if (!spline_is_valid(s) || !std::all_of(s.control.begin(), s.control.end(), is_finite)) return result;

    // Chord parameters of the points, scaled onto the fit's domain.
    std::vector<double> u(pts.size(), 0.0);
    double acc = 0.0;
    std::size_t ref = 0;
    for (std::size_t i = 1; i < pts.size(); ++i) {
      const double dist = length(pts[i] - pts[ref]);
      // Points within 1e-12 of the last distinct one get its parameter, and ref stays there so
      // that tiny steps are measured together. Chords of 3, 0 and 5 on the domain 0 to 1 give 0,
      // 0.375, 0.375 and 1.
      if (dist > 1e-12) acc += std::max(dist, 1e-12), ref = i;
      u[i] = acc;
    }
    // The closing chord counts towards the whole length, so the last point stays short of hi and
    // leaves room for the closing interval.
    if (single_closed && !pts.empty()) acc += std::max(length(pts[0] - pts[ref]), 1e-12);
    if (!(acc > 0 && std::isfinite(acc))) return result;
    auto [lo, hi] = spline_domain(s);
    for (double& x : u) x = lo + x * (hi - lo) / acc;
    result = s;

    // Deviation of the fit from the true offset on every interval.
    std::vector<Interval> intervals;
    // Only consecutive samples of one part make an interval. Joints between parts and points with
    // equal parameters are passed over.
    for (std::size_t i = 0; i + 1 < pts.size(); ++i)
      if (where[i].part == where[i + 1].part && where[i + 1].index == where[i].index + 1 && u[i + 1] > u[i])
        intervals.push_back({where[i].part, where[i].index, i, i + 1, u[i], u[i + 1]});
    // The closing interval ends at point 0 but at the domain's upper end hi, since the first point
    // is stored only once.
    if (single_closed && pts.size() >= 1 && hi > u.back())
      intervals.push_back({0, where.back().index, pts.size() - 1, 0, u.back(), hi});
    for (Interval& iv : intervals) {
      const OffsetPart& part = plan.parts[iv.part];
      double dev = std::max(length(spline_point_in_domain(s, iv.u0) - pts[iv.p0]),
                            length(spline_point_in_domain(s, iv.u1) - pts[iv.p1]));
      // Three inner points are tested besides the ends, because a fit through the samples can
      // still stray between them.
      for (double f : {0.25, 0.5, 0.75}) {
        const Vec2 q = spline_point_in_domain(s, iv.u0 + f * (iv.u1 - iv.u0));
        double w = 0.0;
        if (const auto* arc = std::get_if<OffsetPartArc>(&part)) {
          w = std::fabs(length(q - arc->center) - r);
        } else {
          const std::vector<double>& params = std::get<OffsetPartPiece>(part).params;
          const double ta = params[iv.index], tb = params[iv.index + 1];
          // Keeps the search for the foot just inside the interval, a billionth of its length from
          // either end.
          const double delta = 1e-9 * (tb - ta);
          const double foot = foot_parameter(plan.source, q, ta + delta, tb - delta);
          auto tan = source_tangent_at(plan.source, foot, 0.0);
          // The signed distance of q from the source along the normal, less the wanted one.
          // Keeping the sign shows up a fit on the wrong side, which a plain distance would miss.
          // Without a tangent the interval counts as infinitely bad and will be split.
          w = tan ? std::fabs(cross(*tan, q - source_point_at(plan.source, foot)) - plan.distance) : kInf;
        }
        if (!std::isfinite(w)) {
          dev = kInf;
          break;
        }
        dev = std::max(dev, w);
      }
      iv.deviation = dev;
    }
    // The previous pass used up most of the budget, so this fit is the last one.
    if (stop) return s;

    const std::size_t total = parameter_count(plan);
    // Guards the unsigned subtraction when the plan already exceeds its budget.
    const std::size_t remaining = plan.budget > total ? plan.budget - total : 0;
    // With a tolerance of 0.01, a deviation of 0.1 has the ratio 10 and gives three pieces, that
    // is two new samples.
    const auto pieces_for = [](double ratio) -> std::size_t { return ratio > 27 ? 4 : ratio > 8 ? 3 : 2; };
    std::vector<std::pair<std::size_t, std::size_t>> chosen;  // (interval, pieces)
    bool relaxed = false, settled = false;
    double threshold = plan.tolerance;
    // Doubles the threshold until the new samples fit the budget. With 4 places left and
    // deviations of 3, 5 and 40 tolerances, the first try needs 1 + 1 + 3 = 5; at twice the
    // tolerance the ratios are 1.5, 2.5 and 20, which need 1 + 1 + 2 = 4.
    for (int attempt = 0; attempt < 64 && !settled; ++attempt) {
      std::vector<std::pair<std::size_t, std::size_t>> sel;
      std::size_t added = 0;
      for (std::size_t i = 0; i < intervals.size(); ++i)
        if (intervals[i].deviation > threshold) {
          const std::size_t n = pieces_for(intervals[i].deviation / threshold);
          sel.emplace_back(i, n), added += n - 1;
        }
      if (added <= remaining) {
        chosen = std::move(sel), relaxed = attempt > 0, settled = true;
      } else {
        threshold *= 2;
      }
    }
    // Infinite deviations stay above any threshold, so the doubling may never settle. Then the
    // worst intervals are halved, one new sample each, as far as the budget goes.
    if (!settled) {
      std::vector<std::size_t> over;
      for (std::size_t i = 0; i < intervals.size(); ++i)
        if (intervals[i].deviation > plan.tolerance) over.push_back(i);
      std::stable_sort(over.begin(), over.end(), [&](std::size_t a, std::size_t b) {
        return total_less(intervals[b].deviation, intervals[a].deviation);
      });
      over.resize(std::min(over.size(), remaining));
      for (std::size_t i : over) chosen.emplace_back(i, 2);
      relaxed = true;
    }
    // Works from the highest sample index down within each part, as an insertion shifts everything
    // behind it. Splitting index 7 before index 2 leaves both positions valid.
    std::sort(chosen.begin(), chosen.end(), [&](const auto& a, const auto& b) {
      const Interval &x = intervals[a.first], &y = intervals[b.first];
      return x.part != y.part ? x.part > y.part : x.index > y.index;
    });
    bool inserted = false;
    for (auto [i, n] : chosen) {
      std::vector<double>& vals = values_of(plan.parts[intervals[i].part]);
      const std::size_t k = intervals[i].index;
      if (k + 1 >= vals.size()) continue;
      const double lo_v = vals[k], hi_v = vals[k + 1];
      // An interval this narrow cannot be divided usefully in double precision.
      if (hi_v - lo_v <= 1e-12 * std::max({std::fabs(lo_v), std::fabs(hi_v), 1.0})) continue;
      std::vector<double> add;
      // Divides evenly: 2 to 5 in three pieces adds 3 and 4. A value that rounding puts on either
      // end is left out, so the samples stay strictly rising.
      for (std::size_t j = 1; j < n; ++j) {
        const double v = lo_v + static_cast<double>(j) * (hi_v - lo_v) / static_cast<double>(n);
        if (lo_v < v && v < hi_v) add.push_back(v);
      }
      if (add.empty()) continue;
      vals.insert(vals.begin() + static_cast<std::ptrdiff_t>(k + 1), add.begin(), add.end());
      inserted = true;
    }
    // Either every interval is good enough, or no room or no divisible interval is left; a further
    // pass would give the same fit.
    if (!inserted) return s;
    // Once the threshold had to be relaxed and at least about seven eighths of the budget are
    // used, one more fit is made and returned. For a budget of 200 this starts at 175 samples.
    stop = relaxed && parameter_count(plan) >= plan.budget - plan.budget / 8;
  }
  return result;
}

}  // namespace quodra::geom
