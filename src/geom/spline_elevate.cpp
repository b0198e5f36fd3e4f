// Degree elevation by pieces: each Bézier piece is lifted with the binomial blend of its
// control points, and the knots the cutting added are taken out again as the pieces are
// written, so no more control points remain than the higher degree needs.
#include "geom/spline_elevate.h"

#include <algorithm>
#include <vector>

#include "geom/spline_edit.h"
#include "geom/spline_eval.h"

namespace quodra::geom {

namespace {

using H = Homogeneous;

// The three homogeneous coordinates are mixed alike, before any division by the weight. The share
// a exceeds 1 when a knot is taken out, so this extrapolates as well as interpolates.
H blend(double a, const H& p, const H& q) {
  return {a * p.x + (1 - a) * q.x, a * p.y + (1 - a) * q.y, a * p.w + (1 - a) * q.w};
}

// After step i, r is the whole number C(n − k + i, i), so multiplying before dividing leaves no
// fraction: binomial(5, 2) goes 4, then 4·5/2 = 10. k must not exceed n.
double binomial(std::size_t n, std::size_t k) {
  double r = 1;
  for (std::size_t i = 1; i <= k; ++i) r = r * static_cast<double>(n - k + i) / static_cast<double>(i);
  return r;
}

// Compares exactly, since the main loop finds knot runs with == too. Reads up to knots[n + p], so
// the record must be valid.
bool clamped(const Spline& s) {
  const std::size_t p = s.degree, n = s.control.size();
  for (std::size_t i = 1; i <= p; ++i)
    if (s.knots[i] != s.knots[0] || s.knots[n + i] != s.knots[n]) return false;
  return true;
}

}  // namespace

std::optional<Spline> spline_raise_degree(const Spline& input, std::uint64_t degree) {
  if (!spline_is_valid(input) || input.control.size() >= 50000 || degree > 64 || degree < input.degree)
    return std::nullopt;
  // Returned before any clamping, so equal degrees keep the fit data and unclamped ends. Below
  // this line t is at least 1.
  if (degree == input.degree) return input;
  std::optional<Spline> c = clamped(input) ? std::optional<Spline>(input) : spline_clamp_ends(input);
  if (!c || !spline_is_valid(*c) || !clamped(*c)) return std::nullopt;
  const Spline& s = *c;
  const std::vector<double>& U = s.knots;
  const std::vector<H> P = spline_homogeneous(s);
  const std::size_t p = s.degree, t = degree - p, ph = degree, ph2 = ph / 2;
  const std::size_t m = U.size() - 1;

  // bez[i][j]: the weight of piece point j in lifted piece point i.
  std::vector<std::vector<double>> bez(ph + 1, std::vector<double>(p + 1, 0.0));
  bez[0][0] = bez[ph][p] = 1.0;
  // From degree 2 to 3, row 1 is 1/3 and 2/3: the new point is (P0 + 2·P1)/3. The bounds on j keep
  // i − j within 0 to t.
  for (std::size_t i = 1; i <= ph2; ++i) {
    const double inv = 1.0 / binomial(ph, i);
    for (std::size_t j = (i > t ? i - t : 0); j <= std::min(p, i); ++j) bez[i][j] = inv * binomial(p, j) * binomial(t, i - j);
  }
  for (std::size_t i = ph2 + 1; i < ph; ++i)
    for (std::size_t j = (i > t ? i - t : 0); j <= std::min(p, i); ++j) bez[i][j] = bez[ph - i][p - j];

  // Each of the d + 1 pieces (d distinct inner knots) gains t control points.
  std::size_t inner = 0;
  for (std::size_t i = p + 1; i < P.size(); ++i)
    if (U[i] != U[i - 1]) ++inner;
  const std::size_t count = P.size() + t * (inner + 1);
  std::vector<H> Q(count + ph + 1);
  std::vector<double> Uh(count + 2 * ph + 2);
  std::vector<H> bpts(p + 1), ebpts(ph + 1), next(p > 1 ? p - 1 : 1);
  std::vector<double> alfs(p > 1 ? p - 1 : 1);

  // mh is the last knot index of the result so far, kind the next knot slot and cind the next
  // control slot; a and b are the knot indices at the two ends of the piece.
  std::size_t mh = ph, kind = ph + 1, a = p, b = p + 1, cind = 1;
  long r = -1;
  double ua = U[0];
  Q[0] = P[0];
  for (std::size_t i = 0; i <= ph; ++i) Uh[i] = ua;
  for (std::size_t i = 0; i <= p; ++i) bpts[i] = P[i];
  while (b < m) {
    const std::size_t i0 = b;
    while (b < m && U[b] == U[b + 1]) ++b;
    const std::size_t mul = b - i0 + 1;
    mh += mul + t;
    const double ub = U[b];
    const long oldr = r;
    r = static_cast<long>(p) - static_cast<long>(mul);
    // For r = 1 the joint between two pieces is stored by neither: at ph = 4 the left one stops at
    // rbz = 3 and the right one starts at lbz = 1. For r = 0 it is stored once, as the left
    // piece's last point.
    const std::size_t lbz = oldr > 0 ? static_cast<std::size_t>((oldr + 2) / 2) : 1;
    const std::size_t rbz = r > 0 ? ph - static_cast<std::size_t>((r + 1) / 2) : ph;
    if (r > 0) {
      // Cut the piece off at ub: insert ub until it has multiplicity p.
      const double numer = ub - ua;
      for (std::size_t k = p; k > mul; --k) alfs[k - mul - 1] = numer / (U[a + k] - ua);
      for (long j = 1; j <= r; ++j) {
        const std::size_t save = static_cast<std::size_t>(r - j), sidx = mul + static_cast<std::size_t>(j);
        // k runs downwards so that bpts[k - 1] still holds the value of the previous round.
        for (std::size_t k = p; k >= sidx; --k) bpts[k] = blend(alfs[k - sidx], bpts[k], bpts[k - 1]);
        // The last point of each round is a control point of the following piece, which starts
        // from these r points.
        next[save] = bpts[p];
      }
    }
    for (std::size_t i = lbz; i <= ph; ++i) {
      ebpts[i] = {0, 0, 0};
      for (std::size_t j = (i > t ? i - t : 0); j <= std::min(p, i); ++j) {
        ebpts[i].x += bez[i][j] * bpts[j].x;
        ebpts[i].y += bez[i][j] * bpts[j].y;
        ebpts[i].w += bez[i][j] * bpts[j].w;
      }
    }
    if (oldr > 1) {
      // Take the knot ua out again oldr − 1 times.
      std::size_t first = kind - 2, last = kind;
      const double den = ub - ua;
      const double bet = (ub - Uh[kind - 1]) / den;
      for (long tr = 1; tr < oldr; ++tr) {
        std::size_t i = first, j = last;
        long kj = static_cast<long>(j) - static_cast<long>(kind) + 1;
        // Works inwards from both sides of the joint: i corrects points already stored in Q, j
        // corrects lifted points not yet stored.
        while (static_cast<long>(j) - static_cast<long>(i) > tr) {
          if (i < cind) {
            const double alf = (ub - Uh[i]) / (ua - Uh[i]);
            Q[i] = blend(alf, Q[i], Q[i - 1]);
          }
          if (j >= lbz) {
            const auto kju = static_cast<std::size_t>(kj);
            if (static_cast<long>(j) - tr <= static_cast<long>(kind) - static_cast<long>(ph) + oldr) {
              const double gam = (ub - Uh[j - static_cast<std::size_t>(tr)]) / den;
              ebpts[kju] = blend(gam, ebpts[kju], ebpts[kju + 1]);
            } else {
              ebpts[kju] = blend(bet, ebpts[kju], ebpts[kju + 1]);
            }
          }
          ++i;
          --j;
          --kj;
        }
        --first;
        ++last;
      }
    }
    // The start knot was written before the loop. An inner knot gets ph − oldr copies, its old
    // multiplicity plus t: a simple knot of a cubic raised to degree 4 gets 4 − 2 = 2.
    if (a != p)
      for (long i = 0; i < static_cast<long>(ph) - oldr; ++i) Uh[kind++] = ua;
    for (std::size_t j = lbz; j <= rbz; ++j) Q[cind++] = ebpts[j];
    if (b < m) {
      for (long j = 0; j < r; ++j) bpts[static_cast<std::size_t>(j)] = next[static_cast<std::size_t>(j)];
      for (std::size_t j = static_cast<std::size_t>(std::max(r, 0L)); j <= p; ++j) bpts[j] = P[b - p + j];
      a = b;
      ++b;
      ua = ub;
    } else {
      for (std::size_t i = 0; i <= ph; ++i) Uh[kind + i] = ub;
    }
  }
  const std::size_t nh = mh - ph;  // control point count
  // Two independent counts must agree. Seven cubic control points with two distinct inner knots
  // give 7 + 1·3 = 10 at degree 4.
  if (nh != count) return std::nullopt;
  Q.resize(nh);
  Uh.resize(nh + ph + 1);
  return spline_from_homogeneous(std::move(Uh), ph, Q, !s.weights.empty());
}

}  // namespace quodra::geom
