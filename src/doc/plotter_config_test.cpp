/*
 * Exercises the plotter configuration functions from file text down to single papers. The tests
 * built on parse_plotter_config cover the whole path of marker check, record reading and
 * normalising, while those on plotter_config_from_value and normalize_plotter_config take one
 * stage alone, so a failure shows which stage moved. Refusals are compared word for word, which
 * makes the messages part of the contract. The tests share only sample() and keep no state between
 * them, so they can run in any order.
 */
#include "doc/plotter_config.h"

#include <cmath>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace quodra::doc {
namespace {

// Gives a record that is not normalised yet: "A3 wide" lies on its side and the default paper is
// spelt "strip" while the paper is "Strip". A caller comparing it with a record read back must
// apply those changes first.
PlotterConfig sample() {
  PlotterConfig c;
  c.name = "Office A3";
  c.description = "laser";
  c.output = PlotOutput::Png;
  c.resolution = 600;
  c.landscape = false;
  c.papers = {{"A3 wide", 420, 297, {5, 5, 5, 5}}, {"Strip", 100, 1000, {0, 0, 0, 0}}};
  c.default_paper = "strip";
  return c;
}

TEST(PlotterConfig, FileTextReadsBackAsWritten) {
  PlotterConfig c = sample();
  // The writer normalises a copy, so c keeps its original values here and has to be adjusted by
  // hand before the comparison below.
  auto back = parse_plotter_config(plotter_config_to_json(c));
  ASSERT_TRUE(back) << back.error();
  c.default_paper = "Strip";  // the stored spelling of the paper it names
  c.papers[0].width = 297;   // papers are kept upright
  c.papers[0].height = 420;
  EXPECT_EQ(*back, c);
  // Writing the record that was read gives the same text again, so loading and saving a file does
  // not alter it.
  EXPECT_EQ(plotter_config_to_json(*back), plotter_config_to_json(c));
}

TEST(PlotterConfig, WrittenTextIsSortedIndentedAndEndsAtTheBrace) {
  PlotterConfig c;
  c.name = "P";
  c.output = PlotOutput::Printer;
  // The sheet is turned upright before it is named, so 297 x 210 becomes "User (210.00 x 297.00
  // MM)". As no default paper is set, that generated name also becomes the default.
  c.papers = {{"", 297, 210, {}}};
  const std::string text = plotter_config_to_json(c);
  // The whole text is compared, so key order, indentation, the ".0" on whole reals and the missing
  // final line feed all count.
  EXPECT_EQ(text, R"json({
  "defaultPaper": "User (210.00 x 297.00 MM)",
  "description": "",
  "name": "P",
  "orientation": "landscape",
  "output": "printer",
  "papers": [
    {
      "height": 297.0,
      "margins": [
        0.0,
        0.0,
        0.0,
        0.0
      ],
      "name": "User (210.00 x 297.00 MM)",
      "width": 210.0
    }
  ],
  "resolution": 300,
  "vantelPlotter": 1
})json");
  auto back = parse_plotter_config(text);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->output, PlotOutput::Pdf);  // a file never yields a printer
  // Reals in their shortest form: a tiny margin is 1e-7, not 1e-07.
  c.papers = {{"P", 297, 210, {1e-7, 0, 0, 0}}};
  // Eight blanks stand before the number because it sits four levels deep: root object, paper
  // list, paper, margins, at two blanks each.
  EXPECT_NE(plotter_config_to_json(c).find("[\n        1e-7,\n"), std::string::npos) << plotter_config_to_json(c);
}

TEST(PlotterConfig, RefusesTextsThatAreNoConfiguration) {
  struct Case {
    std::string_view text;
    std::string_view message;
  };
  const std::string_view syntax = "not a Quodra plotter configuration: ";
  // The first entry names Case so that the list's element type can be deduced; the others are bare
  // braces. The marker must be a non-negative integer: 1.0 and -1 count as no marker at all,
  // whereas 2 is a marker whose version is too new. A marker inside an array does not count
  // either.
  for (const Case& c : {
           Case{"{}", "not a Quodra plotter configuration (no `vantelPlotter`)"},
           {R"([{"vantelPlotter": 1, "name": "X"}])", "not a Quodra plotter configuration (no `vantelPlotter`)"},
           {R"({"vantelPlotter": 1.0, "name": "X"})", "not a Quodra plotter configuration (no `vantelPlotter`)"},
           {R"({"vantelPlotter": -1, "name": "X"})", "not a Quodra plotter configuration (no `vantelPlotter`)"},
           {R"({"vantelPlotter": 2, "name": "X"})", "plotter configuration format version 2 is newer than this Quodra reads"},
           {R"({"vantelPlotter": 1, "name": "  "})", "the plotter configuration has no name"},
           {"{\"vantelPlotter\": 1, \"name\": \"\\u0001\\u0002\"}", "the plotter configuration has no name"},
           {R"({"vantelPlotter": 1, "name": "X", "output": "PDF"})",
            "bad plotter configuration: unknown variant `PDF`, expected one of `pdf`, `png`, `svg`, `printer`"},
           {R"({"vantelPlotter": 1, "name": "X", "resolution": 300.0})",
            "bad plotter configuration: invalid type: floating point `300.0`, expected u32"},
           {R"({"vantelPlotter": 1, "name": "X", "resolution": -1})",
            "bad plotter configuration: invalid value: integer `-1`, expected u32"},
           {R"({"vantelPlotter": 1, "name": null})", "bad plotter configuration: invalid type: null, expected a string"},
           {R"({"vantelPlotter": 1, "name": "A", "name": "B"})", "bad plotter configuration: duplicate field `name`"},
           {R"({"vantelPlotter": 1, "name": "A", "papers": [{"width": 1, "width": 2}]})",
            "bad plotter configuration: duplicate field `width`"},
           {R"({"vantelPlotter": 1, "vantelPlotter": 1, "name": "A"})", "bad plotter configuration: duplicate field `vantelPlotter`"},
       }) {
    auto r = parse_plotter_config(c.text);
    // Must be an ASSERT, which leaves the test at once: calling error() on a result that holds a
    // value is undefined.
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error(), c.message) << c.text;
  }
  // Zero is not an accepted version either; only the refusal is checked here, not its wording.
  EXPECT_FALSE(parse_plotter_config(R"({"vantelPlotter": 0, "name": "X"})"));
  // Repeats among keys no record reads are ignored with those keys.
  EXPECT_TRUE(parse_plotter_config(R"({"vantelPlotter": 1, "name": "X", "x": 1, "x": {"a": 1, "a": 2}})"));
  // The same leniency holds inside a paper, where a repeated "width" is refused but a repeated
  // "note" is not.
  EXPECT_TRUE(parse_plotter_config(R"({"vantelPlotter": 1, "name": "X", "papers": [{"note": 1, "note": 2}]})"));
  // Only the prefix is compared, because what follows it depends on the syntax error.
  EXPECT_EQ(parse_plotter_config("[1,").error().substr(0, syntax.size()), syntax);
  // Blanks alone would be a syntax error, so getting the size message shows that the length is
  // tested before the text is parsed.
  EXPECT_EQ(parse_plotter_config(std::string(kMaxPlotterConfigBytes + 1, ' ')).error(),
            "the plotter configuration file is too large");
  // Exactly the limit is read: one configuration padded with blanks.
  std::string padded = R"({"vantelPlotter": 1, "name": "Big"})";
  // Blanks after the closing brace are valid JSON, so the text reaches exactly 1048576 bytes and
  // still holds one configuration.
  padded.resize(kMaxPlotterConfigBytes, ' ');
  EXPECT_TRUE(parse_plotter_config(padded));
}

TEST(PlotterConfig, AbsentKeysTakeTheirDefaults) {
  // The papers come in three forms: keyed with a name only, positional with all sides, and an
  // empty positional one that takes every default.
  auto c = parse_plotter_config(R"({"vantelPlotter": 1, "name": "Big", "papers": [{"name": "A"}, ["A3", 297, 420], []]})");
  ASSERT_TRUE(c) << c.error();
  EXPECT_EQ(c->description, "");
  EXPECT_EQ(c->output, PlotOutput::Pdf);
  EXPECT_EQ(c->resolution, 300u);
  EXPECT_TRUE(c->landscape);
  ASSERT_EQ(c->papers.size(), 3u);
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(c->papers[0], (DevicePaper{"A", 210, 297, {0, 0, 0, 0}}));
  EXPECT_EQ(c->papers[1], (DevicePaper{"A3", 297, 420, {0, 0, 0, 0}}));
  EXPECT_EQ(c->papers[2], (DevicePaper{"User (210.00 x 297.00 MM)", 210, 297, {0, 0, 0, 0}}));
  EXPECT_EQ(c->default_paper, "A");
}

// The record readers alone: what a file may say and how each refusal is worded.
TEST(PlotterConfig, ReadsRecordsFromValues) {
  using nlohmann::json;
  struct Case {
    std::string_view value;
    std::string_view result;  // a refusal, or "" when the read succeeds
  };
  // An enumeration may be a string or a map with a single key whose value is null. Items are read
  // before the length is judged: the eight-item list with 5 as its second item reports the 5, not
  // the length, and margins [1, "2"] report the string, not the shortage. 4294967296 is one more
  // than a u32 can hold.
  for (const Case& c : {
           Case{R"({"output": {"svg": null}, "orientation": {"portrait": null}})", ""},
           {R"({"output": "printer"})", ""},
           {R"({"resolution": 10})", ""},
           {R"({"name": "A", "Name": 7, "extra": [[{"deep": true}]]})", ""},
           {R"(["N", "D", "png", 600, "portrait", "x", []])", ""},
           {R"(["N", "D", "png", 600, "portrait", "x", [], 1])", "invalid length 8, expected fewer elements in array"},
           {R"(["N", 5, "png", 600, "portrait", "x", [], 1])", "invalid type: integer `5`, expected a string"},
           {R"(5)", "invalid type: integer `5`, expected struct PlotterConfig"},
           {R"({"output": "plotter"})", "unknown variant `plotter`, expected one of `pdf`, `png`, `svg`, `printer`"},
           {R"({"orientation": "Portrait"})", "unknown variant `Portrait`, expected `portrait` or `landscape`"},
           {R"({"orientation": {"landscape": 0}})", "invalid type: integer `0`, expected unit"},
           {R"({"orientation": {}})", "invalid value: map, expected map with a single key"},
           {R"({"orientation": 5})", "invalid type: integer `5`, expected string or map"},
           {R"({"resolution": 4294967296})", "invalid value: integer `4294967296`, expected u32"},
           {R"({"papers": {}})", "invalid type: map, expected a sequence"},
           {R"({"papers": [true]})", "invalid type: boolean `true`, expected struct DevicePaper"},
           {R"({"papers": [{"margins": [1, 2, 3]}]})", "invalid length 3, expected an array of length 4"},
           {R"({"papers": [{"margins": [1, 2, 3, 4, 5]}]})", "invalid length 5, expected fewer elements in array"},
           {R"({"papers": [{"margins": {}}]})", "invalid type: map, expected an array of length 4"},
           {R"({"papers": [{"margins": [1, "2"]}]})", "invalid type: string \"2\", expected f64"},
           {R"({"papers": [{"width": "420"}]})", "invalid type: string \"420\", expected f64"},
       }) {
    // The parsed tree holds one value for each key, so repeated keys cannot be seen at this stage;
    // their refusal is tested through parse_plotter_config.
    auto r = plotter_config_from_value(json::parse(c.value));
    EXPECT_EQ(r ? std::string() : r.error(), c.result) << c.value;
  }
  // The result is dereferenced unchecked, so pass only texts that are known to read.
  auto read = [](std::string_view text) { return *plotter_config_from_value(json::parse(text)); };
  EXPECT_EQ(read(R"({"output": {"svg": null}})").output, PlotOutput::Svg);
  // The record reader keeps "printer"; turning it into pdf is left to parse_plotter_config.
  EXPECT_EQ(read(R"({"output": "printer"})").output, PlotOutput::Printer);
  EXPECT_EQ(read(R"({"resolution": 10})").resolution, 10u);  // ranges are the normaliser's
  EXPECT_EQ(read(R"({"name": "A", "Name": 7})").name, "A");
  EXPECT_EQ(read("[]"), PlotterConfig{});
  const PlotterConfig positional = read(R"(["N", "D", "png", 600, "portrait", "x", [["A3", 297]]])");
  EXPECT_EQ(positional.output, PlotOutput::Png);
  EXPECT_FALSE(positional.landscape);
  // The missing third item leaves the height at its default of 297, which gives a 297 x 297 sheet.
  EXPECT_EQ(positional.papers, (std::vector<DevicePaper>{{"A3", 297, 297, {}}}));
}

TEST(PlotterConfig, NormalisingPapers) {
  struct Case {
    DevicePaper in;
    DevicePaper out;
  };
  const double nan = std::nan("");
  // Turning a sheet upright leaves its margins in their places. In "Narrow" the left 60 and right
  // 40 use up the whole width of 100, so all four become 0. In "Roll" the sides 0 and 9000 are
  // clamped to 1 and 5080, and a NaN margin becomes 0. A NaN side becomes 1, so no NaN is left to
  // break the comparison.
  for (const Case& c : {
           Case{{"", 297, 210, {5, 10, 5, 10}}, {"User (210.00 x 297.00 MM)", 210, 297, {5, 10, 5, 10}}},
           {{"Narrow", 100, 200, {60, 0, 40, 0}}, {"Narrow", 100, 200, {0, 0, 0, 0}}},
           {{" \x01Roll ", 0, 9000, {-3, 2000, nan, 1}}, {"Roll", 1, 5080, {0, 1000, 0, 1}}},
           {{"Odd", nan, 10, {}}, {"Odd", 1, 10, {}}},
       }) {
    DevicePaper p = c.in;
    normalize_device_paper(p);
    EXPECT_EQ(p, c.out) << c.in.name;
  }
}

TEST(PlotterConfig, NormalisingKeepsTheFirstSpellingOfAPaper) {
  PlotterConfig c;
  c.resolution = 9999;
  c.description = "two\nlines\t";
  // "ISO A4" and "iso-a4" share one paper key, so the second is dropped together with its 100 x
  // 100 size. The default "iso_a4" has that key too and is rewritten to the spelling that was
  // kept.
  c.papers = {{"ISO A4", 210, 297, {}}, {"iso-a4", 100, 100, {}}, {"Strip", 100, 1000, {}}};
  c.default_paper = "iso_a4";
  normalize_plotter_config(c);
  EXPECT_EQ(c.resolution, 2400u);
  EXPECT_EQ(c.description, "two\nlines");
  ASSERT_EQ(c.papers.size(), 2u);
  EXPECT_EQ(c.papers[0].name, "ISO A4");
  EXPECT_EQ(c.default_paper, "ISO A4");
  // The result points into c.papers, so it is good only until that list changes.
  EXPECT_EQ(find_device_paper(c, "ISOA4"), &c.papers[0]);
  c.default_paper = "gone";
  normalize_plotter_config(c);
  EXPECT_EQ(c.default_paper, "ISO A4");
  // A second pass must change nothing.
  const PlotterConfig once = c;
  normalize_plotter_config(c);
  EXPECT_EQ(c, once);

  PlotterConfig many;
  // All 600 names have different keys, so only the limit shortens the list: P0 to P511 stay and
  // the rest are cut.
  for (int i = 0; i < 600; ++i) many.papers.push_back({"P" + std::to_string(i), 100, 100, {}});
  normalize_plotter_config(many);
  ASSERT_EQ(many.papers.size(), kMaxPlotterPapers);
  EXPECT_EQ(many.papers.back().name, "P511");
  many.papers.clear();
  // The default set by the previous pass now names no paper, and with no first paper to fall back
  // on it is cleared.
  normalize_plotter_config(many);
  EXPECT_EQ(many.default_paper, "");
}

TEST(PlotterConfig, FileNames) {
  EXPECT_EQ(plotter_file_name("Office A3"), "Office A3.plotter.json");
  EXPECT_EQ(plotter_file_name(" a.b/c "), "a_b_c.plotter.json");
  EXPECT_EQ(plotter_file_name("Plotter Ärger (A+B)"), "Plotter Ärger (A+B).plotter.json");
  EXPECT_EQ(plotter_file_name("A3/A4 plotter v1.2"), "A3_A4 plotter v1_2.plotter.json");
  // Replaced characters count as something left of the name, so dots alone still give a file name.
  // Control characters are dropped instead, so a name made of them gives none.
  EXPECT_EQ(plotter_file_name("..."), "___.plotter.json");
  EXPECT_EQ(plotter_file_name("   "), std::nullopt);
  EXPECT_EQ(plotter_file_name("\x01\x02"), std::nullopt);
  // Every alphabetic or numeric character stays, not only letters and decimal digits:
  // "A²" and "A³" must not both become "A_".
  EXPECT_EQ(plotter_file_name("A²"), "A².plotter.json");
  EXPECT_EQ(plotter_file_name("Ⅳ roman"), "Ⅳ roman.plotter.json");
  // The vowel signs here are combining marks rather than letters by category, but they are
  // alphabetic and must stay.
  EXPECT_EQ(plotter_file_name("हिंदी"), "हिंदी.plotter.json");
  // The euro sign takes three bytes in UTF-8 yet gives one '_', so replacement goes by character
  // and not by byte.
  EXPECT_EQ(plotter_file_name("a€b"), "a_b.plotter.json");
}

TEST(PlotterConfig, PrinterNames) {
  EXPECT_TRUE(is_usable_printer_name("Office_Laser"));
  EXPECT_FALSE(is_usable_printer_name("  "));
  EXPECT_FALSE(is_usable_printer_name("bad\tname"));
  // One character over the limit of 256.
  EXPECT_FALSE(is_usable_printer_name(std::string(257, 'p')));
  // The file a printer that prints to a file writes, proposed by its name.
  const std::pair<const char*, const char*> extensions[] = {
      {"Cups-PDF", "pdf"}, {"Microsoft XPS Document Writer", "oxps"}, {"PDFxps", "pdf"}, {"Office_Laser", "prn"}};
  // Case is ignored in the search, and pdf is looked for first, so "PDFxps" gives "pdf".
  for (const auto& [name, extension] : extensions) EXPECT_EQ(print_file_extension(name), extension) << name;
}

}  // namespace
}  // namespace quodra::doc
