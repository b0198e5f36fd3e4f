// Feature control frames: rows, cells, symbols and the boxes around them.
#include "render/tolerance_frame.h"

#include <gtest/gtest.h>

namespace quodra::render {
namespace {

// Every character one unit wide keeps the expected positions exact.
double unit_width(std::string_view s) { return static_cast<double>(s.size()); }

TEST(ToleranceFrame, RowsCellsAndSymbols) {
  ToleranceFrame f = layout_tolerance_frame("{\\Fgdt;j}%%v{\\Fgdt;n}0.5{\\Fgdt;m}%%vA^JB", 1, 0.5, unit_width);
  // Row 1: position symbol | diameter, "0.5", circled M | "A"; row 2: "B".
  ASSERT_EQ(f.texts.size(), 4u);
  EXPECT_EQ(f.texts[0].text, "0.5");
  EXPECT_DOUBLE_EQ(f.texts[0].position.x, 2 + 0.5 + 1);  // after the first cell and the diameter
  EXPECT_EQ(f.texts[1].text, "M");
  EXPECT_LT(f.texts[1].height, 1.0);
  EXPECT_EQ(f.texts[2].text, "A");
  EXPECT_EQ(f.texts[3].text, "B");
  EXPECT_DOUBLE_EQ(f.texts[3].position.y, -2);  // one row height (h + 2 gaps) lower
  // Each row's outline closes on itself; the first row has two separators.
  std::size_t outlines = 0, separators = 0;
  for (const auto& l : f.lines) {
    if (l.size() == 5 && l.front() == l.back() && l[0].x == 0) ++outlines;
    if (l.size() == 2 && l[0].x == l[1].x && std::abs(l[0].y - l[1].y) == 2) ++separators;
  }
  EXPECT_EQ(outlines, 2u);
  EXPECT_EQ(separators, 2u);

  EXPECT_TRUE(layout_tolerance_frame("%%v%%v", 1, 0.5, unit_width).lines.empty());
  EXPECT_TRUE(layout_tolerance_frame("A", 0, 0.5, unit_width).texts.empty());
  for (char c : std::string("abcdefghijklmnprstu")) EXPECT_FALSE(gdt_symbol_lines(c, {0, 0}, 1).empty()) << c;
  EXPECT_TRUE(gdt_symbol_lines('z', {0, 0}, 1).empty());
  EXPECT_EQ(layout_tolerance_frame(std::string(100, '%') + "^J^J^J", 1, 0, unit_width).texts.size(), 1u);
}

}  // namespace
}  // namespace quodra::render
