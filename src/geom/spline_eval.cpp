// Spline evaluation by the triangular basis scheme, with fixed buffers for the usual
// degrees so that flattening and picking loops allocate nothing.
#include "geom/spline_eval.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "geom/detail/numeric.h"
#include "geom/detail/spline_limits.h"
#include "geom/spline_fit_knots.h"

namespace quodra::geom {

namespace {

// Buffers hold one entry more than this, 11 in all; higher degrees use vectors.
constexpr std::size_t kFixedDegree = 10;

double knot_at(const Spline& s, std::size_t i, double missing) { return i < s.knots.size() ? s.knots[i] : missing; }

double weight_at(const Spline& s, std::size_t i) { return i < s.weights.size() ? s.weights[i] : 1.0; }

// The basis of degree p at u into n (p + 1 entries) with scratch left/right.
void basis_into(std::size_t span, double u, std::size_t p, const std::vector<double>& knots, double* n,
                double* left, double* right) {
  // Indices outside the list read as 0, because spline_derivative_at and the four-argument
  // spline_point_at come here without checking validity.
  const auto k = [&](std::ptrdiff_t i) {
    return i >= 0 && static_cast<std::size_t>(i) < knots.size() ? knots[static_cast<std::size_t>(i)] : 0.0;
  };
  n[0] = 1.0;
  const auto s = static_cast<std::ptrdiff_t>(span);
  // Round j turns the j values of degree j − 1 into j + 1 values of degree j, and saved carries
  // the part owed to the next entry. At u = 0.5 over knots 0,0,0,0,1,1,1,1 the rounds give ½ ½,
  // then ¼ ½ ¼, then ⅛ ⅜ ⅜ ⅛.
  for (std::size_t j = 1; j <= p; ++j) {
    const auto jj = static_cast<std::ptrdiff_t>(j);
    left[j] = u - k(std::max<std::ptrdiff_t>(s + 1 - jj, 0));
    right[j] = k(s + jj) - u;
    double saved = 0.0;
    for (std::size_t r = 0; r < j; ++r) {
      const double d = right[r + 1] + left[j - r];
      // A knot interval without width contributes nothing, which avoids 0/0 at repeated knots.
      const double temp = std::fabs(d) > detail::kTiny ? n[r] / d : 0.0;
      n[r] = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    n[j] = saved;
  }
}

}  // namespace

bool spline_is_valid(const Spline& s) {
  const std::size_t n = s.control.size();
  // The degree is bounded before it enters the sum on the next line, so a huge value cannot wrap
  // around there.
  if (s.degree < 1 || s.degree > detail::kMaxSplineDegree || s.degree >= n) return false;
  if (s.knots.size() != n + s.degree + 1) return false;
  if (!s.weights.empty() && s.weights.size() != n) return false;
  // Written as a negated >= because every comparison with NaN is false; a plain < would let NaN
  // through.
  for (std::size_t i = 1; i < s.knots.size(); ++i)
    if (!(s.knots[i] >= s.knots[i - 1])) return false;
  return true;
}

std::pair<double, double> spline_domain(const Spline& s) {
  return {knot_at(s, s.degree, 0.0), knot_at(s, s.control.size(), 1.0)};
}

Vec2 spline_point_at(const Spline& s, double t, double lo, double hi) {
  // No valid record has a degree above 64; a larger one would size the basis buffers.
  if (s.degree > detail::kMaxSplineDegree) return s.control.empty() ? Vec2{} : s.control.front();
  const double u = std::isnan(t) ? t : std::clamp(t, lo, hi);
  const std::size_t p = s.degree, n = s.control.size();
  const std::size_t span = spline_knot_span(s.knots, n, p, u);
  std::array<double, kFixedDegree + 1> fn{}, fl{}, fr{};
  std::vector<double> vn, vl, vr;
  double *nb = fn.data(), *lb = fl.data(), *rb = fr.data();
  // The pointers move to the vectors only above the fixed limit, so the code below is the same for
  // both.
  if (p > kFixedDegree) {
    vn.assign(p + 1, 0.0), vl.assign(p + 1, 0.0), vr.assign(p + 1, 0.0);
    nb = vn.data(), lb = vl.data(), rb = vr.data();
  }
  basis_into(span, u, p, s.knots, nb, lb, rb);
  Vec2 a{};
  double w_sum = 0.0;
  for (std::size_t j = 0; j <= p; ++j) {
    // Only control points span − p to span act at u. The test comes before the subtraction because
    // the indices are unsigned.
    if (span + j < p) continue;
    const std::size_t i = span + j - p;
    if (i >= n) continue;
    const double w = weight_at(s, i) * nb[j];
    a = a + s.control[i] * w;
    w_sum += w;
  }
  // With a vanishing weight sum the weighted sum is returned undivided.
  return std::fabs(w_sum) > detail::kTiny ? a / w_sum : a;
}

Vec2 spline_eval(const Spline& s, double t) {
  if (!spline_is_valid(s)) return s.control.empty() ? Vec2{} : s.control.front();
  auto [lo, hi] = spline_domain(s);
  return spline_point_at(s, t, lo, hi);
}

Vec2 spline_point_at(const Spline& s, double t) { return spline_eval(s, t); }

Vec2 spline_derivative_at(const Spline& s, double t) {
  const std::size_t n = s.control.size(), p = s.degree;
  if (n == 0 || p > detail::kMaxSplineDegree) return {};
  auto [lo, hi] = spline_domain(s);
  // A reversed or NaN domain only occurs on invalid records; answer (0, 0) there.
  if (!(lo <= hi)) return {};
  // Infinity of either sign goes to lo here, whereas spline_point_at clamps positive infinity to
  // hi.
  const double u = std::isfinite(t) ? std::clamp(t, lo, hi) : lo;
  const std::size_t span = spline_knot_span(s.knots, n, p, u);
  // The bases of degree p and p − 1, in fixed buffers for the usual degrees.
  const std::size_t pm = p == 0 ? 0 : p - 1;
  std::array<double, kFixedDegree + 1> fn{}, fm{}, fl{}, fr{};
  std::vector<double> vn, vm, vl, vr;
  double *nb = fn.data(), *mb = fm.data(), *lb = fl.data(), *rb = fr.data();
  if (p > kFixedDegree) {
    vn.assign(p + 1, 0.0), vm.assign(p + 1, 0.0), vl.assign(p + 1, 0.0), vr.assign(p + 1, 0.0);
    nb = vn.data(), mb = vm.data(), lb = vl.data(), rb = vr.data();
  }
  basis_into(span, u, p, s.knots, nb, lb, rb);
  // The second call overwrites the scratch arrays lb and rb, which is harmless since only nb and
  // mb are read afterwards.
  basis_into(span, u, pm, s.knots, mb, lb, rb);
  const auto k = [&](std::ptrdiff_t i) {
    return i >= 0 && static_cast<std::size_t>(i) < s.knots.size() ? s.knots[static_cast<std::size_t>(i)] : 0.0;
  };
  const auto m = [&](std::ptrdiff_t i) {
    return i >= 0 && static_cast<std::size_t>(i) <= pm ? mb[static_cast<std::size_t>(i)] : 0.0;
  };
  const auto sp = static_cast<std::ptrdiff_t>(span), pp = static_cast<std::ptrdiff_t>(p);
  Vec2 a{}, da{};
  double w_sum = 0.0, dw_sum = 0.0;
  for (std::ptrdiff_t j = 0; j <= pp; ++j) {
    const std::ptrdiff_t i = sp - pp + j;
    if (i < 0 || static_cast<std::size_t>(i) >= n) continue;
    double ta = 0.0, tb = 0.0;
    // The derivative of a basis function is p times the difference of two neighbours of degree p −
    // 1, each over its knot width. At the start of a cubic Bézier on [0, 1] this gives −3 and 3
    // for the first two points, hence 3·(P1 − P0).
    if (j >= 1) {
      const double den = k(sp + j) - k(sp - pp + j);
      if (std::fabs(den) > detail::kTiny) ta = m(j - 1) / den;
    }
    if (j < pp) {
      const double den = k(sp + j + 1) - k(sp - pp + j + 1);
      if (std::fabs(den) > detail::kTiny) tb = m(j) / den;
    }
    const double dn = static_cast<double>(p) * (ta - tb);
    const double w = weight_at(s, static_cast<std::size_t>(i));
    const Vec2 P = s.control[static_cast<std::size_t>(i)];
    const double nj = nb[static_cast<std::size_t>(j)];
    a = a + P * (w * nj);
    w_sum += w * nj;
    da = da + P * (w * dn);
    dw_sum += w * dn;
  }
  if (std::fabs(w_sum) < detail::kTiny) return {};
  // Quotient rule for a/w_sum: the point itself times the change of the weight sum is taken off
  // before dividing. Without weights dw_sum is about zero and da remains.
  const Vec2 r = (da - (a / w_sum) * dw_sum) / w_sum;
  return is_finite(r) ? r : Vec2{};
}

Vec2 spline_tangent_at(const Spline& s, double t) {
  if (!spline_is_valid(s)) return {};
  const Vec2 d = spline_derivative_at(s, t);
  const double len = length(d);
  if (len > kLengthTol) {
    // If the length overflows to infinity, the quotient is (0, 0), which is no direction, so the
    // chord below decides instead.
    const Vec2 u = d / len;
    if (!(u == Vec2{})) return u;
  }
  auto [lo, hi] = spline_domain(s);
  const double h = (hi - lo) * 1e-6;
  // Both parameters are held inside the domain, so at an end the chord is one-sided and h long
  // instead of 2h.
  const Vec2 c = spline_eval(s, std::min(t + h, hi)) - spline_eval(s, std::max(t - h, lo));
  const double cl = length(c);
  return cl > kLengthTol ? c / cl : Vec2{};
}

std::vector<Homogeneous> spline_homogeneous(const Spline& s) {
  std::vector<Homogeneous> h;
  h.reserve(s.control.size());
  for (std::size_t i = 0; i < s.control.size(); ++i) {
    const double w = weight_at(s, i);
    h.push_back({s.control[i].x * w, s.control[i].y * w, w});
  }
  return h;
}

Vec2 homogeneous_point(const Homogeneous& h) {
  return std::fabs(h.w) > detail::kTiny ? Vec2{h.x / h.w, h.y / h.w} : Vec2{h.x, h.y};
}

// Nothing is checked here: the caller must supply knots that fit the degree and control count. The
// knot list is moved into the record.
Spline spline_from_homogeneous(std::vector<double> knots, std::uint64_t degree, const std::vector<Homogeneous>& control,
                               bool rational) {
  Spline s;
  s.degree = degree;
  s.knots = std::move(knots);
  s.control.reserve(control.size());
  for (const Homogeneous& h : control) s.control.push_back(homogeneous_point(h));
  if (rational) {
    s.weights.reserve(control.size());
    // A weight too small to divide by is still stored as it is, next to the undivided coordinates.
    for (const Homogeneous& h : control) s.weights.push_back(h.w);
  }
  return s;
}

// The tolerance is absolute, so distinct knots can count as one: in 0, 0, 1e-300, 1e-300 all four
// match t = 0.
std::size_t knot_multiplicity(const std::vector<double>& knots, double t) {
  return static_cast<std::size_t>(
      std::count_if(knots.begin(), knots.end(), [t](double k) { return std::fabs(k - t) < 1e-12; }));
}

// Starting at 1 makes an empty list or a single point give 0.
double control_polygon_length(const Spline& s) {
  double sum = 0.0;
  for (std::size_t i = 1; i < s.control.size(); ++i) sum += length(s.control[i] - s.control[i - 1]);
  return sum;
}

}  // namespace quodra::geom
