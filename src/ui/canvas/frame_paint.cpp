#include "ui/canvas/frame_paint.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <span>
#include <utility>

#include "doc/color_names.h"
#include "render/fill_outline.h"
#include "ui/canvas/view_polylines.h"
#include "ui/gpu/canvas_view.h"
#include "ui/look/paint_helpers.h"

namespace quodra::ui {

namespace {

std::uint8_t channel(double v) { return std::uint8_t(std::clamp(v, 0.0, 255.0)); }

// How far beyond the canvas edge a highlight is still cut and kept, in points: a wide
// stroke whose centre lies just outside still shows its near half.
constexpr double kClipGrow = 16;

// The part of the screen segment from + t·d (t in 0..1) inside lo..hi, as its start and
// end parameters; none when nothing of it is inside.
std::optional<std::pair<double, double>> clip_screen_segment(const double (&lo)[2], const double (&hi)[2],
                                                             const double (&from)[2], const double (&d)[2]) {
  double t0 = 0, t1 = 1;
  for (int axis = 0; axis < 2; ++axis) {
    if (d[axis] == 0) {
      if (!(from[axis] >= lo[axis] && from[axis] <= hi[axis])) return std::nullopt;
      continue;
    }
    double ta = (lo[axis] - from[axis]) / d[axis], tb = (hi[axis] - from[axis]) / d[axis];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta), t1 = std::min(t1, tb);
    if (!(t0 <= t1)) return std::nullopt;
  }
  return std::pair{t0, t1};
}

// The screen run of an infinite line's segment within the canvas grown by kClipGrow. The
// segment reaches far past the window (farther the farther its base lies), and dashing
// it whole would lay its dashes mostly off screen, so it is cut first; the run keeps its
// place in the pattern laid from the segment's start.
std::optional<ScreenRun> infinite_line_run(const gpu::PixelRect& rect, const std::array<std::array<float, 2>, 2>& seg) {
  const double lo[2] = {double{rect.min_x} - kClipGrow, double{rect.min_y} - kClipGrow};
  const double hi[2] = {double{rect.max_x} + kClipGrow, double{rect.max_y} + kClipGrow};
  const double from[2] = {seg[0][0], seg[0][1]}, d[2] = {double{seg[1][0]} - seg[0][0], double{seg[1][1]} - seg[0][1]};
  if (!std::isfinite(from[0]) || !std::isfinite(from[1]) || !std::isfinite(d[0]) || !std::isfinite(d[1]))
    return std::nullopt;
  const auto cut = clip_screen_segment(lo, hi, from, d);
  if (!cut) return std::nullopt;
  const auto [t0, t1] = *cut;
  const double along = std::hypot(d[0] * t0, d[1] * t0);
  return ScreenRun{{ScreenPoint{float(from[0] + d[0] * t0), float(from[1] + d[1] * t0)},
                    ScreenPoint{float(from[0] + d[0] * t1), float(from[1] + d[1] * t1)}},
                   float(std::fmod(along, double{kRunDashOn} + kRunDashOff))};
}

}  // namespace

std::vector<PaintStep> canvas_paint_steps(const FrameConditions& c) {
  using S = PaintStep;
  std::vector<S> out{S::Background};
  if (c.drawing) {
    if (c.model_space) out.push_back(S::Grid);
    if (c.paper) out.push_back(S::Paper);
    if (c.display_list) out.push_back(S::DisplayList);
    if (c.hover_highlight) out.push_back(S::HoverHighlight);
    if (c.selection_highlight) out.push_back(S::SelectionHighlight);
    // The comparison's veil dims the drawing, not the grips and previews drawn over it.
    if (c.compare_overlay) out.push_back(S::CompareOverlay);
    if (c.grips) out.push_back(S::Grips);
    if (c.command_hover_preview) out.push_back(S::CommandHoverPreview);
    if (c.preview_entities && c.cursor_point) out.push_back(S::PreviewEntities);
    if (c.selection_window) out.push_back(S::SelectionWindow);
    if (c.lasso) out.push_back(S::Lasso);
    if (c.cursor_point && !c.realtime_pan) {
      out.push_back(S::TrackingMarks);
      if (c.snap_marker) out.push_back(S::SnapMarker);
    }
    if (c.axis_icon) out.push_back(S::AxisIcon);
    out.push_back(S::ViewLabel);
  }
  if (c.pointer_over_canvas) out.push_back(c.realtime_pan ? S::PanHand : S::Crosshair);
  return out;
}

std::size_t grip_object_count(std::size_t selected, std::uint32_t gripobjlimit) {
  if (gripobjlimit != 0 && selected > gripobjlimit) return 0;
  return std::min(selected, kMaxGripObjects);
}

Rgba grip_fill(const Palette& palette, bool hot, bool under_pointer) {
  if (hot) return palette[31];
  return under_pointer ? kGripHoverColour : palette[30];
}

Rgba command_preview_colour(Rgba background) {
  auto darker = [](std::uint8_t v) { return channel(v * 0.75 + 0.5); };
  return {darker(background.r), darker(background.g), darker(background.b), 191};
}

Rgba selection_area_colour(std::uint8_t aci, std::uint8_t opacity) {
  const doc::Rgb c = doc::ACI_PALETTE[aci];
  const double k = opacity / 100.0;
  return {c.r, c.g, c.b, channel(255 * k + 0.5)};
}

bool window_is_crossing(WorldPoint a, WorldPoint b, double twist) {
  if (!std::isfinite(twist)) twist = 0;
  // The view shows drawing directions turned by the twist; compare along its x axis.
  const double ax = a.x * std::cos(twist) - a.y * std::sin(twist);
  const double bx = b.x * std::cos(twist) - b.y * std::sin(twist);
  return bx < ax;
}

HighlightStyle hover_highlight_style(std::uint8_t previeweffect) {
  return {previeweffect != 0 ? 2.0f : 1.0f, previeweffect != 1};
}

HighlightStyle selection_highlight_style(std::uint8_t selectioneffect) { return {1.5f, selectioneffect == 0}; }

std::array<std::uint8_t, 4> premultiplied(Rgba c) {
  auto m = [&](std::uint8_t v) { return static_cast<std::uint8_t>(std::lround(v * c.a / 255.0)); };
  return {m(c.r), m(c.g), m(c.b), c.a};
}

void paint_dashed(ImDrawList& draw, const std::vector<ScreenPoint>& points, bool closed, Rgba colour, float width,
                  float on, float off, float start) {
  if (points.size() < 2 || !(on > 0) || !(off >= 0)) return;
  const float period = on + off;
  float phase = std::isfinite(start) ? std::fmod(start, period) : 0.0f;  // distance into the current period
  if (phase < 0) phase += period;
  const std::size_t n = closed ? points.size() : points.size() - 1;
  for (std::size_t i = 0; i < n; ++i) {
    const ScreenPoint a = points[i], b = points[(i + 1) % points.size()];
    const float len = std::hypot(b.x - a.x, b.y - a.y);
    if (!std::isfinite(len) || len > 1e6f) continue;
    float s = 0;
    while (s < len) {
      const float left = (phase < on ? on : period) - phase;
      const float e = std::min(len, s + left);
      // Far along a long stroke a sliver of a period left is lost in the float: go on
      // at the next dash or gap instead of standing still.
      if (!(e > s)) {
        phase = phase < on ? on : 0;
        if (!(std::min(len, s + ((phase < on ? on : period) - phase)) > s)) break;
        continue;
      }
      if (phase < on) {
        const float t0 = s / len, t1 = e / len;
        draw.AddLine({a.x + (b.x - a.x) * t0, a.y + (b.y - a.y) * t0}, {a.x + (b.x - a.x) * t1, a.y + (b.y - a.y) * t1},
                     packed(colour), width);
      }
      phase = std::fmod(phase + (e - s), period);
      s = e;
    }
  }
}

std::vector<ScreenSegment> dashed_quad_outline(ScreenPoint screen_min, ScreenPoint screen_max,
                                               const std::array<ScreenPoint, 4>& q, float dash, float gap) {
  std::vector<ScreenSegment> out;
  const double lo[2] = {double{screen_min.x} - kClipGrow, double{screen_min.y} - kClipGrow};
  const double hi[2] = {double{screen_max.x} + kClipGrow, double{screen_max.y} + kClipGrow};
  if (!(lo[0] <= hi[0]) || !(lo[1] <= hi[1])) return out;
  const double period = double{dash} + gap;
  if (!(dash > 0) || !(gap >= 0) || !std::isfinite(period)) return out;
  for (std::size_t i = 0; i < 4; ++i) {
    const ScreenPoint a = q[i], b = q[(i + 1) % 4];
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) continue;
    const double from[2] = {a.x, a.y}, d[2] = {double{b.x} - a.x, double{b.y} - a.y};
    const auto cut = clip_screen_segment(lo, hi, from, d);
    if (!cut) continue;
    const auto [t0, t1] = *cut;
    const ScreenPoint s{float(a.x + t0 * d[0]), float(a.y + t0 * d[1])};
    const ScreenPoint e{float(a.x + t1 * d[0]), float(a.y + t1 * d[1])};
    const double length = std::hypot(double{e.x} - s.x, double{e.y} - s.y);
    if (!(length > 0)) continue;
    // Dashes begin at whole periods from the edge's first corner.
    double m = std::fmod(std::hypot(double{s.x} - a.x, double{s.y} - a.y), period);
    if (m < 0) m += period;
    const double offset = std::fmod(period - m, period);
    const double ux = (double{e.x} - s.x) / length, uy = (double{e.y} - s.y) / length;
    const auto at = [&](double along) { return ScreenPoint{float(s.x + ux * along), float(s.y + uy * along)}; };
    // The piece lies within the grown screen, so the count of dashes is bounded by its size.
    for (double start = offset; start < length; start += period)
      out.push_back({at(start), at(std::min(length, start + dash))});
  }
  return out;
}

void paint_highlight(ImDrawList& draw, const CanvasTransform& view, const render::DisplayList& list, Rgba colour,
                     const HighlightStyle& style) {
  std::vector<std::size_t> all(list.primitives.size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
  paint_primitive_highlight(draw, view, list, all, colour, style.width, style.dashed);
}

void paint_pick_highlight(ImDrawList& draw, const CanvasTransform& view, const render::DisplayList& list, Rgba colour,
                          const HighlightStyle& style) {
  // Only plain fills are washed; a mask is outlined like a stroke, so it follows the style.
  std::vector<std::size_t> fills, others;
  for (std::size_t i = 0; i < list.primitives.size(); ++i)
    (list.primitives[i].kind == render::PrimitiveKind::Fill ? fills : others).push_back(i);
  paint_primitive_highlight(draw, view, list, fills, colour, style.width, false);
  paint_primitive_highlight(draw, view, list, others, colour, style.width, style.dashed);
}

void paint_primitive_highlight(ImDrawList& draw, const CanvasTransform& view, const render::DisplayList& list,
                               std::span<const std::size_t> primitives, Rgba colour, float width, bool dashed) {
  const gpu::ViewTransform v = view_of(view);
  const gpu::PixelRect rect = rect_of(view);
  auto screen = [&](geom::Vec2 p) { return world_to_screen(view, p.x, p.y); };
  // A large selection is mostly off screen: its strokes and fills are dropped by their box
  // and cut to the view, grown so that what lies just outside still reaches over the edge.
  render::Rect shown = visible_world_rect(view);
  if (const double grow = kClipGrow / view.scale; std::isfinite(grow) && grow > 0) {
    shown.min_x -= grow;
    shown.min_y -= grow;
    shown.max_x += grow;
    shown.max_y += grow;
  }
  auto off_screen = [&](std::span<const geom::Vec2> pts) {
    geom::Extents box;
    for (geom::Vec2 q : pts) box.add(q);
    return box.is_empty() || box.max.x < shown.min_x || box.min.x > shown.max_x || box.max.y < shown.min_y ||
           box.min.y > shown.max_y;
  };
  // Half strength: every byte of the colour, alpha included, halved and rounded half up.
  const auto half = [](std::uint8_t c) { return std::uint8_t((c + 1) / 2); };
  const Rgba wash{half(colour.r), half(colour.g), half(colour.b), half(colour.a)};
  // Strokes are cut to the view, their dashes running on across what the cut leaves out.
  std::vector<ScreenRun> runs;
  std::vector<ImVec2> washed;  // the fills' triangles, three corners each
  auto stroke = [&](std::span<const geom::Vec2> pts) {
    const std::size_t n = view_polyline_runs(view, shown, pts, runs);
    for (std::size_t i = 0; i < n; ++i) push_run_shapes(draw, dashed, width, colour, runs[i]);
  };
  for (std::size_t index : primitives) {
    if (index >= list.primitives.size()) continue;
    const render::DisplayPrimitive& p = list.primitives[index];
    const auto& src = render::uses_fill_vertices(p.kind) ? list.fill_vertices : list.vertices;
    if (std::uint64_t{p.first} + p.count > src.size()) continue;
    const std::span<const geom::Vec2> pts(src.data() + p.first, p.count);
    if (p.kind != render::PrimitiveKind::Xline && p.kind != render::PrimitiveKind::Ray &&
        p.kind != render::PrimitiveKind::Point && off_screen(pts))
      continue;
    switch (p.kind) {
      case render::PrimitiveKind::Xline:
      case render::PrimitiveKind::Ray:
        if (pts.size() >= 2)
          if (const auto run = infinite_line_run(
                  rect, gpu::infinite_line_segment(v, rect, pts[0], pts[1], p.kind == render::PrimitiveKind::Ray)))
            push_run_shapes(draw, dashed, width, colour, *run);
        break;
      case render::PrimitiveKind::Stroke: stroke(pts); break;
      case render::PrimitiveKind::Point:
        // A ring of its own size, whatever the stroke: a point has no width to follow.
        if (!pts.empty()) {
          const ScreenPoint s = screen(pts[0]);
          draw.AddCircle({s.x, s.y}, 3.0f, packed(colour), 0, 1.0f);
        }
        break;
      case render::PrimitiveKind::Fill:
      case render::PrimitiveKind::Mask:
        // A wash at half strength leaves the fill itself readable; a mask has nothing to
        // show through, and a dashed highlight marks only edges: both are outlined.
        if (dashed || p.kind == render::PrimitiveKind::Mask) {
          // Each chain is drawn as it comes: a closed loop already ends on its first point.
          for (const std::vector<geom::Vec2>& chain : render::fill_outline_loops(pts)) stroke(chain);
        } else {
          for (std::size_t t = 0; t + 3 <= pts.size(); t += 3)
            for (std::size_t k = t; k < t + 3; ++k) {
              const ScreenPoint q = screen(pts[k]);
              washed.push_back({q.x, q.y});
            }
        }
        break;
    }
  }
  // All washes go in one mesh over everything else: triangles of one fill that meet do
  // not double their wash along the shared edge, and no stroke covers a wash.
  const ImU32 wash_colour = packed(wash);
  const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
  // Each reserve may start a new vertex offset, so 16-bit indices stay in range.
  constexpr std::size_t kChunk = 3 * 8192;
  for (std::size_t from = 0; from < washed.size(); from += kChunk) {
    const int n = int(std::min(kChunk, washed.size() - from));
    draw.PrimReserve(n, n);
    for (int i = 0; i < n; ++i) {
      draw.PrimWriteIdx(ImDrawIdx(draw._VtxCurrentIdx));
      draw.PrimWriteVtx(washed[from + std::size_t(i)], uv, wash_colour);
    }
  }
}

}  // namespace quodra::ui
