// Text editing helpers.
#include "engine/cmd/text/text_edit_helpers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "doc/anno_scales.h"

namespace quodra::engine {

std::optional<std::array<geom::Vec2, 4>> mtext_frame_corners(const doc::EntityKind& kind,
                                                             std::optional<double> box_height) {
  const auto* m = kind.get_if<doc::MText>();
  if (!m || !box_height) return std::nullopt;
  const double w = m->width, h = *box_height, r = m->rotation;
  if (!std::isfinite(w) || !std::isfinite(h) || !std::isfinite(r) || !std::isfinite(m->insert.x) ||
      !std::isfinite(m->insert.y))
    return std::nullopt;
  // Attachment runs row by row from the top left, and values outside 1 to 9 are clamped. For 6,
  // col = 2 and row = 1, so dx = w and dy = h / 2: the insertion point is the middle of the right
  // edge.
  const int attach = std::clamp<int>(m->attach, 1, 9);
  const int col = (attach - 1) % 3, row = (attach - 1) / 3;
  const double dx = col * w / 2, dy = row * h / 2;
  const double c = std::cos(r), s = std::sin(r);
  auto place = [&](double x, double y) { return geom::Vec2{m->insert.x + x * c - y * s, m->insert.y + x * s + y * c}; };
  return std::array<geom::Vec2, 4>{place(-dx, dy), place(w - dx, dy), place(w - dx, dy - h), place(-dx, dy - h)};
}

double direction_angle(geom::Vec2 from, geom::Vec2 to) {
  constexpr double kTwoPi = 2 * std::numbers::pi;
  double a = std::atan2(to.y - from.y, to.x - from.x);
  if (a < 0.0) a += kTwoPi;
  // A tiny negative angle plus 2π can round to 2π itself, which would fall outside the half-open
  // range, so it becomes 0 like a value that isn't finite.
  return std::isfinite(a) && a < kTwoPi ? a : 0.0;
}

}  // namespace quodra::engine
