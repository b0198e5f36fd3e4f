// Paper names and sheet measures.
#include <gtest/gtest.h>

#include "doc/header_vars.h"
#include "render/paper_sizes.h"

namespace quodra::render {
namespace {

// Looks up papers by varied spellings, then measures one layout while its page setup and
// MEASUREMENT change. Rows in the cases count from 1 and 0 means no match, so row 14 is
// PAPER_SIZES[13]. The layout test edits the same drawing step by step, so later checks rely on
// what earlier lines set.
TEST(PaperSizes, NamesFindRows) {
  struct Case { const char* name; int row; };
  for (const Case& c : {Case{"letter", 14}, {"LETTER", 14}, {"Letter ", 14}, {"let ter", 14}, {"A_4", 5},
                        {"a-4", 5}, {"iso a4", 5}, {"ISO A4", 5}, {"ISO A4 (210.00 x 297.00 MM)", 5},
                        {"let\u3000ter", 14}, {"", 0}, {"   ", 0}, {"A7", 0}}) {
    auto p = paper_size_by_name(c.name);
    if (c.row == 0) {
      EXPECT_FALSE(p) << c.name;
    } else {
      ASSERT_TRUE(p) << c.name;
      EXPECT_EQ(p->name, PAPER_SIZES[c.row - 1].name) << c.name;
    }
  }
  EXPECT_EQ(PAPER_SIZES.size(), 25u);
  EXPECT_EQ(PAPER_SIZES[13].width_mm, 8.5 * 25.4);
}

TEST(PaperSizes, SheetOfLayout) {
  doc::Drawing d = doc::new_drawing();
  doc::DrawingLayout l;
  l.name = "Plan7";
  // Zero sides take the fallbacks 215.9 and 279.4; landscape then puts the longer one across.
  l.plot_settings.width_mm = 0;
  l.plot_settings.height_mm = 0;
  l.plot_settings.landscape = true;
  l.plot_settings.paper_mm = true;
  d.layouts.push_back(l);
  auto s = layout_sheet_size(d, "PLAN7");
  ASSERT_TRUE(s);
  EXPECT_DOUBLE_EQ(s->size.x, 279.4);
  EXPECT_DOUBLE_EQ(s->size.y, 215.9);
  EXPECT_FALSE(layout_sheet_size(d, "Other"));

  d.layouts.back().plot_settings = {};
  d.layouts.back().plot_settings.width_mm = 297;
  d.layouts.back().plot_settings.height_mm = 210;
  d.layouts.back().plot_settings.landscape = false;
  d.layouts.back().plot_settings.margins_mm = {200, 0, 200, 0};
  doc::set_header_var(d.header, "MEASUREMENT", doc::HeaderValue{std::int64_t{0}});
  s = layout_sheet_size(d, "Plan7");
  // Portrait makes 210 the width, and 210 / 25.4 is about 8.2677 inches.
  EXPECT_NEAR(s->size.x, 8.2677, 1e-4);
  EXPECT_NEAR(s->size.y, 11.6929, 1e-4);
  EXPECT_EQ(s->area_min.x, 0);  // margins wider than the sheet: the whole sheet prints
  doc::set_header_var(d.header, "MEASUREMENT", doc::HeaderValue{std::int64_t{1}});
  // This side is capped at 100000 mm and, in portrait, becomes the height; with MEASUREMENT 1 it
  // is not divided.
  d.layouts.back().plot_settings.width_mm = 250000;
  EXPECT_EQ(layout_sheet_size(d, "Plan7")->size.y, 100000);
}

}  // namespace
}  // namespace quodra::render
