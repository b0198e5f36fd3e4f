// Bézier extraction of a spline by blossoming, and evaluation of the pieces.
#include "geom/spline_pieces.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "geom/detail/numeric.h"
#include "geom/detail/spline_limits.h"
#include "geom/spline_eval.h"

namespace quodra::geom {

namespace {

constexpr double kGolden = 0.6180339887498949;

// de Casteljau over the p + 1 points q at s until `level` points remain, into out. P is
// the degree when known at compile time (the loops then unroll), 0 when only p is.
template <std::size_t P, class Point>
void casteljau(const Point* q, std::size_t p, double s, std::size_t level, bool rational, Point* out) {
  if constexpr (P != 0) p = P;
  if (level > p) {
    std::copy_n(q, level, out);
    return;
  }
  const double r = 1.0 - s;
  // Plain coordinate buffers (nothing to zero), the first round reading the stored
  // points; without weights w stays 1 and is not computed.
  constexpr std::size_t kSize = P != 0 ? P : detail::kMaxSplineDegree;
  double x[kSize], y[kSize], w[kSize];
#pragma GCC unroll 8
  for (std::size_t j = 0; j < p; ++j) x[j] = r * q[j].x + s * q[j + 1].x, y[j] = r * q[j].y + s * q[j + 1].y;
#pragma GCC unroll 8
  for (std::size_t m = p; m > level; --m)
#pragma GCC unroll 8
    for (std::size_t j = 0; j + 1 < m; ++j) x[j] = r * x[j] + s * x[j + 1], y[j] = r * y[j] + s * y[j + 1];
  if (rational) {
    for (std::size_t j = 0; j < p; ++j) w[j] = r * q[j].w + s * q[j + 1].w;
    for (std::size_t m = p; m > level; --m)
      for (std::size_t j = 0; j + 1 < m; ++j) w[j] = r * w[j] + s * w[j + 1];
  }
  for (std::size_t j = 0; j < level; ++j) out[j] = {x[j], y[j], rational ? w[j] : 1.0};
}

}  // namespace

// The Bézier points of one span from its p + 1 homogeneous control points: point j is the
// blossom with p − j arguments a (the span's start) and j arguments b (its end), de Boor's
// triangle with the weights `at_a` or `at_b` at each level. P as in casteljau.
template <std::size_t P>
void SplinePieces::span_bezier(const H* control, const double* at_a, const double* at_b, std::size_t p, H* out) {
  if constexpr (P != 0) p = P;
  std::array<H, (P != 0 ? P : detail::kMaxSplineDegree) + 1> d;
#pragma GCC unroll 8
  for (std::size_t j = 0; j <= p; ++j) {
    std::copy_n(control, p + 1, d.begin());
#pragma GCC unroll 8
    for (std::size_t r = 1; r <= p; ++r) {
      const double* al = (r <= p - j ? at_a : at_b) + r * (p + 1);
#pragma GCC unroll 8
      for (std::size_t i = p; i >= r; --i) {
        const double x = al[i], y = 1.0 - x;
        d[i] = {y * d[i - 1].x + x * d[i].x, y * d[i - 1].y + x * d[i].y, y * d[i - 1].w + x * d[i].w};
      }
    }
    out[j] = d[p];
  }
}

std::optional<SplinePieces> SplinePieces::make(const Spline& s) {
  if (!spline_is_valid(s)) return std::nullopt;
  const std::size_t n = s.control.size(), p = s.degree;
  const std::vector<double>& k = s.knots;
  // An empty last span is where the general evaluation answers at hi: no piece has it.
  if (!(k[n - 1] < k[n])) return std::nullopt;
  if (!std::isfinite(k.back() - k.front())) return std::nullopt;
  if (!std::all_of(s.control.begin(), s.control.end(), is_finite)) return std::nullopt;
  if (!std::all_of(s.weights.begin(), s.weights.end(), [](double w) { return std::isfinite(w); }))
    return std::nullopt;

  SplinePieces out;
  out.degree_ = p;
  out.rational_ = !s.weights.empty();
  std::size_t spans = 0;
  for (std::size_t span = p; span < n; ++span) spans += k[span] < k[span + 1] ? 1 : 0;
  out.starts_.reserve(spans + 1);
  out.inv_width_.reserve(spans);
  out.bezier_.reserve(spans * (p + 1));
  // The de Boor weights of a span's triangle, for the arguments a and b, at (level r, row
  // i); the usual degrees need no allocation.
  constexpr std::size_t kFixed = 6;
  std::array<double, (kFixed + 1) * (kFixed + 1)> fixed_a, fixed_b;
  std::vector<double> more_a, more_b;
  double *at_a = fixed_a.data(), *at_b = fixed_b.data();
  if (p > kFixed) {
    more_a.resize((p + 1) * (p + 1)), more_b.resize((p + 1) * (p + 1));
    at_a = more_a.data(), at_b = more_b.data();
  }
  std::array<H, detail::kMaxSplineDegree + 1> hc;
  for (std::size_t span = p; span < n; ++span) {
    const double a = k[span], b = k[span + 1];
    if (!(a < b)) continue;
    out.starts_.push_back(a);
    for (std::size_t r = 1; r <= p; ++r)
      for (std::size_t i = r; i <= p; ++i) {
        const double k0 = k[span - p + i], inv = 1.0 / (k[span + i + 1 - r] - k0);
        at_a[r * (p + 1) + i] = (a - k0) * inv;
        at_b[r * (p + 1) + i] = (b - k0) * inv;
      }
    const std::size_t first = out.bezier_.size();
    out.bezier_.resize(first + p + 1);
    H* dst = out.bezier_.data() + first;
    for (std::size_t c = 0; c <= p; ++c) {
      const std::size_t g = span - p + c;
      const double w = out.rational_ ? s.weights[g] : 1.0;
      hc[c] = {s.control[g].x * w, s.control[g].y * w, w};
    }
    switch (p) {
      case 2: span_bezier<2>(hc.data(), at_a, at_b, p, dst); break;
      case 3: span_bezier<3>(hc.data(), at_a, at_b, p, dst); break;
      default: span_bezier<0>(hc.data(), at_a, at_b, p, dst); break;
    }
  }
  out.starts_.push_back(k[n]);
  for (std::size_t i = 0; i + 1 < out.starts_.size(); ++i) {
    out.inv_width_.push_back(1.0 / (out.starts_[i + 1] - out.starts_[i]));
    // A span too short for its reciprocal would make every place on it NaN.
    if (!std::isfinite(out.inv_width_.back())) return std::nullopt;
  }
  out.boxed_ = std::all_of(s.weights.begin(), s.weights.end(), [](double w) { return w > 0; });
  if (!out.rational_) {
    out.hodograph_.reserve(out.inv_width_.size() * p);
    for (std::size_t i = 0; i < out.inv_width_.size(); ++i) {
      const H* q = out.bezier_.data() + i * (p + 1);
      const double f = static_cast<double>(p) * out.inv_width_[i];
      for (std::size_t j = 0; j < p; ++j) out.hodograph_.push_back({f * (q[j + 1].x - q[j].x), f * (q[j + 1].y - q[j].y)});
    }
  }
  return out;
}

std::size_t SplinePieces::piece_at(double t) const {
  const auto inner_begin = starts_.begin() + 1, inner_end = starts_.end() - 1;
  return static_cast<std::size_t>(std::upper_bound(inner_begin, inner_end, t) - inner_begin);
}


void SplinePieces::reduce(std::size_t i, double s, std::size_t level, H* out) const {
  const H* q = bezier_.data() + i * (degree_ + 1);
  switch (degree_) {
    case 2: return casteljau<2>(q, 2, s, level, rational_, out);
    case 3: return casteljau<3>(q, 3, s, level, rational_, out);
    default: return casteljau<0>(q, degree_, s, level, rational_, out);
  }
}

double SplinePieces::local(std::size_t i, double t) const {
  return std::isfinite(t) ? std::clamp((t - starts_[i]) * inv_width_[i], 0.0, 1.0) : 0.0;
}

Vec2 SplinePieces::point(double t) const { return point_on(piece_at(t), t); }

Vec2 SplinePieces::point_on(std::size_t i, double t) const {
  H h;
  reduce(i, local(i, t), 1, &h);
  if (!rational_) return {h.x, h.y};
  return std::fabs(h.w) > detail::kTiny ? Vec2{h.x / h.w, h.y / h.w} : Vec2{h.x, h.y};
}

Vec2 SplinePieces::derivative_on(std::size_t i, double t) const {
  const double s = local(i, t);
  if (!rational_) {
    const std::size_t p = degree_;
    const Vec2* q = hodograph_.data() + i * p;
    if (p == 1) return is_finite(q[0]) ? q[0] : Vec2{};
    const double r = 1.0 - s;
    // Plain buffers: a Vec2 array would be zeroed on every call.
    double bx[detail::kMaxSplineDegree], by[detail::kMaxSplineDegree];
    for (std::size_t j = 0; j + 1 < p; ++j) bx[j] = r * q[j].x + s * q[j + 1].x, by[j] = r * q[j].y + s * q[j + 1].y;
    for (std::size_t m = p - 1; m > 1; --m)
      for (std::size_t j = 0; j + 1 < m; ++j) bx[j] = r * bx[j] + s * bx[j + 1], by[j] = r * by[j] + s * by[j + 1];
    const Vec2 d{bx[0], by[0]};
    return is_finite(d) ? d : Vec2{};
  }
  H b[2];
  reduce(i, s, 2, b);
  const double r = 1.0 - s, f = static_cast<double>(degree_) * inv_width_[i];
  const Vec2 dx{f * (b[1].x - b[0].x), f * (b[1].y - b[0].y)};
  const double w = r * b[0].w + s * b[1].w;
  if (std::fabs(w) < detail::kTiny) return {};
  const Vec2 x{(r * b[0].x + s * b[1].x) / w, (r * b[0].y + s * b[1].y) / w};
  const Vec2 d = (dx - x * (f * (b[1].w - b[0].w))) / w;
  return is_finite(d) ? d : Vec2{};
}

SplinePieces::Jet SplinePieces::jet(double t) const { return jet_on(piece_at(t), t); }

SplinePieces::Jet SplinePieces::jet_on(std::size_t i, double t) const {
  const double s = local(i, t);
  const std::size_t p = degree_;
  const double r = 1.0 - s, iw = inv_width_[i];
  H c[3];
  H second{0, 0, 0};
  H b[2];
  if (p >= 2) {
    reduce(i, s, 3, c);
    const double f = static_cast<double>(p * (p - 1)) * iw * iw;
    second = {f * (c[2].x - 2 * c[1].x + c[0].x), f * (c[2].y - 2 * c[1].y + c[0].y), f * (c[2].w - 2 * c[1].w + c[0].w)};
    for (std::size_t j = 0; j < 2; ++j)
      b[j] = {r * c[j].x + s * c[j + 1].x, r * c[j].y + s * c[j + 1].y, r * c[j].w + s * c[j + 1].w};
  } else {
    reduce(i, s, 2, b);
  }
  const double f = static_cast<double>(p) * iw;
  const H h{r * b[0].x + s * b[1].x, r * b[0].y + s * b[1].y, r * b[0].w + s * b[1].w};
  const H first{f * (b[1].x - b[0].x), f * (b[1].y - b[0].y), f * (b[1].w - b[0].w)};
  Jet out;
  if (std::fabs(h.w) <= detail::kTiny) {
    out.point = {h.x, h.y};
    return out;
  }
  // x = X/W, so X' = x'W + xW' and X'' = x''W + 2x'W' + xW''.
  out.point = {h.x / h.w, h.y / h.w};
  const Vec2 d1 = (Vec2{first.x, first.y} - out.point * first.w) / h.w;
  const Vec2 d2 = (Vec2{second.x, second.y} - d1 * (2 * first.w) - out.point * second.w) / h.w;
  if (is_finite(d1)) out.d1 = d1;
  if (is_finite(d1) && is_finite(d2)) out.d2 = d2;
  return out;
}

double SplinePieces::polish_closest(Vec2 q, double t) const {
  const std::size_t i = piece_at(t);
  return newton_on(i, q, t, starts_[i], starts_[i + 1]);
}

double SplinePieces::newton_on(std::size_t i, Vec2 q, double t, double a, double b, bool* converged) const {
  // Beyond its stretch a piece is clamped, not continued: steps stay on it.
  a = std::max(a, starts_[i]), b = std::min(b, starts_[i + 1]);
  if (converged) *converged = false;
  double best = fast_hypot(point_on(i, t) - q);
  for (int k = 0; k < 8 && std::isfinite(best); ++k) {
    const Jet j = jet_on(i, t);
    const Vec2 r = j.point - q;
    const double g = dot(r, j.d1), gp = dot(j.d1, j.d1) + dot(r, j.d2);
    const double next = t - g / gp;
    if (converged && (g == 0 || (gp > 0 && std::fabs(next - t) <= 1e-12 * (b - a)))) *converged = true;
    if (!(gp > 0) || g == 0) break;
    if (!(a <= next && next <= b) || next == t) break;
    const double d = fast_hypot(point_on(i, next) - q);
    // Near the foot distances differ only by the rounding of points, which grows with
    // the coordinates; a step may not lose more than that.
    if (!(d <= best + 1e-14 * (fast_hypot(j.point) + fast_hypot(q)))) break;
    best = d, t = next;
  }
  return t;
}

double SplinePieces::closest(Vec2 q) const {
  const std::size_t p = degree_, count = starts_.size() - 1;
  // Distance from q to each piece's box, a lower bound on the distance to the piece.
  std::vector<std::pair<double, std::size_t>> order(count);
  for (std::size_t i = 0; i < count; ++i) {
    double lb = 0.0;
    if (boxed_) {
      Extents box;
      for (std::size_t j = 0; j <= p; ++j) {
        const H& h = bezier_[i * (p + 1) + j];
        box.add(rational_ ? Vec2{h.x / h.w, h.y / h.w} : Vec2{h.x, h.y});
      }
      const double dx = std::max({box.min.x - q.x, 0.0, q.x - box.max.x});
      const double dy = std::max({box.min.y - q.y, 0.0, q.y - box.max.y});
      lb = fast_hypot({dx, dy});
    }
    order[i] = {lb, i};
  }
  std::sort(order.begin(), order.end());
  const std::size_t steps = 2 * p + 2;
  double best_t = lo(), best_d = std::numeric_limits<double>::infinity();
  const auto offer = [&](double t, double d) {
    if (d < best_d || (d == best_d && t < best_t)) best_t = t, best_d = d;
  };
  std::array<double, 2 * detail::kMaxSplineDegree + 3> ds;
  for (const auto& [lb, i] : order) {
    if (lb > best_d) break;
    const double a = starts_[i], w = starts_[i + 1] - a;
    const auto at = [&](std::size_t j) { return j == steps ? starts_[i + 1] : a + w * static_cast<double>(j) / static_cast<double>(steps); };
    for (std::size_t j = 0; j <= steps; ++j) {
      const double t = at(j);
      ds[j] = fast_hypot(point_on(i, t) - q);
      offer(t, ds[j]);
    }
    // Each local minimum among the samples: Newton's method from it, and where that does
    // not settle (the distance need not be convex there, or the foot lies beyond the
    // piece) golden-section steps between its neighbours first.
    for (std::size_t j = 0; j <= steps; ++j) {
      if ((j > 0 && ds[j - 1] < ds[j]) || (j < steps && ds[j + 1] < ds[j])) continue;
      const double a0 = at(j > 0 ? j - 1 : 0), b0 = at(j < steps ? j + 1 : steps);
      bool settled = false;
      if (const double t = newton_on(i, q, at(j), a0, b0, &settled); settled) {
        offer(t, fast_hypot(point_on(i, t) - q));
        continue;
      }
      double lo_t = a0, hi_t = b0;
      double x1 = hi_t - (hi_t - lo_t) * kGolden, x2 = lo_t + (hi_t - lo_t) * kGolden;
      double d1 = fast_hypot(point_on(i, x1) - q), d2 = fast_hypot(point_on(i, x2) - q);
      for (int k = 0; k < 40; ++k) {
        if (d2 > d1) {
          hi_t = x2, x2 = x1, d2 = d1;
          x1 = hi_t - (hi_t - lo_t) * kGolden, d1 = fast_hypot(point_on(i, x1) - q);
        } else {
          lo_t = x1, x1 = x2, d1 = d2;
          x2 = lo_t + (hi_t - lo_t) * kGolden, d2 = fast_hypot(point_on(i, x2) - q);
        }
      }
      const double t = newton_on(i, q, (lo_t + hi_t) / 2, a0, b0);
      offer(t, fast_hypot(point_on(i, t) - q));
    }
  }
  return best_t;
}

}  // namespace quodra::geom
