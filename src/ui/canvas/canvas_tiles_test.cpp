// Tiles laid out on the canvas: whole-point edges shared by neighbours, screen y down,
// the tile under a point, and the regions the other tiles show.
#include <gtest/gtest.h>

#include "engine/cmd/view/vports.h"
#include "ui/canvas/canvas_tiles.h"

namespace quodra::ui {
namespace {

// The three tiles VPORTS makes by default: the right half current, two left quarters.
std::vector<engine::TiledViewport> three() {
  return {{{0.5, 0}, {1, 1}, {10, 10}, 20, true}, {{0, 0.5}, {0.5, 1}, {0, 0}, 5, false},
          {{0, 0}, {0.5, 0.5}, {100, -50}, 1e-300, false}};
}

TEST(CanvasTiles, LayOutInTheRegion) {
  const std::vector<CanvasTile> tiles = lay_out_tiles(three(), 10, 20, 301, 201);
  ASSERT_EQ(tiles.size(), 3u);
  // x 10..311, y 20..221: the right half, the upper left and lower left quarters.
  EXPECT_EQ(tiles[0], (CanvasTile{161, 20, 311, 221, 10, 10, 20, true}));
  EXPECT_EQ(tiles[1], (CanvasTile{10, 20, 161, 121, 0, 0, 5, false}));
  EXPECT_EQ(tiles[2], (CanvasTile{10, 121, 161, 221, 100, -50, 1, false}));  // a height too small for a view
  struct Case {
    ScreenPoint at;
    std::optional<std::size_t> tile;
  };
  for (const Case& c : {Case{{200, 100}, 0}, {{20, 30}, 1}, {{20, 200}, 2}, {{161, 100}, 0}, {{100, 121}, 1},
                        {{5, 100}, std::nullopt}, {{200, 230}, std::nullopt}})
    EXPECT_EQ(tile_at(tiles, c.at), c.tile) << c.at.x << "," << c.at.y;
}

TEST(CanvasTiles, RegionsOfTheOtherTiles) {
  std::vector<CanvasTile> tiles = lay_out_tiles(three(), 0, 0, 400, 200);
  tiles[2].max_x = tiles[2].min_x + 0.5f;  // too narrow to paint
  const std::vector<TileRegion> regions = other_tile_regions(tiles, 0);
  ASSERT_EQ(regions.size(), 1u);
  // The upper left tile: 200 × 100 points showing 5 units of height around (0, 0).
  EXPECT_DOUBLE_EQ(regions[0].units_per_point, 0.05);
  EXPECT_DOUBLE_EQ(regions[0].shown.min_x, -5);
  EXPECT_DOUBLE_EQ(regions[0].shown.max_y, 2.5);
}

TEST(CanvasTiles, EveryTileIsFramedOutsideItInListOrder) {
  std::vector<CanvasTile> tiles = lay_out_tiles(three(), 0, 0, 400, 200);
  tiles[2].max_y = tiles[2].min_y + 0.5f;  // too low to paint, framed all the same
  EXPECT_EQ(tile_frames(tiles), (std::vector<TileFrame>{{199, -1, 401, 201, 2, palette_index::kAccent},
                                                        {-0.5f, -0.5f, 200.5f, 100.5f, 1, 14},
                                                        {-0.5f, 99.5f, 200.5f, 101, 1, 14}}));
  const std::vector<CanvasTile> only_current{tiles[0]};
  EXPECT_EQ(tile_frames(only_current).size(), 1u);
}

}  // namespace
}  // namespace quodra::ui
