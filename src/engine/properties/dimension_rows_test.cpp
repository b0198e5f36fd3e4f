// Dimension rows: effective styles with overrides, the text height of fixed-height text
// styles, measurements, prefixes and suffixes, and the measured-dimension limit.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/properties/dimension_rows.h"
#include "engine/properties/selection_rows.h"

namespace quodra::engine {
namespace {

using nlohmann::json;

// Holds a drawing and the handles selected in it, in the order they were added. `rows()` computes
// the report anew on each call, so a test can add or deselect dimensions and ask again.
struct DimFixture {
  doc::Drawing d = doc::new_drawing();
  std::vector<std::uint64_t> sel;
  void add(doc::Dimension dim) { sel.push_back(doc::add_entity(d, doc::Space::model(), doc::Common{}, dim)->value); }
  // The two measured points lie `length` apart along X, so the measurement equals `length`.
  static doc::Dimension linear(double length) {
    doc::Dimension dim;
    dim.kind = {doc::DimKind::Linear{0.0}};
    dim.p13 = {0, 0, 0};
    dim.p14 = {length, 0, 0};
    dim.defpt = {0, 2, 0};
    return dim;
  }
  PropertyRows rows() { return property_rows(d, sel); }
  // The result refers into `r`, so the report must outlive it. A missing row records a failure and
  // returns an empty static row, which lets the test go on without a dangling reference.
  static const PropertyRow& row(const PropertyRows& r, std::string_view group, std::string_view key) {
    for (const auto& g : r.groups)
      if (g.name == group)
        for (const auto& x : g.rows)
          if (x.key == key) return x;
    ADD_FAILURE() << group << "/" << key;
    static PropertyRow none;
    return none;
  }
};

// One dimension names its style in another letter case and overrides by dimension variable; the
// other names a style the drawing lacks and overrides by field key. "DIMXYZ" names no field and
// must do no harm.
TEST(DimensionRows, GroupsStylesAndOverrides) {
  DimFixture f;
  auto a = DimFixture::linear(10);
  a.style = "STANDARD";
  a.overrides = doc::DimOverrides{{"DIMTXT", base::JsonValue(json(0.5))}, {"DIMXYZ", base::JsonValue(json(1))}};
  auto b = DimFixture::linear(10);
  b.style = "Missing";
  b.overrides = doc::DimOverrides{{"arrowSize", base::JsonValue(json(1.0))}};
  f.add(a);
  f.add(b);
  auto r = f.rows();
  std::vector<std::string_view> names;
  for (const auto& g : r.groups) names.push_back(g.name);
  EXPECT_EQ(names, (std::vector<std::string_view>{"General", "Misc", "Lines & Arrows", "Text", "Fit", "Primary Units",
                                                  "Alternate Units", "Tolerances"}));
  // The stored names are compared, so "STANDARD" and "Missing" differ.
  EXPECT_TRUE(DimFixture::row(r, "Misc", "dimStyle").varies);
  // An override on one of the two dimensions is enough to mark the row.
  EXPECT_TRUE(DimFixture::row(r, "Text", "textHeight").overridden);
  EXPECT_TRUE(DimFixture::row(r, "Text", "textHeight").varies);
  EXPECT_TRUE(DimFixture::row(r, "Lines & Arrows", "arrowSize").overridden);
  EXPECT_TRUE(DimFixture::row(r, "Lines & Arrows", "arrowSize").varies);
  EXPECT_FALSE(DimFixture::row(r, "Lines & Arrows", "tickSize").overridden);
  const auto& scale = DimFixture::row(r, "Fit", "DIMSCALE");
  EXPECT_EQ(scale.label, "Dim scale overall");
  EXPECT_FALSE(scale.overridden);
  EXPECT_EQ(DimFixture::row(r, "Text", "measurement").display, "10.0000");
  EXPECT_EQ(DimFixture::row(r, "Lines & Arrows", "dimLinetype").display, "ByBlock");
  EXPECT_EQ(DimFixture::row(r, "Lines & Arrows", "arrowBlock1").display, "Closed filled");
}

// The override spells the style "fixed" while the drawing has "Fixed", so the lookup must ignore
// case and the note must quote the style's own spelling.
TEST(DimensionRows, FixedHeightTextStyles) {
  DimFixture f;
  doc::TextStyle fixed = doc::standard_text_style();
  fixed.name = "Fixed";
  fixed.height = 3.5;
  f.d.text_styles.push_back(fixed);
  auto a = DimFixture::linear(1);
  a.overrides = doc::DimOverrides{{"textStyle", base::JsonValue(json("fixed"))}};
  f.add(a);
  // The same dimension twice makes all fixed heights agree, which gives the locked row.
  f.add(a);
  auto r = f.rows();
  const auto& h = DimFixture::row(r, "Text", "textHeight");
  EXPECT_EQ(h.display, "3.5000");
  EXPECT_FALSE(h.editable);
  ASSERT_TRUE(h.note);
  EXPECT_NE(h.note->find("\"Fixed\""), std::string::npos);

  // Now two of three heights are fixed at 3.5 and the third comes from the dimension style, so the
  // row varies but can be edited.
  f.add(DimFixture::linear(1));
  // Assigning `r` replaces the rows that `h` refers to, so `h` must not be read after this and the
  // row is looked up again.
  r = f.rows();
  const auto& mixed = DimFixture::row(r, "Text", "textHeight");
  EXPECT_TRUE(mixed.editable);
  EXPECT_TRUE(mixed.varies);
  EXPECT_EQ(*mixed.note, "Some of these dimensions take their text height from a fixed-height text style.");
}

TEST(DimensionRows, MeasurementTextsPrefixesAndTheLimit) {
  DimFixture f;
  auto a = DimFixture::linear(2);
  a.overrides = doc::DimOverrides{{"post", base::JsonValue(json("<> mm"))}};
  auto b = a;
  // `b` began as a copy of `a`, so it keeps the " mm" suffix and differs only in its decimals.
  b.overrides->emplace("decimals", base::JsonValue(json(1)));
  f.add(a);
  f.add(b);
  auto r = f.rows();
  EXPECT_TRUE(DimFixture::row(r, "Text", "measurement").varies);  // same length, different texts
  EXPECT_EQ(DimFixture::row(r, "Primary Units", "prefix").display, "");
  EXPECT_EQ(DimFixture::row(r, "Primary Units", "suffix").display, " mm");
  EXPECT_TRUE(DimFixture::row(r, "Primary Units", "suffix").overridden);
  std::vector<std::string_view> keys;
  for (const auto& g : r.groups)
    if (g.name == "Primary Units")
      for (const auto& x : g.rows) keys.push_back(x.key);
  // The exact order matters: the prefix row stands directly before "round" and the suffix row
  // directly before "linearUnit".
  EXPECT_EQ(keys, (std::vector<std::string_view>{"decimalSeparator", "prefix", "round", "linearFactor", "suffix",
                                                 "linearUnit", "decimals", "fractionFormat", "angularUnit",
                                                 "angularDecimals"}));

  DimFixture angular;
  doc::Dimension ang;
  ang.kind = {doc::DimKind::Angular3P{}};
  // The arms run from the origin along X and Y, a right angle. The row's value is in degrees, and
  // its text has no decimals under the default style.
  ang.p15 = {0, 0, 0};
  ang.p13 = {1, 0, 0};
  ang.p14 = {0, 1, 0};
  angular.add(ang);
  r = angular.rows();
  EXPECT_EQ(DimFixture::row(r, "Text", "measurement").value.get(), 90.0);
  EXPECT_EQ(DimFixture::row(r, "Text", "measurement").display, "90\xC2\xB0");
  // The angle's text takes the style's angle format and precision, with a point.
  ang.overrides = doc::DimOverrides{{"decimalSeparator", base::JsonValue(json(","))},
                                    {"angularDecimals", base::JsonValue(json(1))}};
  DimFixture comma;
  comma.add(ang);
  // The temporary report lives until the end of the full expression, so the returned reference is
  // still valid when its display is read.
  EXPECT_EQ(DimFixture::row(comma.rows(), "Text", "measurement").display, "90.0\xC2\xB0");

  DimFixture many;
  // All 257 dimensions are alike, so "varies" can only come from the limit being passed.
  for (int i = 0; i < 257; ++i) many.add(DimFixture::linear(1));
  r = many.rows();
  EXPECT_TRUE(DimFixture::row(r, "Text", "textPositionX").varies);
  EXPECT_TRUE(DimFixture::row(r, "Text", "measurement").varies);
  // Only the selection shrinks while the drawing keeps all 257, which shows that the limit counts
  // selected dimensions and that 256 are still measured.
  many.sel.pop_back();
  r = many.rows();
  EXPECT_FALSE(DimFixture::row(r, "Text", "measurement").varies);
}

// Covers a mark at the start, no mark at all, and a second mark, which stays in the text after the
// first.
TEST(DimensionRows, SplitOverride) {
  EXPECT_EQ(split_dim_text_override("<>mm"), (std::pair<std::string, std::string>{"", "mm"}));
  EXPECT_EQ(split_dim_text_override("mm"), (std::pair<std::string, std::string>{"", "mm"}));
  EXPECT_EQ(split_dim_text_override("a<>b<>c"), (std::pair<std::string, std::string>{"a", "b<>c"}));
}

}  // namespace
}  // namespace quodra::engine
