// Sure boxes per kind: bulged pieces are padded by their sagitta, wide polylines by
// half their largest width.
#include "render/cull_box.h"

#include <cmath>

namespace quodra::render {

using geom::Vec2;

namespace {

void add_bulged(geom::Extents& b, const std::vector<geom::PolyVertex>& vs, bool closed) {
  const std::size_t n = vs.size();
  for (std::size_t i = 0; i < n; ++i) {
    b.add(vs[i].p);
    if (!closed && i + 1 == n) break;
    const double bulge = vs[i].bulge;
    if (bulge == 0) continue;
    const Vec2 a = vs[i].p, c = vs[(i + 1) % n].p;
    // An arc of bulge k over chord L stays within L·max(1, |k|)/2 of the chord's middle.
    const double reach = geom::length(c - a) * std::max(1.0, std::abs(bulge)) / 2;
    const Vec2 mid = (a + c) * 0.5;
    b.add(mid - Vec2{reach, reach});
    b.add(mid + Vec2{reach, reach});
  }
}

geom::Extents padded(geom::Extents b, double pad) {
  if (b.is_empty() || !(pad > 0)) return b;
  b.add(b.min - Vec2{pad, pad});
  b.add(b.max + Vec2{pad, pad});
  return b;
}

}  // namespace

std::optional<geom::Extents> cull_box(const doc::Entity& e) {
  std::optional<geom::Extents> out;
  e.kind.visit([&](const auto& r) {
    using T = std::decay_t<decltype(r)>;
    geom::Extents b;
    if constexpr (std::is_same_v<T, doc::Line>) {
      b.add(r.a.xy());
      b.add(r.b.xy());
    } else if constexpr (std::is_same_v<T, doc::Circle> || std::is_same_v<T, doc::Arc>) {
      b.add({r.center.x - r.radius, r.center.y - r.radius});
      b.add({r.center.x + r.radius, r.center.y + r.radius});
    } else if constexpr (std::is_same_v<T, doc::Ellipse>) {
      const double m = std::hypot(r.major.x, r.major.y);
      b.add({r.center.x - m, r.center.y - m});
      b.add({r.center.x + m, r.center.y + m});
    } else if constexpr (std::is_same_v<T, doc::LwPolyline>) {
      add_bulged(b, r.vertices, r.closed);
      double w = r.const_width;
      for (const auto& v : r.vertices) w = std::max({w, v.start_width, v.end_width});
      b = padded(b, w / 2);
    } else if constexpr (std::is_same_v<T, doc::Polyline3d>) {
      for (const auto& p : r.points) b.add(p.xy());
    } else if constexpr (std::is_same_v<T, doc::Spline>) {
      // The curve lies in its control points' hull; without control points the fit
      // points are drawn joined.
      for (Vec2 p : r.control.empty() ? r.fit : r.control) b.add(p);
    } else if constexpr (std::is_same_v<T, doc::Solid> || std::is_same_v<T, doc::Trace> ||
                         std::is_same_v<T, doc::Face3d>) {
      for (const auto& c : r.corners) b.add(c.xy());
    } else if constexpr (std::is_same_v<T, doc::Hatch>) {
      for (const auto& l : r.loops) add_bulged(b, l.vertices, true);
    } else if constexpr (std::is_same_v<T, doc::Wipeout>) {
      for (Vec2 p : r.boundary) b.add(p);
    } else {
      return;
    }
    if (!b.is_empty() && geom::is_finite(b.min) && geom::is_finite(b.max)) out = b;
  });
  return out;
}

}  // namespace quodra::render
