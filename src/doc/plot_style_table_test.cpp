// Plot style tables: the JSON writer's omissions, the reader's refusals and the
// normalisation of both kinds of table.
#include "doc/plot_style_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace quodra::doc {
namespace {

using nlohmann::json;

// The top-level member keys in the order the text writes them.
std::vector<std::string> keys_in_order(const std::string& text) {
  // The parsed object lists its keys sorted, so the order in the text has to come from the text
  // itself. Each key is searched for behind a line break and exactly two spaces, which only a
  // member of the outermost object has in text indented by two; nested keys sit deeper and don't
  // match. A key that isn't found gets the largest position and sorts last.
  json j = json::parse(text);
  std::vector<std::pair<std::size_t, std::string>> at;
  for (auto it = j.begin(); it != j.end(); ++it) at.emplace_back(text.find("\n  \"" + it.key() + "\""), it.key());
  std::sort(at.begin(), at.end());
  std::vector<std::string> out;
  for (auto& [pos, k] : at) out.push_back(k);
  return out;
}

// Builds a named table whose styles differ from the defaults in name only. The names go in
// unchanged, so a test can pass duplicates, blanks or a missing "Normal" and watch what
// normalisation does with them.
PlotStyleTable table_of_styles(std::vector<std::string> names) {
  PlotStyleTable t;
  t.kind = PlotStyleKind::Named;
  for (auto& n : names) {
    PlotStyle s;
    s.name = n;
    t.styles.push_back(s);
  }
  return t;
}

// The style names in table order, so that one comparison checks names, order and count together.
std::vector<std::string> names(const PlotStyleTable& t) {
  std::vector<std::string> out;
  for (const PlotStyle& s : t.styles) out.push_back(s.name);
  return out;
}

TEST(PlotStyleJson, WriterLeavesDefaultsOut) {
  PlotStyleTable t;
  std::string text = plot_style_table_to_json(t);
  // Five members are written even for a default table. The scale factor, its flag and the
  // lineweights appear only once they differ from their defaults.
  EXPECT_EQ(keys_in_order(text), (std::vector<std::string>{"description", "kind", "name", "styles", "vantelPlotStyleTable"}));
  EXPECT_EQ(text.find('\n') != std::string::npos, true);
  EXPECT_NE(text.back(), '\n');
  // Pins the two-space indentation that keys_in_order depends on.
  EXPECT_EQ(text.substr(0, 4), "{\n  ");

  PlotStyle s;
  t.styles = {s};
  // A style of nothing but defaults still writes its name, even an empty one.
  EXPECT_EQ(json::parse(plot_style_table_to_json(t))["styles"][0], json::parse(R"({"name":""})"));
  // Zero is a real screening value here, since the default that gets left out is 100. The same
  // goes for adaptive, where false is the value that must be written.
  s.screening = 0;
  s.end = EndStyle::Round;
  s.color = Rgb{0, 255, 0};
  s.adaptive = false;
  t.styles = {s};
  t.scale_factor = 2.5;
  json j = json::parse(plot_style_table_to_json(t));
  EXPECT_EQ(j["styles"][0], json::parse(R"({"name":"","screening":0,"end":"round","color":"#00ff00","adaptive":false})"));
  EXPECT_EQ(j["scaleFactor"], 2.5);
  // JSON has no NaN, so the writer's number turns into null. The reader takes no null for a real,
  // and the text it gets here is refused rather than read as 1.0.
  t.scale_factor = std::numeric_limits<double>::quiet_NaN();
  j = json::parse(plot_style_table_to_json(t));
  EXPECT_TRUE(j["scaleFactor"].is_null());
  EXPECT_EQ(parse_plot_style_table_json(j.dump()).error().rfind("bad plot style table: ", 0), 0u);
}

TEST(PlotStyleJson, RoundTrip) {
  // The table is already in normal form: "Normal" comes first, the names are distinct and the
  // values lie within range. Parsing normalises what it reads, so only such a table can come back
  // equal in every field.
  PlotStyleTable t = table_of_styles({"Normal", "Thick"});
  t.styles[1].lineweight = 70;
  t.styles[1].linetype = "DASHED";
  t.styles[1].fill = FillStyle::SlantLeft;
  t.styles[1].pen = 3;
  t.styles[1].virtual_pen = 200;
  t.lineweights = {0.25, 0.5};
  t.apply_scale_factor = true;
  t.name = "mine.stb";
  auto back = parse_plot_style_table_json(plot_style_table_to_json(t));
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, t);
}

TEST(PlotStyleJson, Refusals) {
  // One message covers every way the version can be missing: no such key, an outermost array, or a
  // value that isn't a non-negative JSON integer. A real such as 1.0 counts as missing too.
  const std::string no_version = "not a Quodra plot style table (no `vantelPlotStyleTable`)";
  struct Case { std::string text; std::string error_prefix; };
  // The cases run through the reader's stages: the version, the JSON syntax (trailing text, a byte
  // order mark, nesting 200 deep), then the records. The last one gives a style by position with
  // 15 elements, one more than PlotStyle has fields.
  const Case cases[] = {
      {R"({"vantelPlotStyleTable":"1"})", no_version},
      {R"({"vantelPlotStyleTable":1.0})", no_version},
      {R"({"vantelPlotStyleTable":-1})", no_version},
      {R"([{"vantelPlotStyleTable":1}])", no_version},
      {R"({"name":"x"})", no_version},
      {R"({"vantelPlotStyleTable":2})", "plot style table format version 2 is newer than this Quodra reads"},
      {"{\"vantelPlotStyleTable\":1} x", "not a Quodra plot style table: "},
      {"\xEF\xBB\xBF{\"vantelPlotStyleTable\":1}", "not a Quodra plot style table: "},
      {std::string(200, '[') + std::string(200, ']'), "not a Quodra plot style table: "},
      {R"({"vantelPlotStyleTable":1,"styles":[{"end":"Round"}]})",
       "bad plot style table: unknown variant `Round`, expected one of `object`, `butt`, `square`, `round`, `diamond`"},
      {R"({"vantelPlotStyleTable":1,"styles":[{"lineweight":70000}]})",
       "bad plot style table: invalid value: integer `70000`, expected u16"},
      {R"({"vantelPlotStyleTable":1,"styles":[{"color":5}]})",
       "bad plot style table: data did not match any variant of untagged enum Any"},
      {R"({"vantelPlotStyleTable":1,"kind":{"named":null,"x":null}})",
       "bad plot style table: invalid value: map, expected map with a single key"},
      {R"({"vantelPlotStyleTable":1,"styles":[["a","b",null,false,1,null,null,"object","object","object",true,true,0,0,9]]})",
       "bad plot style table: invalid length 15, expected fewer elements in array"},
  };
  for (const Case& c : cases) {
    auto r = parse_plot_style_table_json(c.text);
    ASSERT_FALSE(r.has_value()) << c.text;
    // Only the start is compared, because some of the messages go on with the JSON parser's own
    // wording.
    EXPECT_EQ(r.error().substr(0, c.error_prefix.size()), c.error_prefix) << c.text << " -> " << r.error();
  }
  EXPECT_FALSE(parse_plot_style_table_json(R"({"vantelPlotStyleTable":0})").has_value());
}

// The records read as they stand, each refusal worded by what was wrong and nothing
// else: no key or position is added.
TEST(PlotStyleRecords, RefusalsNameTheValue) {
  struct Case {
    const char* table;
    const char* error;
  };
  // The wording depends on how the parser typed the number. 256 is an integer outside 8 bits and
  // gives "invalid value", while 1.0 is a real and gives "invalid type". 18446744073709551616 is
  // 2^64, one past the largest unsigned 64-bit integer, so the parser hands it over as a real. The
  // table given by position has nine elements for eight fields.
  const Case cases[] = {
      {R"({"kind":"ColorDependent"})", "unknown variant `ColorDependent`, expected `colorDependent` or `named`"},
      {R"({"kind":5})", "invalid type: integer `5`, expected string or map"},
      {R"({"kind":{"named":0}})", "invalid type: integer `0`, expected unit"},
      {R"({"name":null})", "invalid type: null, expected a string"},
      {R"({"scaleFactor":true})", "invalid type: boolean `true`, expected f64"},
      {R"({"styles":{}})", "invalid type: map, expected a sequence"},
      {R"({"styles":[3]})", "invalid type: integer `3`, expected struct PlotStyle"},
      {R"({"lineweights":[0.25,true]})", "invalid type: boolean `true`, expected f64"},
      {R"({"styles":[{"screening":256}]})", "invalid value: integer `256`, expected u8"},
      {R"({"styles":[{"pen":-1}]})", "invalid value: integer `-1`, expected u8"},
      {R"({"styles":[{"pen":1.0}]})", "invalid type: floating point `1.0`, expected u8"},
      {R"({"styles":[{"pen":1e20}]})", "invalid type: floating point `100000000000000000000.0`, expected u8"},
      {R"({"styles":[{"pen":18446744073709551616}]})",
       "invalid type: floating point `18446744073709551616.0`, expected u8"},
      {R"({"styles":[{"pen":-2.5e-7}]})", "invalid type: floating point `-2.5e-7`, expected u8"},
      {R"({"styles":[{"lineweight":65536}]})", "invalid value: integer `65536`, expected u16"},
      {R"({"styles":[{"lineweight":0.35}]})", "invalid type: floating point `0.35`, expected u16"},
      {R"({"styles":[{"linetype":7}]})", "invalid type: integer `7`, expected a string"},
      {R"({"styles":[{"color":"#f80"}]})", "colour must be \"#rrggbb\""},
      {R"({"styles":[{"fill":"hatch"}]})",
       "unknown variant `hatch`, expected one of `object`, `solid`, `checkerboard`, `crosshatch`, `diamonds`, "
       "`horizontalBars`, `slantLeft`, `slantRight`, `squareDots`, `verticalBars`"},
      {R"(["a","b","named",[],1.0,false,[],false,0])", "invalid length 9, expected fewer elements in array"},
      {R"("table")", "invalid type: string \"table\", expected struct PlotStyleTable"},
      // Every control character of a string is escaped in the message, also DEL and the
      // C1 controls.
      {R"({"styles":[{"grayscale":"x\u007fy\u0085z\u0001\u00a0"}]})",
       "invalid type: string \"x\\u007fy\\u0085z\\u0001\u00a0\", expected a boolean"},
  };
  for (const Case& c : cases) {
    // The record reader is called directly, so no format key is needed and the message comes
    // without the "bad plot style table: " that the text reader puts in front. That allows
    // comparing it whole.
    auto r = plot_style_table_from_value(json::parse(c.table));
    ASSERT_FALSE(r.has_value()) << c.table;
    EXPECT_EQ(r.error(), c.error) << c.table;
  }

  // Read as given: out-of-range values wait for the loader's normalisation.
  auto t = plot_style_table_from_value(json::parse(
      R"({"Name":"skipped","name":"A","format":{"deep":[1]},"styles":[{"screening":250,"linetype":"","lineweight":65535},["S","D"]]})"));
  ASSERT_TRUE(t) << t.error();
  // Keys are matched with their case: "Name" is skipped as unknown and "name" is read. The nested
  // value under "format" is skipped as well.
  EXPECT_EQ(t->name, "A");
  EXPECT_EQ(t->kind, PlotStyleKind::ColorDependent);
  ASSERT_EQ(t->styles.size(), 2u);
  EXPECT_EQ(t->styles[0].screening, 250);
  // An empty linetype remains a present value at this stage, and 65535 is kept although a
  // normalised lineweight ends at 211.
  EXPECT_EQ(t->styles[0].linetype, std::optional<std::string>(""));
  EXPECT_EQ(t->styles[0].lineweight, std::optional<std::uint16_t>(65535));
  // The second style is given by position with two elements, which fill the name and the
  // description; the remaining fields keep their defaults.
  EXPECT_EQ(t->styles[1].name, "S");
  EXPECT_EQ(t->styles[1].description, "D");
  EXPECT_EQ(t->styles[1].screening, 100);
  EXPECT_TRUE(t->styles[1].adaptive && t->styles[1].dither);
  // An empty array is a table given by position with every field left at its default.
  EXPECT_TRUE(plot_style_table_from_value(json::array())->styles.empty());
}

TEST(PlotStyleJson, SizeLimitIsExact) {
  // Trailing spaces are valid JSON whitespace, so the padding changes the size and nothing else.
  // At 4194304 bytes the text is read, and one more byte is refused.
  std::string body = R"({"vantelPlotStyleTable":1})";
  std::string text = body + std::string(kMaxPlotStyleTableBytes - body.size(), ' ');
  EXPECT_TRUE(parse_plot_style_table_json(text).has_value());
  text += ' ';
  EXPECT_EQ(parse_plot_style_table_json(text).error(), "the plot style table file is too large");
}

TEST(PlotStyleJson, AcceptedForms) {
  auto t = parse_plot_style_table_json(R"({"vantelPlotStyleTable":1,"unknown":3,"name":"a","name":"b"})");
  ASSERT_TRUE(t);
  // Of a key given twice, the last value wins. The plotter configuration reader differs here, as
  // it refuses repeated keys.
  EXPECT_EQ(t->name, "b");
  // Without a kind the table is colour-dependent, and normalisation fills the empty style list up
  // to 255.
  ASSERT_EQ(t->styles.size(), 255u);
  EXPECT_EQ(t->styles[0].name, "Color_1");
  EXPECT_EQ(t->styles[254].name, "Color_255");

  // Covers the alternative spellings: an enumeration value as a string or as a map of one key to
  // null, a colour as hex text or as three numbers, and a style as an object or as a short array.
  auto s = parse_plot_style_table_json(R"({"vantelPlotStyleTable":1,"kind":{"named":null},"styles":[
      {"name":"A","end":"round","color":"#00ff00","lineweight":null},
      {"name":"B","end":{"round":null},"color":[0,255,0],"screening":150},
      ["C","d",null,true]]})");
  ASSERT_TRUE(s) << s.error();
  // "Normal" was not in the input; normalisation puts it in front, so A, B and C move to indices 1
  // to 3 in the checks below.
  ASSERT_EQ(names(*s), (std::vector<std::string>{"Normal", "A", "B", "C"}));
  EXPECT_EQ(s->styles[1].end, EndStyle::Round);
  EXPECT_EQ(s->styles[2].end, EndStyle::Round);
  EXPECT_EQ(s->styles[1].color, s->styles[2].color);
  EXPECT_EQ(s->styles[1].lineweight, std::nullopt);
  EXPECT_EQ(s->styles[2].screening, 100);
  EXPECT_EQ(s->styles[3].description, "d");
  EXPECT_TRUE(s->styles[3].grayscale);
}

TEST(PlotStyleNormalize, NamedTables) {
  EXPECT_EQ(names(normalize_plot_style_table(table_of_styles({}))), (std::vector<std::string>{"Normal"}));
  // "NORMAL" is recognised whatever its case, moved to the front and renamed, and it keeps its own
  // settings, which pen 5 proves. "red" repeats "Red" except for case, so the first spelling stays
  // and the later one goes.
  PlotStyleTable t = table_of_styles({"Red", "NORMAL", "red"});
  t.styles[1].pen = 5;
  PlotStyleTable n = normalize_plot_style_table(t);
  EXPECT_EQ(names(n), (std::vector<std::string>{"Normal", "Red"}));
  EXPECT_EQ(n.styles[0].pen, 5);
  EXPECT_EQ(names(normalize_plot_style_table(table_of_styles({"Red", "Blue"}))), (std::vector<std::string>{"Normal", "Red", "Blue"}));
  // The first two names are "Äx" and "äX" in UTF-8, so names are compared without case beyond
  // ASCII as well. The blank and the empty name are dropped.
  EXPECT_EQ(names(normalize_plot_style_table(table_of_styles({"\xC3\x84x", "\xC3\xA4X", " ", ""}))),
            (std::vector<std::string>{"Normal", "\xC3\x84x"}));
  // There are 1024 names and none is "Normal". The inserted style takes one of the 1024 places, so
  // S1023 falls off the end and S1022 becomes the last.
  std::vector<std::string> many;
  for (int i = 0; i < 1024; ++i) many.push_back("S" + std::to_string(i));
  PlotStyleTable big = normalize_plot_style_table(table_of_styles(many));
  ASSERT_EQ(big.styles.size(), 1024u);
  EXPECT_EQ(big.styles[0].name, "Normal");
  EXPECT_EQ(big.styles[1023].name, "S1022");
}

TEST(PlotStyleNormalize, ColorDependentTablesAndRanges) {
  PlotStyleTable t;
  // A colour-dependent table is brought to 255 styles from either side: 300 are cut here, and the
  // 3 below are filled up.
  t.styles.resize(300);
  EXPECT_EQ(normalize_plot_style_table(t).styles.size(), 255u);
  t.styles.resize(3);
  // A blank name is replaced by the one belonging to its position: index 1 becomes "Color_2".
  t.styles[1].name = "  ";
  t.styles[0].screening = 255;
  t.styles[0].pen = 40;
  // The virtual pen has no upper limit of its own, so 200 stays, whereas the physical pen 40 comes
  // down to 32.
  t.styles[0].virtual_pen = 200;
  t.styles[0].lineweight = 250;
  // Zero is a lineweight in its own right and must not turn into "no value".
  t.styles[1].lineweight = 0;
  t.styles[0].linetype = "   ";
  t.styles[1].linetype = "  DASHED ";
  // Lineweights outside 0 to 100 are removed rather than clamped, so of these four only 0.25 is
  // left.
  t.lineweights = {-1, 0.25, 200, std::nan("")};
  PlotStyleTable n = normalize_plot_style_table(t);
  ASSERT_EQ(n.styles.size(), 255u);
  EXPECT_EQ(n.styles[1].name, "Color_2");
  EXPECT_EQ(n.styles[0].screening, 100);
  EXPECT_EQ(n.styles[0].pen, 32);
  EXPECT_EQ(n.styles[0].virtual_pen, 200);
  EXPECT_EQ(n.styles[0].lineweight, 211);
  EXPECT_EQ(n.styles[1].lineweight, 0);
  EXPECT_EQ(n.styles[0].linetype, std::nullopt);
  EXPECT_EQ(n.styles[1].linetype, "DASHED");
  EXPECT_EQ(n.lineweights, (std::vector<double>{0.25}));
  // A scale factor out of range goes back to 1.0 instead of to the nearest limit. The upper limit
  // itself, 1000000, is accepted in the loop that follows.
  for (double bad : {0.0, -2.0, 1'000'001.0, double(INFINITY)}) {
    t.scale_factor = bad;
    EXPECT_EQ(normalize_plot_style_table(t).scale_factor, 1.0) << bad;
  }
  for (double ok : {1'000'000.0, 0.001}) {
    t.scale_factor = ok;
    EXPECT_EQ(normalize_plot_style_table(t).scale_factor, ok);
  }
  // Cut by characters, never inside one; a blank at the cut stays.
  t.name = std::string(254, 'a') + " " + std::string(45, 'b');
  // The blank is character 255, the last one kept. It survives, so the name isn't trimmed again
  // after the cut.
  EXPECT_EQ(normalize_plot_style_table(t).name, std::string(254, 'a') + " ");
  // These are 300 lead bytes without their continuation bytes, malformed UTF-8 that normalisation
  // has to get through in the same call.
  t.name = std::string(300, '\xC3') ;
  t.description = "";
  // Each of these characters takes two bytes, so a limit of 255 characters leaves 510 bytes.
  for (int i = 0; i < 300; ++i) t.description += "\xC3\xA9";
  EXPECT_EQ(normalize_plot_style_table(t).description.size(), 510u);
}

}  // namespace
}  // namespace quodra::doc
