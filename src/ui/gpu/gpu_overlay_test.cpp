// The GPU overlays' content key, vertex origin and the construction lines kept for the
// interface painter.
#include "ui/gpu/gpu_overlay.h"

#include <gtest/gtest.h>

#include <limits>

namespace quodra::ui::gpu {
namespace {

TEST(GpuOverlayKey, SameInputsSameKeyAndEachInputCounts) {
  const std::vector<std::uint64_t> handles{0x2A, 0x2B};
  const Rgba colour{10, 20, 30, 255};
  const std::uint64_t key = overlay_content_key(5, handles, {1, 2}, colour, 1.5f, true);
  EXPECT_EQ(overlay_content_key(5, handles, {1, 2}, colour, 1.5f, true), key);
  // Each entry differs from the base key in one input: source, handles, their order, origin,
  // colour alpha, width, dash flag. The reversed handles show that the same set in another order
  // is another key.
  for (std::uint64_t other : {overlay_content_key(6, handles, {1, 2}, colour, 1.5f, true),
                              overlay_content_key(5, {}, {1, 2}, colour, 1.5f, true),
                              overlay_content_key(5, std::vector<std::uint64_t>{0x2B, 0x2A}, {1, 2}, colour, 1.5f, true),
                              overlay_content_key(5, handles, {1, 2.5}, colour, 1.5f, true),
                              overlay_content_key(5, handles, {1, 2}, Rgba{10, 20, 30, 254}, 1.5f, true),
                              overlay_content_key(5, handles, {1, 2}, colour, 2.0f, true),
                              overlay_content_key(5, handles, {1, 2}, colour, 1.5f, false)})
    EXPECT_NE(other, key);
}

TEST(GpuOverlayOrigin, AScaleThatIsNotPositiveStillGivesAFiniteOrigin) {
  render::DisplayList list;
  list.extents.add({0, 0});
  list.extents.add({10, 20});
  for (double scale : {0.0, -3.0, std::numeric_limits<double>::quiet_NaN(), 2.0}) {
    const geom::Vec2 o = overlay_origin(list, {100, 100, scale, 0}, {0, 0, 200, 100});
    // Extents from (0, 0) to (10, 20) have their centre at (5, 10). The view looks at (100, 100),
    // yet even at scale 2 it is 50 units high, so the drawing is far below 2000 view heights and
    // the view has no say in the origin.
    EXPECT_EQ(o, (geom::Vec2{5, 10})) << scale;
  }
}

TEST(GpuOverlayInfiniteLines, OnlyConstructionLinesAndRaysWithinTheListStay) {
  render::DisplayList list;
  for (render::PrimitiveKind k : {render::PrimitiveKind::Stroke, render::PrimitiveKind::Ray,
                                  render::PrimitiveKind::Fill, render::PrimitiveKind::Xline})
    list.primitives.push_back({.kind = k});
  // Index 3 is the Xline and 1 the Ray; 0 and 2 are other kinds, and 7 lies past the four
  // primitives. The result keeps the gathered order, 3 before 1, rather than sorting.
  std::vector<std::size_t> gathered{3, 0, 1, 7, 2};
  keep_infinite_lines(list, gathered);
  EXPECT_EQ(gathered, (std::vector<std::size_t>{3, 1}));
}

}  // namespace
}  // namespace quodra::ui::gpu
