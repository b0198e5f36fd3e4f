/*
 * Lays out long and cross sections with layout_section_sheet and compares the drawn texts, sizes
 * and refusal sentences with figures worked out by hand. Each test fills a SectionSheetSpec by
 * position, so the order of that struct's fields matters here. The texts helper turns a sheet's
 * items into a list of strings, which ties the tests to the order in which items are emitted. At
 * the horizontal scale of 1:1000 used for the drawn sheets, K is 2.5, and most expected widths and
 * heights are multiples of it.
 */
#include "survey/section_sheet.h"

#include <gtest/gtest.h>

namespace quodra::survey {
namespace {

// Keeps the item order and drops other geometry, so comparing the whole vector also checks the
// order of drawing.
std::vector<std::string> texts(const SectionSheet& s) {
  std::vector<std::string> out;
  for (const SurveyItem& i : s.items)
    if (const auto* t = std::get_if<SurveyText>(&i.geometry)) out.push_back(t->contents);
  return out;
}

TEST(SectionSheet, LongSectionTableAndGround) {
  // K = 2.5 at 1:1000; stations 0, 20, 40 over ground from 20.125 up to 24.
  SectionSheetSpec request{std::nullopt, "LONG SECTION", {{{0, 20.125}, {20, 22}, {40, 24}}}, {0, 20, 40}, {100, 200}, 1000, 100, false};
  auto sheet = layout_section_sheet(request);
  ASSERT_TRUE(sheet) << sheet.error().text();
  EXPECT_EQ(sheet->datum, 19);
  EXPECT_EQ(texts(*sheet), (std::vector<std::string>{"DATUM 19.000", "CHAINAGE", "EXISTING LEVEL", "0+000.000", "20.125",
                                                     "0+020.000", "22.000", "0+040.000", "24.000",
                                                     "LONG SECTION  H 1:1000  V 1:100"}));
  // The CHAINAGE row fits 9 characters: 9 × 0.95 × K + K high.
  const double k = 2.5;
  // With K = 2.5 the three rows are 6.25, 23.875 and 16.75 high, 46.875 together; the 6 is the
  // length of a level such as 20.125.
  const double table = 2.5 * k + (9 * 0.95 * k + k) + (6 * 0.95 * k + k);
  // One metre of level is 1000 / 100 = 10 units high, so the 5 m above the datum add 50 and the
  // sheet is 7.5 + 46.875 + 50 = 104.375 high.
  EXPECT_DOUBLE_EQ(sheet->height, 3 * k + table + (24 - 19) * 10);
  EXPECT_DOUBLE_EQ(sheet->width, 40 + 18 * k);
  // The ground line has to be the last item but one; std::get throws if another kind of geometry
  // stands there. Its first point lies 20.125 − 19 = 1.125 m above the datum, at (142.5, 258.125).
  const auto& ground = std::get<SurveyPolyline>(sheet->items[sheet->items.size() - 2].geometry);
  EXPECT_EQ(ground.points.front(), (geom::Vec2{100 + 17 * k, 200 + table + 1.125 * 10}));
}

// Rounded to three decimals, −0.0004 would read -0.000 if its sign were kept.
TEST(SectionSheet, ADatumJustBelowZeroReadsWithoutASign) {
  SectionSheetSpec request{-0.0004, "X", {{{0, 1}, {10, 2}}}, {0, 10}, {0, 0}, 1000, 100, false};
  auto sheet = layout_section_sheet(request);
  ASSERT_TRUE(sheet) << sheet.error().text();
  EXPECT_EQ(texts(*sheet).front(), "DATUM 0.000");
}

TEST(SectionSheet, StationsShownAndRefusals) {
  // Three stations at 0, 1 K and 10 K: the middle one keeps its ordinate but no figures.
  SectionSheetSpec request{15.0, "X", {{{0, 20}, {30, 20}}}, {0, 2.5, 25}, {0, 0}, 1000, 100, true};
  auto sheet = layout_section_sheet(request);
  ASSERT_TRUE(sheet);
  const auto t = texts(*sheet);
  EXPECT_EQ(std::count(t.begin(), t.end(), "2.500"), 0);
  std::size_t ordinates = 0;
  // Counts vertical lines drawn from top to bottom; one drawn upwards would be missed, so the
  // direction is part of what is expected.
  for (const SurveyItem& i : sheet->items)
    if (const auto* l = std::get_if<SurveyLine>(&i.geometry); l && l->from.x == l->to.x && l->from.y > l->to.y) ++ordinates;
  EXPECT_EQ(ordinates, 3u + 3u);  // the table's three vertical rules and the three ordinates

  struct Case {
    SectionSheetSpec request;
    std::string text;
  };
  // The last three cases have neither ground nor datum, yet expect the station or scale sentence,
  // so those checks must come before the one for missing ground.
  for (const Case& c : {
           Case{{std::nullopt, "X", {}, {5}, {0, 0}, 1000, 100, false}, "there is no ground along the section; give a datum to draw it anyway"},
           Case{{20.001, "X", {{{0, 20}, {10, 21}}}, {0, 10}, {0, 0}, 1000, 100, false},
                "the datum must not be above the lowest ground level (20.000)"},
           // A level just below zero reads 0.000, never -0.000.
           Case{{0.0, "X", {{{0, -0.0004}, {10, 21}}}, {0, 10}, {0, 0}, 1000, 100, false},
                "the datum must not be above the lowest ground level (0.000)"},
           Case{{std::nullopt, "X", {}, {}, {0, 0}, 1000, 100, false}, "a section needs at least one station"},
           Case{{std::nullopt, "X", {}, {2, 1}, {0, 0}, 1000, 100, false}, "section stations must be usable numbers in increasing order"},
           Case{{std::nullopt, "X", {}, {0}, {0, 0}, 200000, 100, false}, "section scales must be between 1:1 and 1:100000"},
       }) {
    auto r = layout_section_sheet(c.request);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error().text(), c.text);
  }
  // A datum and a single station: the table alone, the level unknown.
  auto table = layout_section_sheet({10.0, "X", {}, {5}, {0, 0}, 1000, 100, false});
  ASSERT_TRUE(table);
  // The title line "X  H 1:1000  V 1:100" has 20 characters, 47.5 wide against 18 × 2.5 = 45 for
  // the table.
  EXPECT_DOUBLE_EQ(table->width, 20 * 0.95 * 2.5);  // the title is wider than the table's 18 K
  // Index 4 is the level of the single station, after the datum, the two row headings and the
  // chainage.
  EXPECT_EQ(texts(*table)[4], "-");
}

}  // namespace
}  // namespace quodra::survey
