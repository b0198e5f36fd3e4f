// Fit options, fit parameters, knot vectors and basis functions of spline fitting.
#include "geom/spline_fit_knots.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace quodra::geom {

namespace {

std::optional<Vec2> usable_tangent(const std::optional<Vec2>& t) {
  // The negated comparison also turns away a NaN length. Tangents too short to give a direction
  // count as not given.
  if (!t || !is_finite(*t) || !(length(*t) > 1e-12)) return std::nullopt;
  return unit_or_zero(*t);
}

// Tests for a blank in UTF-8 text at byte i. On a match len receives its size in bytes, which the
// caller must skip as a whole; otherwise len is left alone.
bool unicode_blank_at(std::string_view s, std::size_t i, std::size_t& len) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c == ' ' || (c >= 0x09 && c <= 0x0d)) return len = 1, true;
  // Reads past the end as 0, so a sequence cut short at the end of the text doesn't match.
  auto byte = [&](std::size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u; };
  if (c == 0xc2 && (byte(1) == 0x85 || byte(1) == 0xa0)) return len = 2, true;
  if (c == 0xe1 && byte(1) == 0x9a && byte(2) == 0x80) return len = 3, true;
  if (c == 0xe2 && byte(1) == 0x80 && ((byte(2) >= 0x80 && byte(2) <= 0x8a) || byte(2) == 0xa8 ||
                                       byte(2) == 0xa9 || byte(2) == 0xaf))
    return len = 3, true;
  if (c == 0xe2 && byte(1) == 0x81 && byte(2) == 0x9f) return len = 3, true;
  if (c == 0xe3 && byte(1) == 0x80 && byte(2) == 0x80) return len = 3, true;
  return false;
}

std::string_view trim_blanks(std::string_view s) {
  std::size_t len = 0;
  while (!s.empty() && unicode_blank_at(s, 0, len)) s.remove_prefix(len);
  // Trailing: scan forward for the last non-blank end.
  std::size_t end = 0, i = 0;
  // Blanks between words don't move end until a later non-blank does, so the inner space of
  // "square root" survives.
  while (i < s.size()) {
    if (unicode_blank_at(s, i, len)) {
      i += len;
    } else {
      // Other multi-byte characters are passed one byte at a time. That works because the blanks'
      // lead bytes can't occur as continuation bytes in valid UTF-8.
      ++i;
      end = i;
    }
  }
  return s.substr(0, end);
}

// Takes a signed index so that callers can compute positions below zero and get the default
// instead of a wrapped index.
double signed_knot_or(std::span<const double> k, std::ptrdiff_t i, double missing) {
  return i >= 0 && static_cast<std::size_t>(i) < k.size() ? k[static_cast<std::size_t>(i)] : missing;
}

}  // namespace

FitOptions normalize_fit_options(FitOptions opts) {
  opts.start_tangent = usable_tangent(opts.start_tangent);
  opts.end_tangent = usable_tangent(opts.end_tangent);
  // Negative, infinite and NaN tolerances all end as 0, which selects interpolation.
  opts.tolerance = std::isfinite(opts.tolerance) ? std::max(opts.tolerance, 0.0) : 0.0;
  if (opts.tolerance == 0) opts.tolerance = 0.0;  // -0 becomes +0
  return opts;
}

std::optional<KnotSpacing> parse_knot_spacing(std::string_view text) {
  std::string t(trim_blanks(text));
  // Lowers ASCII letters without consulting the locale.
  for (char& c : t)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (t == "c" || t == "0" || t == "chord") return KnotSpacing::Chord;
  if (t == "s" || t == "1" || t == "sqrt" || t == "squareroot" || t == "square root" || t == "centripetal")
    return KnotSpacing::SqrtChord;
  if (t == "u" || t == "2" || t == "uniform") return KnotSpacing::Uniform;
  return std::nullopt;
}

std::vector<double> fit_parameters(std::span<const Vec2> p, KnotSpacing spacing, bool closed) {
  const std::size_t n = p.size();
  // A closed curve gets one more parameter, for the return to the first point; i % n below
  // supplies that closing chord.
  const std::size_t m = closed ? n + 1 : n;
  std::vector<double> r;
  if (m == 0 || n == 0) return r;
  r.reserve(m);
  r.push_back(0.0);
  for (std::size_t i = 1; i < m; ++i) {
    const double d = length(p[i % n] - p[i - 1]);
    double step = 1.0;
    // The lower bound keeps parameters increasing when neighbouring points coincide. For distances
    // 9 and 1, chord spacing gives 0, 0.9, 1, square-root spacing 0, 0.75, 1 and uniform spacing
    // 0, 0.5, 1.
    if (spacing == KnotSpacing::Chord) step = std::max(d, 1e-12);
    if (spacing == KnotSpacing::SqrtChord) step = std::max(std::sqrt(d), 1e-12);
    r.push_back(r.back() + step);
  }
  // A single point has a total of 0; the bound avoids dividing by it.
  const double total = std::max(r.back(), 1e-300);
  for (double& v : r) v /= total;
  return r;
}

std::pair<std::uint64_t, std::vector<double>> interpolation_knots(std::span<const double> u, bool a, bool b) {
  const std::size_t k = u.size();
  const std::size_t c = k + (a ? 1 : 0) + (b ? 1 : 0);
  // The degree is one less than the number of equations, within 1 to 3, so there are always enough
  // control points for it when c is 2 or more.
  const std::size_t d = std::min<std::size_t>(std::max<std::size_t>(c, 2) - 1, 3);
  std::vector<double> e;
  e.reserve(c);
  // A tangent counts as a second condition at its end, so the end parameter is entered twice and
  // the averages below shift towards it.
  if (a && k > 0) e.push_back(u.front());
  e.insert(e.end(), u.begin(), u.end());
  if (b && k > 0) e.push_back(u.back());
  std::vector<double> knots(d + 1, 0.0);
  // Each inner knot is the mean of d consecutive parameters, which keeps knots and points in step
  // and the system solvable. For u = 0, 0.25, 0.5, 0.75, 1 and d = 3 the single inner knot is 0.5.
  // In total there are c + d + 1 knots.
  for (std::size_t j = 1; j + d + 1 <= c && j < e.size(); ++j) {
    double sum = 0;
    for (std::size_t i = j; i < j + d && i < e.size(); ++i) sum += e[i];
    knots.push_back(sum / static_cast<double>(d));
  }
  knots.insert(knots.end(), d + 1, 1.0);
  return {d, std::move(knots)};
}

std::vector<double> approximation_knots(std::span<const double> u, std::size_t h, std::uint64_t p) {
  const std::size_t k = u.size();
  std::vector<double> knots(p + 1, 0.0);
  const std::size_t q = h > p ? h - p : 0;
  // Places q - 1 inner knots so that the q spans hold about k / q parameters each. With k = 10, h
  // = 5 and p = 3, q is 2 and the step is 5, so the one inner knot is u[4].
  const double step = static_cast<double>(k) / static_cast<double>(std::max<std::size_t>(q, 1));
  const std::size_t top = std::max<std::size_t>(k > 0 ? k - 1 : 0, 1);
  for (std::size_t j = 1; j < q; ++j) {
    const double x = static_cast<double>(j) * step;
    const std::size_t i = std::clamp<std::size_t>(static_cast<std::size_t>(std::floor(x)), 1, top);
    const double alpha = x - static_cast<double>(i);
    const double lo = signed_knot_or(u, static_cast<std::ptrdiff_t>(i) - 1, 0.0);
    const double hi = signed_knot_or(u, static_cast<std::ptrdiff_t>(i), 0.0);
    knots.push_back((1 - alpha) * lo + alpha * hi);
  }
  knots.insert(knots.end(), p + 1, 1.0);
  return knots;
}

// Continues the n parameters of one period by p knots on both sides, shifted by whole periods of
// length 1. With u = 0, 0.25, 0.5, 0.75 and p = 3 the knots run from -0.75 to 1.75, and the
// curve's own range is knots[3] = 0 to knots[7] = 1.
std::vector<double> periodic_knots(std::span<const double> u, std::size_t n, std::uint64_t p) {
  const auto period = static_cast<std::ptrdiff_t>(std::max<std::size_t>(n, 1));
  const auto deg = static_cast<std::ptrdiff_t>(p);
  std::vector<double> knots;
  knots.reserve(n + 2 * p + 1);
  for (std::ptrdiff_t i = 0; i <= static_cast<std::ptrdiff_t>(n) + 2 * deg; ++i) {
    const std::ptrdiff_t x = i - deg;
    std::ptrdiff_t q = x / period, r = x % period;
    // C++ division rounds towards zero, so a negative x needs this to land in the period before.
    if (r < 0) r += period, q -= 1;
    knots.push_back(static_cast<double>(q) + signed_knot_or(u, r, 0.0));
  }
  return knots;
}

std::size_t spline_knot_span(std::span<const double> knots, std::size_t n, std::uint64_t p, double u) {
  // The end parameter would fall outside every half-open span, so it is assigned to the last one;
  // n is the number of control points.
  if (u >= signed_knot_or(knots, static_cast<std::ptrdiff_t>(n), 1.0)) return n > 0 ? n - 1 : 0;
  std::size_t low = p, high = n, mid = (low + high) / 2;
  // Bisects for the span with knots[mid] <= u < knots[mid + 1]. The cap ends the loop even if
  // unordered knots keep it from settling.
  for (int changes = 0; changes < 200; ++changes) {
    if (signed_knot_or(knots, static_cast<std::ptrdiff_t>(mid), 0.0) > u) {
      high = mid;
    } else if (u >= signed_knot_or(knots, static_cast<std::ptrdiff_t>(mid) + 1, 1.0)) {
      low = mid;
    } else {
      break;
    }
    mid = (low + high) / 2;
  }
  return mid;
}

// Evaluates the p + 1 basis functions that can be nonzero on the span, belonging to control points
// span - p to span. They are built up degree by degree in one array. For p = 1, knots 0, 0, 1, 1,
// span 1 and u = 0.25 the result is 0.75, 0.25.
std::vector<double> spline_basis(std::size_t span, double u, std::uint64_t p, std::span<const double> knots) {
  std::vector<double> n(p + 1, 0.0), left(p + 1, 0.0), right(p + 1, 0.0);
  n[0] = 1.0;
  const auto s = static_cast<std::ptrdiff_t>(span);
  for (std::size_t j = 1; j <= p; ++j) {
    const auto jj = static_cast<std::ptrdiff_t>(j);
    left[j] = u - signed_knot_or(knots, std::max<std::ptrdiff_t>(s + 1 - jj, 0), 0.0);
    right[j] = signed_knot_or(knots, s + jj, 0.0) - u;
    // Carries the part of the old value that belongs to the next entry, which allows updating n in
    // place.
    double saved = 0.0;
    for (std::size_t r = 0; r < j; ++r) {
      const double d = right[r + 1] + left[j - r];
      // Repeated knots can make the width zero; the term then counts as 0, as the recurrence
      // defines it.
      const double temp = std::fabs(d) > 1e-300 ? n[r] / d : 0.0;
      n[r] = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    n[j] = saved;
  }
  return n;
}

}  // namespace quodra::geom
