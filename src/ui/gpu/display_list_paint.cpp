// Display lists through ImGui's draw list, every frame: the canvas road without a GPU
// renderer, and previews.
#include "ui/gpu/display_list_paint.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace quodra::ui::gpu {

namespace {

// ImGui's 16-bit indices: a mesh is cut into runs that each fit one vertex window.
constexpr int kMeshRunVertices = 3 * 10000;

// Both comparisons are closed, so boxes that only share an edge meet: a stroke starting at x = 100
// is kept in a view ending there.
bool meets(const geom::Extents& a, const geom::Extents& b) {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
}

bool in_view(const geom::Extents& v, geom::Vec2 p) {
  return p.x >= v.min.x && p.x <= v.max.x && p.y >= v.min.y && p.y <= v.max.y;
}

ImU32 im_colour(const Rgba& c) { return IM_COL32(c[0], c[1], c[2], c[3]); }

}  // namespace

// Paints in list order, so a later primitive covers an earlier one. Strokes and points are tested
// against the view in drawing coordinates, before any conversion to window points; fills and
// construction lines get no such test here.
void paint_display_list(ImDrawList& dl, const ViewTransform& view, const PixelRect& rect,
                        const render::DisplayList& list, const Rgb& background, bool show_lineweights,
                        std::optional<std::uint64_t> leave_out) {
  const geom::Extents visible = visible_world_rect(view, rect);
  auto to_screen = [&](geom::Vec2 p) {
    const auto q = world_to_window(view, rect, p);
    return ImVec2(q[0], q[1]);
  };
  // Size of one pixel in drawing units, 0.5 at scale 2. The floor keeps the division finite when
  // the scale is zero.
  const double pixel = 1.0 / std::max(view.scale, 1e-300);
  std::vector<ImVec2> path;
  for (const render::DisplayPrimitive& p : list.primitives) {
    if (leave_out && p.entity == *leave_out) continue;
    // ImGui blends with straight alpha, so the premultiplied colour that the GPU batches store
    // would come out too dark here.
    const ImU32 c = im_colour(primitive_straight_colour(p, background));
    const auto& src = render::uses_fill_vertices(p.kind) ? list.fill_vertices : list.vertices;
    std::span<const geom::Vec2> pts;
    // A run reaching past its array leaves the span empty, and no case below draws anything from
    // an empty span. The sum is taken in 64 bits so that it cannot wrap.
    if (std::uint64_t{p.first} + p.count <= src.size()) pts = {src.data() + p.first, p.count};
    switch (p.kind) {
      case render::PrimitiveKind::Xline:
      case render::PrimitiveKind::Ray: {
        if (pts.size() < 2) break;
        const auto seg = infinite_line_segment(view, rect, pts[0], pts[1], p.kind == render::PrimitiveKind::Ray);
        add_window_line(dl, seg[0], seg[1], c, 1.0f);
        break;
      }
      case render::PrimitiveKind::Stroke: {
        if (pts.empty()) break;
        geom::Extents box;
        for (geom::Vec2 q : pts) box.add(q);
        if (box.is_empty() || !meets(box, visible)) break;
        // A stroke smaller than a pixel is one dot: nothing of its shape would show.
        if (geom::bbox_width(box) < pixel && geom::bbox_height(box) < pixel) {
          // A stroke of a single point has a box of no size and ends here too, as a square one
          // pixel wide.
          const ImVec2 m = to_screen(geom::point_midpoint(box.min, box.max));
          dl.AddRectFilled({m.x - 0.5f, m.y - 0.5f}, {m.x + 0.5f, m.y + 0.5f}, c);
          break;
        }
        const float w = shown_line_width(p.width, show_lineweights);
        path.clear();
        for (geom::Vec2 q : pts) path.push_back(to_screen(q));
        if (path.size() == 2) add_window_line(dl, {path[0].x, path[0].y}, {path[1].x, path[1].y}, c, w);
        else dl.AddPolyline(path.data(), static_cast<int>(path.size()), c, ImDrawFlags_None, w);
        break;
      }
      case render::PrimitiveKind::Fill:
      case render::PrimitiveKind::Mask: {
        // A mask ignores the primitive's own colour and transparency.
        const ImU32 fill =
            p.kind == render::PrimitiveKind::Mask ? IM_COL32(background[0], background[1], background[2], 255) : c;
        const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
        // Leftover points that make no whole triangle are dropped: 70000 points give 69999,
        // painted in runs of 30000, 30000 and 9999. The run length is a multiple of three, so no
        // triangle is split.
        const std::size_t n = pts.size() / 3 * 3;
        for (std::size_t run = 0; run < n; run += kMeshRunVertices) {
          const int count = static_cast<int>(std::min<std::size_t>(kMeshRunVertices, n - run));
          dl.PrimReserve(count, count);
          // Read after PrimReserve, which may open a new vertex window and restart the index, and
          // before the loop, since PrimWriteVtx advances it.
          const ImDrawIdx base = static_cast<ImDrawIdx>(dl._VtxCurrentIdx);
          for (int k = 0; k < count; ++k) {
            dl.PrimWriteVtx(to_screen(pts[run + k]), uv, fill);
            dl.PrimWriteIdx(static_cast<ImDrawIdx>(base + k));
          }
        }
        break;
      }
      case render::PrimitiveKind::Point: {
        if (pts.empty() || !in_view(visible, pts[0])) break;
        const ImVec2 q = to_screen(pts[0]);
        dl.AddRectFilled({q.x - 0.75f, q.y - 0.75f}, {q.x + 0.75f, q.y + 0.75f}, c);
        break;
      }
    }
  }
}

}  // namespace quodra::ui::gpu
