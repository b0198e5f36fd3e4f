// The selection highlight's picture: which primitives belong to the highlighted
// objects, and what the coverage image holds for strokes, dashes, fills, dots and
// lines that reach far beyond the canvas.
#include <gtest/gtest.h>

#include <algorithm>

#include "ui/canvas/entity_lists.h"
#include "ui/canvas/highlight_image.h"

namespace quodra::ui {
namespace {

using render::PrimitiveKind;

// A 100 × 50 point canvas showing the drawing from (0, 0) to (100, 50), one unit a point.
constexpr CanvasTransform kHighlightView{0, 0, 100, 50, 50, 25, 1, 0};

struct HighlightListBuilder {
  render::DisplayList list;
  void add(std::uint64_t entity, PrimitiveKind kind, std::vector<geom::Vec2> pts) {
    auto& to = render::uses_fill_vertices(kind) ? list.fill_vertices : list.vertices;
    render::DisplayPrimitive p;
    p.entity = entity;
    p.kind = kind;
    p.first = std::uint32_t(to.size());
    p.count = std::uint32_t(pts.size());
    to.insert(to.end(), pts.begin(), pts.end());
    list.primitives.push_back(p);
  }
};

std::uint8_t at(const HighlightImage& image, int x, int y) {
  return image.coverage[std::size_t(y) * std::size_t(image.width) + std::size_t(x)];
}

// Drawing y grows upwards, image rows downwards: drawing y = 25 is row 25 of 50.
TEST(HighlightImage, PrimitivesOfTheHighlightedObjectsInDrawOrder) {
  HighlightListBuilder b;
  for (std::uint64_t e : {7, 7, 3, 9, 7, 3}) b.add(e, PrimitiveKind::Stroke, {{0, 0}, {1, 1}});
  const std::vector<doc::Handle> handles{doc::Handle{7}, doc::Handle{3}};
  HandlePositionCache cache;
  EXPECT_EQ(primitives_of_entities(b.list, handles, cache, 1), (std::vector<std::size_t>{0, 1, 2, 4, 5}));
  // A handle asked twice draws its primitives once.
  const std::vector<doc::Handle> twice{doc::Handle{3}, doc::Handle{3}};
  EXPECT_EQ(primitives_of_entities(b.list, twice, cache, 1), (std::vector<std::size_t>{2, 5}));
  EXPECT_TRUE(primitives_of_entities(b.list, {}, cache, 1).empty());
}

TEST(HighlightImage, StrokesDashesFillsAndDots) {
  struct Case {
    const char* name;
    PrimitiveKind kind;
    std::vector<geom::Vec2> pts;
    HighlightStyle style;
    std::vector<std::pair<int, int>> covered, clear;  ///< pixels (column, row)
    std::uint8_t value = 255;
    bool drawn = true;
  };
  const Case cases[] = {
      {"solid stroke", PrimitiveKind::Stroke, {{10, 25}, {90, 25}}, {1.5f, false},
       {{10, 24}, {50, 24}, {89, 24}}, {{5, 24}, {95, 24}, {50, 20}}},
      // 6 points on, 4 off from the stroke's start, running on past its corner.
      {"dashed stroke", PrimitiveKind::Stroke, {{10, 25}, {15, 25}, {40, 25}}, {1.5f, true},
       {{11, 24}, {15, 24}, {21, 24}}, {{17, 24}, {18, 24}, {27, 24}}},
      {"filled triangle at half strength", PrimitiveKind::Fill, {{10, 10}, {40, 10}, {10, 40}}, {1.5f, false},
       {{15, 30}}, {{35, 15}}, 128},
      {"dashed fill as its outline", PrimitiveKind::Fill, {{10, 10}, {40, 10}, {10, 40}}, {1.5f, true},
       {}, {{15, 30}}},
      {"dot", PrimitiveKind::Point, {{50, 25}}, {1.5f, false}, {{49, 23}, {50, 25}}, {{53, 24}}},
      // A line across far more than the canvas is drawn only where it shows.
      {"long line", PrimitiveKind::Stroke, {{-1e9, 25}, {1e9, 25}}, {1.5f, false}, {{0, 24}, {99, 24}}, {{50, 20}}},
      {"construction line", PrimitiveKind::Xline, {{0, 10}, {1, 0}}, {1.5f, false}, {{0, 39}, {99, 39}}, {{50, 25}}},
      {"huge triangle", PrimitiveKind::Fill, {{-1e30, -1e30}, {1e30, -1e30}, {0, 1e30}}, {1.5f, false},
       {{50, 25}, {0, 49}}, {}, 128},
      {"dot far off", PrimitiveKind::Point, {{1e30, -1e30}}, {1.5f, false}, {}, {{99, 49}}, 255, false},
      {"off the canvas", PrimitiveKind::Stroke, {{-50, -50}, {-10, -10}}, {1.5f, false}, {}, {{0, 49}}, 255, false},
  };
  for (const Case& c : cases) {
    HighlightListBuilder b;
    b.add(1, c.kind, c.pts);
    HighlightImage image;
    draw_highlight_image(image, b.list, std::vector<std::size_t>{0}, kHighlightView, 1.0f, c.style);
    ASSERT_EQ(image.width, 100) << c.name;
    ASSERT_EQ(image.height, 50) << c.name;
    for (auto [x, y] : c.covered) EXPECT_EQ(at(image, x, y), c.value) << c.name << " at " << x << ", " << y;
    for (auto [x, y] : c.clear) EXPECT_EQ(at(image, x, y), 0) << c.name << " at " << x << ", " << y;
    EXPECT_EQ(std::ranges::any_of(image.coverage, [](std::uint8_t v) { return v != 0; }), c.drawn) << c.name;
  }
}

TEST(HighlightImage, PixelsPerPointAndAnEmptyCanvas) {
  HighlightListBuilder b;
  b.add(1, PrimitiveKind::Stroke, {{10, 25}, {90, 25}});
  HighlightImage image;
  draw_highlight_image(image, b.list, std::vector<std::size_t>{0}, kHighlightView, 2.0f, {1.5f, false});
  EXPECT_EQ(image.width, 200);
  EXPECT_EQ(image.height, 100);
  EXPECT_EQ(at(image, 100, 49), 255);
  EXPECT_EQ(at(image, 100, 50), 255);
  EXPECT_EQ(at(image, 100, 45), 0);
  // A primitive index past the list and a canvas of no size draw nothing.
  draw_highlight_image(image, b.list, std::vector<std::size_t>{5}, kHighlightView, 1.0f, {1.5f, false});
  EXPECT_EQ(std::count(image.coverage.begin(), image.coverage.end(), 0), 100 * 50);
  draw_highlight_image(image, b.list, std::vector<std::size_t>{0}, CanvasTransform{0, 0, 0, 0, 0, 0, 1, 0}, 1.0f,
                       {1.5f, false});
  EXPECT_TRUE(image.coverage.empty());
}

}  // namespace
}  // namespace quodra::ui
