// Spline arc length.
#include "geom/spline_length.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "geom/gauss_legendre.h"
#include "geom/spline_eval.h"
#include "geom/spline_pieces.h"

namespace quodra::geom {

namespace {

// The speed of the curve: through its Bézier pieces when it has them.
class Speed {
 public:
  explicit Speed(const Spline& s) : s_(s), pieces_(SplinePieces::make(s)) {}
  double operator()(double t) const {
    return pieces_ ? fast_hypot(pieces_->derivative(t)) : length(spline_derivative_at(s_, t));
  }
  // The speed at the n places t inside [a, b], which lies within one knot span.
  void at_places(double a, double b, const double* t, double* out, std::size_t n) const {
    if (pieces_) return pieces_->speeds_on(pieces_->piece_at(a / 2 + b / 2), t, out, n);
    for (std::size_t i = 0; i < n; ++i) out[i] = length(spline_derivative_at(s_, t[i]));
  }
  // The speed on [a, b], which lies within one knot span: the piece is looked up once.
  auto on(double a, double b) const {
    const std::size_t i = pieces_ ? pieces_->piece_at(a / 2 + b / 2) : 0;
    return [this, i](double t) {
      return pieces_ ? fast_hypot(pieces_->derivative_on(i, t)) : length(spline_derivative_at(s_, t));
    };
  }

 private:
  const Spline& s_;
  std::optional<SplinePieces> pieces_;
};

double gauss_length(double a, double b, const Speed& speed) { return gauss_legendre5(speed, a, b); }

double adaptive_length(double a, double b, double whole, const Speed& speed, int depth) {
  const double c = (a + b) / 2.0;
  const double l = gauss_length(a, c, speed), r = gauss_length(c, b, speed);
  const double sum = l + r;
  if (depth <= 0 || !std::isfinite(sum) || std::fabs(sum) * 1e-10 >= std::fabs(sum - whole)) return sum;
  return adaptive_length(a, c, l, speed, depth - 1) + adaptive_length(c, b, r, speed, depth - 1);
}

// Gauss–Kronrod 10–21 of the speed over [a, b] inside one knot span: the 21-point value
// and how far the embedded 10-point Gauss value lies from it.
std::pair<double, double> kronrod21(double a, double b, const Speed& speed) {
  static constexpr double x[11] = {
      0.995657163025808080735527280689003, 0.973906528517171720077964012084452, 0.930157491355708226001207180059508,
      0.865063366688984510732096688423493, 0.780817726586416897063717578345042, 0.679409568299024406234327365114874,
      0.562757134668604683339000099272694, 0.433395394129247190799265943165784, 0.294392862701460198131126603103866,
      0.148874338981631210884826001129720, 0.0};
  static constexpr double wk[11] = {
      0.011694638867371874278064396062192, 0.032558162307964727478818972459390, 0.054755896574351996031381300244580,
      0.075039674810919952767043140916190, 0.093125454583697605535065465083366, 0.109387158802297641899210590325805,
      0.123491976262065851077600525383707, 0.134709217311473325928054001771707, 0.142775938577060080797094273138717,
      0.147739104901338491374841515972068, 0.149445554002916905664936468389821};
  static constexpr double wg[5] = {0.066671344308688137593568809893332, 0.149451349150580593145776339657697,
                                   0.219086362515982043995534934228163, 0.269266719309996355091226921569469,
                                   0.295524224714752870173892994651338};
  const double h = (b - a) / 2, c = (a + b) / 2;
  // All 21 places at once, so that the pieces evaluate them in one pass.
  double t[21], f[21];
  for (int i = 0; i < 10; ++i) t[2 * i] = c - h * x[i], t[2 * i + 1] = c + h * x[i];
  t[20] = c;
  speed.at_places(a, b, t, f, 21);
  double k = wk[10] * f[20], g = 0.0;
  for (int i = 0; i < 10; ++i) {
    const double pair = f[2 * i] + f[2 * i + 1];
    k += wk[i] * pair;
    if (i % 2 == 1) g += wg[i / 2] * pair;
  }
  return {k * h, (k - g) * h};
}

// The length over [a, b] inside one knot span, halving where the two rules disagree.
// The 21-point value is far closer to the truth than the 10-point one, so agreement to
// 1e-10 leaves an error well below that.
double refined(double a, double b, const Speed& speed, int depth = 10) {
  const auto [k, diff] = kronrod21(a, b, speed);
  if (depth <= 0 || !std::isfinite(k) || std::fabs(diff) <= 1e-10 * std::fabs(k)) return k;
  const double c = (a + b) / 2.0;
  return refined(a, c, speed, depth - 1) + refined(c, b, speed, depth - 1);
}

// Calls f(s, e) for each stretch between the knots inside [t0, t1], in order.
template <class F>
void for_each_knot_stretch(const std::vector<double>& knots, double t0, double t1, F&& f) {
  double last = t0;
  for (double k : knots)
    if (t0 < k && k < t1 && !(std::fabs(k - last) < 1e-15)) f(last, k), last = k;
  if (!(std::fabs(t1 - last) < 1e-15)) f(last, t1);
}

}  // namespace

std::vector<std::pair<double, double>> spline_length_intervals(const std::vector<double>& knots, double t0, double t1) {
  std::vector<double> br{t0};
  for (double k : knots)
    if (t0 < k && k < t1 && !(std::fabs(k - br.back()) < 1e-15)) br.push_back(k);
  if (!(std::fabs(t1 - br.back()) < 1e-15)) br.push_back(t1);
  std::vector<std::pair<double, double>> out;
  out.reserve((br.size() - 1) * 4);
  for (std::size_t i = 0; i + 1 < br.size(); ++i) {
    const double s = br[i], e = br[i + 1];
    for (int j = 0; j < 4; ++j) out.emplace_back(s + (e - s) * j / 4.0, s + (e - s) * (j + 1) / 4.0);
  }
  return out;
}

double spline_gauss_length(double a, double b, const Spline& s) { return gauss_length(a, b, Speed{s}); }

double spline_adaptive_length(double a, double b, double whole, const Spline& s, int depth) {
  return adaptive_length(a, b, whole, Speed{s}, depth);
}

double spline_length(const Spline& s, double a, double b) {
  if (!spline_is_valid(s) || !std::isfinite(a) || !std::isfinite(b)) return 0.0;
  auto [lo, hi] = spline_domain(s);
  const double t0 = std::clamp(std::min(a, b), lo, hi), t1 = std::clamp(std::max(a, b), lo, hi);
  const Speed speed{s};
  double sum = 0.0;
  for_each_knot_stretch(s.knots, t0, t1, [&](double p, double q) { sum += refined(p, q, speed); });
  return std::isfinite(sum) ? sum : 0.0;
}

double spline_parameter_at_distance(const Spline& s, double t0, double d) {
  auto [lo, hi] = spline_domain(s);
  if (!spline_is_valid(s)) return std::isfinite(t0) ? t0 : lo;
  const double start = std::isfinite(t0) ? std::clamp(t0, lo, hi) : lo;
  if (d == 0 || !std::isfinite(d)) return start;
  const bool forward = d > 0;
  std::vector<std::pair<double, double>> stretches;
  for_each_knot_stretch(s.knots, forward ? start : lo, forward ? hi : start,
                        [&](double p, double q) { stretches.emplace_back(p, q); });
  if (!forward) std::reverse(stretches.begin(), stretches.end());
  const double target = std::fabs(d);
  const Speed speed{s};
  double acc = 0.0;
  for (auto [ps, pe] : stretches) {
    const double w = refined(ps, pe, speed);
    if (w > 0 && acc + w >= target) {
      // Newton's method on the length from the near end b, kept inside the bracket
      // [near, far] of parameters below and above the target; a step that leaves it
      // halves the bracket instead.
      const double b = forward ? ps : pe, sign = forward ? 1.0 : -1.0;
      double near = b, far = forward ? pe : ps;
      const double rem = target - acc;
      const auto on = speed.on(ps, pe);
      double m = b + (far - b) * (rem / w);
      for (int i = 0; i < 60; ++i) {
        const double f = refined(std::min(b, m), std::max(b, m), speed) - rem;
        if (f == 0) return m;
        (f < 0 ? near : far) = m;
        const double v = on(m);
        double next = v > 0 ? m - sign * f / v : m;
        if (!(std::min(near, far) < next && next < std::max(near, far))) next = (near + far) / 2.0;
        if (next == m || std::fabs(next - m) <= 1e-15 * std::max(std::fabs(m), std::fabs(pe - ps))) return next;
        m = next;
      }
      return m;
    }
    acc += w;
  }
  return forward ? hi : lo;
}

}  // namespace quodra::geom
