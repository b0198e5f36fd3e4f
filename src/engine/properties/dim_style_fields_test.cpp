// The dimension-style field table, its choices and the normalised field values.
#include <gtest/gtest.h>

#include <map>

#include <nlohmann/json.hpp>

#include "doc/color_names.h"
#include "engine/properties/dim_style_fields.h"

namespace quodra::engine {
namespace {

using nlohmann::json;

// The section counts add up to all 67 fields, and ten of those are not shown. Adding, moving or
// hiding a field means updating these numbers.
TEST(DimStyleFields, TableShape) {
  std::map<std::string_view, int> per_section;
  int shown = 0;
  for (const auto& f : DIM_STYLE_FIELDS) {
    ++per_section[f.section];
    shown += f.shown;
  }
  EXPECT_EQ(per_section["Lines & Arrows"], 26);
  EXPECT_EQ(per_section["Text"], 9);
  EXPECT_EQ(per_section["Fit"], 6);
  EXPECT_EQ(per_section["Primary Units"], 11);
  EXPECT_EQ(per_section["Alternate Units"], 7);
  EXPECT_EQ(per_section["Tolerances"], 8);
  EXPECT_EQ(shown, 57);
  // Asserted first because the next line dereferences the same lookup.
  ASSERT_TRUE(dim_style_field_by_key("TEXTHEIGHT"));
  EXPECT_EQ(dim_style_field_by_key("textheight")->label, "Text height");
  EXPECT_EQ(field_choices(*dim_style_field_by_key("altUnit")).size(), 8u);
  // Linear units are numbered from 1, so the first choice is not 0.
  EXPECT_EQ(field_choices(*dim_style_field_by_key("linearUnit")).front().value.get(), 1);
}

TEST(FieldChoices, PrecisionLineweightArrowsAndSeparators) {
  auto prec = field_choices(*dim_style_field_by_key("decimals"));
  ASSERT_EQ(prec.size(), 9u);
  EXPECT_EQ(prec[0].label, "0");
  EXPECT_EQ(prec[2].label, "0.00");
  EXPECT_EQ(prec[8].label, "0.00000000");
  auto lw = field_choices(*dim_style_field_by_key("dimLineweight"));
  // Three named values and 24 weights. Index 3 is therefore the first real weight, 0.
  ASSERT_EQ(lw.size(), 27u);
  EXPECT_EQ(lw[0].label, "ByBlock");
  EXPECT_EQ(lw[3].label, "0.00 mm");
  EXPECT_EQ(lw.back().label, "2.11 mm");
  EXPECT_EQ(field_choices(*dim_style_field_by_key("arrowBlock1")).size(), 20u);
  EXPECT_EQ(field_choices(*dim_style_field_by_key("decimalSeparator"))[2].value.get(), " ");
  EXPECT_TRUE(field_choices(*dim_style_field_by_key("textHeight")).empty());
}

// Covers the fallbacks and the values that pass through.
TEST(StyleFieldValue, Normalisation) {
  auto value = [](const char* key, json style) {
    return style_field_value(*dim_style_field_by_key(key), base::JsonValue(std::move(style))).get();
  };
  // An empty first arrow takes the common one.
  EXPECT_EQ(value("arrowBlock1", {{"arrowBlock1", ""}, {"arrowBlock", "_DOT"}}), "_DOT");
  EXPECT_EQ(value("arrowBlock1", {{"arrowBlock", "Closed blank"}}), "_CLOSEDBLANK");
  // The label of the default arrow, spelt loosely, resolves to its empty block name.
  EXPECT_EQ(value("arrowBlock1", {{"arrowBlock1", "closed_FILLED "}}), "");
  EXPECT_EQ(value("arrowBlock1", {{"arrowBlock1", "MyArrow"}}), "MyArrow");
  EXPECT_EQ(value("dimLinetype", {{"dimLinetype", ""}}), "ByBlock");
  // A number is no linetype name, so it counts as unset.
  EXPECT_EQ(value("dimLinetype", {{"dimLinetype", 3}}), "ByBlock");
  EXPECT_EQ(value("dimLinetype", json::object()), "ByBlock");
  EXPECT_EQ(value("textColor", {{"textColor", {{"kind", "index"}, {"value", 1}}}}),
            doc::color_display_name(doc::Color::index(1)));
  // A bare number is not looked up as a colour.
  EXPECT_EQ(value("textColor", {{"textColor", 5}}), 5);
  // A style that is not an object gives null.
  EXPECT_EQ(value("textHeight", json::array()), nullptr);
}

}  // namespace
}  // namespace quodra::engine
