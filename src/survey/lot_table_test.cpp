/*
 * Tests area formatting, table layout and refusals, and label placement. The layout test finds
 * items by index, so it depends on rules being emitted before texts.
 */
#include "survey/lot_table.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quodra::survey {
namespace {

TEST(LotTable, AreaFormats) {
  struct Case {
    double v;
    const char* text;
  };
  // The double nearest 2.675 lies just below it, hence 2.67.
  for (const Case& c : {Case{0, "0.00"}, Case{999.999, "1,000.00"}, Case{1234567.891, "1,234,567.89"}, Case{-1234.5, "-1,234.50"},
                        Case{2.675, "2.67"}, Case{1e21, "1,000,000,000,000,000,000,000.00"}, Case{NAN, "-"}})
    EXPECT_EQ(format_area_number(c.v), c.text) << c.v;
  EXPECT_EQ(area_texts(12345.678), (std::array<std::string, 3>{"12,345.68 sq m", "1.2346 ha", "3.0507 ac"}));
  EXPECT_EQ(area_texts(NAN), (std::array<std::string, 3>{"- sq m", "- ha", "- ac"}));
}

TEST(LotTable, OneLotLayout) {
  const LotTableEntry lot{{5, 5}, 1500};
  auto items = lot_area_table(std::span(&lot, 1), 0, 100, 1.25);
  ASSERT_TRUE(items) << items.error().text();
  // Three rows need 4 horizontal and 5 vertical rules, and hold 12 cells.
  ASSERT_EQ(items->size(), 4u + 5u + 12u);
  const auto& left_border = std::get<SurveyLine>((*items)[4].geometry);
  // Three rows of 2 * 1.25 below 100 end at 92.5.
  EXPECT_EQ(left_border.to.y, 92.5);
  const auto& first_rule = std::get<SurveyLine>((*items)[5].geometry);
  // Five characters * 0.95 * 1.25 = 5.9375, plus margins of 2.5.
  EXPECT_DOUBLE_EQ(first_rule.from.x, 8.4375);  // "TOTAL" is the widest cell of column 1
  std::vector<std::string> texts;
  for (std::size_t i = 9; i < items->size(); ++i) texts.push_back(std::get<SurveyText>((*items)[i].geometry).contents);
  EXPECT_EQ(texts, (std::vector<std::string>{"LOT", "AREA (sq m)", "AREA (ha)", "AREA (ac)", "1", "1,500.00", "0.1500",
                                             "0.3707", "TOTAL", "1,500.00", "0.1500", "0.3707"}));
  // Item 14 is the sixth text, the lot's square metres, which is right-aligned.
  EXPECT_EQ((*items)[14].justification, 2);
  for (const SurveyItem& i : *items) EXPECT_EQ(i.layer, SurveyLayer::SurveyArea);
}

TEST(LotTable, Refusals) {
  const LotTableEntry lot{{0, 0}, 10};
  std::vector<LotTableEntry> many(MAX_TABLE_LOTS + 1, lot);
  // The position and height are bad too, which shows that the count is checked first.
  EXPECT_EQ(lot_area_table(many, NAN, 0, -1).error().text(), "too many lots in one table (the limit is 5000)");
  many.pop_back();
  EXPECT_TRUE(lot_area_table(many, 0, 0, 1));
  EXPECT_EQ(lot_area_table({}, 0, 0, -1).error().text(), "there are no lots for the table");
  for (double h : {0.0, -1.0, double(INFINITY), 2e9})
    EXPECT_EQ(lot_area_table(std::span(&lot, 1), 0, 0, h).error().text(), "the text height must be a positive size");
  // Both limits are inclusive: 1e9 passes as a position and as a height.
  EXPECT_TRUE(lot_area_table(std::span(&lot, 1), 1e9, 0, 1e9));
  EXPECT_EQ(lot_area_table(std::span(&lot, 1), 0, NAN, 1).error().text(), "the table's position isn't a usable coordinate");
  const LotTableEntry bad{{0, 0}, -0.5};
  EXPECT_EQ(lot_area_table(std::span(&bad, 1), 0, 0, 1).error().text(), "a lot area isn't a usable number");
}

TEST(LotTable, LabelPoints) {
  using geom::Vec2;
  // The centroid lies inside, so it is used directly.
  EXPECT_EQ(lot_label_point(std::vector<Vec2>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}), (Vec2{5, 5}));
  // The centroids of an L and a U fall outside: the widest span through the middle, the
  // later one on a tie.
  EXPECT_EQ(lot_label_point(std::vector<Vec2>{{0, 0}, {10, 0}, {10, 1}, {1, 1}, {1, 10}, {0, 10}}), (Vec2{0.5, 5}));
  // At y = 5 the arms span 0 to 3 and 7 to 10; the later one's middle is 8.5.
  EXPECT_EQ(lot_label_point(std::vector<Vec2>{{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 3}, {3, 3}, {3, 10}, {0, 10}}),
            (Vec2{8.5, 5}));
  // Points on one line enclose no area, so there is no label point.
  EXPECT_EQ(lot_label_point(std::vector<Vec2>{{0, 0}, {1, 1}, {2, 2}}), std::nullopt);
}

}  // namespace
}  // namespace quodra::survey
