/*
 * Turns drawing geometry into screen point lists and cursor strokes into filled outlines. The arc
 * and ellipse functions differ only in the formula they hand to one sampler, which maps each world
 * point through the view. A cursor piece takes its half sweep from the matching half-sweep
 * function, which caps it at π so that the piece covers the curve at most once. Capsules work on
 * screen points already and never touch the view.
 */
#include "ui/canvas/overlay_points.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quodra::ui {
namespace {

// Samples asked for past this are cut rather than allocating whatever an index asks for.
constexpr int kOverlayMaxSamples = 4096;
constexpr int kCursorPieceSteps = 48;

template <class WorldAt>
std::vector<ScreenPoint> overlay_samples(const CanvasTransform& view, int first, int last, WorldAt world_at) {
  std::vector<ScreenPoint> pts;
  if (last < first) return pts;
  // The difference is taken in long long because first and last can lie further apart than an int
  // holds. The cut keeps the low end: 0 to 9999 gives samples 0 to 4095.
  const int count = static_cast<int>(std::min<long long>(static_cast<long long>(last) - first + 1, kOverlayMaxSamples));
  pts.reserve(static_cast<std::size_t>(count));
  for (int i = first; i < first + count; ++i) {
    const geom::Vec2 p = world_at(static_cast<double>(i));
    pts.push_back(world_to_screen(view, p.x, p.y));
  }
  return pts;
}

}  // namespace

std::vector<ScreenPoint> world_arc_screen_points(const CanvasTransform& view, geom::Vec2 centre, double radius,
                                                 double start, double sweep, int first, int last) {
  return overlay_samples(view, first, last, [&](double i) {
    const double t = start + i * sweep / 24;
    return geom::Vec2{centre.x + radius * std::cos(t), centre.y + radius * std::sin(t)};
  });
}

std::vector<ScreenPoint> cursor_arc_piece_points(const CanvasTransform& view, geom::Vec2 centre, double radius,
                                                 double phi, double half_sweep) {
  return overlay_samples(view, 0, 2 * kCursorPieceSteps, [&](double i) {
    // Step 48 lands on phi, so the middle point, index 48 of 97, sits at the cursor's angle.
    const double t = (phi - half_sweep) + i * half_sweep / kCursorPieceSteps;
    return geom::Vec2{centre.x + radius * std::cos(t), centre.y + radius * std::sin(t)};
  });
}

std::vector<ScreenPoint> cursor_ellipse_piece_points(const CanvasTransform& view, geom::Vec2 centre, geom::Vec2 major,
                                                     double ratio, double phi, double half_sweep) {
  // The major axis turned a quarter counter-clockwise and scaled: (10, 0) with ratio 0.5 gives (0,
  // 5).
  const geom::Vec2 minor{-major.y * ratio, major.x * ratio};
  return overlay_samples(view, 0, 2 * kCursorPieceSteps, [&](double i) {
    const double t = (phi - half_sweep) + i * half_sweep / kCursorPieceSteps;
    const double c = std::cos(t), s = std::sin(t);
    return geom::Vec2{centre.x + c * major.x + s * minor.x, centre.y + c * major.y + s * minor.y};
  });
}

double cursor_piece_angle(double phi) {
  constexpr double turn = 2 * std::numbers::pi;
  if (!std::isfinite(phi)) return 0;
  double a = std::fmod(phi, turn);
  if (a < 0) a += turn;
  // Adding a turn to a tiny negative remainder such as -1e-18 rounds to the full turn itself,
  // which would fall outside the half-open range.
  return a >= turn ? 0 : a;
}

// fmin keeps π where the division gives NaN (a zero length on a zero radius).
double cursor_circle_half_sweep(double radius, double half_length) {
  return std::fmin(half_length / radius, std::numbers::pi);
}

double cursor_ellipse_half_sweep(geom::Vec2 major, double ratio, double half_length) {
  // The shorter semi-axis is where the curve covers least length per radian, so dividing by it
  // gives a piece at least half_length long each way. Major (0, 10), ratio 0.5 and length 1 give 1
  // / 5 = 0.2.
  return std::fmin(half_length / (std::min(ratio, 1.0) * std::hypot(major.x, major.y)), std::numbers::pi);
}

std::vector<ScreenPoint> world_points_to_screen(const CanvasTransform& view, std::span<const geom::Vec2> points,
                                                std::optional<ScreenPoint> extra) {
  std::vector<ScreenPoint> pts;
  pts.reserve(points.size() + (extra ? 1 : 0));
  for (const geom::Vec2& p : points) pts.push_back(world_to_screen(view, p.x, p.y));
  if (extra) pts.push_back(*extra);
  return pts;
}

std::vector<ScreenPoint> capsule_outline_points(const CapsuleSegment& segment, ScreenPoint offset, float growth) {
  constexpr float half_turn = std::numbers::pi_v<float>, step = half_turn / 8;
  const ScreenPoint f{segment.from.x + offset.x, segment.from.y + offset.y};
  const ScreenPoint t{segment.to.x + offset.x, segment.to.y + offset.y};
  const float r = segment.radius + growth;
  // With both ends equal atan2(0, 0) gives 0, so a stroke of no length still becomes a whole
  // circle.
  const float theta = std::atan2(t.y - f.y, t.x - f.x);
  std::vector<ScreenPoint> pts;
  pts.reserve(18);
  // Each half turn ends on the side of the stroke where the other begins, so the straight sides
  // are simply the joins between the halves.
  for (const auto& [end, from_angle] : {std::pair{t, theta - half_turn / 2}, std::pair{f, theta + half_turn / 2}})
    for (int k = 0; k <= 8; ++k) {
      const float a = from_angle + static_cast<float>(k) * step;
      pts.push_back({end.x + r * std::cos(a), end.y + r * std::sin(a)});
    }
  return pts;
}

std::vector<MarkFill> capsule_shapes(const CapsuleGroup& first, const CapsuleGroup& second) {
  std::vector<MarkFill> shapes;
  for (const CapsuleGroup* group : {&first, &second}) {
    if (group->ready) shapes.push_back(*group->ready);
    for (const CapsuleSegment& s : group->segments)
      shapes.push_back({capsule_outline_points(s, group->offset, group->growth), group->fill});
  }
  return shapes;
}

}  // namespace quodra::ui
