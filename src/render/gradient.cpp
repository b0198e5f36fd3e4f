// Gradient banding: linear, cylinder, curved, spherical and hemispherical kinds, each
// optionally inverted, over triangles refined to 1/64 of the hatch.
#include "render/gradient.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace quodra::render {

namespace {

using geom::Vec2;

enum class Kind { Linear, Cylinder, Curved, Spherical, Hemispherical };

struct Tri {
  Vec2 a, b, c;
};

}  // namespace

// Measures the points in axes turned by the gradient angle, halves triangles until they are small
// against the hatch, then puts each whole into the band of its centroid's value. Gives nullopt
// when no point is finite or the larger extent is at most 1e-12.
std::optional<GradientBands> gradient_bands(const doc::Gradient& g, const std::vector<Vec2>& triangles) {
  std::string name;
  for (char ch : g.name) name += (ch >= 'a' && ch <= 'z') ? char(ch - 32) : ch;
  bool inverted = false;
  if (name.size() > 2 && name.starts_with("INV")) {
    inverted = true;
    name = name.substr(3);
  }
  // A name that matches none of these, including what is left of a bare "INV", falls back to
  // Linear.
  Kind kind = name == "CURVED"          ? Kind::Curved
              : name == "CYLINDER"      ? Kind::Cylinder
              : name == "SPHERICAL"     ? Kind::Spherical
              : name == "HEMISPHERICAL" ? Kind::Hemispherical
                                        : Kind::Linear;
  const double phi = std::isfinite(g.angle) ? g.angle : 0.0;
  const double c = std::cos(phi), s = std::sin(phi);
  auto uv = [&](Vec2 p) { return Vec2{p.x * c + p.y * s, p.y * c - p.x * s}; };
  double umin = INFINITY, umax = -INFINITY, vmin = INFINITY, vmax = -INFINITY;
  for (Vec2 p : triangles) {
    if (!geom::is_finite(p)) continue;
    Vec2 q = uv(p);
    if (!geom::is_finite(q)) continue;
    umin = std::min(umin, q.x);
    umax = std::max(umax, q.x);
    vmin = std::min(vmin, q.y);
    vmax = std::max(vmax, q.y);
  }
  // With no finite point the bounds are still +inf and -inf, so this test fails.
  if (!(umax >= umin)) return std::nullopt;
  const double big = std::numeric_limits<double>::max();
  double du = umax - umin, dv = vmax - vmin;
  // Finite bounds near the doubles' limits can differ by more than a double holds.
  if (std::isinf(du)) du = big;
  if (std::isinf(dv)) dv = big;
  const double P = std::max(du, dv);
  if (!std::isfinite(P) || P <= 1e-12) return std::nullopt;
  // Uncentred, over u from 0 to 10, the middle value lies at u = 3, leaving 3 units on its left
  // and 7 on its right.
  const double uc = umin + du * (g.centered ? 0.5 : 0.3);
  const double vc = kind == Kind::Hemispherical ? vmin : vmin + dv * (g.centered ? 0.5 : 0.7);
  // The floor keeps the divisions in linear() from dividing by zero.
  const double left = std::max(uc - umin, 1e-12), right = std::max(umax - uc, 1e-12);
  const double radius = std::max({std::max(uc - umin, 0.0), umax - uc, vc - vmin, vmax - vc, 1e-12});

  GradientBands bands;
  std::vector<Tri> work;
  for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) work.push_back({triangles[i], triangles[i + 1], triangles[i + 2]});
  std::size_t banded = 0;
  const double limit = P / 64.0, limit2 = limit * limit;
  auto d2 = [](Vec2 a, Vec2 b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); };
  while (!work.empty()) {
    Tri t = work.back();
    // Longest edge: UV against VW (VW wins ties), the winner against WU (WU wins ties).
    double uvl = d2(t.a, t.b), vwl = d2(t.b, t.c), wul = d2(t.c, t.a);
    int edge = uvl > vwl ? 0 : 1;
    double best = edge == 0 ? uvl : vwl;
    if (!(best > wul)) { edge = 2; best = wul; }
    // A split adds one triangle to the total of banded and waiting ones; once the cap is reached,
    // the rest are banded at the size they have.
    if (best > limit2 && banded + work.size() + 1 <= kMaxGradientTriangles) {
      Vec2 e1 = edge == 0 ? t.a : edge == 1 ? t.b : t.c;
      Vec2 e2 = edge == 0 ? t.b : edge == 1 ? t.c : t.a;
      Vec2 third = edge == 0 ? t.c : edge == 1 ? t.a : t.b;
      Vec2 m = (e1 + e2) * 0.5;
      // Both halves keep the winding of the triangle they replace.
      work.back() = {e1, m, third};
      work.push_back({m, e2, third});
      continue;
    }
    work.pop_back();
    Vec2 q = uv((t.a + t.b + t.c) / 3.0);
    // Runs 0 to 0.5 up to uc and 0.5 to 1 beyond it: with uc = 3 in 0 to 10, u = 1.5 gives 0.25
    // and u = 6.5 gives 0.75.
    auto linear = [&] { return q.x < uc ? (q.x - umin) * 0.5 / left : (q.x - uc) * 0.5 / right + 0.5; };
    double v = 0;
    switch (kind) {
      case Kind::Linear: v = linear(); break;
      // Peaks at 1 on uc and falls to 0 at both ends.
      case Kind::Cylinder: v = 1 - 2 * std::abs(linear() - 0.5); break;
      case Kind::Curved: {
        double l = std::clamp(linear(), 0.0, 1.0);
        v = 1 - (1 - l) * (1 - l);
        break;
      }
      // Spherical and Hemispherical differ only in vc; corners farther away than radius go
      // negative and are clamped below.
      default: v = 1 - std::hypot(q.x - uc, q.y - vc) / radius;
    }
    // clamp would pass a NaN on to the integer cast, which is undefined for it.
    if (!std::isfinite(v)) v = 0;
    v = std::clamp(v, 0.0, 1.0);
    if (inverted) v = 1 - v;
    // Rounding takes v = 0.5 (31.5) to band 32 and v = 1 to band 63.
    auto band = std::min<std::size_t>(63, static_cast<std::size_t>(std::round(v * 63)));
    bands[band].insert(bands[band].end(), {t.a, t.b, t.c});
    ++banded;
  }
  return bands;
}

}  // namespace quodra::render
