// Liang-Barsky for segments, Sutherland-Hodgman for triangles.
#include "render/clip.h"

#include <cmath>

namespace quodra::render {

namespace {

bool clip_segment(Vec2& a, Vec2& b, const Extents& box) {
  if (!geom::is_finite(a) || !geom::is_finite(b)) return false;
  double t0 = 0, t1 = 1;
  Vec2 d = b - a;
  const double p[4] = {-d.x, d.x, -d.y, d.y};
  const double q[4] = {a.x - box.min.x, box.max.x - a.x, a.y - box.min.y, box.max.y - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    double r = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, r);
    else t1 = std::min(t1, r);
    if (t0 > t1) return false;
  }
  Vec2 a2 = a + d * t0, b2 = a + d * t1;
  a = a2;
  b = b2;
  return true;
}

std::vector<Vec2> clip_ring(std::vector<Vec2> ring, const Extents& box) {
  for (int edge = 0; edge < 4 && !ring.empty(); ++edge) {
    auto inside = [&](Vec2 p) {
      switch (edge) {
        case 0: return p.x >= box.min.x;
        case 1: return p.x <= box.max.x;
        case 2: return p.y >= box.min.y;
        default: return p.y <= box.max.y;
      }
    };
    auto cross = [&](Vec2 a, Vec2 b) {
      double t = edge == 0 ? (box.min.x - a.x) / (b.x - a.x)
                 : edge == 1 ? (box.max.x - a.x) / (b.x - a.x)
                 : edge == 2 ? (box.min.y - a.y) / (b.y - a.y)
                             : (box.max.y - a.y) / (b.y - a.y);
      return a + (b - a) * t;
    };
    std::vector<Vec2> out;
    for (std::size_t i = 0; i < ring.size(); ++i) {
      Vec2 cur = ring[i], prev = ring[(i + ring.size() - 1) % ring.size()];
      if (inside(cur)) {
        if (!inside(prev)) out.push_back(cross(prev, cur));
        out.push_back(cur);
      } else if (inside(prev)) {
        out.push_back(cross(prev, cur));
      }
    }
    ring = std::move(out);
  }
  return ring;
}

}  // namespace

std::vector<std::vector<Vec2>> clip_polyline(const std::vector<Vec2>& points, const Extents& box) {
  std::vector<std::vector<Vec2>> pieces;
  for (std::size_t i = 1; i < points.size(); ++i) {
    Vec2 a = points[i - 1], b = points[i];
    if (!clip_segment(a, b, box)) continue;
    if (pieces.empty() || !(pieces.back().back() == a)) pieces.push_back({a});
    pieces.back().push_back(b);
  }
  return pieces;
}

std::vector<Vec2> clip_triangles(const std::vector<Vec2>& triangles, const Extents& box) {
  std::vector<Vec2> out;
  for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
    std::vector<Vec2> ring{triangles[i], triangles[i + 1], triangles[i + 2]};
    if (!geom::is_finite(ring[0]) || !geom::is_finite(ring[1]) || !geom::is_finite(ring[2])) continue;
    ring = clip_ring(std::move(ring), box);
    for (std::size_t k = 1; k + 1 < ring.size(); ++k) out.insert(out.end(), {ring[0], ring[k], ring[k + 1]});
  }
  return out;
}

DisplayList clip_display_list(const DisplayList& list, const Extents& box) {
  DisplayList out;
  out.sheet = list.sheet;
  out.block_instances = list.block_instances;
  out.cached_block_draws = list.cached_block_draws;
  const double reach = geom::length(box.max - box.min) * 2 + 1;
  std::size_t next_curve = 0;
  for (std::size_t pi = 0; pi < list.primitives.size(); ++pi) {
    while (next_curve < list.curves.size() && list.curves[next_curve].primitive < pi) ++next_curve;
    const bool has_curve = next_curve < list.curves.size() && list.curves[next_curve].primitive == pi;
    const DisplayPrimitive& p = list.primitives[pi];
    const auto& src = uses_fill_vertices(p.kind) ? list.fill_vertices : list.vertices;
    if (std::uint64_t{p.first} + p.count > src.size()) continue;
    std::vector<Vec2> pts(src.begin() + p.first, src.begin() + p.first + p.count);
    auto push = [&](const std::vector<Vec2>& q, PrimitiveKind kind) {
      DisplayPrimitive np = p;
      np.kind = kind;
      auto& dst = uses_fill_vertices(kind) ? out.fill_vertices : out.vertices;
      np.first = static_cast<std::uint32_t>(dst.size());
      np.count = static_cast<std::uint32_t>(q.size());
      for (Vec2 v : q) {
        dst.push_back(v);
        out.extents.add(v);
      }
      out.primitives.push_back(np);
      if (pi < list.primitive_layers.size()) out.primitive_layers.resize(out.primitives.size(), list.primitive_layers[pi]);
    };
    switch (p.kind) {
      case PrimitiveKind::Stroke: {
        if (pts.size() == 1) pts.push_back(pts[0]);
        const auto pieces = clip_polyline(pts, box);
        for (const auto& piece : pieces) push(piece, PrimitiveKind::Stroke);
        // A curve the box leaves whole stays a curve.
        if (has_curve && pieces.size() == 1 && pieces[0] == pts) {
          out.curves.push_back(list.curves[next_curve]);
          out.curves.back().primitive = static_cast<std::uint32_t>(out.primitives.size() - 1);
        }
        break;
      }
      case PrimitiveKind::Fill:
      case PrimitiveKind::Mask: {
        auto t = clip_triangles(pts, box);
        if (t.size() >= 3) push(t, p.kind);
        break;
      }
      case PrimitiveKind::Point:
        if (!pts.empty() && pts[0].x >= box.min.x && pts[0].x <= box.max.x && pts[0].y >= box.min.y &&
            pts[0].y <= box.max.y)
          push(pts, PrimitiveKind::Point);
        break;
      case PrimitiveKind::Xline:
      case PrimitiveKind::Ray: {
        if (pts.size() < 2) break;
        Vec2 b = pts[0], d = pts[1];
        Vec2 centre = (box.min + box.max) * 0.5;
        double r = geom::length(b - centre) + reach;
        std::vector<Vec2> seg{p.kind == PrimitiveKind::Ray ? b : b - d * r, b + d * r};
        for (auto& piece : clip_polyline(seg, box)) push(piece, PrimitiveKind::Stroke);
        break;
      }
    }
  }
  return out;
}

}  // namespace quodra::render
