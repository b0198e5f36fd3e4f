#include "ui/gpu/drawing_picture.h"

#include <cmath>

#include <gtest/gtest.h>

namespace quodra::ui::gpu {
namespace {

// A canvas of an odd height grown by half its size: the picture's corner stays on a whole
// point, so that its texels fall on the window's pixels and the drawing is not shown half
// a pixel off.
TEST(DrawingPicture, AreaGrowsByWholePoints) {
  const PixelRect canvas{0, 129, 1360, 824};  // 1360 by 695
  const PixelRect area = picture_area(canvas, 0.5f);
  EXPECT_EQ(area.min_x, -680);
  EXPECT_EQ(area.max_x, 2040);
  EXPECT_EQ(area.min_y, 129 - 347);
  EXPECT_EQ(area.max_y, 824 + 347);
  const PixelRect none = picture_area(canvas, 0);
  EXPECT_EQ(none.min_y, canvas.min_y);
  EXPECT_EQ(none.max_x, canvas.max_x);
}

}  // namespace
}  // namespace quodra::ui::gpu
