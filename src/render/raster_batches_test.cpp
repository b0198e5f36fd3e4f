// Batching of raster paints: operations move back into an earlier batch of their style
// only where no other colour drawn in between overlaps them, and the picture keeps the
// stacking of colours of the draw order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "render/raster_batches.h"
#include "render/raster_output.h"

namespace quodra::render {
namespace {

constexpr std::uint32_t kRed = 0xFF0000FFu, kBlue = 0x0000FFFFu, kGreen = 0x00FF00FFu;

PaintKey round_stroke(std::uint32_t rgba) { return {rgba, 1.0f, PaintKey::Shape::RoundStroke}; }

TEST(PaintBatcher, JoinsUnlessAnotherColourOverlapsInBetween) {
  PaintBatcher b(200, 100);
  auto place = [&](std::uint32_t rgba, double x0, double y0, double x1, double y1, bool thin = true) {
    b.touch_box(x0, y0, x1, y1);
    return b.place(round_stroke(rgba), thin);
  };
  EXPECT_EQ(place(kRed, 0, 0, 10, 10), 0u);
  EXPECT_EQ(place(kBlue, 50, 0, 60, 10), 1u);
  EXPECT_EQ(place(kRed, 100, 50, 110, 60), 0u);  // away from the blue: back into the first red
  EXPECT_EQ(place(kRed, 52, 2, 58, 8), 2u);      // on the blue: stays above it
  EXPECT_EQ(place(kBlue, 150, 80, 160, 90), 1u);
  EXPECT_EQ(place(kRed, 300, 300, 310, 310), std::nullopt);  // outside the image
  EXPECT_EQ(b.batch_count(), 3u);
  b.close_batch(round_stroke(kRed));
  EXPECT_EQ(place(kRed, 100, 10, 110, 20), 3u);  // a closed batch takes nothing more
  EXPECT_EQ(place(kRed, 150, 0, 160, 5), 3u);    // and the new one takes what follows

  // A translucent paint joins only where it overlaps nothing of its batch or later.
  PaintBatcher t(200, 100);
  const PaintKey glass{0xFF000080u, 4.0f, PaintKey::Shape::RoundStroke};
  t.touch_box(0, 0, 10, 10);
  EXPECT_EQ(t.place(glass, false), 0u);
  t.touch_box(50, 50, 60, 60);
  EXPECT_EQ(t.place(glass, false), 0u);
  t.touch_box(5, 5, 12, 12);
  EXPECT_EQ(t.place(glass, false), 1u);
}

// For random paints, whenever two of different colours overlap, the later one ends in
// a later batch; so the batches paint every overlap in the order of the draw list.
TEST(PaintBatcher, KeepsTheStackingOfOverlappingColours) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> pos(-20, 520), size(0, 40);
  const std::uint32_t colours[] = {kRed, kBlue, kGreen};
  struct Op { double x0, y0, x1, y1; std::uint32_t rgba; std::optional<std::size_t> batch; };
  std::vector<Op> ops;
  PaintBatcher b(500, 400);
  for (int i = 0; i < 3000; ++i) {
    Op op{pos(rng), pos(rng), 0, 0, colours[rng() % 3], {}};
    op.x1 = op.x0 + size(rng), op.y1 = op.y0 + size(rng);
    b.touch_box(op.x0, op.y0, op.x1, op.y1);
    op.batch = b.place(round_stroke(op.rgba), true);
    ops.push_back(op);
  }
  EXPECT_LT(b.batch_count(), ops.size() / 4);  // batching does happen
  auto inside = [](const Op& o) { return o.x1 >= 0 && o.y1 >= 0 && o.x0 <= 500 && o.y0 <= 400; };
  for (std::size_t i = 0; i < ops.size(); ++i) {
    ASSERT_EQ(ops[i].batch.has_value(), inside(ops[i])) << i;
    for (std::size_t k = i + 1; k < ops.size(); ++k) {
      const Op &a = ops[i], &c = ops[k];
      if (!a.batch || !c.batch || a.rgba == c.rgba) continue;
      const bool overlap = a.x0 <= c.x1 && c.x0 <= a.x1 && a.y0 <= c.y1 && c.y0 <= a.y1;
      if (overlap) {
        ASSERT_LT(*a.batch, *c.batch) << i << " then " << k;
      }
    }
  }
}

// Placing a box by its tiles worked out first gives the batches of touching it: runs of
// boxes inside the last one (the repeat shortcut), translucent paints, closed batches,
// tiles already touched, boxes off the image and NaN corners included.
TEST(PaintBatcher, PlacingByTilesIsPlacingByBox) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> pos(-40, 540), size(0, 30), nudge(-3, 3);
  const PaintKey keys[] = {{kRed, 0, PaintKey::Shape::Glyph},
                           {kBlue, 0, PaintKey::Shape::Glyph},
                           {0x00FF0080u, 0, PaintKey::Shape::Glyph},
                           round_stroke(kGreen)};
  PaintBatcher by_box(500, 400), by_tiles(500, 400);
  double x0 = 0, y0 = 0, x1 = 10, y1 = 10;
  const PaintKey* key = &keys[0];
  for (int i = 0; i < 20000; ++i) {
    const unsigned roll = rng() % 16;
    if (roll < 9) {  // inside or around the last box, often of the last key
      const double cx = x0 + nudge(rng), cy = y0 + nudge(rng);
      x1 = cx + (x1 - x0) * 0.8, y1 = cy + (y1 - y0) * 0.8, x0 = cx, y0 = cy;
    } else {
      x0 = pos(rng), y0 = pos(rng), x1 = x0 + size(rng), y1 = y0 + size(rng);
    }
    if (roll == 15) x0 = std::numeric_limits<double>::quiet_NaN();
    if (roll % 4 == 0) key = &keys[rng() % 4];
    if (rng() % 64 == 0) {
      by_box.close_batch(*key);
      by_tiles.close_batch(*key);
    }
    const bool thin = rng() % 2;
    if (rng() % 32 == 0) {  // other tiles already touched for the same operation
      by_box.touch_segment(250, 0, 250, 400, 2);
      by_tiles.touch_segment(250, 0, 250, 400, 2);
    }
    by_box.touch_box(x0, y0, x1, y1);
    const auto want = by_box.place(*key, thin);
    ASSERT_EQ(by_tiles.place_tiles(by_tiles.tiles_of_box(x0, y0, x1, y1), *key, thin), want) << i;
  }
  EXPECT_EQ(by_tiles.batch_count(), by_box.batch_count());
}

// A polyline's footprint is the union of the tiles of its segments' boxes, each tile
// once: curves of short steps (the runs that stay inside the tiles touched last), long
// jumps, dots and points off the image are mixed here, several polylines to a set.
TEST(TileSet, PolylineTouchesTheTilesOfEverySegment) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> pos(-60, 560), step(-4, 4), reach(0.5, 6);
  const PaintBatcher grid(500, 400);
  TileSet set(500, 400);
  std::vector<std::uint32_t> want;
  for (int i = 0; i < 3000; ++i) {
    std::vector<PixelPoint> line(1 + rng() % 40);
    double x = pos(rng), y = pos(rng);
    for (PixelPoint& q : line) {
      if (rng() % 16 == 0) x = pos(rng), y = pos(rng);
      else x += step(rng), y += step(rng);
      q = {static_cast<float>(x), static_cast<float>(y)};
    }
    const double r = reach(rng);
    set.touch_polyline(line, r);
    // A long segment counts in pieces of at most a tile.
    for (std::size_t k = line.size() > 1 ? 1 : 0; k < line.size(); ++k) {
      const PixelPoint a = line[k == 0 ? 0 : k - 1], b = line[k];
      const double len = std::hypot(b.x - a.x, b.y - a.y);
      const int pieces = len <= 16 ? 1 : static_cast<int>(std::ceil(len / 16));
      for (int j = 1; j <= pieces; ++j) {
        const double f0 = double(j - 1) / pieces, f1 = double(j) / pieces;
        const double x0 = a.x + (b.x - a.x) * f0, y0 = a.y + (b.y - a.y) * f0;
        const double x1 = a.x + (b.x - a.x) * f1, y1 = a.y + (b.y - a.y) * f1;
        const TileRect t = grid.tiles_of_box(std::min(x0, x1) - r, std::min(y0, y1) - r, std::max(x0, x1) + r,
                                             std::max(y0, y1) + r);
        for (std::uint32_t row = t.r0; row <= t.r1 && !t.empty(); ++row)
          for (std::uint32_t c = t.c0; c <= t.c1; ++c) want.push_back(row * 32 + c);  // 32 columns
      }
    }
    if (rng() % 3 > 0) continue;  // more polylines to the same set
    std::sort(want.begin(), want.end());
    want.erase(std::unique(want.begin(), want.end()), want.end());
    std::vector<std::uint32_t> got(set.tiles().begin(), set.tiles().end());
    std::sort(got.begin(), got.end());
    ASSERT_EQ(got, want) << i;  // sorted tiles() equal to the distinct ones: none repeated
    set.clear();
    want.clear();
  }
}

// A run placed at once gives the batches of placing its operations one by one, closing
// a batch once it is full, and leaves the tiles so that what follows lands alike: runs
// that start on an open batch or none, that meet other colours, fill batches, miss the
// image, or are translucent.
TEST(PaintBatcher, RunPlacedAtOnceIsPlacedOneByOne) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> pos(-40, 540), size(0, 40);
  const PaintKey glyph_keys[] = {{kRed, 0, PaintKey::Shape::Glyph}, {kBlue, 0, PaintKey::Shape::Glyph},
                                 {0xFF000080u, 0, PaintKey::Shape::Glyph}};
  for (int trial = 0; trial < 40; ++trial) {
    PaintBatcher at_once(500, 400), one_by_one(500, 400);
    std::vector<std::size_t> held_by_batch;  // operations per batch, as the plan counts them
    const std::size_t limit = 1 + rng() % 60;
    auto box = [&] {
      const double x = pos(rng), y = pos(rng);
      return at_once.tiles_of_box(x, y, x + size(rng), y + size(rng));
    };
    auto both = [&](const TileRect& r, const PaintKey& key) {
      const auto a = at_once.place_tiles(r, key, false), b = one_by_one.place_tiles(r, key, false);
      EXPECT_EQ(a, b);
      if (!b) return;
      if (*b >= held_by_batch.size()) held_by_batch.resize(*b + 1, 0);
      if (held_by_batch[*b] >= limit) at_once.close_batch(key), one_by_one.close_batch(key);
      ++held_by_batch[*b];
    };
    for (int k = 0, before = static_cast<int>(rng() % 300); k < before; ++k) both(box(), glyph_keys[rng() % 3]);
    const PaintKey& key = glyph_keys[rng() % 3];
    std::vector<TileRect> run(1 + rng() % (trial % 4 == 0 ? 20000 : 3000));
    for (TileRect& r : run) r = box();
    const auto open = at_once.open_batch(key);
    const std::size_t held = open ? held_by_batch[*open] : 0;
    std::vector<std::int32_t> got(run.size());
    at_once.place_run(run, key, held, limit, got);
    for (std::size_t i = 0; i < run.size(); ++i) {
      const auto b = one_by_one.place_tiles(run[i], key, false);
      ASSERT_EQ(got[i], b ? static_cast<std::int32_t>(*b) : -1) << "trial " << trial << ", operation " << i;
      if (!b) continue;
      if (*b >= held_by_batch.size()) held_by_batch.resize(*b + 1, 0);
      if (held_by_batch[*b] >= limit) one_by_one.close_batch(key);
      ++held_by_batch[*b];
    }
    ASSERT_EQ(at_once.batch_count(), one_by_one.batch_count());
    for (int k = 0; k < 300; ++k) both(box(), glyph_keys[rng() % 3]);
  }
}

// Red, then blue across it, then red again across the blue elsewhere, with unrelated
// red lines between: the crossings show the colour drawn last.
TEST(RasterBatches, CrossingsShowTheColourDrawnLast) {
  DisplayList l;
  auto line = [&](Vec2 a, Vec2 b, std::uint8_t r, std::uint8_t g, std::uint8_t bl) {
    DisplayPrimitive p;
    p.kind = PrimitiveKind::Stroke;
    p.first = static_cast<std::uint32_t>(l.vertices.size());
    p.count = 2;
    p.red = r, p.green = g, p.blue = bl;
    l.vertices.push_back(a);
    l.vertices.push_back(b);
    l.primitives.push_back(p);
  };
  // Coordinates on pixel centres: drawing y = 99.5 − image row.
  line({10, 19.5}, {90, 19.5}, 255, 0, 0);  // red, row 80
  line({50.5, 5}, {50.5, 95}, 0, 0, 255);   // blue, column 50, over the red
  line({10, 79.5}, {90, 79.5}, 255, 0, 0);  // red, row 20, over the blue
  line({10, 49.5}, {30, 49.5}, 255, 0, 0);  // red, row 50, apart from everything
  RasterStyle style;
  style.anti_alias = false;
  ImageView view{50, 50, 1, 100, 100};
  auto im = rasterize_display_list(l, view, style);
  ASSERT_TRUE(im);
  auto at = [&](int x, int y) {
    const std::uint8_t* p = im->pixels.data() + (std::size_t(y) * 100 + x) * 4;
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  EXPECT_EQ(at(50, 80), (std::array<int, 3>{0, 0, 255}));
  EXPECT_EQ(at(50, 20), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(at(20, 50), (std::array<int, 3>{255, 0, 0}));
}

}  // namespace
}  // namespace quodra::render
