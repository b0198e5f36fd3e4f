// The "*VARIES*" tests over the objects after the first, and the per-dimension values
// behind the dimension rows.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/properties/row_differs.h"

namespace quodra::engine {
namespace {

using nlohmann::json;

// Checks the difference tests and the dimension value functions on entities and styles built
// directly in memory, with no drawing involved. The difference tests get a list of pointers to the
// objects after the first, plus a reference value that stands for the first object. The dimension
// tests pass lists matched by index and compare the results entry by entry, including the cases
// that end in null or in no value.
doc::Entity on_layer(std::string layer) {
  doc::Entity e;
  e.common.layer = std::move(layer);
  return e;
}

TEST(RowDiffers, NamesComparedExactlyAndNoOtherObjectsNeverDiffer) {
  doc::Entity walls = on_layer("walls");
  std::vector<const doc::Entity*> rest{&walls};
  EXPECT_TRUE(layer_differs(rest, base::JsonValue(json("Walls"))));
  EXPECT_FALSE(layer_differs(rest, base::JsonValue(json("walls"))));
  // With no other objects the answer is false whatever the reference is, so a single selected
  // object never shows as varying.
  EXPECT_FALSE(layer_differs({}, base::JsonValue(json("Walls"))));
  EXPECT_FALSE(json_values_differ({}, base::JsonValue(json(1.0))));
  // The first value agrees with the reference, so the loop must go on to the second, where the
  // string "2" does not equal the number 2.
  std::vector<base::JsonValue> values{base::JsonValue(json(2.0)), base::JsonValue(json("2"))};
  EXPECT_TRUE(json_values_differ(values, base::JsonValue(json(2.0))));
}

TEST(RowDiffers, TextJustificationAndPosition) {
  // Each case gives the alignments, the code they must produce and the x of the point in use.
  // Center without an alignment point must fall back to the insertion point, while Left with
  // Bottom must not use it.
  struct Case {
    doc::TextHAlign h;
    doc::TextVAlign v;
    bool has_align_pt;
    const char* code;
    double x;  // the position shown: insertion point x 1, alignment point x 9
  } cases[] = {
      {doc::TextHAlign::Middle, doc::TextVAlign::Top, true, "Middle", 9},
      {doc::TextHAlign::Left, doc::TextVAlign::Bottom, true, "BL", 9},
      {doc::TextHAlign::Left, doc::TextVAlign::Baseline, true, "Left", 1},
      {doc::TextHAlign::Center, doc::TextVAlign::Baseline, false, "Center", 1},
      {doc::TextHAlign::Aligned, doc::TextVAlign::Top, true, "Align", 1},
      {doc::TextHAlign::Fit, doc::TextVAlign::Middle, true, "Fit", 1},
  };
  for (const auto& c : cases) {
    doc::Text t;
    t.halign = c.h;
    t.valign = c.v;
    // The two points differ in both coordinates, (1, 2) and (9, 8), so either coordinate tells
    // which point was used.
    t.insert = {1, 2, 0};
    if (c.has_align_pt) t.align_pt = doc::Vec3{9, 8, 0};
    std::vector<const doc::Text*> rest{&t};
    EXPECT_FALSE(text_justify_differs(rest, base::JsonValue(json(c.code)))) << c.code;
    EXPECT_FALSE(text_position_x_differs(rest, base::JsonValue(json(c.x)))) << c.code;
    // Passes the y of the point that must not be in use: when x is 1 the right y is 2, so 8 has to
    // differ, and when x is 9 the right y is 8, so 2 has to differ.
    EXPECT_TRUE(text_position_y_differs(rest, base::JsonValue(json(c.x == 1 ? 8.0 : 2.0)))) << c.code;
  }
}

TEST(RowDiffers, MTextAttachmentAndColumnsTexts) {
  EXPECT_EQ(mtext_attachment_code(0), "TL");
  EXPECT_EQ(mtext_attachment_code(5), "MC");
  EXPECT_EQ(mtext_attachment_code(10), "TL");
  doc::MText m;
  EXPECT_EQ(mtext_columns_text(m), "None");
  m.columns = doc::MTextColumns{doc::MTextColumnKind::Static, 0};
  EXPECT_EQ(mtext_columns_text(m), "Static (1)");
  std::vector<const doc::MText*> rest{&m};
  // The comparison sees the shown text "Static (1)", so a reference made from the raw count of 0
  // differs.
  EXPECT_TRUE(mtext_columns_differs(rest, base::JsonValue(json("Static (0)"))));
  // Only the kind changes; the count stays 0 and must not appear in the text.
  m.columns->kind = doc::MTextColumnKind::Dynamic;
  EXPECT_EQ(mtext_columns_text(m), "Dynamic");
}

TEST(DimensionCollectors, EffectiveStylesAndFixedTextHeights) {
  doc::DimStyle arch;
  arch.name = "Arch";
  arch.text_style = "tall";
  // Both names are equal when case is ignored, so looking up "aRCH" must return "Arch", the first
  // in the table.
  doc::DimStyle second = arch;
  second.name = "ARCH";
  second.text_style = "other";
  std::vector<doc::DimStyle> dim_styles{arch, second};
  doc::Dimension by_case, missing;
  by_case.style = "aRCH";
  missing.style = "Gone";
  // The style "Gone" does not exist, so this override must land on the standard style: its name is
  // kept and its text height becomes 0.5.
  missing.overrides = doc::DimOverrides{{"DIMTXT", base::JsonValue(json(0.5))}};
  std::vector<const doc::Dimension*> dims{&by_case, &missing};
  auto styles = effective_dim_styles(dims, dim_styles);
  ASSERT_EQ(styles.size(), 2u);
  EXPECT_EQ(styles[0].name, "Arch");
  EXPECT_EQ(styles[1].name, doc::standard_dim_style().name);
  EXPECT_EQ(styles[1].text_height, 0.5);

  std::vector<doc::TextStyle> text_styles(4);
  text_styles[0].name = "TALL", text_styles[0].height = 2.5;
  text_styles[1].name = "flat", text_styles[1].height = 0;
  text_styles[2].name = "neg", text_styles[2].height = -1;
  text_styles[3].name = "nan", text_styles[3].height = std::nan("");
  // Only the first probe refers to a style with a fixed height. The others cover a zero, a
  // negative and a NaN height and a name that is not in the table, and none of them may yield a
  // value.
  std::vector<doc::DimStyle> probe(5);
  probe[0].text_style = "tall", probe[1].text_style = "flat", probe[2].text_style = "neg";
  probe[3].text_style = "nan", probe[4].text_style = "nowhere";
  auto heights = dim_style_text_heights(probe, text_styles);
  ASSERT_EQ(heights.size(), 5u);
  ASSERT_TRUE(heights[0]);
  EXPECT_EQ(*heights[0], (std::pair<std::string, double>("TALL", 2.5)));
  for (std::size_t i = 1; i < 5; ++i) EXPECT_FALSE(heights[i]) << i;
}

TEST(DimensionCollectors, MeasurementsPositionsAndAffixes) {
  doc::Dimension angular, linear;
  angular.kind = {doc::DimKind::Angular{}};
  linear.kind = {doc::DimKind::Linear{0.0}};
  // The factor of 2 must affect only the text: the measured 10 stays 10 as a value and is written
  // "20".
  doc::DimStyle doubled = doc::standard_dim_style();
  doubled.linear_factor = 2;
  doubled.decimals = 0;
  std::vector<const doc::Dimension*> dims{&angular, &linear};
  // The first display has an infinite Y, which must become null without losing its X of 1. Its
  // measurement of 0.5 is in radians and must come out as about 28.65 degrees.
  std::vector<DimensionDisplay> displays{{1, std::numeric_limits<double>::infinity(), 0.5}, {3, 4, 10}};
  // One style per dimension in the order of dims, as effective_dim_styles would supply them.
  std::vector<doc::DimStyle> styles{doc::standard_dim_style(), doubled};
  auto m = dimension_measurements(dims, displays, styles);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].first.get(), json(28.64788975654116));
  EXPECT_EQ(m[0].second, "29°");
  EXPECT_EQ(m[1].first.get(), json(10.0));
  EXPECT_EQ(m[1].second, "20");

  auto [xs, ys] = dimension_text_positions(displays);
  EXPECT_EQ(xs[0].get(), json(1.0));
  EXPECT_TRUE(ys[0].get().is_null());
  EXPECT_EQ(ys[1].get(), json(4.0));

  // The blanks next to the texts must survive, since they separate the affix from the number.
  auto [before, after] = text_pair_to_json({"A ", " mm"});
  EXPECT_EQ(before.get(), json("A "));
  EXPECT_EQ(after.get(), json(" mm"));
}

}  // namespace
}  // namespace quodra::engine
