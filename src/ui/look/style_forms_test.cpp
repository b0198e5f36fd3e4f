/*
 * Checks the JSON forms of colours and styles in both directions, the key lookup, the page setup
 * flags and the comparison of plot styles. Most tests run tables of cases through one loop and
 * print the case on failure. Written texts are compared as bytes where field order matters and as
 * parsed objects where content matters. Expected values also come from the document model and the
 * engine, so a change of format there shows up here.
 */
#include "ui/look/style_forms.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

#include "doc/dim_style.h"
#include "doc/layout.h"
#include "doc/plot_style_table.h"
#include "doc/properties.h"
#include "doc/text_style.h"
#include "engine/plotting/page_setup_args.h"

namespace quodra::ui {
namespace {

using Json = nlohmann::json;

TEST(StyleForms, ColourWrittenAndReadBack) {
  struct Case {
    doc::Color colour;
    Json form;
  };
  const Case cases[] = {{doc::Color::by_layer(), {{"kind", "byLayer"}}},
                        {doc::Color::by_block(), {{"kind", "byBlock"}}},
                        {doc::Color::index(7), {{"kind", "index"}, {"value", 7}}},
                        {doc::Color{doc::Color::True{{255, 0, 0}}}, {{"kind", "true"}, {"value", {255, 0, 0}}}}};
  for (const Case& c : cases) {
    EXPECT_EQ(color_to_json_value(c.colour).get(), c.form) << c.form;
    EXPECT_EQ(color_from_json_object(c.form), c.colour) << c.form;
    // The positional form needs two elements even for a kind without content, so a missing "value"
    // is filled in as null: by-layer becomes ["byLayer", null].
    EXPECT_EQ(color_from_json_pair(Json::array({c.form["kind"], c.form.value("value", Json(nullptr))})), c.colour)
        << c.form;
  }
}

TEST(StyleForms, ColourReadersRefuse) {
  struct Case {
    Json form;
    const char* error;  // the start of the message
  };
  // The rows cover a missing kind, content where none belongs, missing content, numbers just
  // outside a byte (256 and -1), a fraction, a string for a true colour, and arrays one element
  // short or long of three. Just the start of each message is compared, so its ending may vary.
  const Case objects[] = {
      {{{"value", nullptr}}, "missing field `kind`"},
      {{{"kind", "byLayer"}, {"value", 1}}, "invalid type: integer `1`"},
      {{{"kind", "index"}}, "missing field `value`"},
      {{{"kind", "index"}, {"value", 256}}, "invalid value: integer `256`"},
      {{{"kind", "index"}, {"value", -1}}, "invalid value: integer `-1`"},
      {{{"kind", "index"}, {"value", 7.5}}, "invalid type: floating point"},
      {{{"kind", "true"}, {"value", "#ff0000"}}, "invalid type: string"},
      {{{"kind", "true"}, {"value", {1, 2}}}, "invalid length 2, expected tuple struct Rgb with 3 elements"},
      {{{"kind", "true"}, {"value", {1, 2, 3, 4}}}, "invalid length 4, expected fewer elements in array"},
      {{{"kind", "red"}}, "unknown variant `red`, expected one of `byLayer`, `byBlock`, `index`, `true`"},
  };
  for (const Case& c : objects) {
    auto r = color_from_json_object(c.form);
    ASSERT_FALSE(r) << c.form;
    EXPECT_TRUE(r.error().starts_with(c.error)) << r.error();
  }
  // Keys in another order, or beside others, read the same.
  EXPECT_EQ(color_from_json_object(Json::parse(R"({"value": 3, "note": [1], "kind": "index"})")), doc::Color::index(3));
  // An explicit null counts as no content, unlike the 1 refused above.
  EXPECT_EQ(color_from_json_object(Json{{"kind", "byBlock"}, {"value", nullptr}}), doc::Color::by_block());

  // Here ["byLayer"] is refused for its length, although the keyed form may leave the value out.
  const Case pairs[] = {{Json::array({"byLayer"}), "invalid length 1"},
                        {Json::array({"index"}), "invalid length 1"},
                        {Json::array(), "invalid length 0"},
                        {Json::array({"index", 7, 8}), "invalid length 3, expected fewer elements in array"}};
  for (const Case& c : pairs) {
    auto r = color_from_json_pair(c.form);
    ASSERT_FALSE(r) << c.form;
    EXPECT_TRUE(r.error().starts_with(c.error)) << r.error();
  }
  EXPECT_EQ(color_from_json_pair(Json::array({"index", 7})), doc::Color::index(7));
  EXPECT_FALSE(color_kind_from_name("ByLayer"));
  EXPECT_EQ(color_kind_from_name("true"), ColorKind::True);
  EXPECT_EQ(color_value_for_kind(ColorKind::Index, 9), doc::Color::index(9));
  // 0 is not null, so it is refused as content for a kind that has none.
  EXPECT_FALSE(color_value_for_kind(ColorKind::ByBlock, 0));
}

TEST(StyleForms, DimStyleTextInFieldOrderAndAsTheEnginesObject) {
  doc::DimStyle style = doc::metric_dim_style();
  // JSON has no NaN; the writer must turn it into null, checked further down.
  style.tol_plus = std::nan("");
  style.dim_lineweight = -3;
  // The lowest 16-bit value, -32768, shows that the number is written signed and in full.
  style.ext_lineweight = std::numeric_limits<std::int16_t>::min();
  style.text_color = doc::Color{doc::Color::True{{1, 2, 3}}};
  style.post = "<> \"mm\"";
  // Text already in the string must survive, since the writer appends; the 6 characters of
  // "prefix" are erased again before parsing.
  std::string text = "prefix";
  ASSERT_TRUE(dim_style_to_json_text(style, text));
  ASSERT_TRUE(text.starts_with("prefix{\"name\":\"ISO-25\",\"scale\":1.0,"));
  text.erase(0, 6);
  EXPECT_TRUE(text.ends_with(",\"jogAngle\":45.0}")) << text;
  EXPECT_EQ(text.find(' ', 0), text.find(" \\\"mm"));  // the only blank is the text's own
  EXPECT_NE(text.find("\"tolPlus\":null"), std::string::npos);
  EXPECT_NE(text.find("\"dimLineweight\":-3,\"extLineweight\":-32768"), std::string::npos);
  EXPECT_NE(text.find("\"textColor\":{\"kind\":\"true\",\"value\":[1,2,3]}"), std::string::npos);
  EXPECT_NE(text.find("\"dimLineColor\":{\"kind\":\"byBlock\"}"), std::string::npos);
  // The same object the engine makes of the style, and read back field for field.
  const Json parsed = Json::parse(text);
  // Comparing parsed objects ignores the order of keys, which is why the start and end of the raw
  // text are checked above.
  EXPECT_EQ(parsed, doc::dim_style_to_value(style));
  // Parsing keeps one member per key, so a key written twice would leave the count short.
  EXPECT_EQ(parsed.size(), doc::kDimStyleFieldCount);
  doc::DimStyle finite = style;
  // NaN is unequal even to itself, so the field-for-field comparison needs a finite number in its
  // place.
  finite.tol_plus = 0.5;
  std::string again;
  ASSERT_TRUE(dim_style_to_json_text(finite, again));
  EXPECT_EQ(doc::dim_style_from_value(Json::parse(again)), finite);
}

TEST(StyleForms, TextStyleListText) {
  std::string empty;
  ASSERT_TRUE(text_styles_to_json_text({}, empty));
  EXPECT_EQ(empty, "[]");
  doc::TextStyle a = doc::standard_text_style();
  a.font = "txt";
  // Just three members are set, so the second record in the expected text also pins the defaults,
  // such as an empty font and a width factor of 1.0.
  doc::TextStyle b;
  b.name = "Notes";
  b.height = 2.5;
  b.backwards = true;
  const std::vector<doc::TextStyle> styles = {a, b};
  std::string text;
  ASSERT_TRUE(text_styles_to_json_text(styles, text));
  EXPECT_EQ(text,
            R"([{"name":"Standard","font":"txt","bigFont":"","height":0.0,"widthFactor":1.0,"oblique":0.0,)"
            R"("backwards":false,"upsideDown":false,"vertical":false,"annotative":false},)"
            R"({"name":"Notes","font":"","bigFont":"","height":2.5,"widthFactor":1.0,"oblique":0.0,)"
            R"("backwards":true,"upsideDown":false,"vertical":false,"annotative":false}])");
}

TEST(StyleForms, KeysNamesAndFlags) {
  struct Key {
    const char* key;
    std::size_t index;
  };
  // Indexes 0 and 70 are the two ends of the field list; a key in the wrong case and an empty key
  // both give 71.
  for (const Key& k : {Key{"name", 0}, {"jogAngle", 70}, {"dimLineColor", 15}, {"JOGANGLE", 71}, {"", 71}})
    EXPECT_EQ(dim_style_key_index(k.key), k.index) << k.key;

  EXPECT_EQ(end_style_json_name(doc::EndStyle::Diamond), "diamond");
  EXPECT_EQ(join_style_json_name(doc::JoinStyle::Miter), "miter");
  EXPECT_EQ(fill_style_json_name(doc::FillStyle::HorizontalBars), "horizontalBars");

  doc::PlotSettings setup;
  // Both flags are set to the opposite of what the readers return for an absent key. If the engine
  // wrote another key name, the readers would fall back and these checks would fail.
  setup.plot_with_plot_styles = false;
  setup.scale_lineweights = true;
  const Json form = engine::serialize_plot_settings(setup);
  EXPECT_FALSE(setup_plots_with_plot_styles(form));
  EXPECT_TRUE(setup_scales_lineweights(form));
  // An absent key, values that are not booleans and a setup that is no object all lead to the same
  // fallbacks: true for plot styles, false for lineweights.
  for (const Json& odd : {Json::object(), Json{{"plotWithPlotStyles", 0}, {"scaleLineweights", "yes"}}, Json(nullptr)}) {
    EXPECT_TRUE(setup_plots_with_plot_styles(odd)) << odd;
    EXPECT_FALSE(setup_scales_lineweights(odd)) << odd;
  }
}

TEST(StyleForms, PlotStylesDiffer) {
  auto style = [](std::optional<std::string> linetype, std::string description = "") {
    doc::PlotStyle s;
    s.linetype = std::move(linetype);
    s.description = std::move(description);
    return s;
  };
  struct Case {
    std::vector<doc::PlotStyle> styles;
    bool linetype, description;
  };
  // Linetypes ignore case, so "Dashed" and "DASHED" agree, while descriptions do not, so "x" and
  // "X" differ. Two absent linetypes agree, but an absent one differs from a name. In the last row
  // the difference sits in the third style, so the scan has to go past the second.
  const Case cases[] = {
      {{}, false, false},
      {{style("Dashed", "a")}, false, false},
      {{style("Dashed", "a"), style("DASHED", "a")}, false, false},
      {{style(std::nullopt), style("Dashed")}, true, false},
      {{style(std::nullopt), style(std::nullopt)}, false, false},
      {{style("A", "x"), style("A", "x"), style("B", "X")}, true, true},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(plot_styles_differ_in_linetype(cases[i].styles), cases[i].linetype) << i;
    EXPECT_EQ(plot_styles_differ_in_description(cases[i].styles), cases[i].description) << i;
  }
}

}  // namespace
}  // namespace quodra::ui
