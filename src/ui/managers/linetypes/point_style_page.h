// The Point Style page: twenty drawn tiles, one per point display mode, the point size
// and whether it is relative to the screen or in drawing units. Every change is a
// `ddptype` command its host runs after the frame.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "ui/look/theme.h"
#include "ui/shell/page_command.h"

namespace quodra::doc {
struct Drawing;
}

namespace quodra::ui {

struct AppState;
struct UiState;

/// The modes of the tiles in display order, five to a row: the low three bits choose the
/// symbol, 32 adds a circle and 64 a square.
inline constexpr std::array<std::int64_t, 20> kPointModeTiles = {0,  1,  2,  3,  4,  32, 33, 34, 35, 36,
                                                                 64, 65, 66, 67, 68, 96, 97, 98, 99, 100};

struct PointStylePage {
  std::int64_t pdmode = 0;
  double size = 5;        ///< |PDSIZE|, or 5 when PDSIZE is 0
  bool relative = true;   ///< PDSIZE is 0 or negative: a percentage of the screen
  Rgba tile, tile_hovered, tile_current, symbol;
};

/// The page of the drawing's PDMODE and PDSIZE.
PointStylePage prepare_point_style_page(const doc::Drawing& drawing);

/// `ddptype` {"pdmode": mode, "pdsize": size, negated when relative, null when not finite}.
PageCommand point_style_request(std::int64_t pdmode, double size, bool relative);

/// A stroke of a tile's symbol around its centre, in points with y downwards.
struct TileStroke {
  enum class Kind { Dot, Line, Circle, Square };
  Kind kind;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  ///< a line's ends; a dot's or circle's centre and radius in x1
};
/// The strokes of a mode's symbol about (cx, cy): the base symbol, then the circle, then
/// the square.
std::vector<TileStroke> point_tile_strokes(std::int64_t mode, float cx, float cy);

void point_style_tiles(AppState& app, const PointStylePage& page, PageCommandSlot& slot);
void point_size_row(AppState& app, const PointStylePage& page, PageCommandSlot& slot);
void point_style_page(AppState& app, const PointStylePage& page, PageCommandSlot& slot);

/// The dialog "ptype".
void show_point_style_page(AppState& app, UiState& ui, bool& keep_open);

}  // namespace quodra::ui
