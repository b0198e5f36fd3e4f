// Stroke primitives on the 24-unit icon grid and the point samplers they share.
#include "ui/icons/icon_canvas.h"

#include <algorithm>
#include <cmath>

namespace quodra::ui {
namespace {

// A sampler asked for a longer range than any icon needs is cut here rather than
// allocating whatever a computed index asks for.
constexpr int kIconMaxSamples = 1024;

// Turns grid coordinates into screen points and hands the resulting paths, discs, rectangles and
// text to the canvas's painter. Lines, polylines and arcs end in stroke(), while circles and fills
// go straight to the painter with the colour they were given. The samplers share sample_count(),
// so a backwards range gives no points and a long one is cut. The arc, ring and wave samplers
// return points already mapped to the screen; the other curves return grid points, which still
// need a primitive such as icon_polyline() to map them. Mapping the first kind again would scale
// and shift it twice.
bool transparent(Rgba c) { return c.r == 0 && c.g == 0 && c.b == 0 && c.a == 0; }

// A stroke of no width or of a fully transparent colour still adds its path, unstroked.
void stroke(const IconCanvas& c, std::span<const IconPoint> pts, Rgba colour, float width) {
  // Either condition clears both values, so the painter sees one form of an unstroked path: a
  // width of -1 with an opaque colour arrives as width 0 and colour 0, 0, 0, 0.
  if (width <= 0 || transparent(colour)) {
    width = 0;
    colour = Rgba{0, 0, 0, 0};
  }
  c.painter->stroke_path(pts, colour, width);
}

// Both ends count, so 0 to 20 gives 21 points and 3 to 3 gives one. The test for a backwards range
// comes first, so the result is not negative and can be cast to size_t for reserve().
int sample_count(int first, int last) { return last < first ? 0 : std::min(last - first + 1, kIconMaxSamples); }

constexpr float kIconPi = 3.1415927f, kIconTwoPi = 6.2831855f;

// One point per step from `first` to `last`, both included.
template <class PointAt>
std::vector<IconPoint> icon_samples(int first, int last, PointAt point_at) {
  std::vector<IconPoint> pts;
  const int count = sample_count(first, last);
  pts.reserve(static_cast<std::size_t>(count));
  // The loop runs to first + count, not to last, so the cap holds here too. The index is passed as
  // a float, which keeps divisions such as i / 20 in the curve formulas from being integer
  // divisions.
  for (int i = first; i < first + count; ++i) pts.push_back(point_at(static_cast<float>(i)));
  return pts;
}

// The point at `deg` degrees on the axis-aligned ellipse of radii a and b, y as the
// angle's sine grows (down the screen).
IconPoint icon_ellipse_at(float cx, float cy, float a, float b, float deg) {
  const float t = deg * kIconDegree;
  // The sine is added, so with a positive b the angle runs clockwise on the screen, opposite to
  // icon_polar(). A negative b turns it round.
  return {a * std::cos(t) + cx, b * std::sin(t) + cy};
}

}  // namespace

Rgba icon_tint(Rgba c, float f) { return scaled_colour(c, f); }

Rgba icon_fixed(const IconCanvas& c, Rgba colour) { return c.disabled ? icon_tint(colour, 0.4f) : colour; }

// One sixteenth of the width, held between 1 and 1.6 points: 24 wide gives 1.5, 16 or less gives
// 1, and 32 would give 2 but stops at 1.6.
float icon_stroke_width(float width) { return std::clamp(width * 0.0625f, 1.0f, 1.6f); }

IconPoint icon_polar(float cx, float cy, float r, float deg) {
  // Screen y grows downwards, so the sine is subtracted to make 90 degrees point up.
  return {cx + r * std::cos(deg * kIconDegree), cy - r * std::sin(deg * kIconDegree)};
}

float icon_unit(const IconRect& r) { return (r.max_x - r.min_x) / 24.0f; }

IconPoint icon_map(const IconRect& r, float x, float y) {
  const float u = icon_unit(r);
  // The width's unit serves both axes. In a rectangle from (100, 200) to (148, 216) the unit is 2,
  // so (12, 12) lands on (124, 224), below the rectangle's own bottom edge.
  return {r.min_x + x * u, r.min_y + y * u};
}

void icon_segment(const IconCanvas& c, float x0, float y0, float x1, float y1, Rgba colour, float width) {
  const IconPoint pts[2] = {icon_map(c.rect, x0, y0), icon_map(c.rect, x1, y1)};
  stroke(c, pts, colour, width);
}

void icon_line(const IconCanvas& c, float x0, float y0, float x1, float y1) {
  icon_segment(c, x0, y0, x1, y1, c.stroke, c.stroke_width);
}

void icon_accent_line(const IconCanvas& c, float x0, float y0, float x1, float y1) {
  icon_segment(c, x0, y0, x1, y1, c.accent, c.stroke_width);
}

void icon_polyline(const IconCanvas& c, std::span<const IconPoint> points, bool closed, Rgba colour) {
  std::vector<IconPoint> pts;
  pts.reserve(points.size() + 1);
  for (const IconPoint& p : points) pts.push_back(icon_map(c.rect, p.x, p.y));
  // The points are already mapped, so the copy matches the first exactly. The empty check matters
  // because front() on an empty vector is undefined; an empty list still reaches the painter as a
  // path of no points.
  if (closed && !pts.empty()) pts.push_back(pts.front());
  stroke(c, pts, colour, c.stroke_width);
}

void icon_polyline(const IconCanvas& c, std::initializer_list<IconPoint> points, bool closed, Rgba colour) {
  // The span borrows the list's array, which lasts until the caller's full expression ends, long
  // enough for the points to be mapped and drawn.
  icon_polyline(c, std::span<const IconPoint>(points.begin(), points.size()), closed, colour);
}

void icon_polyline_width(const IconCanvas& c, std::initializer_list<IconPoint> points, Rgba colour, float width) {
  std::vector<IconPoint> pts;
  pts.reserve(points.size());
  for (const IconPoint& p : points) pts.push_back(icon_map(c.rect, p.x, p.y));
  stroke(c, pts, colour, width);
}

void icon_arc_n(const IconCanvas& c, float cx, float cy, float r, float start, float end, int segments,
                Rgba colour, float width) {
  // The segment count is both the divisor and the last index, so n segments give n + 1 points.
  // Beyond 1023 segments the sample cap drops the tail and the arc stops short of its end angle.
  // The temporary vector lives until stroke() returns, so a painter that keeps the points has to
  // copy them.
  stroke(c, icon_arc_points(c.rect, cx, cy, r, start, end, segments, 0, segments), colour, width);
}

void icon_arc(const IconCanvas& c, float cx, float cy, float r, float start, float end, Rgba colour) {
  // The sweep's size sets the count, whichever way it turns: 150 to -40 is 190 degrees, hence 19
  // pieces. The minimum of 2 covers short and zero sweeps.
  const int n = std::max(2, static_cast<int>(std::ceil(std::fabs(end - start) / 10.0f)));
  icon_arc_n(c, cx, cy, r, start, end, n, colour, c.stroke_width);
}

void icon_circle(const IconCanvas& c, float cx, float cy, float r, Rgba colour) {
  c.painter->circle(icon_map(c.rect, cx, cy), r * icon_unit(c.rect), colour, c.stroke_width);
}

void icon_disc(const IconCanvas& c, float cx, float cy, float r, Rgba colour) {
  c.painter->disc(icon_map(c.rect, cx, cy), r * icon_unit(c.rect), colour);
}

void icon_dot(const IconCanvas& c, float x, float y) { icon_disc(c, x, y, 1.6f, c.accent2); }

void icon_arrowhead(const IconCanvas& c, float tip_x, float tip_y, float dx, float dy, Rgba colour) {
  // The floor keeps a zero direction from dividing by zero; ux and uy are then 0 and the three
  // corners fall together on the tip.
  const float len = std::max(std::hypot(dx, dy), 0.001f);
  const float ux = dx / len, uy = dy / len;
  const float px = -uy, py = ux;
  // The base centre lies 3 units behind the tip and the corners 1.4 to each side, whatever the
  // length of (dx, dy). Tip (20, 8) with direction (5, 0) gives corners (17, 9.4) and (17, 6.6).
  const float bx = tip_x - 3 * ux, by = tip_y - 3 * uy;
  icon_fill_triangle(c, {tip_x, tip_y}, {bx + 1.4f * px, by + 1.4f * py}, {bx - 1.4f * px, by - 1.4f * py}, colour);
}

void icon_fill_triangle(const IconCanvas& c, IconPoint a, IconPoint b, IconPoint d, Rgba colour) {
  icon_fill_polygon(c, {a, b, d}, colour);
}

void icon_fill_polygon(const IconCanvas& c, std::initializer_list<IconPoint> points, Rgba colour) {
  std::vector<IconPoint> pts;
  pts.reserve(points.size());
  for (const IconPoint& p : points) pts.push_back(icon_map(c.rect, p.x, p.y));
  c.painter->fill_path(pts, colour);
}

void icon_fill_rect(const IconCanvas& c, float x, float y, float w, float h, Rgba colour) {
  // The far corner is summed in grid units and then mapped, so both corners share the same origin
  // and scale.
  c.painter->fill_rect(icon_map(c.rect, x, y), icon_map(c.rect, x + w, y + h), colour);
}

void icon_text(const IconCanvas& c, float x, float y, std::string_view text, float size, Rgba colour) {
  c.painter->text(icon_map(c.rect, x, y), size * icon_unit(c.rect), colour, text);
}

std::vector<IconPoint> icon_arc_points(const IconRect& r, float cx, float cy, float radius, float a0, float a1,
                                       int n, int first, int last) {
  std::vector<IconPoint> pts;
  const int count = sample_count(first, last);
  pts.reserve(static_cast<std::size_t>(count));
  // Angles are spaced by n, not by the range asked for, so a part of an arc falls on the same
  // points as the whole. A count of 0 or less is taken as 1 to avoid dividing by zero.
  const float steps = static_cast<float>(std::max(n, 1));
  for (int i = first; i < first + count; ++i) {
    const float t = (a0 + (a1 - a0) * static_cast<float>(i) / steps) * kIconDegree;
    pts.push_back(icon_map(r, cx + radius * std::cos(t), cy - radius * std::sin(t)));
  }
  return pts;
}

std::vector<IconPoint> icon_ring_points(const IconRect& r, float a0, int first, int last) {
  std::vector<IconPoint> pts;
  const int count = sample_count(first, last);
  pts.reserve(static_cast<std::size_t>(count));
  for (int i = first; i < first + count; ++i) {
    // 24 steps make a full turn, so index 24 meets index 0 again.
    const float t = (15.0f * static_cast<float>(i) + a0) * kIconDegree;
    pts.push_back(icon_map(r, 12 + 8.5f * std::cos(t), 12 - 8.5f * std::sin(t)));
  }
  return pts;
}

std::vector<IconPoint> cubic_bezier_points(IconPoint p0, IconPoint p1, IconPoint p2, IconPoint p3, int first,
                                           int last) {
  std::vector<IconPoint> pts;
  const int count = sample_count(first, last);
  pts.reserve(static_cast<std::size_t>(count));
  for (int i = first; i < first + count; ++i) {
    const float t = static_cast<float>(i) / 16.0f, s = 1 - t;
    // The four weights sum to 1. At i = 8 they are 1/8, 3/8, 3/8 and 1/8, which puts the bowl
    // curve's middle at (12, 8.25). Indices outside 0 to 16 extend the curve past its end points.
    const float a = s * s * s, b = 3 * s * s * t, d = 3 * s * t * t, e = t * t * t;
    pts.push_back({a * p0.x + b * p1.x + d * p2.x + e * p3.x, a * p0.y + b * p1.y + d * p2.y + e * p3.y});
  }
  return pts;
}

std::vector<IconPoint> icon_bowl_curve_points(int first, int last) {
  return cubic_bezier_points({3, 18}, {7, 5}, {17, 5}, {21, 18}, first, last);
}

std::vector<IconPoint> icon_wave_points(const IconRect& r, int first, int last) {
  std::vector<IconPoint> pts;
  const int count = sample_count(first, last);
  pts.reserve(static_cast<std::size_t>(count));
  // Each axis has its own scale here, unlike icon_map(), so the wave stretches with a rectangle
  // that is not square.
  const float sx = (r.max_x - r.min_x) / 16.0f, sy = (r.max_y - r.min_y) / 16.0f;
  for (int i = first; i < first + count; ++i) {
    const float fi = static_cast<float>(i);
    const float y = 8 - 4.5f * std::sin(2 * 3.14159265f * fi / 12);
    pts.push_back({r.min_x + (fi + 2) * sx, r.min_y + y * sy});
  }
  return pts;
}

std::vector<IconPoint> sine_wave_points(int first, int last) {
  return icon_samples(first, last, [](float i) {
    // The negative angle makes the wave rise first on a screen whose y grows downwards: step 5 is
    // (7.5, 6), the crest.
    return IconPoint{18 * i / 20 + 3, 6 * std::sin(-kIconTwoPi * i / 20) + 12};
  });
}

std::vector<IconPoint> half_wave_points_up(float c, float w, float m, float h, int first, int last) {
  return icon_samples(first, last, [&](float i) {
    return IconPoint{(c - w) + 2 * w * i / 10, h * std::sin(-kIconPi * i / 10) + m};
  });
}

std::vector<IconPoint> half_wave_points_down(float c, float w, float m, float h, int first, int last) {
  return icon_samples(first, last, [&](float i) {
    return IconPoint{(c - w) + 2 * w * i / 10, h * std::sin(kIconPi * i / 10) + m};
  });
}

std::vector<IconPoint> upper_half_ellipse_points(int first, int last) {
  // The radius of -6 flips the ellipse upwards, so step 9, at 90 degrees, is (12, 7) and not (12,
  // 19).
  return icon_samples(first, last, [](float i) { return icon_ellipse_at(12, 13, 9, -6, 10 * i); });
}

std::vector<IconPoint> smoothstep_curve_points(int first, int last) {
  return icon_samples(first, last, [](float i) {
    const float t = i / 12;
    return IconPoint{8 * t + 8, 12 * t * t * (3 - 2 * t) + 6};
  });
}

std::vector<IconPoint> helix_points(int first, int last) {
  return icon_samples(first, last, [](float i) {
    // Three turns over 60 steps leave 20 points a turn. At step 30 the angle is one and a half
    // turns, giving (4.5, 13).
    const float t = i / 60, angle = 3 * t * kIconTwoPi;
    return IconPoint{7.5f * std::cos(angle) + 12, 2.5f * std::sin(angle) + (20.5f - 15 * t)};
  });
}

std::vector<IconPoint> hexagon_points(int first, int last) {
  return icon_samples(first, last, [](float i) { return icon_ellipse_at(12, 12, 8.5f, 8.5f, 60 * i); });
}

std::vector<IconPoint> wide_ellipse_points(int first, int last) {
  return icon_samples(first, last, [](float i) { return icon_ellipse_at(12, 12, 9, 5, 10 * i); });
}

std::vector<IconPoint> flat_ellipse_points(int first, int last) {
  return icon_samples(first, last, [](float i) { return icon_ellipse_at(12, 15, 7, 3.5f, 15 * i); });
}

std::vector<IconPoint> hatch_wave_points(int first, int last) {
  return icon_samples(first, last, [](float i) {
    const float x = i + 2;
    // Subtracting 2 again starts the wave on its centre line at x = 2. Its period is about 16.7
    // units, so the 20 units drawn hold some 1.2 periods and end off the centre line.
    return IconPoint{x, 3.5f * std::sin(-0.377f * (x - 2)) + 11.5f};
  });
}

}  // namespace quodra::ui
