// Arrowhead shapes built around the tip, its direction and the size.
#include "render/arrowheads.h"

#include <array>
#include <cmath>
#include <string>
#include <utility>

namespace quodra::render {

using geom::Vec2;

std::string arrow_name_key(std::string_view name) {
  // Blanks and underscores are neither letters nor digits, so trimming and dropping the
  // leading underscores come with the filter.
  std::string key;
  for (char c : name) {
    // Plain ASCII ranges keep the result independent of the locale, and bytes of accented or other
    // non-ASCII letters are simply dropped.
    if (c >= 'A' && c <= 'Z') key += char(c + 32);
    else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) key += c;
  }
  return key;
}

ArrowKind arrow_kind_from_name(std::string_view name) {
  const std::string key = arrow_name_key(name);
  // Keys must be written as arrow_name_key leaves them, lower case without underscores or dashes,
  // or they can never match. The whole key is compared, so "origin" does not catch "origin2".
  static const std::array<std::pair<std::string_view, ArrowKind>, 26> table{{
      {"blank", ArrowKind::ClosedBlank}, {"closedblank", ArrowKind::ClosedBlank}, {"closed", ArrowKind::Closed},
      {"dot", ArrowKind::Dot}, {"dotsmall", ArrowKind::DotSmall}, {"dotblank", ArrowKind::DotBlank},
      {"oblique", ArrowKind::Oblique}, {"tick", ArrowKind::ArchTick}, {"archtick", ArrowKind::ArchTick},
      {"architecturaltick", ArrowKind::ArchTick}, {"open", ArrowKind::Open}, {"open90", ArrowKind::Open90},
      {"rightangle", ArrowKind::Open90}, {"open30", ArrowKind::Open30}, {"origin", ArrowKind::Origin},
      {"originindicator", ArrowKind::Origin}, {"origin2", ArrowKind::Origin2},
      {"originindicator2", ArrowKind::Origin2}, {"small", ArrowKind::Small}, {"boxfilled", ArrowKind::BoxFilled},
      {"box", ArrowKind::BoxBlank}, {"boxblank", ArrowKind::BoxBlank}, {"datumfilled", ArrowKind::DatumFilled},
      {"datumtrianglefilled", ArrowKind::DatumFilled}, {"datumblank", ArrowKind::DatumBlank},
      {"datumtriangle", ArrowKind::DatumBlank},
  }};
  for (const auto& [k, v] : table)
    if (key == k) return v;
  if (key == "integral") return ArrowKind::Integral;
  if (key == "none") return ArrowKind::None;
  // The name "closedfilled" itself also ends here, having no entry of its own.
  return ArrowKind::ClosedFilled;
}

std::vector<Vec2> disc_triangles(Vec2 c, double r) {
  std::vector<Vec2> out;
  for (int k = 0; k < 24; ++k) {
    // Each triangle is a 15 degree slice; at k = 23 the second angle is a full turn, which closes
    // the disc.
    double a0 = geom::kTau * k / 24, a1 = geom::kTau * (k + 1) / 24;
    out.insert(out.end(), {c, c + Vec2{std::cos(a0), std::sin(a0)} * r, c + Vec2{std::cos(a1), std::sin(a1)} * r});
  }
  return out;
}

namespace {

std::vector<Vec2> circle(Vec2 c, double r) {
  std::vector<Vec2> out;
  // One point more than the 24 sides: the last repeats the first (up to rounding), because strokes
  // are not closed by themselves.
  for (int i = 0; i <= 24; ++i) {
    double a = geom::kTau * i / 24;
    out.push_back(c + Vec2{std::cos(a), std::sin(a)} * r);
  }
  return out;
}

Vec2 tick_direction(Vec2 d) {
  // This is d turned 45 degrees counterclockwise and longer by the square root of 2, so (1, 0)
  // becomes (1, 1).
  Vec2 k{d.x - d.y, d.x + d.y};
  // Opposite directions must give the same tick, so the result is turned into the right half
  // plane: (-1, 0) gives (-1, -1), flipped to (1, 1). For a vertical result x is rounding noise,
  // and the sign of y decides instead.
  if (k.x < -1e-12 || (std::abs(k.x) <= 1e-12 && k.y < 0)) k = -k;
  double len = geom::length(k);
  return len > 1e-9 ? k / len : Vec2{0, 0};
}

}  // namespace

// The cases build in a frame at the tip: d runs forward, p to its left, and b lies one size
// behind. Most shapes take d's length as it comes, so a direction that is not a unit vector
// stretches them.
ArrowGeometry arrowhead_geometry(ArrowKind kind, Vec2 t, Vec2 d, double size) {
  if (!geom::is_finite(d) || (d.x == 0 && d.y == 0)) d = {1, 0};
  const double s = std::isfinite(size) ? std::abs(size) : 0.0;
  const Vec2 p{-d.y, d.x}, b = t - d * s;
  ArrowGeometry g;
  // One stroke from the right barb's end through the tip to the left one's; c and sn are the
  // cosine and sine of the angle between barb and line.
  auto barbs = [&](double c, double sn, double len) {
    g.strokes.push_back({t + (-d * c - p * sn) * len, t, t + (-d * c + p * sn) * len});
  };
  switch (kind) {
    // For size 6 pointing along +x from the origin: (0, 0), (-6, 1), (-6, -1).
    case ArrowKind::ClosedFilled: g.fill_triangles = {t, b + p * (s / 6), b - p * (s / 6)}; break;
    case ArrowKind::ClosedBlank: g.strokes.push_back({t, b + p * (s / 6), b - p * (s / 6), t}); break;
    case ArrowKind::Closed:
      g.strokes.push_back({t, b + p * (s / 6), b - p * (s / 6), t});
      g.strokes.push_back({b, t});
      break;
    case ArrowKind::Dot: g.fill_triangles = disc_triangles(t, s / 4); break;
    case ArrowKind::DotSmall: g.fill_triangles = disc_triangles(t, s / 8); break;
    case ArrowKind::DotBlank: g.strokes.push_back(circle(t, s / 4)); break;
    case ArrowKind::Oblique: {
      Vec2 q = tick_direction(d);
      g.strokes.push_back({t - q * (s / 2), t + q * (s / 2)});
      break;
    }
    case ArrowKind::ArchTick: {
      Vec2 h = tick_direction(d) * (s / 2);
      double hl = geom::length(h);
      // A size of zero makes h zero, and dividing by its length would put NaN into the triangles.
      Vec2 n = hl > 1e-9 ? Vec2{-h.y, h.x} / hl * (s / 16) : Vec2{0, 0};
      g.fill_triangles = {t - h - n, t + h - n, t + h + n, t - h - n, t + h + n, t - h + n};
      break;
    }
    case ArrowKind::Open: barbs(0.9863939238321437, 0.16439898730535726, s); break;
    // At 45 degrees this length puts the barb ends half a size back and half a size aside.
    case ArrowKind::Open90: barbs(std::cos(geom::kPi / 4), std::sin(geom::kPi / 4), s / std::sqrt(2.0)); break;
    case ArrowKind::Open30: barbs(std::cos(geom::kPi / 12), std::sin(geom::kPi / 12), s); break;
    case ArrowKind::Origin: g.strokes.push_back(circle(t, s / 2)); break;
    case ArrowKind::Origin2:
      g.strokes.push_back(circle(t, s / 2));
      g.strokes.push_back(circle(t, s / 4));
      break;
    case ArrowKind::Small:
      g.fill_triangles = {t, t - d * (s / 2) + p * (s / 12), t - d * (s / 2) - p * (s / 12)};
      break;
    case ArrowKind::BoxFilled:
    case ArrowKind::BoxBlank: {
      // The box is centred on the tip with sides of half the size; its corners run round in order,
      // so both the two triangles and the outline can use them.
      double h = s / 4;
      Vec2 c1 = t - d * h - p * h, c2 = t + d * h - p * h, c3 = t + d * h + p * h, c4 = t - d * h + p * h;
      if (kind == ArrowKind::BoxFilled) g.fill_triangles = {c1, c2, c3, c1, c3, c4};
      else g.strokes.push_back({c1, c2, c3, c4, c1});
      break;
    }
    // The base lies across the tip and the point faces back along the line, the reverse of the
    // closed heads.
    case ArrowKind::DatumFilled: g.fill_triangles = {t + p * (s / 2), t - p * (s / 2), b}; break;
    case ArrowKind::DatumBlank: g.strokes.push_back({t + p * (s / 2), t - p * (s / 2), b, t + p * (s / 2)}); break;
    case ArrowKind::Integral: {
      Vec2 q = tick_direction(d), qp{-q.y, q.x};
      std::vector<Vec2> pts;
      // Seventeen points along the tick. The sine is zero at both ends and at the tip and bends
      // the halves to opposite sides, by 0.12 of the size at i = 4 and i = -4.
      for (int i = -8; i <= 8; ++i) {
        double tt = i / 8.0;
        pts.push_back(t + q * (tt * s / 2) + qp * (std::sin(geom::kPi * tt) * 0.12 * s));
      }
      g.strokes.push_back(std::move(pts));
      break;
    }
    case ArrowKind::None: break;
  }
  return g;
}

}  // namespace quodra::render
