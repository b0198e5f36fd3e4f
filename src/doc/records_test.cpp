// Standard records of a new drawing: dimension styles and their structured form,
// annotation scales, layers, blocks, table styles, layouts and plot devices.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <nlohmann/json.hpp>

#include "doc/anno_scales.h"
#include "doc/block_definition.h"
#include "doc/dim_style.h"
#include "doc/layer.h"
#include "doc/layout.h"
#include "doc/linetype.h"
#include "doc/table_style.h"

namespace quodra::doc {
namespace {

using nlohmann::json;

// Both a variable and a field name are accepted in any letter case, and the result is the field's
// own spelling. A name that is neither gives an empty optional.
TEST(DimStyle, DimensionVariablesNameFields) {
  EXPECT_EQ(dim_style_field_name("DIMTXT"), "textHeight");
  EXPECT_EQ(dim_style_field_name("dimscale"), "scale");
  EXPECT_EQ(dim_style_field_name("TEXTHEIGHT"), "textHeight");
  EXPECT_FALSE(dim_style_field_name("DIMXYZ"));
  EXPECT_EQ(dim_variable_of_field("jogAngle"), "DIMJOGANG");
  // Every field but name and annotative has a variable.
  std::size_t with_variable = 0;
  // The style has 71 fields, and the two without a variable leave 69. A new field changes this
  // count if it has a variable.
  for (std::size_t i = 0; i < kDimStyleFieldCount; ++i)
    if (dim_variable_of_field(dim_style_field_key_at(i))) ++with_variable;
  EXPECT_EQ(with_variable, 69u);
}

TEST(DimStyle, DimensionVariableKindsAndCodesFitTheirFields) {
  // The DXF reader and writer convert values by kind and find variables by group code.
  std::set<int> codes;
  for (const DimVariable& v : DIM_STYLE_VARS) {
    // insert reports false for a code already in the set, so two variables sharing a group code
    // fail here, with the later one named.
    EXPECT_TRUE(codes.insert(v.code).second) << v.variable;
    // Comparing addresses shows that the lookup returns the table's own entry. If two entries had
    // the same variable name, one of them would fail.
    EXPECT_EQ(find_dim_variable(v.variable), &v);
    const json value = dim_style_field_value(standard_dim_style(), v.field);
    switch (v.kind) {
      // is_number_float looks at the stored type, not the value, so a real field must be written
      // as a float even when its default is a whole number.
      case DimFieldKind::Real:
      case DimFieldKind::Angle: EXPECT_TRUE(value.is_number_float()) << v.variable; break;
      case DimFieldKind::Int: EXPECT_TRUE(value.is_number_integer()) << v.variable; break;
      case DimFieldKind::Flag: EXPECT_TRUE(value.is_boolean()) << v.variable; break;
      case DimFieldKind::Color: EXPECT_TRUE(value.is_object()) << v.variable; break;
      default: EXPECT_TRUE(value.is_string()) << v.variable;
    }
  }
  // This lookup is case-sensitive, unlike dim_style_field_name.
  EXPECT_EQ(find_dim_variable("dimtxt"), nullptr);
}

TEST(DimStyle, MetricDiffersInExactlyFifteenFields) {
  json a = dim_style_to_value(standard_dim_style());
  json b = dim_style_to_value(metric_dim_style());
  // The size is asserted first because operator[] on a non-const object inserts null for an absent
  // key. A field missing from both values would then compare equal in the loop below.
  ASSERT_EQ(a.size(), 71u);
  std::vector<std::string> differ;
  // Walking the fields by position lists the differences in field order, which the expected list
  // relies on. Iterating the JSON object would give alphabetical order.
  for (std::size_t i = 0; i < kDimStyleFieldCount; ++i) {
    std::string key(dim_style_field_key_at(i));
    if (a[key] != b[key]) differ.push_back(key);
  }
  EXPECT_EQ(differ, (std::vector<std::string>{"name", "arrowSize", "extOffset", "extExtend", "textHeight", "textGap",
                                              "decimals", "textAbove", "textInsideHorizontal", "textOutsideHorizontal",
                                              "centerMark", "zeroSuppression", "baselineSpacing", "forceLineInside",
                                              "tolJust"}));
  EXPECT_EQ(b["textStyle"], "Standard");
  EXPECT_EQ(a["dimLineColor"], json::parse(R"({"kind":"byBlock"})"));
  EXPECT_EQ(a["dimLineweight"], -2);
  EXPECT_EQ(a["decimalSeparator"], ".");
  EXPECT_EQ(a["fit"], 3);
  EXPECT_EQ(a["tolJust"], 1);
  EXPECT_EQ(a["altFactor"], 25.4);
}

TEST(DimStyle, StructuredFormReadsBack) {
  // Keys must match exactly when a style is read. "DIMSCALE" and "Scale" are skipped, so scale
  // keeps its default although dim_style_field_name accepts the variable's name.
  auto s = dim_style_from_value(json::parse(R"({"name":"A","DIMSCALE":3,"Scale":4})"));
  ASSERT_TRUE(s);
  DimStyle want = standard_dim_style();
  want.name = "A";
  EXPECT_EQ(*s, want);
  DimStyle m = metric_dim_style();
  m.text_color = Color::rgb(1, 2, 3);
  EXPECT_EQ(*dim_style_from_value(dim_style_to_value(m)), m);
  // A NaN is written as null, and null is refused for a real field, so a style holding one does
  // not survive the round trip.
  DimStyle nan = standard_dim_style();
  nan.text_gap = std::nan("");
  json v = dim_style_to_value(nan);
  EXPECT_TRUE(v["textGap"].is_null());
  EXPECT_FALSE(dim_style_from_value(v).has_value());
  EXPECT_FALSE(dim_style_from_value(json::parse(R"({"decimals":300})")).has_value());
  EXPECT_EQ(dim_style_field_key("scale"), 1u);
  EXPECT_EQ(dim_style_field_key("Scale"), std::nullopt);
}

// A member of the wrong kind fails the whole read, which names the style as what was
// expected; so does any value that is not an object.
TEST(DimStyle, ReadingRefusals) {
  struct Case {
    std::string_view value;
    std::string_view refusal;
  };
  for (const Case& c : {
           // A wrong JSON type and a number out of range are refused with different words: 2.0 is
           // a float and so an invalid type, while 256 is an integer that does not fit and so an
           // invalid value. Arrays are refused too, even an empty one, so this reader has no
           // positional form, unlike read_record.
           Case{R"({"decimals": 2.0})", "invalid type: floating point `2.0`, expected struct DimStyle"},
           {R"({"decimals": "x"})", "invalid type: string \"x\", expected struct DimStyle"},
           {R"({"decimals": 256})", "invalid value: integer `256`, expected struct DimStyle"},
           {R"({"decimals": -1})", "invalid value: integer `-1`, expected struct DimStyle"},
           {R"({"dimLineweight": 40000})", "invalid value: integer `40000`, expected struct DimStyle"},
           {R"({"scale": true})", "invalid type: boolean `true`, expected struct DimStyle"},
           {R"({"textGap": null})", "invalid type: null, expected struct DimStyle"},
           {R"({"arrowBlock": null})", "invalid type: null, expected struct DimStyle"},
           {R"({"textColor": 1})", "invalid type: integer `1`, expected struct DimStyle"},
           {R"({"textColor": {"kind": "index", "value": 300}})",
            "invalid value: integer `300`, expected struct DimStyle"},
           {R"("Standard")", "invalid type: string \"Standard\", expected struct DimStyle"},
           {R"(["A", 2.0])", "invalid type: sequence, expected struct DimStyle"},
           {"[]", "invalid type: sequence, expected struct DimStyle"},
           {"null", "invalid type: null, expected struct DimStyle"},
       }) {
    auto s = dim_style_from_value(json::parse(c.value));
    // The assertion ends the test on an accepted value, since calling error() on an expected that
    // holds a value is undefined.
    ASSERT_FALSE(s) << c.value;
    EXPECT_EQ(s.error(), c.refusal) << c.value;
  }
  DimStyle want = standard_dim_style();
  want.text_height = 0.25;
  want.dim_lineweight = -3;
  want.text_color = Color::index(1);
  // "TextHeight" is ignored as an unknown key, so its 9 does not replace the 0.25.
  EXPECT_EQ(dim_style_from_value(json::parse(
                R"({"textHeight": 0.25, "TextHeight": 9, "dimLineweight": -3, "textColor": {"kind": "index", "value": 1}})")),
            want);
  EXPECT_EQ(dim_style_from_value(json::object()), standard_dim_style());
}

TEST(AnnoScales, StandardLists) {
  auto d = default_anno_scales();
  ASSERT_EQ(d.size(), 17u);
  EXPECT_EQ(d[5], (AnnoScale{"1:10", 1, 10}));
  EXPECT_EQ(d.back(), (AnnoScale{"100:1", 100, 1}));
  auto i = default_and_imperial_anno_scales();
  // The combined list has 33 entries, 16 more than the default one. Index 17 is the first position
  // past the default list's length, and an imperial scale is expected there.
  ASSERT_EQ(i.size(), 33u);
  EXPECT_EQ(i.back(), (AnnoScale{"1'-0\" = 1'-0\"", 12, 12}));
  EXPECT_EQ(i[17].name, "1/128\" = 1'-0\"");
  // The factor is the second number over the first, here 50 / 1.
  EXPECT_EQ(anno_scale_factor({"x", 1, 50}), 50.0);
  EXPECT_EQ(anno_scale_factor({"x", 0, 50}), 1.0);
  // 1e-320 is tiny but not zero, so a test for zero alone would let it through. The quotient would
  // be about 1e620, which overflows to infinity, and the factor falls back to 1.0 as it does for a
  // zero.
  EXPECT_EQ(anno_scale_factor({"x", 1e-320, 1e300}), 1.0);
}

TEST(TableRecords, LayersBlocksLinetypes) {
  Layer l = new_layer("Walls");
  Layer zero = default_layer_zero();
  EXPECT_NE(l, zero);
  // Once renamed, the new layer equals layer zero, so the two may differ in nothing but the name.
  l.name = "0";
  EXPECT_EQ(l, zero);
  // Only a leading asterisk makes a block anonymous. The empty name has no first character to look
  // at and counts as ordinary.
  EXPECT_TRUE(new_block_definition("*U1").anonymous);
  EXPECT_FALSE(new_block_definition("").anonymous);
  EXPECT_FALSE(new_block_definition("A*").anonymous);
  EXPECT_TRUE(new_block_definition("A").explodable);
  Linetype lt = simple_linetype("DASHED", "__ __", {0.5, -0.25});
  ASSERT_EQ(lt.elements.size(), 2u);
  EXPECT_EQ(lt.elements[1].length, -0.25);
  EXPECT_EQ(lt.elements[1].scale, 1.0);
  // Copying a linetype copies its elements, so giving the copy a text leaves the original without
  // one.
  Linetype copy = lt;
  copy.elements[0].text = "GAS";
  EXPECT_FALSE(lt.elements[0].text.has_value());
}

TEST(TableRecords, RemapConstraintRefs) {
  BlockDefinition src = new_block_definition("S"), dst = new_block_definition("D");
  // The expected result pairs entities by position: 10 becomes 20 and 11 becomes 21, while 12 has
  // no partner because dst holds only two.
  for (std::uint64_t h : {10, 11, 12}) store_upsert_entity(src.entities, Entity{Handle{h}, {}, {}});
  for (std::uint64_t h : {20, 21}) store_upsert_entity(dst.entities, Entity{Handle{h}, {}, {}});
  auto ref = [](std::uint64_t h) { return GeomRef{Handle{h}, Sub{Sub::Start{}}}; };
  dst.constraints = {Constraint{1, ConstraintKind::Coincident, {ref(10), ref(11), ref(10)}, "", ""},
                     Constraint{2, ConstraintKind::Fix, {ref(12)}, "", ""}, Constraint{3, ConstraintKind::Equal, {}, "", ""}};
  // Constraint 2 refers only to 12 and is dropped. Constraint 3 has no references to lose, so it
  // stays and keeps its id of 3 although it moves to index 1.
  remap_constraint_refs(dst, src);
  ASSERT_EQ(dst.constraints.size(), 2u);
  EXPECT_EQ(dst.constraints[0].refs, (std::vector<GeomRef>{ref(20), ref(21), ref(20)}));
  EXPECT_EQ(dst.constraints[1].id, 3u);
}

TEST(TableRecords, CellStyles) {
  TableStyle t = standard_table_style();
  CellStyle h = table_cell_style(t, "header");
  EXPECT_EQ(h.name, "Header");
  EXPECT_EQ(h.align, 5);
  // A name that matches no cell style falls back to the data style.
  EXPECT_EQ(table_cell_style(t, "Notes").name, "Data");
  CellStyle title = table_cell_style(t, "TITLE");
  EXPECT_EQ(title.name, "Title");
  EXPECT_DOUBLE_EQ(title.text_height, 1.4 * 0.18);
  EXPECT_TRUE(title.merge);
  CellStyle mine = standard_data_cell_style();
  mine.name = "data";
  mine.precision = 5;
  // A style stored in the table takes precedence over the standard one. It is found as "data"
  // regardless of case, so the fallback for "Notes" now returns its precision of 5.
  t.cell_styles.push_back(mine);
  EXPECT_EQ(table_cell_style(t, "Notes").precision, 5);
}

TEST(Layouts, DefaultsAndPlotDevices) {
  PlotSettings m = default_model_plot_settings(true);
  EXPECT_EQ(m.width_mm, 210.0);
  EXPECT_EQ(m.plot_area, "extents");
  EXPECT_TRUE(m.scale_to_fit && m.center && m.landscape && !m.paper_mm);
  DrawingLayout l = new_layout("Sheet", 4);
  EXPECT_EQ(l.plot_settings, default_plot_settings());
  EXPECT_EQ(l.entities.count(), 0u);
  EXPECT_FALSE(l.paper_view.has_value());
  EXPECT_EQ(canonical_plot_device_name("  quodra pdf "), "Quodra PDF");
  EXPECT_EQ(canonical_plot_device_name("vAnTeL pdf"), "Quodra PDF");
  // An unrecognised name comes back unchanged, outer spaces included, whereas a recognised one is
  // trimmed and given its standard spelling.
  EXPECT_EQ(canonical_plot_device_name(" My Printer "), " My Printer ");
  EXPECT_TRUE(same_plot_device("Vantel SVG", "Quodra SVG"));
  EXPECT_FALSE(same_plot_device("Quodra PDF", "Quodra PNG"));
  // Comparison is looser than canonical naming: unrecognised names also match when they differ
  // only in ASCII case or outer spaces.
  EXPECT_TRUE(same_plot_device(" office LASER", "Office Laser  "));
  // Bytes outside ASCII are compared as they are, without case folding, so names that differ in
  // one such byte are different devices.
  EXPECT_FALSE(same_plot_device("\xC3\x89" "tage", "\xC3\xA9" "tage"));
}

}  // namespace
}  // namespace quodra::doc
