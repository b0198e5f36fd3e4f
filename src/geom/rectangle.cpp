// Rectangle corner construction.
#include "geom/rectangle.h"

#include <algorithm>
#include <cmath>

namespace quodra::geom {

namespace {

// Builds the corner points of an axis-aligned rectangle, cut or rounded where the sizes allow, and
// can then turn and shift them. The signs of the two sides steer every cut inwards, whichever
// corner a is. Placement builds at the origin first, so the rotation needs no pivot.
double unit_sign(double d) { return std::abs(d) <= 1e-9 ? 0.0 : (d > 0 ? 1.0 : -1.0); }

}  // namespace

std::vector<PolyVertex> rectangle_vertices(Vec2 a, Vec2 b, double r, double d1, double d2) {
  double dx = b.x - a.x, dy = b.y - a.y;
  double h = std::min(std::abs(dx), std::abs(dy));
  double e = 0, g = 0, beta = 0;
  // The slack admits a fillet of exactly half the short side; one too large falls through to the
  // chamfer test.
  if (r > 0 && h + 1e-12 >= 2 * r) {
    e = g = r;
    // The bulge is tan(90°/4); it changes sign when the vertices run clockwise.
    beta = dx * dy >= 0 ? 0.41421356237309503 : -0.41421356237309503;
  } else if (d1 > 0 && d2 > 0 && h + 1e-12 >= d1 + d2) {
    e = d1;
    g = d2;
  } else {
    return {{{a.x, a.y}}, {{b.x, a.y}}, {{b.x, b.y}}, {{a.x, b.y}}};
  }
  double ux = unit_sign(dx), uy = unit_sign(dy);
  // Each cut takes e before its corner and g after it: a 10 by 6 rectangle with chamfers 1 and 2
  // has its first side from x = 2 to 9.
  return {
      {{a.x, a.y + e * uy}, beta}, {{a.x + g * ux, a.y}}, {{b.x - e * ux, a.y}, beta}, {{b.x, a.y + g * uy}},
      {{b.x, b.y - e * uy}, beta}, {{b.x - g * ux, b.y}}, {{a.x + e * ux, b.y}, beta}, {{a.x, b.y - g * uy}},
  };
}

std::vector<PolyVertex> placed_rectangle_vertices(Vec2 corner, double length, double width, double rotation,
                                                  double fillet, double chamfer1, double chamfer2) {
  std::vector<PolyVertex> v = rectangle_vertices({0, 0}, {length, width}, fillet, chamfer1, chamfer2);
  double c = std::cos(rotation), s = std::sin(rotation);
  for (PolyVertex& p : v) p.p = corner + Vec2{p.p.x * c - p.p.y * s, p.p.x * s + p.p.y * c};
  return v;
}

}  // namespace quodra::geom
