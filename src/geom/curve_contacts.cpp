// Contact curves and the curve-pair solver: offsets sampled into runs, a chunked broad
// phase between runs, and Newton polishing on the exact offsets.
#include "geom/curve_contacts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "base/overloads.h"
#include "geom/detail/numeric.h"
#include "geom/ellipse.h"
#include "geom/spline_eval.h"

namespace quodra::geom {

namespace {

// Work units for one curve_contacts call, shared by all its side pairs: one per chunk pair, one
// per segment pair, kRefineCost per polished candidate. Two circles sampled at 720 steps cost at
// most 2025 + 518400 per side pair in the broad phase.
constexpr std::int64_t kBudget = 16'000'000;
constexpr std::int64_t kRefineCost = 128;
constexpr std::size_t kChunk = 16;
// Applies to one pair of runs, while kResultLimit covers the whole call.
constexpr std::size_t kCandidateLimit = 512;
constexpr std::size_t kResultLimit = 64;

// The derivative only supplies the normal direction. An invalid spline gives a zero vector, which
// contact_curve_offset_point turns into "no point" for a non-zero offset.
Vec2 contact_derivative(const ContactCurve& c, double t) {
  return std::visit(base::Overloads{
                        [](const ContactLine& l) { return l.end - l.start; },
                        [t](const CircleGeom& k) { return Vec2{-std::sin(t), std::cos(t)} * k.radius; },
                        [t](const EllipseGeom& e) { return ellipse_derivative(e, t); },
                        [t](const Spline& s) { return spline_is_valid(s) ? spline_derivative_at(s, t) : Vec2{}; },
                    },
                    c);
}

Extents curve_box(const ContactCurve& c) {
  Extents box;
  std::visit(base::Overloads{
                 [&](const ContactLine& l) { box.add(l.start), box.add(l.end); },
                 [&](const CircleGeom& k) {
                   const Vec2 lo{k.center.x - k.radius, k.center.y - k.radius};
                   const Vec2 hi{k.center.x + k.radius, k.center.y + k.radius};
                   // The fmin and fmax order the corners even if the radius is negative.
                   box.add({std::fmin(lo.x, hi.x), std::fmin(lo.y, hi.y)});
                   box.add({std::fmax(lo.x, hi.x), std::fmax(lo.y, hi.y)});
                 },
                 [&](const EllipseGeom& e) {
                   EllipseGeom whole = e;
                   // Arc limits are widened to the full turn because the carrier is the whole
                   // ellipse.
                   whole.start_param = 0, whole.end_param = kTau;
                   box = ellipse_bounds(whole);
                 },
                 [&](const Spline& s) {
                   for (Vec2 p : s.control) box.add(p);
                 },
             },
             c);
  return box;
}

// Width of a box, saturating when finite ends overflow; NaN when not computable.
double saturated_span(double lo, double hi) {
  const double d = hi - lo;
  // Ends of -1e308 and 1e308 overflow to infinity here and yield the largest double, whereas a
  // truly infinite end stays infinite and makes curve_contacts return nothing.
  if (std::isinf(d) && std::isfinite(lo) && std::isfinite(hi)) return std::numeric_limits<double>::max();
  return d;
}

// `last` is inclusive, and neighbouring chunks share that sample so no segment is lost between
// them. The padding gives thickness to the flat box of an axis-parallel line.
Extents chunk_box(const OffsetRun& run, std::size_t first, std::size_t last) {
  Extents box;
  for (std::size_t i = first; i <= last; ++i) box.add(run[i].p);
  if (!box.is_empty()) {
    box.min = box.min - Vec2{1e-9, 1e-9};
    box.max = box.max + Vec2{1e-9, 1e-9};
  }
  return box;
}

bool boxes_overlap(const Extents& a, const Extents& b) {
  return !a.is_empty() && !b.is_empty() && a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y &&
         b.min.y <= a.max.y;
}

struct Candidate {
  double ta, tb;
};

// Search state kept across all side pairs and runs, so the budget, the duplicate check and the
// result limit span the whole call. It holds references to both curves and must not outlive them.
// curve_contacts fills it by position, so the field order matters.
struct Solver {
  const ContactCurve& a;
  const ContactCurve& b;
  CurveDomain da, db;
  // Distances: `tol` accepts a result, `converge` ends the iteration early, `duplicate` merges
  // results. The steps are parameter distances for the difference gradients.
  double tol, converge, duplicate, step_a, step_b;
  std::int64_t budget = kBudget;
  std::vector<CurveContact> out;

  // False when the budget ran out.
  bool take(std::int64_t units) {
    // A refused request spends nothing, so the budget never becomes negative.
    if (budget < units) return false;
    budget -= units;
    return true;
  }

  // The broad phase of one pair of runs; false when the budget ran out.
  bool broad_phase(const OffsetRun& ra, const OffsetRun& rb, std::vector<Candidate>& cand) {
    for (std::size_t ca = 0; ca + 1 < ra.size(); ca += kChunk) {
      // A run of 721 samples gives 45 chunks of 16 segments; a line's two samples give one chunk
      // with a single segment.
      const std::size_t ea = std::min(ca + kChunk, ra.size() - 1);
      const Extents ba = chunk_box(ra, ca, ea);
      for (std::size_t cb = 0; cb + 1 < rb.size(); cb += kChunk) {
        if (!take(1)) return false;
        const std::size_t eb = std::min(cb + kChunk, rb.size() - 1);
        if (!boxes_overlap(ba, chunk_box(rb, cb, eb))) continue;
        for (std::size_t i = ca; i < ea; ++i)
          for (std::size_t j = cb; j < eb; ++j) {
            if (!take(1)) return false;
            const Vec2 dA = ra[i + 1].p - ra[i].p, dB = rb[j + 1].p - rb[j].p, e = rb[j].p - ra[i].p;
            // Solves ra[i] + s·dA = rb[j] + u·dB by cross products. With dA = (2,0), dB = (0,2)
            // and e = (1,-1), den is 4 and both s and u are 0.5.
            const double den = dA.x * dB.y - dA.y * dB.x;
            // Parallel and zero-length segments have no single crossing, so overlapping collinear
            // stretches add no candidates.
            if (std::fabs(den) <= detail::kTiny) continue;
            const double s = (dB.y * e.x - dB.x * e.y) / den, u = (dA.y * e.x - dA.x * e.y) / den;
            // The slack keeps a crossing that falls on a shared sample from slipping between two
            // segments; both may then report it, and later filters merge them. The negated test
            // also rejects NaN.
            if (!(s >= -1e-9 && s <= 1.000000001 && u >= -1e-9 && u <= 1.000000001)) continue;
            cand.push_back({ra[i].t + std::clamp(s, 0.0, 1.0) * (ra[i + 1].t - ra[i].t),
                            rb[j].t + std::clamp(u, 0.0, 1.0) * (rb[j + 1].t - rb[j].t)});
            // True, not false: the candidates gathered so far are still polished, and only the
            // remaining segments of this pair of runs are skipped.
            if (cand.size() > kCandidateLimit) return true;
          }
      }
    }
    return true;
  }

  // Central-difference gradient of an offset; none drops the candidate.
  std::optional<Vec2> gradient(const ContactCurve& c, const CurveDomain& dom, double t, double step, double d) {
    double lo = t - step, hi = t + step;
    // At a spline end the difference becomes one-sided, so the division uses the span actually
    // left: at t0 it is one step, not two.
    if (dom.bounded) lo = std::clamp(lo, dom.t0, dom.t1), hi = std::clamp(hi, dom.t0, dom.t1);
    const double span = hi - lo;
    if (!(span > 0)) return std::nullopt;
    auto p = contact_curve_offset_point(c, hi, d), m = contact_curve_offset_point(c, lo, d);
    if (!p || !m) return std::nullopt;
    return (*p - *m) / span;
  }

  // Newton polishing; false when the budget cannot pay for it or the results are full.
  bool refine(Candidate c, double off_a, double off_b) {
    // The flat price is charged up front, however few steps the iteration takes.
    if (!take(kRefineCost)) return false;
    double ta = c.ta, tb = c.tb;
    for (int step = 0; step < 40; ++step) {
      auto pa = contact_curve_offset_point(a, ta, off_a), pb = contact_curve_offset_point(b, tb, off_b);
      if (!pa || !pb) return true;
      const Vec2 e = *pa - *pb;
      if (length(e) <= converge) break;
      auto ga = gradient(a, da, ta, step_a, off_a), gb = gradient(b, db, tb, step_b, off_b);
      if (!ga || !gb) return true;
      // One Newton step solves e + ga·dA - gb·dB = 0. With ga = (1,0), gb = (0,1) and e = (2,3),
      // det is -1, dA is -2 and dB is 3, which cancels e.
      const double det = ga->y * gb->x - ga->x * gb->y;
      // Near a tangency the gradients are parallel and no step can be solved. Leaving the loop
      // instead of returning lets the distance test below still accept the current parameters.
      if (std::fabs(det) <= detail::kTiny) break;
      const double dA = (e.x * gb->y - e.y * gb->x) / det, dB = (e.x * ga->y - e.y * ga->x) / det;
      if (!std::isfinite(dA) || !std::isfinite(dB)) return true;
      ta += dA, tb += dB;
      // Only splines are clamped. Circle and ellipse parameters may leave 0 to 2π, which still
      // names a point on the curve.
      if (da.bounded) ta = std::clamp(ta, da.t0, da.t1);
      if (db.bounded) tb = std::clamp(tb, db.t0, db.t1);
    }
    // Evaluated again because the fortieth step moves the parameters after the loop's last check.
    auto pa = contact_curve_offset_point(a, ta, off_a), pb = contact_curve_offset_point(b, tb, off_b);
    if (!pa || !pb || !(length(*pa - *pb) <= tol) || !std::isfinite(ta) || !std::isfinite(tb)) return true;
    // The contact points come from the original curves, the centre from the offset of the first.
    const CurveContact k{contact_curve_point(a, ta), contact_curve_point(b, tb), *pa, ta, tb};
    for (const CurveContact& o : out)
      if (length(o.center - k.center) <= duplicate && length(o.point_a - k.point_a) <= duplicate &&
          length(o.point_b - k.point_b) <= duplicate)
        return true;
    out.push_back(k);
    // Storing the 64th result returns false, which ends the whole search.
    return out.size() < kResultLimit;
  }
};

}  // namespace

Vec2 contact_curve_point(const ContactCurve& c, double t) {
  return std::visit(base::Overloads{
                        [t](const ContactLine& l) { return l.start + (l.end - l.start) * t; },
                        [t](const CircleGeom& k) { return k.center + Vec2{std::cos(t), std::sin(t)} * k.radius; },
                        [t](const EllipseGeom& e) { return ellipse_point(e, t); },
                        [t](const Spline& s) { return spline_eval(s, t); },
                    },
                    c);
}

std::optional<CurveDomain> contact_curve_domain(const ContactCurve& c, const Extents& box) {
  return std::visit(
      base::Overloads{
          [&](const ContactLine& l) -> std::optional<CurveDomain> {
            const Vec2 d = l.end - l.start;
            const double len2 = dot(d, d);
            if (!(len2 > detail::kTiny) || std::isinf(len2)) return std::nullopt;
            double t0 = std::numeric_limits<double>::infinity(), t1 = -t0;
            // Projection is linear, so the extreme parameters over the box occur at its corners.
            for (Vec2 corner : {box.min, Vec2{box.max.x, box.min.y}, box.max, Vec2{box.min.x, box.max.y}}) {
              const double t = projection_ratio(corner - l.start, d);
              t0 = std::fmin(t0, t), t1 = std::fmax(t1, t);
            }
            // A box with no extent along the line gives t1 equal to t0 and is refused.
            if (!std::isfinite(t0) || !std::isfinite(t1) || !(t1 > t0)) return std::nullopt;
            return CurveDomain{t0, t1, false};
          },
          [](const CircleGeom& k) -> std::optional<CurveDomain> {
            if (!(k.radius > detail::kTiny) || std::isinf(k.radius)) return std::nullopt;
            return CurveDomain{0.0, kTau, false};
          },
          [](const EllipseGeom& e) -> std::optional<CurveDomain> {
            if (!(length(e.major_axis) > detail::kTiny) || !(e.ratio > 0 && std::isfinite(e.ratio))) return std::nullopt;
            return CurveDomain{0.0, kTau, false};
          },
          [](const Spline& s) -> std::optional<CurveDomain> {
            auto [t0, t1] = spline_domain(s);
            if (!spline_is_valid(s) || !std::isfinite(t0) || !(t1 > t0)) return std::nullopt;
            return CurveDomain{t0, t1, true};
          },
      },
      c);
}

std::optional<Vec2> contact_curve_offset_point(const ContactCurve& c, double t, double d) {
  const Vec2 p = contact_curve_point(c, t);
  // Without an offset no normal is needed, so even a line with coincident ends yields its point.
  if (d == 0) {
    if (is_finite(p)) return p;
    return std::nullopt;
  }
  const Vec2 dv = contact_derivative(c, t);
  const double len = length(dv);
  if (!(len > kLengthTol)) return std::nullopt;
  // The left normal points inward on a circle: radius 1 at t = 0 has derivative (0,1), so d = 0.5
  // gives (0.5, 0) and d = -0.5 gives (1.5, 0).
  const Vec2 r = p + Vec2{-dv.y, dv.x} * (d / len);
  if (!is_finite(r)) return std::nullopt;
  return r;
}

std::vector<OffsetRun> sample_offset_runs(const ContactCurve& c, double t0, double t1, double d) {
  const std::size_t n = std::visit(base::Overloads{
                                       [](const ContactLine&) -> std::size_t { return 1; },
                                       [](const CircleGeom&) -> std::size_t { return 720; },
                                       [](const EllipseGeom&) -> std::size_t { return 720; },
                                       [](const Spline& s) -> std::size_t {
                                         return std::clamp<std::size_t>(16 * s.control.size(), 256, 2048);
                                       },
                                   },
                                   c);
  std::vector<OffsetRun> runs(1);
  for (std::size_t i = 0; i <= n; ++i) {
    const double t = t0 + (static_cast<double>(i) * (t1 - t0)) / static_cast<double>(n);
    if (auto p = contact_curve_offset_point(c, t, d))
      runs.back().push_back({t, *p});
    else
      runs.emplace_back();
  }
  // Each failed sample opens another run, so consecutive failures leave empty ones; a lone sample
  // forms no segment either.
  std::erase_if(runs, [](const OffsetRun& r) { return r.size() < 2; });
  return runs;
}

// The centre of a tangent circle lies at distance `radius` from both curves, so centres are found
// as crossings of the two offset curves, one search per combination of sides.
std::vector<CurveContact> curve_contacts(const ContactCurve& a, const ContactCurve& b, double radius,
                                         const std::vector<Vec2>& picks) {
  if (!(radius == 0 || (radius > 0 && std::isfinite(radius)))) return {};
  radius = std::fabs(radius);  // -0 reads as 0
  Extents work;
  for (Vec2 p : picks) work.add(p);
  work = extents_union(extents_union(work, curve_box(a)), curve_box(b));
  if (work.is_empty()) return {};
  const double w = saturated_span(work.min.x, work.max.x), h = saturated_span(work.min.y, work.max.y);
  if (!std::isfinite(w) || !std::isfinite(h)) return {};
  const double size = std::max({w, h, radius});
  // Lines from (0,0) to (1,0) and (3,-1) to (3,-2) span 3 by 2, so the box grows by 0.75 and takes
  // in their crossing at (3,0).
  const double grow = 0.25 * std::max(size, 1e-9) + 2 * radius;
  const Extents search{work.min - Vec2{grow, grow}, work.max + Vec2{grow, grow}};
  auto da = contact_curve_domain(a, search), db = contact_curve_domain(b, search);
  if (!da || !db) return {};
  const double tol = std::max(size, 1.0) * 1e-9;
  Solver solver{a,
                b,
                *da,
                *db,
                tol,
                1e-6 * tol,
                1000 * tol,
                std::max((da->t1 - da->t0) * 1e-7, 1e-12),
                std::max((db->t1 - db->t0) * 1e-7, 1e-12),
                kBudget,
                {}};
  static constexpr int kSides[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  const int pairs = radius > 0 ? 4 : 1;
  for (int sp = 0; sp < pairs; ++sp) {
    const double off_a = radius > 0 ? kSides[sp][0] * radius : 0.0;
    const double off_b = radius > 0 ? kSides[sp][1] * radius : 0.0;
    const auto runs_a = sample_offset_runs(a, da->t0, da->t1, off_a);
    const auto runs_b = sample_offset_runs(b, db->t0, db->t1, off_b);
    for (const OffsetRun& ra : runs_a)
      for (const OffsetRun& rb : runs_b) {
        std::vector<Candidate> cand;
        // When the budget ends here, this pair's candidates are dropped unpolished and earlier
        // results are returned.
        if (!solver.broad_phase(ra, rb, cand)) return solver.out;
        std::sort(cand.begin(), cand.end(), [](const Candidate& x, const Candidate& y) {
          if (total_less(x.ta, y.ta)) return true;
          if (total_less(y.ta, x.ta)) return false;
          return total_less(x.tb, y.tb);
        });
        std::vector<Candidate> kept;
        for (const Candidate& c : cand)
          if (kept.empty() || !(std::fabs(c.ta - kept.back().ta) < 1e-9 && std::fabs(c.tb - kept.back().tb) < 1e-9))
            kept.push_back(c);
        for (const Candidate& c : kept)
          if (!solver.refine(c, off_a, off_b)) return solver.out;
        if (solver.budget == 0) return solver.out;
      }
  }
  return solver.out;
}

}  // namespace quodra::geom
