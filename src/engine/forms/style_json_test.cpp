// Style record forms: layer snapshots, dimension styles, cell and table styles.
#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "base/json_text.h"
#include "engine/forms/style_json.h"

namespace quodra::engine {
namespace {

TEST(StyleJson, LayerSnapshotsAreCompactInFieldOrder) {
  std::vector<doc::Layer> layers = {doc::default_layer_zero()};
  // Comparing the whole text pins the key order, the absence of blanks and the defaults of layer
  // "0" at once, so adding a key to the layer form means changing this string.
  EXPECT_EQ(layer_list_json(layers),
            R"([{"name":"0","color":{"kind":"index","value":7},"linetype":"Continuous","lineweight":"default","on":true,)"
            R"("frozen":false,"locked":false,"plot":true,"transparency":0,"description":"","plotStyle":"Normal",)"
            R"("vpFreezeNew":false}])");
  EXPECT_EQ(layer_list_json({}), "[]");
}

TEST(StyleJson, DimensionStyleInByteOrderWithCodes) {
  doc::DimStyle s = doc::standard_dim_style();
  // A NaN is planted to show that the style's reals are replaced by null on the way out.
  s.text_height = NAN;
  std::string text = base::json_text(serialize_dim_style(s).get());
  EXPECT_TRUE(text.starts_with(R"({"alt":false,"altDecimals":)")) << text;
  EXPECT_NE(text.find(R"("textHeight":null)"), std::string::npos);
  // A dimension style writes its lineweight as a number, while layers and cell borders use a text
  // such as "byBlock".
  EXPECT_NE(text.find(R"("dimLineweight":-2)"), std::string::npos);
  // Byte order puts capitals before small letters: after the shared "tol", the "Z" of
  // tolZeroSuppression sorts before the "e" of tolerance.
  EXPECT_LT(text.find("\"tolZeroSuppression\""), text.find("\"tolerance\""));
  EXPECT_LT(text.find("\"tolerance\""), text.find("\"zeroSuppression\""));
  // A forgotten field, or two fields under one key, would make the object smaller than the field
  // count.
  EXPECT_EQ(serialize_dim_style(s).get().size(), doc::kDimStyleFieldCount);
}

TEST(StyleJson, CellAndTableStyles) {
  doc::CellStyle data;
  std::string text = base::json_text(cell_style_to_json(data).get());
  // One text serves for all six sides, since a default cell style has the same border on each.
  std::string border = R"({"color":{"kind":"byBlock"},"lineweight":"byBlock","visible":true})";
  EXPECT_EQ(text, R"({"align":4,"borders":{"bottom":)" + border + R"(,"insideH":)" + border + R"(,"insideV":)" + border +
                      R"(,"left":)" + border + R"(,"right":)" + border + R"(,"top":)" + border +
                      R"(},"fill":null,"format":"general","marginH":0.06,"marginV":0.06,"merge":false,"name":"Data",)"
                      R"("precision":2,"textColor":{"kind":"byBlock"},"textHeight":0.18,"textStyle":"Standard"})");
  data.fill = doc::Color::rgb(1, 2, 3);
  data.format = doc::CellFormat::Percent;
  text = base::json_text(cell_style_to_json(data).get());
  // One search covers both keys because "fill" and "format" are neighbours in sorted order.
  EXPECT_NE(text.find(R"("fill":{"kind":"true","value":[1,2,3]},"format":"percent")"), std::string::npos);
  doc::TableStyle ts;
  ts.name = "Standard";
  // Without cell styles the text must match in full, which proves that "cellStyles" is left out
  // and not written as an empty array.
  EXPECT_EQ(base::json_text(table_style_to_json_value(ts).get()),
            R"({"header":true,"margin":0.06,"name":"Standard","textHeight":0.18,"title":true})");
  ts.cell_styles = {data};
  // "cellStyles" sorts ahead of "header", so once present it opens the object; "align" opens the
  // cell style in the same way.
  EXPECT_TRUE(base::json_text(table_style_to_json_value(ts).get()).starts_with(R"({"cellStyles":[{"align":4,)"));
}

}  // namespace
}  // namespace quodra::engine
