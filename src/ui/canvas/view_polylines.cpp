// Clipped view polylines and their solid or dashed strokes.
#include "ui/canvas/view_polylines.h"

#include <imgui.h>

#include <cmath>

#include "ui/canvas/frame_paint.h"
#include "ui/look/paint_helpers.h"

namespace quodra::ui {

namespace {

// The interface painter runs on the UI thread; its path buffer is reused across calls.
std::vector<ImVec2>& polyline_scratch() {
  thread_local std::vector<ImVec2> scratch;
  return scratch;
}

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
  const std::size_t n = view_polyline_runs(view, clip, points, runs);
  runs.resize(n);
  return runs;
}

std::size_t view_polyline_runs(const CanvasTransform& view, const render::Rect& clip, std::span<const geom::Vec2> points,
                               std::vector<ScreenRun>& runs) {
  std::size_t used = 0;
  if (points.size() < 2) return used;
  const bool shows = clip.max_x >= clip.min_x && clip.max_y >= clip.min_y;
  auto screen = [&](geom::Vec2 p) { return world_to_screen(view, p.x, p.y); };
  auto inside = [&](geom::Vec2 p) { return p.x >= clip.min_x && p.x <= clip.max_x && p.y >= clip.min_y && p.y <= clip.max_y; };
  // Runs are reused from earlier calls, their point buffers kept.
  auto open_run = [&](ScreenPoint a, ScreenPoint b, float start) {
    if (used == runs.size()) runs.emplace_back();
    ScreenRun& r = runs[used++];
    r.points.clear();
    r.points.push_back(a);
    r.points.push_back(b);
    r.start = start;
  };
  double along = 0;        // drawing units from the polyline's start to the segment's start
  bool continues = false;  // the open run ends exactly at this segment's start
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const geom::Vec2 a = points[i], b = points[i + 1];
    const double length = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
    if (shows && finite_point(a) && finite_point(b)) {
      std::optional<std::pair<double, double>> cut;
      if (inside(a) && inside(b)) cut = std::pair{0.0, 1.0};
      else cut = clip_segment(a, b, clip);
      if (cut) {
        const auto [t0, t1] = *cut;
        const geom::Vec2 from = t0 == 0 ? a : geom::Vec2{a.x + (b.x - a.x) * t0, a.y + (b.y - a.y) * t0};
        const geom::Vec2 to = t1 == 1 ? b : geom::Vec2{a.x + (b.x - a.x) * t1, a.y + (b.y - a.y) * t1};
        if (used > 0 && continues && from == a)
          runs[used - 1].points.push_back(screen(to));
        else
          open_run(screen(from), screen(to), float((along + length * t0) * view.scale));
        continues = to == b;
      } else {
        continues = false;
      }
    } else {
      continues = false;
    }
    if (std::isfinite(length)) along += length;
  }
  return used;
}

void push_run_shapes(ImDrawList& draw, bool dashed, float width, Rgba colour, const ScreenRun& run) {
  if (run.points.size() < 2 || !(width > 0) || colour.a == 0) return;
  if (dashed) {
    paint_dashed(draw, run.points, false, colour, width, kRunDashOn, kRunDashOff, run.start);
    return;
  }
  std::vector<ImVec2>& v = polyline_scratch();
  v.resize(run.points.size());
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = {run.points[i].x, run.points[i].y};
  draw.AddPolyline(v.data(), int(v.size()), packed(colour), ImDrawFlags_None, width);
}

}  // namespace quodra::ui
