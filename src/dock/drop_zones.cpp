/*
 * Divides a rectangle into a centre and four sides, tells which one holds a point, and builds the
 * shapes that highlight them. Both hit tests start from the same body check, which strips the
 * header and settles bad or outside input, so the distance code after it can divide by sizes known
 * to be positive. One test measures in points against a band, the other in fractions of the body.
 * The result is 0 for the centre, a side's number, or NO_ZONE when nothing applies.
 */
#include "dock/drop_zones.h"

#include <algorithm>
#include <cmath>

namespace quodra::dock {
namespace {

constexpr float LIMIT = 1'000'000.0f;

// NaN fails both comparisons, so it is rejected along with zero, negative and oversized values.
bool in_range(float v) { return v > 0 && v <= LIMIT; }

/// The body below the header strip, or the zone the common checks answer already.
struct Body {
  float top = 0, height = 0;
};

std::variant<Body, std::uint8_t> body_of(const ScreenRect& r, float header, ScreenPoint p) {
  // Points on the edges count as inside. Bad input gives NO_ZONE, unlike the header case below,
  // which gives the centre.
  if (!usable_rect(r) || !std::isfinite(p.x) || !std::isfinite(p.y) || p.x < r.min_x || p.x > r.max_x ||
      p.y < r.min_y || p.y > r.max_y || !std::isfinite(header) || header < 0)
    return NO_ZONE;
  // A header taller than the rectangle is cut to its height, which leaves a body of height 0 and
  // so the centre.
  const float top = r.min_y + std::min(header, r.height());
  if (p.y < top || !std::isfinite(top)) return std::uint8_t{0};
  const float height = r.max_y - top;
  if (!in_range(height)) return std::uint8_t{0};
  return Body{top, height};
}

// The distance and permission arrays below use this same order, and it also settles ties: the
// earlier side wins.
constexpr std::array<DockZone, 4> SIDES = {DockZone::Left, DockZone::Right, DockZone::Top, DockZone::Bottom};

}  // namespace

bool usable_rect(const ScreenRect& r) {
  // Finite corners aren't enough: swapped corners give a negative size, and distant ones can
  // exceed the limit.
  return std::isfinite(r.min_x) && std::isfinite(r.min_y) && std::isfinite(r.max_x) && std::isfinite(r.max_y) &&
         in_range(r.width()) && in_range(r.height());
}

std::uint8_t drop_zone_by_band(const ScreenRect& r, float header, float b, ScreenPoint p) {
  auto body = body_of(r, header, p);
  if (auto* z = std::get_if<std::uint8_t>(&body)) return *z;
  const auto [top, height] = std::get<Body>(body);
  // The cap of a quarter of the shorter side keeps opposite bands apart, so a centre remains. A
  // NaN band passes through both calls and is caught by the next test.
  const float band = std::min(std::max(b, 0.0f), 0.25f * std::min(r.width(), height));
  if (!(band > 0)) return 0;
  const std::array<float, 4> dist = {p.x - r.min_x, r.max_x - p.x, p.y - top, r.max_y - p.y};
  std::size_t best = 0;
  // The strict comparison keeps the earlier side on a tie, so a point 10 from both left and top
  // goes to the left.
  for (std::size_t i = 1; i < 4; ++i)
    if (dist[i] / band < dist[best] / band) best = i;
  return dist[best] / band <= 1.0f ? static_cast<std::uint8_t>(SIDES[best]) : 0;
}

std::uint8_t drop_zone_by_fraction(const ScreenRect& r, float header, float f, bool centre, AllowedSides sides,
                                   ScreenPoint p) {
  auto body = body_of(r, header, p);
  if (auto* z = std::get_if<std::uint8_t>(&body)) return *z;
  if (f <= 0) return 0;
  const auto [top, height] = std::get<Body>(body);
  // Each distance is relative to its own dimension. In a 400 by 300 body, a point 60 from the left
  // (0.15) and 50 from the top (about 0.17) belongs to the left, although the top is nearer in
  // points.
  const std::array<float, 4> dist = {(p.x - r.min_x) / r.width(), (r.max_x - p.x) / r.width(), (p.y - top) / height,
                                     (r.max_y - p.y) / height};
  const std::array<bool, 4> allowed = {sides.left, sides.right, sides.top, sides.bottom};
  std::optional<std::size_t> best;
  // When the centre is open all four sides compete and the permissions are ignored; otherwise only
  // the permitted ones do.
  for (std::size_t i = 0; i < 4; ++i)
    if ((centre || allowed[i]) && (!best || dist[i] < dist[*best])) best = i;
  if (!best) return NO_ZONE;
  // The limit applies only while there is a centre to fall back to. Without one, the nearest
  // permitted side claims the whole body.
  if (centre && !(dist[*best] <= std::min(f, 0.5f))) return 0;
  return static_cast<std::uint8_t>(SIDES[*best]);
}

std::optional<ScreenRect> zone_strip_preview(const ScreenRect& r, DockZone zone, float thickness) {
  if (!usable_rect(r) || zone == DockZone::Center) return std::nullopt;
  // At least 1 thick, and each case below cuts it to the rectangle's size so the strip can't reach
  // past the far edge.
  const float t = std::max(thickness, 1.0f);
  ScreenRect out = r;
  switch (zone) {
    case DockZone::Left: out.max_x = r.min_x + std::min(r.width(), t); break;
    case DockZone::Right: out.min_x = r.max_x - std::min(r.width(), t); break;
    case DockZone::Top: out.max_y = r.min_y + std::min(r.height(), t); break;
    case DockZone::Bottom: out.min_y = r.max_y - std::min(r.height(), t); break;
    case DockZone::Center: break;
  }
  return out;
}

std::optional<ScreenRect> zone_half_preview(const ScreenRect& r, DockZone zone) {
  if (!usable_rect(r)) return std::nullopt;
  ScreenRect out = r;
  switch (zone) {
    case DockZone::Left: out.max_x = r.min_x + r.width() / 2; break;
    case DockZone::Right: out.min_x = r.min_x + r.width() / 2; break;
    case DockZone::Top: out.max_y = r.min_y + r.height() / 2; break;
    case DockZone::Bottom: out.min_y = r.min_y + r.height() / 2; break;
    // The centre highlights the whole rectangle.
    case DockZone::Center: break;
  }
  return out;
}

std::optional<std::array<ScreenPoint, 4>> drop_zone_outline(const ScreenRect& r, float header, float inset, DockZone zone) {
  if (!usable_rect(r) || !std::isfinite(header) || header < 0) return std::nullopt;
  const float T = r.min_y + std::min(header, r.height());
  const float height = r.max_y - T;
  if (!in_range(height)) return std::nullopt;
  // Limited to a quarter of the shorter side, so at least half the body's width and height stays
  // between opposite insets.
  const float k = std::min(std::max(inset, 0.0f), 0.25f * std::min(r.width(), height));
  // A side outline without an inset would collapse to a line, while the centre is still a full
  // rectangle.
  if (zone != DockZone::Center && !(k > 0)) return std::nullopt;
  const float L = r.min_x, R = r.max_x, B = r.max_y;
  using Pt = ScreenPoint;
  // The sides are trapezoids between the body's edge and the inset centre, sharing their slanted
  // edges, so together with the centre they cover the body without overlap.
  switch (zone) {
    case DockZone::Center: return std::array{Pt{L + k, T + k}, Pt{R - k, T + k}, Pt{R - k, B - k}, Pt{L + k, B - k}};
    case DockZone::Left: return std::array{Pt{L, T}, Pt{L + k, T + k}, Pt{L + k, B - k}, Pt{L, B}};
    case DockZone::Right: return std::array{Pt{R - k, T + k}, Pt{R, T}, Pt{R, B}, Pt{R - k, B - k}};
    case DockZone::Top: return std::array{Pt{L, T}, Pt{R, T}, Pt{R - k, T + k}, Pt{L + k, T + k}};
    case DockZone::Bottom: return std::array{Pt{L + k, B - k}, Pt{R - k, B - k}, Pt{R, B}, Pt{L, B}};
  }
  // Reached only for a value that is not one of the named zones.
  return std::nullopt;
}

}  // namespace quodra::dock
