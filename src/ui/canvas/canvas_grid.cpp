/*
 * Turns the grid settings and the view transform into coloured screen segments and paints them.
 * canvas_grid_lines finds the visible part of the drawing and hands it to the orthogonal or
 * isometric generator, which coarsens the spacing and emits its lines through a GridSink. The axes
 * come last, so they are painted over grid lines at the same place. draw_canvas_grid recomputes
 * the lines on each call; nothing is kept between frames.
 */
#include "ui/canvas/canvas_grid.h"

#include <imgui.h>

#include <cmath>
#include <tuple>

#include "base/number_syntax.h"
#include "engine/session/session.h"
#include "engine/snap/iso_grid_lines.h"
#include "engine/snap/ortho_grid.h"
#include "engine/state/settings.h"
#include "ui/gpu/canvas_view.h"
#include "ui/look/paint_helpers.h"

namespace quodra::ui {

namespace {

// Holds references to the view and the output list, so it must not outlive the call that made it.
struct GridSink {
  const CanvasTransform& view;
  bool upright;  // no twist: lines run the full height or width of the rectangle
  std::vector<GridLine>& out;

  void world(double ax, double ay, double bx, double by, std::uint8_t colour) {
    out.push_back({world_to_screen(view, ax, ay), world_to_screen(view, bx, by), colour});
  }
  void vertical(double x, double y0, double y1, std::uint8_t colour) {
    // An upright line ignores y0 and y1 and takes the canvas edges. Both ends share one sx, and
    // draw_canvas_grid relies on that exact equality to choose its pixel-column branch.
    if (!upright) return world(x, y0, x, y1, colour);
    const float sx = world_to_screen(view, x, 0).x;
    out.push_back({{sx, view.min_y}, {sx, view.max_y}, colour});
  }
  void horizontal(double y, double x0, double x1, std::uint8_t colour) {
    if (!upright) return world(x0, y, x1, y, colour);
    const float sy = world_to_screen(view, 0, y).y;
    out.push_back({{view.min_x, sy}, {view.max_x, sy}, colour});
  }
};

// The first and last line index of a spacing over [lo, hi], saturated; none when more
// than the limit would be needed.
bool grid_index_range(double lo, double hi, double spacing, std::int64_t& first, std::int64_t& last) {
  // Rounds outwards so the view is covered: -3 to 12 at spacing 5 gives indices -1 to 3, whose
  // outer lines may fall outside the view.
  first = base::real_to_int_saturating(std::floor(lo / spacing));
  last = base::real_to_int_saturating(std::ceil(hi / spacing));
  std::int64_t count = 0;
  // The difference is one less than the number of lines, so exactly kGridMaxLines still pass.
  // Saturated ends can be too far apart for 64 bits; the overflow check rejects them too.
  return !__builtin_sub_overflow(last, first, &count) && count < kGridMaxLines;
}

void orthogonal_grid(const CanvasGridSettings& g, const render::Rect& v, double scale, GridSink& sink) {
  const double base = g.gridunit.x == 0.0 ? g.snapunit.x : g.gridunit.x;
  const double s = coarsened_grid_spacing(base, scale, 1.0);
  std::int64_t i0 = 0, i1 = 0, j0 = 0, j1 = 0;
  // If either direction is too dense, neither is drawn.
  if (!grid_index_range(v.min_x, v.max_x, s, i0, i1) || !grid_index_range(v.min_y, v.max_y, s, j0, j1)) return;
  const double every = double(g.gridmajor == 0 ? 1 : g.gridmajor) * s;
  auto colour = [&](double c) {
    // Measures the distance to the nearest multiple of the major spacing, with a tolerance for
    // rounding. With s = 5 and gridmajor = 5, every is 25: c = 50 gives q = 2, a major line, and c
    // = 55 gives 2.2, a minor one.
    const double q = c / every;
    return std::abs(q - std::round(q)) <= 1e-6 ? grid_colour::kMajor : grid_colour::kMinor;
  };
  for (std::int64_t i = i0; i <= i1; ++i) sink.vertical(double(i) * s, v.min_y, v.max_y, colour(double(i) * s));
  for (std::int64_t j = j0; j <= j1; ++j) sink.horizontal(double(j) * s, v.min_x, v.max_x, colour(double(j) * s));
}

void isometric_grid(const CanvasGridSettings& g, const render::Rect& v, double scale, GridSink& sink) {
  // The smaller factor coarsens sooner: spacing 1 at scale 8 counts as 6.9 points and becomes 5,
  // where the orthogonal grid keeps 1.
  const double s = coarsened_grid_spacing(g.gridunit.y, scale, 0.866);
  for (const engine::IsoGridSegment& l : engine::isometric_grid_lines(s, {v.min_x, v.min_y, v.max_x, v.max_y},
                                                                     g.snap_base.x, g.snap_base.y, g.snap_angle,
                                                                     g.gridmajor))
    sink.world(l.start_x, l.start_y, l.end_x, l.end_y, l.major ? grid_colour::kMajor : grid_colour::kMinor);
}

}  // namespace

CanvasGridSettings canvas_grid_settings(const engine::Session& session) {
  const engine::Settings s = engine::drafting_grid_settings(session);
  // Positional initialisation: the values must follow the member order of CanvasGridSettings. Base
  // and angle stay zero when there is no current drawing.
  CanvasGridSettings g{s.gridmode, s.isodraft, s.gridunit, s.snapunit, s.gridmajor, {0, 0}, 0};
  if (const engine::DocumentSlot* slot = session.current_document(); slot && slot->drawing)
    std::tie(g.snap_base, g.snap_angle) = engine::snap_base_angle(*slot->drawing);
  return g;
}

double coarsened_grid_spacing(double base, double scale, double factor) {
  double s = std::fmax(base, 1e-12);  // NaN gives the floor too
  // Base 1 at scale 0.1 goes through 5 and 25 to 125, which is 12.5 points. The cap ends the loop
  // when the scale is zero and the product can never reach 8.
  for (int i = 0; i < 40 && factor * s * scale < 8.0; ++i) s *= 5;
  return s;
}

std::vector<GridLine> canvas_grid_lines(const CanvasGridSettings& grid, const CanvasTransform& view) {
  std::vector<GridLine> out;
  const bool upright = !std::isfinite(view.twist) || view.twist == 0.0;
  GridSink sink{view, upright, out};
  const render::Rect v = visible_world_rect(view);
  if (grid.gridmode) (grid.isodraft ? isometric_grid : orthogonal_grid)(grid, v, view.scale, sink);
  if (v.min_y <= 0 && 0 <= v.max_y) sink.horizontal(0, v.min_x, v.max_x, grid_colour::kXAxis);
  if (v.min_x <= 0 && 0 <= v.max_x) sink.vertical(0, v.min_y, v.max_y, grid_colour::kYAxis);
  return out;
}

void draw_canvas_grid(ImDrawList& draw, const CanvasGridSettings& grid, const CanvasTransform& view,
                      const Palette& palette) {
  // Upright lines fill exactly the column or row of pixels they run through; slanted
  // ones go without the antialiasing fringe, which such faint lines do not need and a
  // software rasteriser pays for.
  const ImDrawListFlags flags = draw.Flags;
  // The draw list is shared with other painting, so the flags are changed only for these lines and
  // put back at the end.
  draw.Flags &= ~(ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedLinesUseTex);
  for (const GridLine& l : canvas_grid_lines(grid, view)) {
    const ImU32 colour = packed(palette[l.colour]);
    if (l.a.x == l.b.x) {
      // Snaps to whole pixels: x = 12.7 fills the column from 12 to 13. A line mapped from the
      // drawing may run either way, so fmin and fmax order its ends.
      const float x = std::floor(l.a.x);
      draw.AddRectFilled({x, std::fmin(l.a.y, l.b.y)}, {x + 1, std::fmax(l.a.y, l.b.y)}, colour);
    } else if (l.a.y == l.b.y) {
      const float y = std::floor(l.a.y);
      draw.AddRectFilled({std::fmin(l.a.x, l.b.x), y}, {std::fmax(l.a.x, l.b.x), y + 1}, colour);
    } else {
      gpu::add_window_line(draw, {l.a.x, l.a.y}, {l.b.x, l.b.y}, colour, 1.0f);
    }
  }
  draw.Flags = flags;
}

}  // namespace quodra::ui
