// Dash generation: walks the polyline, cutting it at the pattern's element ends.
#include "render/linetype_stroke.h"

#include <cmath>

namespace quodra::render {

void emit_linetype_stroke(RenderContext& ctx, const DrawState& ds, PackedColor color, float width,
                          const DashPattern& dashes, std::span<const Vec2> points, double tolerance) {
  double period = 0.0;
  for (double d : dashes) period += std::abs(d);
  double total = 0.0;
  for (std::size_t i = 1; i < points.size(); ++i) total += geom::length(points[i] - points[i - 1]);
  const bool solid = dashes.empty() || !(period > 0) || !std::isfinite(total) || period < tolerance * 2.0 ||
                     total / period * static_cast<double>(dashes.size()) > static_cast<double>(kMaxDashPieces);
  if (solid) {
    emit_styled_polyline(ctx, ds, color, width, points);
    return;
  }
  std::size_t elem = 0;
  double left = std::abs(dashes[0]);  // what remains of the current element
  std::vector<Vec2> piece;
  auto ink = [&](std::size_t e) { return dashes[e] >= 0; };
  auto flush = [&] {
    if (piece.size() >= 2) emit_styled_polyline(ctx, ds, color, width, piece);
    piece.clear();
  };
  for (std::size_t i = 1; i < points.size(); ++i) {
    Vec2 a = points[i - 1], b = points[i];
    double seg = geom::length(b - a), pos = 0.0;
    if (!(seg > 0)) continue;
    while (pos < seg) {
      if (dashes[elem] == 0.0) {  // a dot
        Vec2 p = a + (b - a) * (pos / seg);
        flush();
        emit_styled_polyline(ctx, ds, color, width, std::array<Vec2, 2>{p, p});
        elem = (elem + 1) % dashes.size();
        left = std::abs(dashes[elem]);
        continue;
      }
      double step = std::min(left, seg - pos);
      Vec2 p0 = a + (b - a) * (pos / seg), p1 = a + (b - a) * ((pos + step) / seg);
      if (ink(elem)) {
        if (piece.empty()) piece.push_back(p0);
        piece.push_back(p1);
      }
      pos += step;
      left -= step;
      if (left <= 1e-12) {
        if (ink(elem)) flush();
        elem = (elem + 1) % dashes.size();
        left = std::abs(dashes[elem]);
      }
    }
  }
  flush();
}

}  // namespace quodra::render
