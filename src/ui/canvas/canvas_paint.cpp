/*
 * Turns the primitives of a display list into toolkit draw calls, in list order, so later ones
 * cover earlier ones. Each primitive names a run of vertices in one of the list's two arrays; the
 * painter checks that run, picks a colour, maps the points to the screen through Mapper and draws
 * by kind. Mapper also answers which strokes and triangles can be left out.
 */
#include "ui/canvas/canvas_paint.h"

#include <imgui.h>

#include <cmath>

namespace quodra::ui {

namespace {

ImU32 packed(Rgba c) { return IM_COL32(c.r, c.g, c.b, c.a); }

struct Mapper {
  // Held by reference, so the transform must outlive the mapper.
  const CanvasTransform& t;
  ImVec2 at(render::Vec2 p) const {
    const ScreenPoint s = world_to_screen(t, p.x, p.y);
    return {s.x, s.y};
  }
  // Both ends beyond the same edge: nothing of the segment shows.
  bool off(ImVec2 a, ImVec2 b) const {
    // A segment passing outside a corner, say from left of the canvas to above it, shares no edge
    // and is still drawn.
    return (a.x < t.min_x && b.x < t.min_x) || (a.x > t.max_x && b.x > t.max_x) || (a.y < t.min_y && b.y < t.min_y) ||
           (a.y > t.max_y && b.y > t.max_y);
  }
};

}  // namespace

Rgba primitive_color(const render::DisplayPrimitive& p, Rgba background) {
  Rgba c{p.red, p.green, p.blue, 255};
  if (p.color_flags) {
    // Weighted brightness from 0 to 1: a grey of 128 gives 0.502 and black, 127 gives 0.498 and
    // white.
    const double light = (0.299 * background.r + 0.587 * background.g + 0.114 * background.b) / 255.0;
    c = light > 0.5 ? Rgba{0, 0, 0, 255} : Rgba{255, 255, 255, 255};
  }
  // Transparency is a percentage capped at 90, so nothing vanishes entirely; 50 gives 127.5,
  // rounded to alpha 128.
  c.a = std::uint8_t(std::lround(255.0 * (1.0 - std::fmin(p.transparency, 90) / 100.0)));
  return c;
}

void paint_canvas_display_list(ImDrawList* draw, const render::DisplayList& list, const CanvasTransform& transform,
                               const PaintStyle& style) {
  const Mapper m{transform};
  const float reach = float(std::hypot(transform.max_x - transform.min_x, transform.max_y - transform.min_y));
  for (const render::DisplayPrimitive& p : list.primitives) {
    const ImU32 color = packed(style.single_color ? *style.single_color : primitive_color(p, style.background));
    const bool fill = render::uses_fill_vertices(p.kind);
    const std::vector<render::Vec2>& points = fill ? list.fill_vertices : list.vertices;
    // A run reaching past its array drops this primitive alone; the rest still paint.
    if (std::size_t(p.first) + p.count > points.size()) continue;
    const render::Vec2* v = points.data() + p.first;
    switch (p.kind) {
      case render::PrimitiveKind::Stroke: {
        if (p.count < 2) break;
        ImVec2 a = m.at(v[0]);
        for (std::uint32_t i = 1; i < p.count; ++i) {
          const ImVec2 b = m.at(v[i]);
          const bool last = i + 1 == p.count;
          // The distance is measured from the last kept point, so short steps add up: after two
          // steps of 0.5 the second is 1.0 away and is drawn. The last point is exempt, so a
          // stroke ends where it should and a tiny one still shows.
          if (!last && std::abs(b.x - a.x) < 0.75f && std::abs(b.y - a.y) < 0.75f) continue;
          if (!m.off(a, b)) draw->AddLine(a, b, color, style.width);
          a = b;
        }
        break;
      }
      case render::PrimitiveKind::Fill:
      case render::PrimitiveKind::Mask:
        for (std::uint32_t i = 0; i + 2 < p.count; i += 3) {
          const ImVec2 a = m.at(v[i]), b = m.at(v[i + 1]), c = m.at(v[i + 2]);
          // All three pairs can be off only when the corners share one edge, so a triangle that
          // surrounds the canvas is kept.
          if (m.off(a, b) && m.off(b, c) && m.off(a, c)) continue;
          // A mask hides what was painted before it by taking the background colour, even when a
          // single colour is set.
          draw->AddTriangleFilled(a, b, c, p.kind == render::PrimitiveKind::Mask ? packed(style.background) : color);
        }
        break;
      case render::PrimitiveKind::Point:
        for (std::uint32_t i = 0; i < p.count; ++i) {
          const ImVec2 a = m.at(v[i]);
          draw->AddRectFilled({a.x - 0.5f, a.y - 0.5f}, {a.x + 0.5f, a.y + 0.5f}, color);
        }
        break;
      case render::PrimitiveKind::Xline:
      case render::PrimitiveKind::Ray: {
        if (p.count < 2) break;
        const ImVec2 a = m.at(v[0]);
        // The second vertex is a direction, added to the base point before mapping so that the
        // view's transform applies to it too.
        const ImVec2 d0 = m.at(v[0] + v[1]);
        float dx = d0.x - a.x, dy = d0.y - a.y;
        const float len = std::hypot(dx, dy);
        // Without a length there is no direction to scale, and the division below would fail; the
        // negated test also catches a NaN.
        if (!(len > 0)) break;
        // Far enough along to cross the whole canvas from any point on it.
        const float far = reach + std::hypot(a.x - transform.min_x, a.y - transform.min_y) + 1;
        // On a 300 by 400 canvas with the base point at its minimum corner, reach is 500 and each
        // side runs 501.
        dx *= far / len, dy *= far / len;
        const ImVec2 from = p.kind == render::PrimitiveKind::Ray ? a : ImVec2{a.x - dx, a.y - dy};
        draw->AddLine(from, {a.x + dx, a.y + dy}, color, style.width);
        break;
      }
    }
  }
}

}  // namespace quodra::ui
