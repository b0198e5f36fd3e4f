// The tiled viewports of model space on the canvas: where each tile lies on screen,
// which tile a point falls in, and the tiles that are not current, painted with their
// own views from the canvas's display list.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "ui/canvas/canvas_view.h"
#include "ui/look/theme.h"

struct ImDrawList;

namespace quodra::engine {
struct Session;
struct TiledViewport;
}  // namespace quodra::engine

namespace quodra::ui {

struct CanvasState;
struct CanvasGridSettings;

/// A tile on screen: its rectangle in UI points (whole points, so neighbours share
/// their edge) and the view it shows.
struct CanvasTile {
  float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  double center_x = 0, center_y = 0, height = 1;
  bool current = false;
  friend bool operator==(const CanvasTile&, const CanvasTile&) = default;
};

/// The live tiles laid out in the canvas region (x, y, width, height in UI points).
std::vector<CanvasTile> lay_out_tiles(std::span<const engine::TiledViewport> tiles, float x, float y, float width,
                                      float height);
/// The session's live tiles in the region; empty when model space shows one view.
std::vector<CanvasTile> canvas_tiles(const engine::Session& session, float x, float y, float width, float height);
/// The tile holding the point (edges included; the first in tile order on a shared
/// edge); none outside every tile.
std::optional<std::size_t> tile_at(std::span<const CanvasTile> tiles, ScreenPoint at);
/// The tile's view as a canvas transform.
CanvasTransform tile_transform(const CanvasTile& tile, double twist);
/// The drawing rectangles the tiles that are not current show (at least 1 point wide
/// and high), with their drawing units per point.
struct TileRegion {
  render::Rect shown;
  double units_per_point = 1;
};
std::vector<TileRegion> other_tile_regions(std::span<const CanvasTile> tiles, double twist);

/// The frame of a tile: the rectangle its stroke runs along (the tile grown by half the
/// stroke), the stroke width and the theme palette entry.
struct TileFrame {
  float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  float width = 1;
  std::size_t colour = 0;
  friend bool operator==(const TileFrame&, const TileFrame&) = default;
};
/// The frames of all tiles in list order: 2 points in the accent colour round the
/// current one, 1 point in the other-tile colour round the rest, each outside its tile.
std::vector<TileFrame> tile_frames(std::span<const CanvasTile> tiles);

/// Paints every tile that is not current (at least 1 point wide and high) with its own
/// view: background, grid and axes, the canvas's display list and the caption; then
/// frames every tile (`tile_frames`).
void paint_other_tiled_viewports(CanvasState& cs, ImDrawList& draw, std::span<const CanvasTile> tiles, double twist,
                                 const Palette& palette, bool show_lineweights, const CanvasGridSettings& grid);

}  // namespace quodra::ui
