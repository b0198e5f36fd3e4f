/*
 * Turns the session's tiled viewports, whose corners are fractions of the canvas, into screen
 * rectangles with a cleaned-up view, and paints those that are not current. The layout comes
 * first: hit testing, regions, frames and painting all take the resulting tile list and keep no
 * state of their own. A tile becomes a canvas transform before anything is drawn in it, so the
 * regions reported for the other tiles match what the painting pass shows. The current tile gets a
 * frame here but no picture.
 */
#include "ui/canvas/canvas_tiles.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "engine/cmd/view/vports.h"
#include "ui/canvas/canvas.h"
#include "ui/canvas/canvas_grid.h"
#include "ui/canvas/canvas_marks.h"
#include "ui/gpu/display_list_paint.h"
#include "ui/look/paint_helpers.h"

namespace quodra::ui {

namespace {

constexpr std::size_t kOtherTileFrame = 14;

// A NaN side fails both comparisons, so a tile with a broken corner is skipped and never reaches
// the painters.
bool paintable(const CanvasTile& t) { return t.max_x - t.min_x >= 1.0f && t.max_y - t.min_y >= 1.0f; }

}  // namespace

std::vector<CanvasTile> lay_out_tiles(std::span<const engine::TiledViewport> tiles, float x, float y, float width,
                                      float height) {
  std::vector<CanvasTile> out;
  out.reserve(tiles.size());
  // Corners are fractions with y up; the screen runs down.
  auto at_x = [&](double f) { return std::round(x + float(std::clamp(f, 0.0, 1.0)) * width); };
  auto at_y = [&](double f) { return std::round(y + float(1.0 - std::clamp(f, 0.0, 1.0)) * height); };
  for (const engine::TiledViewport& v : tiles) {
    CanvasTile t;
    t.min_x = at_x(v.lower_left.x), t.max_x = at_x(v.upper_right.x);
    // The flip in y makes the upper right corner the top of the tile, hence the smaller screen
    // value.
    t.min_y = at_y(v.upper_right.y), t.max_y = at_y(v.lower_left.y);
    // The negated test also catches NaN, which std::clamp lets through; reversed or NaN corners
    // collapse to an empty tile.
    if (!(t.min_x <= t.max_x)) t.max_x = t.min_x;
    if (!(t.min_y <= t.max_y)) t.max_y = t.min_y;
    t.center_x = std::isfinite(v.center.x) ? v.center.x : 0.0;
    t.center_y = std::isfinite(v.center.y) ? v.center.y : 0.0;
    // A height of 1e-300 becomes 1, since the scale divides by it.
    t.height = std::isfinite(v.height) && v.height > 1e-12 ? v.height : 1.0;
    t.current = v.current;
    out.push_back(t);
  }
  return out;
}

std::vector<CanvasTile> canvas_tiles(const engine::Session& session, float x, float y, float width, float height) {
  const std::vector<engine::TiledViewport> live = engine::active_vports(session);
  return lay_out_tiles(live, x, y, width, height);
}

std::optional<std::size_t> tile_at(std::span<const CanvasTile> tiles, ScreenPoint at) {
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    const CanvasTile& t = tiles[i];
    if (at.x >= t.min_x && at.x <= t.max_x && at.y >= t.min_y && at.y <= t.max_y) return i;
  }
  return std::nullopt;
}

CanvasTransform tile_transform(const CanvasTile& tile, double twist) {
  CanvasTransform t;
  t.min_x = tile.min_x, t.min_y = tile.min_y, t.max_x = tile.max_x, t.max_y = tile.max_y;
  t.center_x = tile.center_x, t.center_y = tile.center_y;
  // Points per drawing unit: a tile 100 points high showing 5 units gives 20. Both floors keep the
  // scale positive and finite for an empty tile.
  t.scale = std::fmax(double(tile.max_y - tile.min_y), 1.0) / std::fmax(tile.height, 1e-12);
  t.twist = std::isfinite(twist) ? twist : 0.0;
  return t;
}

std::vector<TileRegion> other_tile_regions(std::span<const CanvasTile> tiles, double twist) {
  std::vector<TileRegion> out;
  for (const CanvasTile& tile : tiles)
    if (!tile.current && paintable(tile)) {
      const CanvasTransform t = tile_transform(tile, twist);
      out.push_back({visible_world_rect(t), 1.0 / t.scale});
    }
  return out;
}

std::vector<TileFrame> tile_frames(std::span<const CanvasTile> tiles) {
  std::vector<TileFrame> out;
  out.reserve(tiles.size());
  // Every tile is framed, also one too small to show anything, with the stroke wholly
  // outside its rectangle so that none of the tile's own picture is covered.
  for (const CanvasTile& tile : tiles) {
    const float width = tile.current ? 2.0f : 1.0f, half = width / 2;
    out.push_back({tile.min_x - half, tile.min_y - half, tile.max_x + half, tile.max_y + half, width,
                   tile.current ? palette_index::kAccent : kOtherTileFrame});
  }
  return out;
}

void paint_other_tiled_viewports(CanvasState& cs, ImDrawList& draw, std::span<const CanvasTile> tiles, double twist,
                                 const Palette& palette, bool show_lineweights, const CanvasGridSettings& grid) {
  const Rgba background = palette[palette_index::kModelBackground];
  const gpu::Rgb under{background.r, background.g, background.b};
  std::uint32_t picture = 0;
  for (const CanvasTile& tile : tiles) {
    // Skipping must happen before the clip push, so that each push meets its pop.
    if (tile.current || !paintable(tile)) continue;
    // Numbers the painted tiles from 1 without gaps; skipped tiles take no number.
    ++picture;
    const CanvasTransform t = tile_transform(tile, twist);
    const gpu::ViewTransform view = view_of(t);
    const gpu::PixelRect rect = rect_of(t);
    draw.PushClipRect({t.min_x, t.min_y}, {t.max_x, t.max_y}, true);
    draw.AddRectFilled({t.min_x, t.min_y}, {t.max_x, t.max_y}, packed(background));
    draw_canvas_grid(draw, grid, t, palette);
    if (cs.display.list) {
      if (cs.gpu)
        cs.gpu->paint_tile(draw, *cs.display.list, view, rect, under, picture);
      else
        gpu::paint_display_list(draw, view, rect, *cs.display.list, under, show_lineweights, std::nullopt);
    }
    draw_view_label(draw, {t.min_x, t.min_y, t.max_x, t.max_y});
    draw.PopClipRect();
  }
  // Frames come after all pictures because each stroke lies over the neighbouring tile, whose
  // background would otherwise cover it.
  for (const TileFrame& f : tile_frames(tiles)) {
    // The painter strokes half a point inside the rectangle it is given.
    draw.AddRect({f.min_x - 0.5f, f.min_y - 0.5f}, {f.max_x + 0.5f, f.max_y + 0.5f}, packed(palette[f.colour]), 0.0f,
                 0, f.width);
  }
}

}  // namespace quodra::ui
