// Dimension-style overrides, the text metrics of a style, moved dimension text, and
// the header's dimension variables against the current style.
#include "doc/dim_overrides.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "doc/color_names.h"
#include "doc/dim_header_vars.h"
#include "doc/dim_text_metrics.h"
#include "doc/drawing.h"
#include "doc/header_vars.h"

namespace quodra::doc {
namespace {

using nlohmann::json;

// Builds a map with a single override, so a test can tie an outcome to one key. It also serves as
// the expected value when exactly one override should come out.
DimOverrides one(std::string key, json value) { return DimOverrides{{std::move(key), base::JsonValue(value)}}; }

// The field after one override, or null when the key was rejected.
json applied(const std::string& key, const json& value) {
  // Each call starts from a new standard style, so the rows of the table below cannot affect one
  // another.
  DimStyle s = standard_dim_style();
  if (!apply_dim_style_overrides(s, one(key, value)).empty()) {
    // A rejected override must leave the whole style as it was, not just the field it names.
    EXPECT_EQ(s, standard_dim_style()) << key << " " << value.dump();
    return nullptr;
  }
  // The key may be a variable such as DIMTXT, so it is mapped to its field name before the lookup.
  // The name is present because the override was accepted.
  return dim_style_to_value(s)[std::string(*dim_style_field_name(key))];
}

TEST(DimOverrides, ValuesConvertedByTheirFieldAndRangeChecked) {
  const json by_block = color_to_json(Color::by_block()), by_layer = color_to_json(Color::by_layer());
  struct Case {
    const char* key;
    json value;
    json want;  // null: rejected
  };
  // Several rows look alike but take different paths. Numbers in text are trimmed, yet flag words
  // are not, so " on" reads as false. Any non-zero number sets a flag, hence 0.5 is true.
  // Lineweights round halves away from zero, so 2.5 gives 3. Colours need an integer, which is why
  // 7 passes and 7.0 does not. A negative DIMDEC is refused, while DIMADEC accepts -1 and stores
  // 0.
  const Case cases[] = {
      {"DIMTXT", "0", nullptr},
      {"DIMTXT", " 2.5 ", 2.5},
      {"DIMTXT", "1e999", nullptr},
      {"DIMTXT", "abc", nullptr},
      {"DIMTIH", "Yes", true},
      {"DIMTIH", "y", false},
      {"DIMTIH", " on", false},
      {"DIMTIH", 0.5, true},
      {"DIMTOH", 0, false},
      {"DIMCLRD", 0, by_block},
      {"DIMCLRD", 7, color_to_json(Color::index(7))},
      {"DIMCLRD", 256, by_layer},
      {"DIMCLRD", -5, by_layer},
      {"DIMCLRD", -32768, by_layer},
      {"DIMCLRD", -32769, nullptr},
      {"DIMCLRD", 40000, nullptr},
      {"DIMCLRD", 7.0, nullptr},
      {"DIMCLRD", "red", color_to_json(Color::index(1))},
      {"DIMCLRD", "no such colour", nullptr},
      {"DIMLWD", "ByLayer", -1},
      {"DIMLWD", 0.3, 0},
      {"DIMLWD", 212, nullptr},
      {"DIMLWD", -3, -3},
      {"DIMLWD", 2.5, 3},
      {"DIMLWD", " ByBlock ", -2},
      {"DIMLWD", true, 1},
      {"DIMLWD", "25", 25},
      {"DIMLWE", " 0.3 ", 0},
      {"DIMDEC", 9, nullptr},
      {"DIMDEC", -1, nullptr},
      {"DIMDEC", 2.6, 3},
      {"DIMDEC", "3", 3},
      {"DIMDEC", true, 1},
      {"DIMADEC", -1, 0},
      {"DIMADEC", -1.0, 0},
      {"DIMADEC", 300, nullptr},
      {"DIMJOGANG", 4.9, nullptr},
      {"DIMJOGANG", 90, 90.0},
      {"DIMSCALE", 0, 0.0},
      {"DIMSCALE", -1, nullptr},
      {"textStyle", 5, "5"},
      {"textStyle", 2.5, "2.5"},
      {"textStyle", 3.0, "3.0"},
      {"textStyle", true, nullptr},
      {"DIMPOST", json::array({1}), nullptr},
      {"arrowSize", json::object(), nullptr},
      {"Scale", 2, 2.0},
      {"DIMGAP", std::nan(""), nullptr},
      {"DIMEXE", INFINITY, nullptr},
  };
  // The key and value go into the message because the rows share this one assertion.
  for (const Case& c : cases) EXPECT_EQ(applied(c.key, c.value), c.want) << c.key << " " << c.value.dump();

  // One override in the form the style holds it, by key or variable; what the style
  // refuses comes out as nothing.
  EXPECT_EQ(normalize_dim_override("DIMDEC", 4), json(4));
  // A variable name is found in lower case too, and the colour index comes back in the style's
  // object form rather than as 7.
  EXPECT_EQ(normalize_dim_override("dimclrd", 7), color_to_json(Color::index(7)));
  EXPECT_EQ(normalize_dim_override("extLineweight", "ByBlock"), json(-2));
  // Here the name itself is unknown. The checks after it use known fields with values that are out
  // of range, of the wrong type or not finite.
  EXPECT_FALSE(normalize_dim_override("DIMXYZ", 1));
  EXPECT_FALSE(normalize_dim_override("textHeight", 0));
  EXPECT_FALSE(normalize_dim_override("jogAngle", 100.0));
  EXPECT_FALSE(normalize_dim_override("decimals", 300));
  EXPECT_FALSE(normalize_dim_override("dimLineweight", 500));
  EXPECT_FALSE(normalize_dim_override("post", json::array()));
  EXPECT_FALSE(normalize_dim_override("textGap", std::nan("")));
}

TEST(DimOverrides, KeysInByteOrderAndRejectedAsSpelt) {
  DimStyle s = standard_dim_style();
  // DIMDEC and decimals both lead to the same field, so the order of application decides which
  // value remains.
  DimOverrides o = one("DIMDEC", 3);
  o.emplace("decimals", base::JsonValue(json(5)));
  o.emplace("name", base::JsonValue(json("Other")));
  o.emplace("DIMXYZ", base::JsonValue(json(1)));
  o.emplace("DIMTXT", base::JsonValue(json(-1)));
  o.emplace("DIMASZ", base::JsonValue(json(0.5)));
  // Upper case sorts first, so "decimals" wins over "DIMDEC"; a bad key stops nothing.
  EXPECT_EQ(apply_dim_style_overrides(s, o), (std::vector<std::string>{"DIMTXT", "DIMXYZ", "name"}));
  EXPECT_EQ(s.decimals, 5);
  EXPECT_EQ(s.arrow_size, 0.5);
  // The rejected -1 for DIMTXT leaves the standard height in place.
  EXPECT_EQ(s.text_height, 0.18);
  // The "name" key is refused, so overrides cannot rename a style.
  EXPECT_EQ(s.name, "Standard");

  EXPECT_EQ(dim_style_with_overrides(metric_dim_style(), DimOverrides{}), metric_dim_style());
  // The same map still yields 5 here, although three of its keys are rejected and this function
  // does not report them.
  EXPECT_EQ(dim_style_with_overrides(standard_dim_style(), o).decimals, 5);
}

// The style is appended last, which lets tests change it later through dim_styles.back().
Drawing drawing_with(DimStyle style) {
  Drawing d = new_drawing();
  d.dim_styles.push_back(std::move(style));
  return d;
}

TEST(DimTextMetrics, ScaleTextStyleHeightAndFallbacks) {
  Drawing d = new_drawing();
  // With neither a matching style nor DIMSCALE, the expected sizes are the unscaled 0.18 and 0.09.
  remove_header_var(d.header, "DIMSCALE");
  auto m = dim_text_metrics("no such style", d);
  EXPECT_DOUBLE_EQ(m.height, 0.18);
  EXPECT_DOUBLE_EQ(m.gap, 0.09);

  DimStyle s = standard_dim_style();
  s.name = "S";
  // A style scale of 0 defers to the header's DIMSCALE. With 2 there, the height is 0.18 * 2 =
  // 0.36 and the gap 0.09 * 2 = 0.18; without the variable the factor is 1.
  s.scale = 0;
  d = drawing_with(s);
  set_header_text(d.header, "DIMSCALE", " 2 ");
  m = dim_text_metrics("s", d);
  EXPECT_DOUBLE_EQ(m.height, 0.36);
  EXPECT_DOUBLE_EQ(m.gap, 0.18);
  remove_header_var(d.header, "DIMSCALE");
  EXPECT_DOUBLE_EQ(dim_text_metrics("S", d).height, 0.18);

  // A fixed text style height wins whatever the scale; a zero one does not count.
  s.scale = 3;
  s.text_style = "Fixed";
  d = drawing_with(s);
  TextStyle fixed;
  // The case differs from the style's "Fixed" on purpose, since the text style must be found
  // regardless of it.
  fixed.name = "FIXED";
  fixed.height = 5;
  d.text_styles.push_back(fixed);
  EXPECT_DOUBLE_EQ(dim_text_metrics("S", d).height, 5);
  d.text_styles.back().height = 0;
  // With no fixed height the style's own height is scaled again: 0.18 * 3 = 0.54.
  EXPECT_DOUBLE_EQ(dim_text_metrics("S", d).height, 0.54);
  d.dim_styles.back().text_height = 0;
  m = dim_text_metrics("S", d);
  // A zero text height falls back to 0.18 without the scale, while the gap is still scaled: 0.09 *
  // 3 = 0.27.
  EXPECT_DOUBLE_EQ(m.height, 0.18);
  EXPECT_DOUBLE_EQ(m.gap, 0.27);
}

// The measured points lie 10 apart on the x axis, the dimension line is at y = 1 and the text has
// been moved to y = 3. The tests expect defpt to follow the text.
Dimension moved_linear(double rotation) {
  Dimension dim;
  dim.kind.v = DimKind::Linear{rotation};
  dim.defpt = {0, 1, 0};
  dim.p13 = {0, 0, 0};
  dim.p14 = {10, 0, 0};
  dim.text_mid = {5, 3, 0};
  dim.user_text_pos = true;
  return dim;
}

TEST(DimLineFromText, LineFollowsTextByPlacement) {
  struct Case {
    std::uint8_t text_above;
    double rotation;
    double want_y;
  };
  // The offset is half the text height plus the gap, 0.09 + 0.09 = 0.18. The line lands at 3 -
  // 0.18 = 2.82 under the text, at 3.18 over it, or at 3 when centred. Turning the direction by
  // half a circle must not swap the sides.
  for (const Case& c : {Case{1, 0, 2.82}, Case{4, 0, 3.18}, Case{0, 0, 3}, Case{1, geom::kPi, 2.82}, Case{3, 0, 2.82}}) {
    DimStyle s = standard_dim_style();
    s.text_above = c.text_above;
    Dimension dim = moved_linear(c.rotation);
    dim_line_from_text_position(s, dim, 1);
    EXPECT_NEAR(dim.defpt.y, c.want_y, 1e-12) << int(c.text_above) << " " << c.rotation;
    EXPECT_NEAR(dim.defpt.x, 0, 1e-12);
  }
  // Outside: the text goes to the side of the measured point on which the line lies.
  DimStyle outside = standard_dim_style();
  outside.text_above = 2;
  Dimension below = moved_linear(0);
  below.defpt = {0, -1, 0};
  // This mirrors the first case below the measured points, so the line ends nearer to them than
  // the text, at -3 + 0.18 = -2.82.
  below.text_mid = {5, -3, 0};
  dim_line_from_text_position(outside, below, 1);
  EXPECT_NEAR(below.defpt.y, -2.82, 1e-12);
  // Aligned: along p13 to p14.
  Dimension aligned = moved_linear(0);
  aligned.kind.v = DimKind::Aligned{};
  // The measured direction is now vertical, so the line follows the text in x instead of y.
  aligned.p14 = {0, 10, 0};
  aligned.text_mid = {-3, 5, 0};
  DimStyle centred = standard_dim_style();
  dim_line_from_text_position(centred, aligned, 1);
  EXPECT_NEAR(aligned.defpt.x, -3, 1e-12);
}

TEST(DimLineFromText, LeftAloneWhenTextIsFreeOrThereIsNoDirection) {
  DimStyle free_text = standard_dim_style();
  // With this setting the text moves freely, so the entire dimension must stay equal to its
  // starting state.
  free_text.text_move = 1;
  Dimension dim = moved_linear(0);
  dim_line_from_text_position(free_text, dim, 1);
  EXPECT_EQ(dim, moved_linear(0));

  Dimension not_moved = moved_linear(0);
  not_moved.user_text_pos = false;
  Dimension angular = moved_linear(0);
  angular.kind.v = DimKind::Angular{};
  Dimension degenerate = moved_linear(0);
  degenerate.kind.v = DimKind::Aligned{};
  // Coinciding points give an aligned dimension no direction to move the line across.
  degenerate.p14 = degenerate.p13;
  Dimension nan_rotation = moved_linear(std::nan(""));
  for (Dimension* d : {&not_moved, &angular, &degenerate, &nan_rotation}) {
    dim_line_from_text_position(standard_dim_style(), *d, 1);
    // Only defpt is compared, because the four dimensions differ from the base in other fields and
    // a NaN rotation never equals itself.
    EXPECT_EQ(d->defpt, moved_linear(0).defpt);
  }
}

TEST(DimHeaderVars, OverridesAreWhatDiffersFromTheCurrentStyle) {
  Drawing d = drawing_with(standard_dim_style());
  // The header is emptied of dimension variables first, so that only those set below can count as
  // overrides.
  for (const DimVariable& v : DIM_STYLE_VARS) remove_header_var(d.header, v.variable);
  EXPECT_TRUE(effective_dim_style(d).empty());

  set_header_var(d.header, "DIMASZ", 0.18);
  set_header_var(d.header, "DIMTXSTY", std::string("STANDARD"));
  set_header_var(d.header, "DIMPOST", std::string("X"));
  set_header_var(d.header, "DIMCLRD", std::int64_t(0));
  set_header_var(d.header, "DIMTXT", std::string("no number"));
  set_header_var(d.header, "DIMDEC", geom::Vec3{1, 2, 3});
  // Only DIMPOST remains. The arrow size and colour equal the style's, the text style differs only
  // in case, and the word and the point cannot become numbers.
  EXPECT_EQ(effective_dim_style(d), one("post", "X"));

  set_header_var(d.header, "DIMSCALE", std::int64_t(2));
  set_header_var(d.header, "DIMASZ", 0.25);
  const DimOverrides o = effective_dim_style(d);
  // The third entry is post, still set from the step above.
  ASSERT_EQ(o.size(), 3u);
  EXPECT_TRUE(o.at("scale").get().is_number_float());
  EXPECT_EQ(o.at("scale").get(), 2.0);
  EXPECT_EQ(o.at("arrowSize").get(), 0.25);

  set_header_var(d.header, "DIMSTYLE", std::string("standard"));
  EXPECT_EQ(effective_dim_style(d).size(), 3u);
  // A DIMSTYLE that is not text counts as absent, so Standard is used and the result is unchanged.
  // A text naming an unknown style, as below, gives no overrides at all.
  set_header_var(d.header, "DIMSTYLE", std::int64_t(4));
  EXPECT_EQ(effective_dim_style(d).size(), 3u);
  set_header_var(d.header, "DIMSTYLE", std::string("Missing"));
  EXPECT_TRUE(effective_dim_style(d).empty());
}

TEST(DimHeaderVars, SyncKeepsEachVariableKindOrRemovesIt) {
  DimStyle s = standard_dim_style();
  s.name = "Mine";
  s.decimals = 4;
  s.text_height = 0.3;
  s.scale = 2;
  s.suppress_ext1 = true;
  Drawing d = drawing_with(s);
  for (const DimVariable& v : DIM_STYLE_VARS) remove_header_var(d.header, v.variable);
  // The kinds are mixed on purpose: some can hold the style's value after conversion, while the
  // text DIMTXT and the point DIMASZ cannot hold a number.
  set_header_var(d.header, "DIMDEC", std::int64_t(1));
  set_header_var(d.header, "DIMTXT", std::string("1"));
  set_header_var(d.header, "DIMASZ", geom::Vec3{});
  set_header_var(d.header, "DIMSCALE", std::int64_t(1));
  set_header_var(d.header, "DIMSE1", std::int64_t(0));
  set_header_var(d.header, "DIMPOST", std::string("old"));
  set_header_var(d.header, "DIMEXO", 1.0);

  set_header_var(d.header, "DIMSTYLE", std::string("Missing"));
  const HeaderMap before = d.header;
  sync_dim_header_vars(d);
  // An unknown current style must leave even the variables of unsuitable kinds in place.
  EXPECT_EQ(d.header, before);

  set_header_var(d.header, "DIMSTYLE", std::string("MINE"));
  sync_dim_header_vars(d);
  EXPECT_EQ(*header_var(d.header, "DIMDEC"), HeaderValue(std::int64_t(4)));
  // The real scale 2.0 is stored as the integer 2 because the variable was an integer before;
  // likewise the flag below becomes 1.
  EXPECT_EQ(*header_var(d.header, "DIMSCALE"), HeaderValue(std::int64_t(2)));
  EXPECT_EQ(*header_var(d.header, "DIMSE1"), HeaderValue(std::int64_t(1)));
  EXPECT_EQ(*header_var(d.header, "DIMPOST"), HeaderValue(std::string()));
  EXPECT_EQ(*header_var(d.header, "DIMEXO"), HeaderValue(0.0625));
  EXPECT_FALSE(header_var(d.header, "DIMTXT"));
  EXPECT_FALSE(header_var(d.header, "DIMASZ"));
  EXPECT_FALSE(header_var(d.header, "DIMGAP"));  // never created
  // After the sync, the variables that are left agree with the style, so none of them is an
  // override.
  EXPECT_TRUE(effective_dim_style(d).empty());
}

TEST(DimHeaderVars, CurrentMultilineStyle) {
  Drawing d = new_drawing();
  // Clearing the list makes the built-in style the only possible result of the first lookup.
  d.mline_styles.clear();
  set_header_text(d.header, "CMLSTYLE", "Missing");
  EXPECT_EQ(current_mline_style(d), standard_mline_style());
  MLineStyle mine = standard_mline_style();
  mine.name = "STANDARD";
  // The description tells this drawing's own STANDARD apart from the built-in one, which otherwise
  // has the same content.
  mine.description = "kept";
  d.mline_styles.push_back(mine);
  EXPECT_EQ(current_mline_style(d).description, "kept");
  set_header_text(d.header, "CMLSTYLE", " standard ");
  EXPECT_EQ(current_mline_style(d).description, "kept");
}

}  // namespace
}  // namespace quodra::doc
