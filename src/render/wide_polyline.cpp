// The band of a wide polyline: left and right offsets of each flattened segment.
#include "render/wide_polyline.h"

#include <cmath>

#include "geom/bulge.h"

namespace quodra::render {

using geom::Vec2;

std::vector<Vec2> wide_polyline_triangles(const doc::LwPolyline& p, double tolerance) {
  std::vector<Vec2> tris;
  const std::size_t n = p.vertices.size();
  const std::size_t pieces = p.closed ? n : (n ? n - 1 : 0);
  std::vector<Vec2> q;
  for (std::size_t k = 0; k < pieces; ++k) {
    // Each piece on its own, so that a skipped zero-length piece cannot shift the
    // widths of the pieces after it onto the wrong vertices.
    const auto& v = p.vertices[k];
    const auto& next = p.vertices[(k + 1) % n];
    const auto segments = geom::polyline_segments({{{v.p, v.bulge}, {next.p, 0.0}}, false});
    if (segments.empty()) continue;
    const double w0 = p.const_width > 0 ? p.const_width : v.start_width;
    const double w1 = p.const_width > 0 ? p.const_width : v.end_width;
    q.clear();
    geom::segment_points(segments.front(), tolerance, q);
    const std::size_t m = q.size();
    if (m < 2) continue;
    auto side = [&](std::size_t i, double sign) {
      const Vec2 d = i + 1 < m ? q[i + 1] - q[i] : q[m - 1] - q[m - 2];
      const double len = geom::length(d);
      const Vec2 normal = len > 1e-9 ? Vec2{-d.y, d.x} / len : Vec2{};
      const double half = (w0 + (w1 - w0) * static_cast<double>(i) / static_cast<double>(m - 1)) / 2;
      return q[i] + normal * (sign * half);
    };
    for (std::size_t i = 0; i + 1 < m; ++i) {
      const Vec2 l0 = side(i, 1), r0 = side(i, -1), l1 = side(i + 1, 1), r1 = side(i + 1, -1);
      tris.insert(tris.end(), {l0, r0, r1, l0, r1, l1});
    }
  }
  return tris;
}

}  // namespace quodra::render
