// Plot preview: sheet proportions, overrides and messages.
#include <gtest/gtest.h>

#include "render/plot_preview.h"
#include "render/test_drawing.h"

namespace quodra::render {
namespace {

TEST(PlotPreview, SheetPictureAndErrors) {
  doc::Drawing d = every_kind_drawing();
  PlotPreviewRequest r;
  r.paper = "A4";
  r.landscape = true;
  r.fit = true;
  r.width = 594;
  auto p = plot_preview(d, std::nullopt, r);
  ASSERT_TRUE(p) << p.error();
  // A4 turned to landscape is 297 by 210 mm, so 594 pixels across means 2 pixels per millimetre
  // and 420 down.
  EXPECT_EQ(p->width, 594u);
  EXPECT_EQ(p->height, 420u);
  EXPECT_EQ(p->layout, "Model");
  EXPECT_EQ(p->paper, "ISO A4 (210.00 x 297.00 MM)");
  EXPECT_GT(p->png.size(), 1000u);
  // The lower-case request finds the layout whatever its case, and the result reports the stored
  // name.
  auto sheet = plot_preview(d, "sheet", {});
  ASSERT_TRUE(sheet) << sheet.error();
  EXPECT_EQ(sheet->layout, "Sheet");

  PlotPreviewRequest bad;
  bad.paper = "A9";
  ASSERT_FALSE(plot_preview(d, std::nullopt, bad));
  EXPECT_EQ(plot_preview(d, std::nullopt, bad).error(), "unknown paper size `A9`");
  ASSERT_FALSE(plot_preview(d, "Nope", {}));
  EXPECT_EQ(plot_preview(d, "Nope", {}).error(), "no layout `Nope`");
  PlotPreviewRequest huge;
  huge.fit = false;
  // 1e-320 is a subnormal double just above zero: dividing an ordinary length by it overflows to
  // infinity, which has to end in a message rather than a picture.
  huge.scale = 1e-320;
  auto too_large = plot_preview(d, std::nullopt, huge);
  ASSERT_FALSE(too_large);
  EXPECT_EQ(too_large.error(), "the drawing is too large to preview at this scale");
}

}  // namespace
}  // namespace quodra::render
