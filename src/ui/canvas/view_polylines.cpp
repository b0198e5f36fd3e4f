// Clipped view polylines and their solid or dashed strokes.
#include "ui/canvas/view_polylines.h"

#include <imgui.h>

#include <cmath>

#include "ui/canvas/frame_paint.h"
#include "ui/look/paint_helpers.h"

namespace quodra::ui {

namespace {

bool finite_point(geom::Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The part of the segment a..b inside the rectangle (Liang-Barsky over 0..1), as its
// start and end parameters; none when nothing of it is inside.
std::optional<std::pair<double, double>> clip_segment(geom::Vec2 a, geom::Vec2 b, const render::Rect& r) {
  double t0 = 0, t1 = 1;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - r.min_x, r.max_x - a.x, a.y - r.min_y, r.max_y - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return std::nullopt;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      if (t > t1) return std::nullopt;
      if (t > t0) t0 = t;
    } else {
      if (t < t0) return std::nullopt;
      if (t < t1) t1 = t;
    }
  }
  return std::pair{t0, t1};
}

}  // namespace

std::vector<ScreenRun> view_polyline_runs(const CanvasTransform& view, const render::Rect& clip,
                                          std::span<const geom::Vec2> points) {
  std::vector<ScreenRun> runs;
  if (points.size() < 2) return runs;
  const bool shows = clip.max_x >= clip.min_x && clip.max_y >= clip.min_y;
  auto screen = [&](geom::Vec2 p) { return world_to_screen(view, p.x, p.y); };
  double along = 0;       // drawing units from the polyline's start to the segment's start
  bool continues = false;  // the open run ends exactly at this segment's start
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const geom::Vec2 a = points[i], b = points[i + 1];
    if (shows && finite_point(a) && finite_point(b)) {
      if (const auto cut = clip_segment(a, b, clip)) {
        const geom::Vec2 from = cut->first == 0 ? a : geom::Vec2{a.x + (b.x - a.x) * cut->first, a.y + (b.y - a.y) * cut->first};
        const geom::Vec2 to = cut->second == 1 ? b : geom::Vec2{a.x + (b.x - a.x) * cut->second, a.y + (b.y - a.y) * cut->second};
        if (!runs.empty() && continues && from == a) {
          runs.back().points.push_back(screen(to));
        } else {
          const double start = (along + std::hypot(from.x - a.x, from.y - a.y)) * view.scale;
          runs.push_back({{screen(from), screen(to)}, float(start)});
        }
        continues = to == b;
      } else {
        continues = false;
      }
    } else {
      continues = false;
    }
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (std::isfinite(length)) along += length;
  }
  return runs;
}

void push_run_shapes(ImDrawList& draw, bool dashed, float width, Rgba colour, const ScreenRun& run) {
  if (run.points.size() < 2 || !(width > 0) || colour.a == 0) return;
  if (dashed) {
    paint_dashed(draw, run.points, false, colour, width, kRunDashOn, kRunDashOff, run.start);
    return;
  }
  std::vector<ImVec2> v;
  v.reserve(run.points.size());
  for (ScreenPoint p : run.points) v.push_back({p.x, p.y});
  draw.AddPolyline(v.data(), int(v.size()), packed(colour), ImDrawFlags_None, width);
}

}  // namespace quodra::ui
