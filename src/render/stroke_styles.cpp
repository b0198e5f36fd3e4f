// Stroke outlines (segments, joins, caps) and band or cell fill patterns.
#include "render/stroke_styles.h"

#include <algorithm>
#include <cmath>

namespace quodra::render {

namespace {

// Turns the strokes and fills of a finished display list into triangle lists that show plot-style
// ends, joins and patterns. apply_stroke_styles pairs a pending style with the primitive at the
// same index, sends wide strokes to stroke_outline and patterned fills to pattern_fill, then
// appends the triangles to the fill vertices and points the primitive at them. Both builders emit
// through tri, which gives all triangles one winding. Widths and pattern units reach them in
// drawing units, so the millimetre scale must be known first.
enum : std::uint8_t { kObject = 0, kButt = 1, kSquare = 2, kRound = 3, kDiamond = 4 };
enum : std::uint8_t { kMiter = 1, kBevel = 2, kRoundJoin = 3, kDiamondJoin = 4 };

void tri(std::vector<Vec2>& out, Vec2 a, Vec2 b, Vec2 c) {
  double area2 = geom::cross(b - a, c - a);
  // Twice the signed area: zero-area and non-finite triangles are dropped here, so callers may
  // pass collapsed corners. A negative area means clockwise, and swapping two corners makes it
  // counter-clockwise.
  if (!std::isfinite(area2) || std::abs(area2) <= 1e-300) return;
  if (area2 < 0) std::swap(b, c);
  out.insert(out.end(), {a, b, c});
}

void round_fan(std::vector<Vec2>& out, Vec2 c, double r, Vec2 a, double w) {
  double a0 = std::atan2(a.y, a.x);
  // One triangle for each 15 degrees of sweep: a half turn takes 12, a full turn 24. Of `a` only
  // the direction counts; the radius is `r`.
  int n = std::clamp(static_cast<int>(std::ceil(std::abs(w) / geom::kPi * 12)), 1, 24);
  auto q = [&](int k) {
    double t = a0 + k * w / n;
    return c + Vec2{std::cos(t), std::sin(t)} * r;
  };
  for (int k = 1; k <= n; ++k) tri(out, c, q(k - 1), q(k));
}

void stroke_cap(std::vector<Vec2>& out, Vec2 p, Vec2 t, double h, std::uint8_t end) {
  Vec2 n = Vec2{-t.y, t.x} * h, p1 = p + n, p2 = p - n;
  switch (end) {
    case kButt: break;
    case kSquare:
      tri(out, p1, p2 + t * h, p2);
      tri(out, p1, p2 + t * h, p1 + t * h);
      break;
    case kDiamond: tri(out, p1, p2, p + t * h); break;
    // Round also serves kObject and unknown values. The sweep is negative so that the fan runs
    // from the left corner through `t` to the right one; a positive sweep would fall back over the
    // stroke.
    default: round_fan(out, p, h, n, -geom::kPi);
  }
}

Vec2 unit(Vec2 v) {
  double l = geom::length(v);
  return l > 1e-9 ? v / l : Vec2{0, 0};
}

// Keeps the side of the line a·p ≤ b (or ≥ when keep_above) of a convex polygon.
std::vector<Vec2> clip_half(const std::vector<Vec2>& poly, Vec2 n, double b, bool keep_above) {
  std::vector<Vec2> out;
  auto inside = [&](Vec2 p) { return keep_above ? geom::dot(n, p) >= b : geom::dot(n, p) <= b; };
  for (std::size_t i = 0; i < poly.size(); ++i) {
    Vec2 cur = poly[i], prev = poly[(i + poly.size() - 1) % poly.size()];
    bool ci = inside(cur), pi = inside(prev);
    if (ci != pi) {
      double dp = geom::dot(n, prev) - b, dc = geom::dot(n, cur) - b;
      // The two distances lie on opposite sides of the line, so the divisor is not zero. With n =
      // (1,0), b = 2 and x going from 0 to 4, dp is -2, dc is 2 and the cut falls at 0.5, x = 2.
      // It goes in before `cur` to keep the corner order.
      out.push_back(prev + (cur - prev) * (dp / (dp - dc)));
    }
    if (ci) out.push_back(cur);
  }
  return out;
}

// Parallel bands `size` wide, repeated every `period` along `n`. With `cells` they are cut again
// along `u` by the same measures, and `checker` keeps the cells whose two indices have an even
// sum.
struct Family {
  bool cells;
  Vec2 u, n;
  double period, size;
  bool checker;
};

}  // namespace

std::vector<Vec2> stroke_outline(std::span<const Vec2> points, double h, std::uint8_t end, std::uint8_t join) {
  std::vector<Vec2> out;
  if (!(h > 0) || !std::isfinite(h)) return out;
  const double g = 1e-9 * h;
  std::vector<Vec2> pts;
  for (Vec2 p : points) {
    if (!geom::is_finite(p)) continue;
    // Repeated points would give segments without a direction, so a point within a billionth of
    // the half width of the last kept one is skipped.
    if (!pts.empty() && geom::length(p - pts.back()) <= g) continue;
    pts.push_back(p);
  }
  bool closed = pts.size() >= 3 && geom::length(pts.front() - pts.back()) <= g;
  // The repeated end point goes, so that the index arithmetic modulo n below wraps from the last
  // corner to the first.
  if (closed) pts.pop_back();
  if (pts.empty()) return out;
  if (pts.size() == 1) {
    stroke_cap(out, pts[0], {1, 0}, h, end);
    stroke_cap(out, pts[0], {-1, 0}, h, end);
    return out;
  }
  const std::size_t n = pts.size();
  const std::size_t segs = closed ? n : n - 1;
  for (std::size_t i = 0; i < segs; ++i) {
    Vec2 s = pts[i], e = pts[(i + 1) % n], d = e - s;
    double len = geom::length(d);
    Vec2 off = len > 1e-9 ? Vec2{-d.y, d.x} * (h / len) : Vec2{0, 0};
    tri(out, s + off, e - off, s - off);
    tri(out, s + off, e + off, e - off);
  }
  for (std::size_t i = closed ? 0 : 1; i < (closed ? n : n - 1); ++i) {
    Vec2 c = pts[i], prev = pts[(i + n - 1) % n], next = pts[(i + 1) % n];
    Vec2 D = unit(c - prev), E = unit(next - c);
    double F = D.x * E.y - D.y * E.x;
    // A straight run needs no join. A full reversal also has a cross product near zero, but its
    // dot product is negative, so it goes on to the join.
    if (std::abs(F) <= 1e-12 && geom::dot(D, E) > 0) continue;
    // The gap opens on the outer side of the turn: right of the path for a left turn (F > 0), left
    // of it otherwise.
    double s = F > 0 ? -h : h;
    Vec2 G = Vec2{-D.y, D.x} * s, H = Vec2{-E.y, E.x} * s;
    Vec2 J = unit(G + H);
    double k = geom::dot(G, J) / h;
    // Miter length over half width, 1 / cos(half the turn). A 90 degree turn gives 1.41 and keeps
    // its tip; a 170 degree turn gives about 11.5, over the limit of 10, and gets the bevel.
    double m = k > 1e-9 ? 1 / k : INFINITY;
    Vec2 K = c + G, L = c + H;
    switch (join) {
      case kMiter:
        if (m <= 10) {
          Vec2 N = c + J * (m * h);
          tri(out, c, K, N);
          tri(out, c, N, L);
        } else {
          tri(out, c, K, L);
        }
        break;
      case kBevel: tri(out, c, K, L); break;
      case kDiamondJoin:
        tri(out, c, K, L);
        tri(out, K, c + J * h, L);
        break;
      default: {
        // Brought into -π to π so that the fan takes the short way round: from -170 to 170 degrees
        // the difference is 340, which becomes -20.
        double w = std::atan2(H.y, H.x) - std::atan2(G.y, G.x);
        while (w > geom::kPi) w -= geom::kTau;
        while (w < -geom::kPi) w += geom::kTau;
        round_fan(out, c, h, G, w);
      }
    }
  }
  if (!closed) {
    stroke_cap(out, pts[0], unit(pts[0] - pts[1]), h, end);
    stroke_cap(out, pts[n - 1], unit(pts[n - 1] - pts[n - 2]), h, end);
  }
  return out;
}

std::optional<std::vector<Vec2>> pattern_fill(std::span<const Vec2> tris, std::uint8_t fill, double f,
                                              std::uint64_t& budget) {
  if (!(f > 0) || !std::isfinite(f)) return std::nullopt;
  const double r = 0.7071067811865476;
  std::vector<Family> fam;
  switch (fill) {
    case 2: fam = {{true, {0, 1}, {1, 0}, f / 2, f / 2, true}}; break;
    case 3: fam = {{false, {}, {0, 1}, f, f / 5, false}, {false, {}, {1, 0}, f, f / 5, false}}; break;
    case 4: fam = {{true, {r, -r}, {r, r}, 0.7 * f, 0.35 * f, false}}; break;
    case 5: fam = {{false, {}, {0, 1}, f, f / 3, false}}; break;
    case 6: fam = {{false, {}, {r, r}, f, f / 3, false}}; break;
    case 7: fam = {{false, {}, {r, -r}, f, f / 3, false}}; break;
    case 8: fam = {{true, {0, 1}, {1, 0}, f / 2, f / 5, false}}; break;
    case 9: fam = {{false, {}, {1, 0}, f, f / 3, false}}; break;
    default: return std::nullopt;
  }
  std::vector<Vec2> out;
  for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
    std::vector<Vec2> poly{tris[t], tris[t + 1], tris[t + 2]};
    if (!geom::is_finite(poly[0]) || !geom::is_finite(poly[1]) || !geom::is_finite(poly[2])) continue;
    if (geom::cross(poly[1] - poly[0], poly[2] - poly[0]) < 0) std::swap(poly[1], poly[2]);
    for (const Family& fm : fam) {
      auto range = [&](Vec2 axis, double& lo, double& hi) {
        double a = INFINITY, b = -INFINITY;
        for (Vec2 p : poly) {
          a = std::min(a, geom::dot(axis, p));
          b = std::max(b, geom::dot(axis, p));
        }
        // Indices of the bands that can meet the triangle, with one spare below. An extent of 0 to
        // 10 at period 1 gives -1 to 10, twelve bands.
        lo = std::floor(a / fm.period) - 1;
        hi = std::floor(b / fm.period);
        return std::isfinite(lo) && std::isfinite(hi);
      };
      double lo, hi, lo2 = 0, hi2 = 0;
      if (!range(fm.n, lo, hi) || (fm.cells && !range(fm.u, lo2, hi2))) return std::nullopt;
      double c = (hi - lo + 1) * (hi2 - lo2 + 1);
      // Charged before anything is built. Crosshatching that triangle costs 12 for the first
      // family, so a budget of 10 gives up at once; the negated test also catches NaN.
      if (!(c >= 0) || static_cast<double>(budget) < c) return std::nullopt;
      budget -= static_cast<std::uint64_t>(c);
      for (double i = lo; i <= hi; ++i) {
        auto band = clip_half(clip_half(poly, fm.n, fm.period * i, true), fm.n, fm.period * i + fm.size, false);
        std::vector<std::vector<Vec2>> pieces;
        if (!fm.cells) {
          pieces.push_back(std::move(band));
        } else {
          for (double j = lo2; j <= hi2; ++j) {
            // Compared with 0 rather than 1 because an odd negative sum leaves the remainder -1.
            if (fm.checker && static_cast<long long>(i + j) % 2 != 0) continue;
            pieces.push_back(clip_half(clip_half(band, fm.u, fm.period * j, true), fm.u, fm.period * j + fm.size, false));
          }
        }
        for (const auto& pc : pieces)
          for (std::size_t k = 1; k + 1 < pc.size(); ++k) tri(out, pc[0], pc[k], pc[k + 1]);
      }
    }
  }
  return out;
}

void apply_stroke_styles(DisplayList& list, double mm_per_unit) {
  std::vector<PendingStrokeStyle> pending = std::move(list.pending_styles);
  // Emptied before the scale is checked, so an unusable scale still discards the styles.
  list.pending_styles = {};
  if (!(mm_per_unit > 0) || !std::isfinite(mm_per_unit)) return;
  std::uint64_t budget = kPatternCellBudget;
  for (std::size_t i = 0; i < pending.size() && i < list.primitives.size(); ++i) {
    DisplayPrimitive& p = list.primitives[i];
    const PendingStrokeStyle st = pending[i];
    std::optional<std::vector<Vec2>> result;
    const auto& src = uses_fill_vertices(p.kind) ? list.fill_vertices : list.vertices;
    // Added in 64 bits so that the sum cannot wrap; a range outside its vertex array leaves the
    // primitive as it was.
    if (std::uint64_t{p.first} + p.count > src.size()) continue;
    std::span<const Vec2> pts(src.data() + p.first, p.count);
    if (p.kind == PrimitiveKind::Fill && st.fill >= 2) {
      result = pattern_fill(pts, st.fill, 1.0 / mm_per_unit, budget);
    } else if (p.kind == PrimitiveKind::Stroke && (st.end || st.join) && p.width > 0.25f) {
      result = stroke_outline(pts, p.width * 0.5 / mm_per_unit, st.end, st.join);
    }
    // No result keeps the primitive, so a fill past the budget stays solid. An empty result does
    // replace it, as with a butt-ended dot, which then draws nothing.
    if (!result) continue;
    const std::uint64_t old = list.fill_vertices.size();
    if (old > 0xFFFFFFFFull || result->size() > 0xFFFFFFFFull || old + result->size() > 0xFFFFFFFFull) continue;
    // `pts` may view this same vector and the insertion can move its storage, so the triangles
    // must be complete before this point.
    list.fill_vertices.insert(list.fill_vertices.end(), result->begin(), result->end());
    for (Vec2 v : *result) list.extents.add(v);
    p.kind = PrimitiveKind::Fill;
    p.first = static_cast<std::uint32_t>(old);
    p.count = static_cast<std::uint32_t>(result->size());
    p.width = 0;
  }
}

}  // namespace quodra::render
