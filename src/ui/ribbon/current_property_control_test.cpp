/*
 * Checks the parts of the control that need no ImGui frame, current_property_face and
 * current_property_rows, on drawings built in memory. The tests start from new_metric_drawing,
 * change header variables or tables, and compare the shown text, the layer states, the row order
 * and the calls a pick would queue. Labels are compared in English, so the tests depend on
 * translation leaving those words unchanged.
 */
#include "ui/ribbon/current_property_control.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/header_vars.h"

namespace quodra::ui {
namespace {

using Kind = CurrentPropertyKind;

TEST(CurrentPropertyFace, ReadsTheHeaderWithItsFallbacks) {
  // An empty `value` means an absent variable, which is a different case from one holding the
  // wrong type; both must reach the fallback.
  struct Case {
    Kind kind;
    std::string_view variable;
    std::optional<doc::HeaderValue> value;  // none: the variable is removed
    std::string shown;
  };
  // The lineweight cases go past both ends: 500 is above the cap of 211 and shows as 2.11 mm, -7
  // is below -3 and shows as Default.
  const std::vector<Case> cases = {
      {Kind::CurrentLayer, "CLAYER", std::nullopt, "0"},
      {Kind::CurrentLayer, "CLAYER", doc::HeaderValue(std::string("Nowhere")), "Nowhere"},
      {Kind::CurrentColor, "CECOLOR", doc::HeaderValue(std::int64_t{0}), "ByBlock"},
      {Kind::CurrentColor, "CECOLOR", doc::HeaderValue(std::int64_t{-5}), "ByBlock"},
      {Kind::CurrentColor, "CECOLOR", doc::HeaderValue(std::int64_t{300}), "ByLayer"},
      {Kind::CurrentColor, "CECOLOR", doc::HeaderValue(std::int64_t{1}), "Red"},
      {Kind::CurrentColor, "CECOLOR", std::nullopt, "ByLayer"},
      {Kind::CurrentLineweight, "CELWEIGHT", doc::HeaderValue(std::int64_t{500}), "2.11 mm"},
      {Kind::CurrentLineweight, "CELWEIGHT", doc::HeaderValue(std::int64_t{-7}), "Default"},
      {Kind::CurrentLineweight, "CELWEIGHT", doc::HeaderValue(std::string("thick")), "ByLayer"},
      {Kind::CurrentLineweight, "CELWEIGHT", doc::HeaderValue(std::int64_t{25}), "0.25 mm"},
      {Kind::CurrentLinetype, "CELTYPE", doc::HeaderValue(std::string("BYBLOCK")), "ByBlock"},
      {Kind::CurrentLinetype, "CELTYPE", doc::HeaderValue(std::int64_t{3}), "ByLayer"},  // not text
      {Kind::CurrentDimStyle, "DIMSTYLE", std::nullopt, "Standard"},
  };
  for (const Case& c : cases) {
    // A fresh drawing per case keeps one case's header from reaching the next.
    doc::Drawing d = doc::new_metric_drawing();
    if (c.value)
      doc::set_header_var(d.header, c.variable, *c.value);
    else
      doc::remove_header_var(d.header, c.variable);
    EXPECT_EQ(current_property_face(c.kind, d).value, c.shown) << c.variable << " " << c.shown;
  }
}

TEST(CurrentPropertyFace, LayerStatesAndTrueColour) {
  doc::Drawing d = doc::new_metric_drawing();
  // The `back()` calls below rely on the new layer being last in the table.
  doc::ensure_layer(d, "Walls");
  d.layers.back().on = false;
  d.layers.back().color = doc::Color::index(5);
  doc::set_header_text(d.header, "CLAYER", "WALLS");  // found without regard to case
  const CurrentPropertyFace layer = current_property_face(Kind::CurrentLayer, d);
  EXPECT_TRUE(layer.has_layer);
  EXPECT_FALSE(layer.layer_on);
  EXPECT_EQ(layer.swatch, doc::Color::index(5));
  // The layer table is untouched; the name alone no longer matches.
  doc::set_header_text(d.header, "CLAYER", "Gone");
  EXPECT_FALSE(current_property_face(Kind::CurrentLayer, d).has_layer);

}

TEST(CurrentPropertyRows, OrderSelectionAndQueuedCalls) {
  doc::Drawing d = doc::new_metric_drawing();
  doc::set_header_var(d.header, "CECOLOR", std::int64_t{2});
  // `current` may be empty here: colour, linetype and lineweight rows take their selection from
  // the header.
  const std::vector<CurrentPropertyRow> colours = current_property_rows(Kind::CurrentColor, d, "");
  ASSERT_EQ(colours.size(), 9u);
  EXPECT_EQ(colours[0].label, "ByLayer");
  // Index n sits at row n + 1, after the two words: index 2 is row 3 and index 7 is row 8.
  EXPECT_EQ(colours[0].swatch, colours[8].swatch);  // ByLayer shows white, like index 7
  EXPECT_TRUE(colours[3].selected);                 // Yellow
  EXPECT_EQ(colours[3].pick.params.get(), (nlohmann::json{{"color", 2}}));
  // CECOLOR still holds 2, so this also shows that the true colour takes precedence, even with the
  // value 0.
  doc::set_header_var(d.header, "CECOLOR_RGB", std::int64_t{0});  // a true colour: no row is current
  for (const CurrentPropertyRow& r : current_property_rows(Kind::CurrentColor, d, "")) EXPECT_FALSE(r.selected);

  // Linetypes: the two words first, the records in table order after; only records named
  // exactly ByLayer or ByBlock are left out, a BYLAYER record keeps its own row under its
  // stored name; the call carries the stored name.
  d.linetypes.push_back(d.linetypes.front());
  // The added records are renamed copies of the first one. Zigzag goes in last, which is what lets
  // types.back() find it.
  d.linetypes.back().name = "BYLAYER";
  d.linetypes.push_back(d.linetypes.front());
  d.linetypes.back().name = "Zigzag";
  // The case differs from the record's name: the row must still be marked, and its call must carry
  // Zigzag as stored.
  doc::set_header_text(d.header, "CELTYPE", "zigzag");
  const std::vector<CurrentPropertyRow> types = current_property_rows(Kind::CurrentLinetype, d, "");
  ASSERT_GE(types.size(), 3u);
  EXPECT_EQ(types[0].label, "ByLayer");
  EXPECT_EQ(types[1].label, "ByBlock");
  EXPECT_EQ(std::count_if(types.begin(), types.end(), [](const auto& r) { return r.label == "ByLayer"; }), 1);
  const auto upper = std::find_if(types.begin(), types.end(), [](const auto& r) { return r.label == "BYLAYER"; });
  ASSERT_NE(upper, types.end());
  EXPECT_EQ(upper->pick.params.get(), (nlohmann::json{{"current", "BYLAYER"}}));
  EXPECT_EQ(types.back().label, "Zigzag");
  EXPECT_TRUE(types.back().selected);
  EXPECT_EQ(types.back().pick.params.get(), (nlohmann::json{{"current", "Zigzag"}}));

  // Lineweights: three words, then the 24 widths in millimetres.
  doc::set_header_var(d.header, "CELWEIGHT", std::int64_t{25});
  const std::vector<CurrentPropertyRow> weights = current_property_rows(Kind::CurrentLineweight, d, "");
  ASSERT_EQ(weights.size(), 27u);
  EXPECT_EQ(weights[2].pick.params.get(), (nlohmann::json{{"lineweight", "Default"}}));
  // Rows 0 to 2 are the words and row 3 the first width, so row 4 is the second standard width, 5
  // hundredths.
  EXPECT_EQ(weights[4].label, "0.05 mm");
  const auto current = std::find_if(weights.begin(), weights.end(), [](const auto& r) { return r.selected; });
  ASSERT_NE(current, weights.end());
  EXPECT_EQ(current->label, "0.25 mm");
  EXPECT_EQ(current->pick.params.get(), (nlohmann::json{{"lineweight", 0.25}}));

  // Styles: table order, current by name without regard to case; multileader and table
  // styles are made current through their own commands.
  const std::vector<CurrentPropertyRow> tables = current_property_rows(Kind::CurrentTableStyle, d, "STANDARD");
  ASSERT_FALSE(tables.empty());
  EXPECT_EQ(tables[0].pick.id, "tablestyle");
  EXPECT_EQ(tables[0].pick.params.get(), (nlohmann::json{{"name", tables[0].label}, {"current", true}}));
  // Style rows are marked from the argument, not from DIMSTYLE in the header. The count of 1 shows
  // that the match ignores case and marks no second style.
  const std::vector<CurrentPropertyRow> dims = current_property_rows(Kind::CurrentDimStyle, d, "iso-25");
  ASSERT_FALSE(dims.empty());
  EXPECT_EQ(dims[0].pick.id, "dimstyle.current");
  EXPECT_EQ(std::count_if(dims.begin(), dims.end(), [](const auto& r) { return r.selected; }), 1);
}

}  // namespace
}  // namespace quodra::ui
