// Tests of the binary plot style table form: container, body grammar, lenient reading
// of values, and the writer's exact output and warnings.
#include "doc/plot_style_binary.h"

#include "base/testing/corpus.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace quodra::doc {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Binary mode keeps the bytes as stored, without newline translation. A file that can't be opened
// gives an empty result rather than an exception, so callers check the size or the read that
// follows.
Bytes read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Makes a zlib stream. compressBound gives the largest size the output can take; compress2 then
// sets n to the size really used, and the buffer is cut to it.
Bytes deflate(std::string_view text) {
  uLongf n = compressBound(uLong(text.size()));
  Bytes out(n);
  EXPECT_EQ(compress2(out.data(), &n, reinterpret_cast<const Bytef*>(text.data()), uLong(text.size()), 6), Z_OK);
  out.resize(n);
  return out;
}

// A file with the given header text, the marker, `gap` filler bytes and the body stream.
Bytes make_file(std::string_view header, std::string_view body, std::size_t gap = 12) {
  Bytes f(header.begin(), header.end());
  for (char c : std::string_view("pmzlibcodec")) f.push_back(std::uint8_t(c));
  f.insert(f.end(), gap, 0);
  // The zero byte ends the body as it does in a written table. It is part of the decompressed
  // size, so tests that work at the size cap have to count it.
  Bytes z = deflate(std::string(body) + '\0');
  f.insert(f.end(), z.begin(), z.end());
  return f;
}

// Both headers are 37 bytes long. With the 11-byte marker and the 12-byte block the stream starts
// at 37 + 11 + 12 = 60, the offset the tests of written files use.
constexpr std::string_view kCtbHeader = "PIAFILEVERSION_2.0,CTBVER1,compress\r\n";
constexpr std::string_view kStbHeader = "PIAFILEVERSION_2.0,STBVER1,compress\r\n";

// Inflates the body of a written file, whose stream starts at byte 60; the file must be longer
// than that. The 16 MiB buffer is fixed, and uncompress reports an error if the body is larger.
// The result keeps the body's closing zero byte.
std::string body_of(const Bytes& file) {
  uLongf n = 16 * 1024 * 1024;
  std::string out(n, '\0');
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &n, file.data() + 60, uLong(file.size() - 60)), Z_OK);
  out.resize(n);
  return out;
}

// Reads four bytes, lowest first. They are widened to unsigned before the shift, since a uint8_t
// would be promoted to int and a high byte shifted by 24 could reach the sign bit. The caller
// makes sure that at + 3 lies inside the file.
std::uint32_t u32_at(const Bytes& f, std::size_t at) {
  return std::uint32_t(f[at]) | std::uint32_t(f[at + 1]) << 8 | std::uint32_t(f[at + 2]) << 16 |
         std::uint32_t(f[at + 3]) << 24;
}

// On a failed read the test is marked failed and goes on with a default table, so later checks may
// fail as well. The message operand is evaluated just in the failing case, when error() exists.
PlotStyleTable read_ok(const Bytes& file) {
  auto t = read_ctb_stb(file);
  EXPECT_TRUE(t.has_value()) << t.error();
  return t.value_or(PlotStyleTable{});
}

// ---- Corpus ----------------------------------------------------------------------------

TEST(PlotStyleBinary, CorpusTablesLoadAndSurviveAWriteAndRead) {
  QUODRA_CORPUS_OR_SKIP();
  const std::filesystem::path dir = quodra::testing::corpus_file("plotstyles");
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  // With `ec` passed, a directory that can't be opened gives an end iterator instead of an
  // exception; the check for an empty list below then reports it.
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    // The comparison is case-sensitive, so a file ending in .CTB is passed over.
    auto ext = e.path().extension().string();
    if (ext == ".ctb" || ext == ".stb") files.push_back(e.path());
  }
  ASSERT_FALSE(files.empty()) << "no plot style tables found in " << dir;
  // Counted per kind so that a corpus holding just one of the two forms fails at the end.
  std::size_t ctb = 0, stb = 0;
  for (const auto& p : files) {
    SCOPED_TRACE(p.string());
    auto table = read_ctb_stb(read_file(p));
    ASSERT_TRUE(table.has_value()) << table.error();
    if (p.extension() == ".ctb") {
      ++ctb;
      EXPECT_EQ(table->kind, PlotStyleKind::ColorDependent);
      // Style index and colour number differ by one: index 0 is Color_1, so index 254 is
      // Color_255.
      ASSERT_EQ(table->styles.size(), 255u);
      EXPECT_EQ(table->styles[254].name, "Color_255");
    } else {
      ++stb;
      EXPECT_EQ(table->kind, PlotStyleKind::Named);
      ASSERT_FALSE(table->styles.empty());
      EXPECT_EQ(table->styles[0].name, "Normal");
    }
    // The table read first is already normalised, so writing and reading it once more must give an
    // equal table. The bytes are not compared, since the source file may be compressed or ordered
    // differently.
    EncodedPlotStyleTable written = write_ctb_stb(*table);
    auto back = read_ctb_stb(written.bytes);
    ASSERT_TRUE(back.has_value()) << back.error();
    EXPECT_EQ(*back, *table);
  }
  EXPECT_GT(ctb, 0u);
  EXPECT_GT(stb, 0u);
}

TEST(PlotStyleBinary, CorpusNamedTableValues) {
  QUODRA_CORPUS_OR_SKIP();
  auto t = read_ok(read_file(quodra::testing::corpus_file("plotstyles/stbtest.stb")));
  EXPECT_EQ(t.description, "STB file for ezdxf testing");
  EXPECT_EQ(t.scale_factor, 2.0);
  EXPECT_TRUE(t.apply_scale_factor);
  EXPECT_EQ(t.lineweights.size(), 27u);
  // ASSERT rather than EXPECT, because the next line indexes the list.
  ASSERT_GE(t.styles.size(), 3u);
  const PlotStyle& s = t.styles[1];
  EXPECT_EQ(s.name, "Style_1");
  EXPECT_EQ(s.color, (Rgb{235, 135, 20}));
  EXPECT_TRUE(s.dither);
  EXPECT_TRUE(s.grayscale);
  EXPECT_EQ(s.pen, 11);
  EXPECT_EQ(s.virtual_pen, 5);
  EXPECT_EQ(s.screening, 95);
  EXPECT_EQ(s.linetype, "DASHED");
  EXPECT_EQ(s.fill, FillStyle::Solid);
  EXPECT_EQ(s.end, EndStyle::Square);
  EXPECT_EQ(s.join, JoinStyle::Round);
}

// ---- Container -------------------------------------------------------------------------

TEST(PlotStyleBinary, ContainerFailuresGiveTheirMessage) {
  QUODRA_CORPUS_OR_SKIP();
  Bytes good = read_file(quodra::testing::corpus_file("plotstyles/ctbtest.ctb"));
  ASSERT_GT(good.size(), 100u);
  // Half the file ends in the middle of the compressed stream, so it can't be inflated to its end.
  Bytes truncated(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2));
  // Marker and body are well formed here, so the header is the one thing left to refuse.
  Bytes wrong_header = make_file("PIAFILEVERSION_2.0,PC3VER1,compress\r\n", "a=b\n");
  // Spaces hold no marker either, yet the size message is expected: the size must be checked
  // before the marker is looked for.
  Bytes too_large(kMaxPlotStyleBinaryBytes + 1, ' ');
  Bytes corrupt = good;
  corrupt[200] ^= 0xFF;
  // A few kilobytes that inflate to one byte more than the cap.
  Bytes bomb = make_file(kCtbHeader, std::string(kMaxPlotStyleBinaryBytes, '\n'));
  // Three different causes share the "damaged" message; `what` tells them apart when a check
  // fails.
  struct Case {
    const char* what;
    const Bytes* file;
    std::string_view message;
  } cases[] = {
      {"truncated", &truncated, "the plot style table file is damaged"},
      {"corrupt stream", &corrupt, "the plot style table file is damaged"},
      {"wrong header", &wrong_header, "not a plot style table (a different kind of settings file)"},
      {"too large", &too_large, "the plot style table file is too large"},
      {"inflates past the cap", &bomb, "the plot style table file is damaged"},
  };
  // An empty file and one shorter than the marker make sure the search for it copes with too few
  // bytes.
  Bytes empty, short_file{'p', 'm'};
  for (const Case& c : cases) {
    auto r = read_ctb_stb(*c.file);
    ASSERT_FALSE(r.has_value()) << c.what;
    EXPECT_EQ(r.error(), c.message) << c.what;
  }
  for (const Bytes* f : {&empty, &short_file}) {
    auto r = read_ctb_stb(*f);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "not a plot style table: no compressed body");
  }
  // The file itself is far below the size limit, so the refusal above came from the cap on the
  // decompressed body.
  EXPECT_LT(bomb.size(), 64u * 1024);
}

TEST(PlotStyleBinary, DamagedFilesNeverCrashOrHalfRead) {
  QUODRA_CORPUS_OR_SKIP();
  Bytes good = read_file(quodra::testing::corpus_file("plotstyles/stbtest.stb"));
  ASSERT_GT(good.size(), 60u);
  // The seed is fixed, so each run damages the same bytes and a failing round can be repeated.
  std::uint32_t seed = 12345;
  // A linear congruential generator; the unsigned arithmetic wraps modulo 2^32 by definition, and
  // the assignment's result is returned.
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (int round = 0; round < 300; ++round) {
    Bytes f = good;
    // Changes one to four bytes: round 0 gives 1, round 3 gives 4, round 4 gives 1 again. The mask
    // is 1 to 255, so an XOR can't leave its byte as it was. The right side of the assignment is
    // evaluated first, so the mask is drawn before the position.
    for (int k = 0; k < 1 + round % 4; ++k) f[next() % f.size()] ^= std::uint8_t(1 + next() % 255);
    // Cuts 0 to 7 bytes off the end, where a zlib stream keeps its checksum. The size check above
    // keeps the result from underflowing.
    f.resize(f.size() - next() % 8);
    auto t = read_ctb_stb(f);
    // Either a whole normalised table or a message, never anything in between.
    if (t) {
      // Normalising a normalised table changes nothing, so equality shows that the reader finished
      // that step.
      EXPECT_EQ(*t, normalize_plot_style_table(*t));
    } else {
      EXPECT_FALSE(t.error().empty());
    }
  }
  // Bodies of unbalanced braces, long lines and odd bytes are read or refused cleanly.
  for (std::string body : {std::string(100000, '{'), std::string(5000, '}') + "\n", std::string("\xff\xfe=\x80{\n}\n"),
                           std::string("plot_style{\n") + std::string(3000, ' ') + "0{\n"}) {
    // The parser works on whole lines: 100000 `{` are one block with a long name, not deep
    // nesting, and 5000 `}` are a line without `=`, which is dropped. In the third body the first
    // line has an `=` and is an entry, so the `}` after it closes nothing.
    auto t = read_ctb_stb(make_file(kStbHeader, body));
    if (!t) {
      EXPECT_FALSE(t.error().empty());
    }
  }
}

TEST(PlotStyleBinary, BodyOfExactlyTheCapReads) {
  // Body and its zero byte together fill the cap.
  std::string body = "aci_table_available=FALSE\n" + std::string(kMaxPlotStyleBinaryBytes - 27, '\n');
  // The flag line has 26 bytes; with cap - 27 newlines and the zero byte from make_file the sum is
  // exactly the cap. One more byte is the refused case in the container test.
  auto t = read_ctb_stb(make_file(kCtbHeader, body));
  ASSERT_TRUE(t.has_value()) << t.error();
  // The header says colour-dependent, so Named proves that the flag in the body was really read.
  EXPECT_EQ(t->kind, PlotStyleKind::Named);
}

TEST(PlotStyleBinary, FileSizeLimitIsInclusive) {
  // Padding after a complete stream is ignored, so a file of exactly the limit reads.
  Bytes f = make_file(kCtbHeader, "description=\"x\n");
  // Fills up to the limit with zeros, which also checks that the reader stops at the end of the
  // stream.
  f.resize(kMaxPlotStyleBinaryBytes, 0);
  EXPECT_TRUE(read_ctb_stb(f).has_value());
  f.push_back(0);
  EXPECT_EQ(read_ctb_stb(f).error(), "the plot style table file is too large");
}

TEST(PlotStyleBinary, MarkerMustEndWithinTheFirst256Bytes) {
  // Starts the marker at byte `at` by cutting or padding the header with spaces. The marker is 11
  // bytes long, so at 245 it ends at 256, and at 246 it ends at 257, one too far.
  auto with_marker_at = [](std::size_t at) {
    std::string header(kCtbHeader);
    header.resize(at, ' ');
    Bytes f = make_file(header, "", 0);
    // The stream of a single zero byte is very short, so 300 pads the file and doesn't cut it.
    f.resize(300, 0);
    return f;
  };
  // At 245 the stream right behind the marker (third attempt) reads.
  EXPECT_TRUE(read_ctb_stb(with_marker_at(245)).has_value());
  EXPECT_EQ(read_ctb_stb(with_marker_at(246)).error(), "not a plot style table: no compressed body");
}

TEST(PlotStyleBinary, HeaderKindAndStreamPlacement) {
  // Lower-case header: STBVER makes it named.
  auto t = read_ok(make_file("piafileversion_2.0,stbver1,compress\r\n", ""));
  EXPECT_EQ(t.kind, PlotStyleKind::Named);
  EXPECT_EQ(t.styles.size(), 1u);  // the Normal style normalising adds
  // 12 is the size of the block in a written file; the other two gaps check that a stream placed
  // directly behind the marker or 24 bytes on is found as well.
  for (std::size_t gap : {0u, 12u, 24u}) {
    auto g = read_ok(make_file(kCtbHeader, "description=\"gap\n", gap));
    EXPECT_EQ(g.description, "gap") << gap;
    EXPECT_EQ(g.kind, PlotStyleKind::ColorDependent);
  }
  // The body's own flag overrides the header, either way.
  EXPECT_EQ(read_ok(make_file(kCtbHeader, "aci_table_available=FALSE\n")).kind, PlotStyleKind::Named);
  // The key in capitals and the value in lower case also check that both are matched without
  // regard to case.
  EXPECT_EQ(read_ok(make_file(kStbHeader, "ACI_TABLE_AVAILABLE=true\n")).kind, PlotStyleKind::ColorDependent);
}

// ---- Body grammar ----------------------------------------------------------------------

TEST(PlotStyleBinary, BodyLinesAndBlocks) {
  // Each odd line tests one rule. `open=a{` is an entry and opens nothing; `}}` is neither a
  // closing line nor an entry and is dropped, so `blk` stays open; a lone `{` opens a block
  // without a name. The last line has no newline.
  auto root = parse_plot_style_body(
      "top=1\r\n"
      "blk {\n"
      "  name=\"Color_1\n"
      "  key\"\" = \"quoted\n"
      "  spaced= \"x\n"
      "  open=a{\n"
      "  }}\n"
      "  no equals here\n"
      "  {\n"
      "  }\n"
      "}\n"
      "after=2");
  ASSERT_TRUE(root.has_value()) << root.error();
  using E = std::vector<std::pair<std::string, std::string>>;
  // `1` without a trailing \r shows that CRLF line ends are handled, and `after` lands in the root
  // because the last `}` closed `blk`.
  EXPECT_EQ(root->entries, (E{{"top", "1"}, {"after", "2"}}));
  ASSERT_EQ(root->children.size(), 1u);
  const PlotStyleSection& b = root->children[0];
  EXPECT_EQ(b.name, "blk");
  // `key""` loses its trailing quotes, while the values of `key` and `spaced` start with a space,
  // so the quote behind it stays part of them.
  EXPECT_EQ(b.entries, (E{{"name", "Color_1"}, {"key", " \"quoted"}, {"spaced", " \"x"}, {"open", "a{"}}));
  ASSERT_EQ(b.children.size(), 1u);
  EXPECT_EQ(b.children[0].name, "");
}

TEST(PlotStyleBinary, BodyNestingLimitsAndUnclosedBlocks) {
  // Opens n blocks inside one another and closes none, so this also relies on open blocks being
  // closed at the end of the text.
  auto nested = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "b{\n";
    return s;
  };
  auto eight = parse_plot_style_body(nested(8));
  ASSERT_TRUE(eight.has_value());
  // Walks down from the root through the single child at each level. The pointers refer into
  // `eight`, which must stay alive and unchanged meanwhile.
  const PlotStyleSection* s = &*eight;
  for (int i = 0; i < 8; ++i) {
    ASSERT_EQ(s->children.size(), 1u);
    s = &s->children[0];
  }
  EXPECT_EQ(parse_plot_style_body(nested(9)).error(), "the plot style table's blocks nest too deeply");
  // Closing in between keeps the depth down.
  EXPECT_TRUE(parse_plot_style_body(nested(8) + "}\n" + "b{\n").has_value());
  EXPECT_EQ(parse_plot_style_body("a{\n}\n}\n").error(), "the plot style table's blocks are unbalanced");

  auto open = parse_plot_style_body("a{\nb{\nc{\nx=1\n");
  ASSERT_TRUE(open.has_value());
  auto closed = parse_plot_style_body("a{\nb{\nc{\nx=1\n}\n}\n}\n");
  // The defaulted comparison goes down through the children, so names, entries and order must
  // agree at each level.
  EXPECT_EQ(*open, *closed);
}

// ---- Values ----------------------------------------------------------------------------

TEST(PlotStyleBinary, LeadingNumber) {
  // Besides plain numbers, the cases cover what from_chars alone would accept: "nan" and "inf"
  // have no digits and are refused, and "1x" and "1,5" fail because the whole word must fit.
  // U+00A0 is a space and ends the word. U+00C5 is stored as C3 85, and 85 alone would be a space
  // character, so this one fails if bytes are tested instead of code points.
  struct Case {
    std::string_view text;
    std::optional<double> value;
  } cases[] = {
      {"1", 1.0},          {"-0.5", -0.5},   {".5", 0.5},     {"2.", 2.0},        {"1e3", 1000.0},
      {"+7", 7.0},         {"  3 words", 3.0}, {"2 abc", 2.0}, {"abc", {}},        {"", {}},
      {"1x", {}},          {".", {}},        {"-", {}},       {"1e", {}},         {"1e999", {}},
      {"nan", {}},         {"inf", {}},      {"1e-999", 0.0}, {"0x10", {}},       {"1,5", {}},
      {"2\u00a0x", 2.0},  {"2\u00c5", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_leading_number(c.text), c.value) << c.text;
}

TEST(PlotStyleBinary, SectionBoolFirstMatchingKeyDecides) {
  PlotStyleSection s;
  // "Flag" and "flag" are the same key to the lookup, and the first entry wins with its spaces
  // trimmed. "10" makes sure the value is compared as a whole and not by its first character.
  s.entries = {{"Flag", " TRUE "}, {"flag", "FALSE"}, {"one", "1"}, {"yes", "yes"}, {"ten", "10"}};
  EXPECT_EQ(section_bool(s, "FLAG"), true);
  EXPECT_EQ(section_bool(s, "one"), true);
  EXPECT_EQ(section_bool(s, "yes"), false);
  EXPECT_EQ(section_bool(s, "ten"), false);
  EXPECT_EQ(section_bool(s, "missing"), std::nullopt);
}

// Feeds entries straight to the style reader, without the text parser, under the valid block name
// "0". Lineweight indices refer to `weights`. If the reader gives nothing, the check fails and a
// default style is returned.
PlotStyle style_from(std::vector<std::pair<std::string, std::string>> entries,
                     std::span<const double> weights = DEFAULT_PLOT_LINEWEIGHTS) {
  PlotStyleSection s;
  s.name = "0";
  s.entries = std::move(entries);
  auto r = read_plot_style_section(s, weights);
  EXPECT_TRUE(r.has_value());
  return r ? r->second : PlotStyle{};
}

TEST(PlotStyleBinary, StyleBlockValues) {
  EXPECT_EQ(style_from({}), PlotStyle{});
  // The files hold signed 32-bit numbers: -1006632961 is C3FFFFFF, the object's colour, and
  // -1023475712 is C2FF0000, red. With `color` at the object's colour, the red in `mode_color`
  // doesn't count.
  EXPECT_EQ(style_from({{"color", "-1006632961"}, {"mode_color", "-1023475712"}}).color, std::nullopt);
  EXPECT_EQ(style_from({{"color", "-1"}, {"mode_color", "-1023475712"}}).color, std::nullopt);
  EXPECT_EQ(style_from({{"color", "-1023475712"}}).color, (Rgb{255, 0, 0}));
  // The same bits as -1006632961, written unsigned.
  EXPECT_EQ(style_from({{"color", "3288334335"}}).color, std::nullopt);
  // When both are true colours, `mode_color` wins: -1040187136 is C2000100, so green is 1.
  EXPECT_EQ(style_from({{"color", "-1023475712"}, {"mode_color", "-1040187136"}}).color, (Rgb{0, 1, 0}));
  // An object colour in `mode_color` doesn't replace the true colour in `color`.
  EXPECT_EQ(style_from({{"color", "-1023475712"}, {"mode_color", "-1006632961"}}).color, (Rgb{255, 0, 0}));
  EXPECT_EQ(style_from({{"color", "junk"}}).color, std::nullopt);

  // Value 1 stands for dithering and value 2 for grayscale, so 2 alone also switches off the
  // dithering that a default style has.
  PlotStyle p = style_from({{"color_policy", "2"}});
  EXPECT_TRUE(p.grayscale);
  EXPECT_FALSE(p.dither);
  p = style_from({{"color_policy", "257"}});  // low 8 bits: 1
  EXPECT_FALSE(p.grayscale);
  EXPECT_TRUE(p.dither);

  struct Screen {
    const char* text;
    int value;
  } screens[] = {{"150", 100}, {"-3", 0}, {"99.9", 99}, {"0.5", 0}, {"x", 100}};
  // Numbers outside 0 to 100 are clamped and fractions cut off, so 99.9 gives 99. Unreadable text
  // leaves the default of 100.
  for (const Screen& s : screens) EXPECT_EQ(style_from({{"screen", s.text}}).screening, s.value) << s.text;

  struct Linetype {
    const char* text;
    std::optional<std::string> name;
  } linetypes[] = {{"0", "Continuous"}, {"2", "DOT"},   {"3", "DASHDOT"}, {"4", "HIDDEN"},
                   {"5", "Medium Dash"}, {"6", "DASHEDX2"}, {"13", "DIVIDE"}, {"30", "ISO Double Dash Triple Dot"},
                   {"31", {}},           {"40", {}},    {"-1", {}}};
  // A row may read back under its alias: row 4, Short Dash, gives HIDDEN, but row 2 keeps DOT and
  // not Dotted. 31 is one past the last row, and 40 and -1 are treated the same way: the object's
  // linetype.
  for (const Linetype& l : linetypes) EXPECT_EQ(style_from({{"linetype", l.text}}).linetype, l.name) << l.text;

  // Style lineweights are hundredths of a millimetre: index 8 of the default list is 0.25 mm, so
  // 25. The list has 27 rows, so 27 is one past the end and gives none.
  EXPECT_EQ(style_from({{"lineweight", "8"}}).lineweight, 25);
  EXPECT_EQ(style_from({{"lineweight", "27"}}).lineweight, std::nullopt);
  EXPECT_EQ(style_from({{"lineweight", "0"}}).lineweight, std::nullopt);
  const double custom[] = {0.0, 5.0, 0.0, 0.125};
  // 5 mm would be 500 and is limited to 211. A zero width behind index 0 counts as the object's
  // lineweight too.
  EXPECT_EQ(style_from({{"lineweight", "1"}}, custom).lineweight, 211);
  EXPECT_EQ(style_from({{"lineweight", "2"}}, custom).lineweight, std::nullopt);
  // 0.125 has an exact binary form, so this is a true tie and not a rounding accident.
  EXPECT_EQ(style_from({{"lineweight", "3"}}, custom).lineweight, 13);  // 12.5 rounds away from zero

  // Pens out of range fall back to 0 and aren't clamped as screening is: 33 gives 0 and not 32.
  EXPECT_EQ(style_from({{"physical_pen_number", "33"}}).pen, 0);
  EXPECT_EQ(style_from({{"physical_pen_number", "32"}}).pen, 32);
  EXPECT_EQ(style_from({{"virtual_pen_number", "255"}}).virtual_pen, 255);
  EXPECT_EQ(style_from({{"virtual_pen_number", "256"}}).virtual_pen, 0);

  EXPECT_EQ(style_from({{"fill_style", "64"}}).fill, FillStyle::Solid);
  EXPECT_EQ(style_from({{"fill_style", "72"}}).fill, FillStyle::VerticalBars);
  // Fill, end and join numbers one past the last real style, here 73, 4 and 5, stand for the
  // object's own setting.
  EXPECT_EQ(style_from({{"fill_style", "73"}}).fill, FillStyle::Object);
  EXPECT_EQ(style_from({{"end_style", "3"}}).end, EndStyle::Diamond);
  EXPECT_EQ(style_from({{"end_style", "4"}}).end, EndStyle::Object);
  EXPECT_EQ(style_from({{"join_style", "0"}}).join, JoinStyle::Miter);
  EXPECT_EQ(style_from({{"join_style", "5"}}).join, JoinStyle::Object);
  EXPECT_FALSE(style_from({{"adaptive_linetype", "FALSE"}}).adaptive);
  // The first entry of a key counts even when it cannot be read.
  EXPECT_EQ(style_from({{"SCREEN", "bad"}, {"screen", "5"}}).screening, 100);
}

TEST(PlotStyleBinary, StyleBlockNames) {
  struct Case {
    const char* name;
    std::optional<std::size_t> index;
  } cases[] = {{"7", 7}, {"+7", 7}, {"1023", 1023}, {"1024", {}}, {"-1", {}}, {"x1", {}},
               {"", {}}, {"+", {}}, {"99999999999999999999", {}}};
  // A sign is allowed, but the number must be 0 to 1023. The 20-digit name doesn't fit in 64 bits
  // and must be refused, not wrapped into the range.
  for (const Case& c : cases) {
    PlotStyleSection s;
    s.name = c.name;
    auto r = read_plot_style_section(s, DEFAULT_PLOT_LINEWEIGHTS);
    // Reduces the result to its index, so that a refused name compares equal to an empty optional.
    EXPECT_EQ(r ? std::optional(r->first) : std::nullopt, c.index) << c.name;
  }
}

TEST(PlotStyleBinary, TableLevelReading) {
  // One body with a bad value or odd index at each level; the read must still succeed, since just
  // the container and the block structure can fail.
  auto t = read_ok(make_file(kCtbHeader,
                             "scale_factor=abc\n"
                             "custom_lineweight_display_units=1.7\n"
                             "plot_style{\n"
                             " 0{\n  screen=10\n }\n"
                             " 254{\n  screen=20\n }\n"
                             " 255{\n  screen=30\n }\n"
                             " 3{\n  screen=40\n }\n"
                             " +3{\n  screen=41\n }\n"
                             "}\n"
                             "custom_lineweight_table{\n"
                             " 0=0.0\n 5=0.5\n 2=0.2\n 2=0.3\n 300=1\n 4=150\n -1=1\n}\n"));
  EXPECT_EQ(t.scale_factor, 1.0);
  EXPECT_TRUE(t.lineweights_in_inches);
  // The highest accepted index, 5, sets the length to 6, and gaps are filled with 0.0. Of the two
  // entries for index 2 the first counts. Indices 300 and -1 are left out, as is the width 150, so
  // position 4 stays 0.0.
  EXPECT_EQ(t.lineweights, (std::vector<double>{0.0, 0.0, 0.2, 0.0, 0.0, 0.5}));
  // Block 255 has no colour to belong to, as the last one, Color_255, has index 254; its screening
  // of 30 is dropped.
  ASSERT_EQ(t.styles.size(), 255u);
  EXPECT_EQ(t.styles[0].screening, 10);
  EXPECT_EQ(t.styles[0].name, "Color_1");
  EXPECT_EQ(t.styles[254].screening, 20);
  EXPECT_EQ(t.styles[3].screening, 41);  // the later of two equal indices
  // No block describes index 1, so it has the default style.
  EXPECT_EQ(t.styles[1].screening, 100);

  auto n = read_ok(make_file(kStbHeader,
                             "scale_factor=2 words\n"
                             "plot_style{\n 5{\n  name=\"B\n }\n 1{\n  name=\"A\n }\n 1{\n  name=\"C\n }\n}\n"));
  EXPECT_EQ(n.scale_factor, 2.0);
  std::vector<std::string> names;
  for (const PlotStyle& s : n.styles) names.push_back(s.name);
  // Named styles are ordered by block index. Unlike in a colour table, equal indices don't replace
  // each other: A and C both have 1 and stay in file order. Normal is put in front.
  EXPECT_EQ(names, (std::vector<std::string>{"Normal", "A", "C", "B"}));
}

// ---- Writing ---------------------------------------------------------------------------

PlotStyleTable named_table(std::vector<PlotStyle> styles) {
  PlotStyleTable t;
  t.kind = PlotStyleKind::Named;
  PlotStyle normal;
  normal.name = "Normal";
  t.styles.push_back(normal);
  for (PlotStyle& s : styles) t.styles.push_back(std::move(s));
  return t;
}

TEST(PlotStyleBinary, WrittenBytesFollowTheFileForm) {
  PlotStyleTable t = named_table({});
  t.description = "two\nlines";
  t.scale_factor = 0.5;
  // The list lacks the zero that index 0 must hold. The writer puts 0.00 in front, so 0.05 moves
  // to index 1, and that is the number the style Red gets.
  t.lineweights = {0.05, 0.123};
  PlotStyle s;
  s.name = "Red";
  s.color = Rgb{255, 0, 0};
  s.grayscale = true;
  s.dither = false;
  s.pen = 3;
  s.virtual_pen = 200;
  s.screening = 50;
  s.linetype = "Dash Dot";
  s.adaptive = false;
  s.lineweight = 5;
  s.fill = FillStyle::Crosshatch;
  s.end = EndStyle::Round;
  s.join = JoinStyle::Bevel;
  t.styles.push_back(s);

  EncodedPlotStyleTable e = write_ctb_stb(t);
  EXPECT_TRUE(e.complete);
  EXPECT_TRUE(e.warnings.empty());
  const Bytes& f = e.bytes;
  ASSERT_GT(f.size(), 60u);
  // 48 bytes are the 37 of the header and the 11 of the marker.
  EXPECT_EQ(std::string(f.begin(), f.begin() + 48), "PIAFILEVERSION_2.0,STBVER1,compress\r\npmzlibcodec");
  std::string body = body_of(f);
  // The checksum covers the compressed stream as stored, not the body text. adler32 with a null
  // buffer returns the start value that the second call continues from.
  EXPECT_EQ(u32_at(f, 48), adler32(adler32(0, nullptr, 0), f.data() + 60, uInt(f.size() - 60)));
  // The size of the body includes its closing zero byte, which body_of keeps.
  EXPECT_EQ(u32_at(f, 52), body.size());
  EXPECT_EQ(u32_at(f, 56), f.size() - 60);
  // The whole text is compared because key order, indentation and number format are part of the
  // form. Red's `color_policy` is 2, grayscale without dithering, and Normal's is 1. The closing
  // zero is added as a char, since a string literal would end at it.
  EXPECT_EQ(body,
            std::string("description=\"two lines\n"
                        "aci_table_available=FALSE\n"
                        "scale_factor=0.5\n"
                        "apply_factor=FALSE\n"
                        "custom_lineweight_display_units=0\n"
                        "plot_style{\n"
                        " 0{\n"
                        "  name=\"Normal\n"
                        "  localized_name=\"Normal\n"
                        "  description=\"\n"
                        "  color=-1006632961\n"
                        "  mode_color=-1006632961\n"
                        "  color_policy=1\n"
                        "  physical_pen_number=0\n"
                        "  virtual_pen_number=0\n"
                        "  screen=100\n"
                        "  linepattern_size=0.5\n"
                        "  linetype=31\n"
                        "  adaptive_linetype=TRUE\n"
                        "  lineweight=0\n"
                        "  fill_style=73\n"
                        "  end_style=4\n"
                        "  join_style=5\n"
                        " }\n"
                        " 1{\n"
                        "  name=\"Red\n"
                        "  localized_name=\"Red\n"
                        "  description=\"\n"
                        "  color=-1023475712\n"
                        "  mode_color=-1023475712\n"
                        "  color_policy=2\n"
                        "  physical_pen_number=3\n"
                        "  virtual_pen_number=200\n"
                        "  screen=50\n"
                        "  linepattern_size=0.5\n"
                        "  linetype=3\n"
                        "  adaptive_linetype=FALSE\n"
                        "  lineweight=1\n"
                        "  fill_style=66\n"
                        "  end_style=2\n"
                        "  join_style=1\n"
                        " }\n"
                        "}\n"
                        "custom_lineweight_table{\n"
                        " 0=0.00\n"
                        " 1=0.05\n"
                        " 2=0.123\n"
                        "}\n") +
                '\0');

  // Reading it back gives the same styles; the reader's spelling of the linetype and
  // the inserted zero width are the only differences.
  PlotStyleTable back = read_ok(f);
  // Normalising `t` gives the expected table, apart from the three fields that writing changes.
  PlotStyleTable expect = normalize_plot_style_table(t);
  expect.description = "two lines";
  expect.styles[1].linetype = "DASHDOT";
  expect.lineweights = {0.0, 0.05, 0.123};
  EXPECT_EQ(back, expect);
}

TEST(PlotStyleBinary, WrittenColorTableHasItsAciTable) {
  PlotStyleTable t;
  // A whole number must still be written with a decimal, as 2.0.
  t.scale_factor = 2;
  std::string body = body_of(write_ctb_stb(t).bytes);
  EXPECT_TRUE(body.starts_with("description=\"\naci_table_available=TRUE\nscale_factor=2.0\n"));
  // The table lists names from index 0, so each index is one below its colour number.
  EXPECT_NE(body.find("aci_table{\n 0=\"Color_1\n 1=\"Color_2\n"), std::string::npos);
  EXPECT_NE(body.find(" 254=\"Color_255\n}\nplot_style{\n 0{\n  name=\"Color_1\n"), std::string::npos);
  EXPECT_NE(body.find(" 254{\n  name=\"Color_255\n"), std::string::npos);
  // The default list: 0.25 mm is index 8, written with two decimals.
  EXPECT_NE(body.find("custom_lineweight_table{\n 0=0.00\n 1=0.05\n"), std::string::npos);
  // The default list has 27 widths, so its last row is 26 and the block closes right after it.
  EXPECT_NE(body.find(" 26=2.11\n}\n"), std::string::npos);
}

TEST(PlotStyleBinary, LineweightIndicesAndOverflow) {
  PlotStyle a, b, c;
  // Three cases: 25 is in the default list, 33 isn't and must be added to it, and 0 has no width
  // of its own.
  a.name = "A", a.lineweight = 25;
  b.name = "B", b.lineweight = 33;
  c.name = "C", c.lineweight = 0;
  PlotStyleTable t = named_table({a, b, c});
  EncodedPlotStyleTable e = write_ctb_stb(t);
  EXPECT_TRUE(e.complete);
  std::string body = body_of(e.bytes);
  // The search runs from the name to the lineweight so that the 8 is proved to be that of style A
  // and not of some other block.
  EXPECT_NE(body.find("name=\"A\n  localized_name=\"A\n  description=\"\n  color=-1006632961\n  mode_color=-1006632961\n  color_policy=1\n  physical_pen_number=0\n  virtual_pen_number=0\n  screen=100\n  linepattern_size=0.5\n  linetype=31\n  adaptive_linetype=TRUE\n  lineweight=8\n"), std::string::npos);
  EXPECT_NE(body.find("lineweight=27\n"), std::string::npos);
  // 0.33 mm is added behind the 27 default widths, at index 27, which is the number style B has.
  EXPECT_NE(body.find(" 27=0.33\n}\n"), std::string::npos);
  PlotStyleTable back = read_ok(e.bytes);
  EXPECT_EQ(back.lineweights.size(), 28u);
  EXPECT_EQ(back.styles[1].lineweight, 25);
  EXPECT_EQ(back.styles[2].lineweight, 33);
  EXPECT_EQ(back.styles[3].lineweight, std::nullopt);  // 0 is the object's lineweight

  // A full list leaves no room: the style prints with the object's lineweight.
  PlotStyleTable full = t;
  full.lineweights.assign(256, 0.0);
  // The widths are steps of 0.1 mm, so 0.33 isn't among them and would need a 257th row.
  for (std::size_t i = 0; i < 256; ++i) full.lineweights[i] = double(i) * 0.1;  // 0.0, 0.1, … 25.5
  full.styles = named_table({b}).styles;
  e = write_ctb_stb(full);
  EXPECT_FALSE(e.complete);
  EXPECT_EQ(e.warnings, std::vector<std::string>{"B: the table has too many lineweights; it prints with the object's"});

  // A full list that lacks the leading zero cannot take one more width without losing
  // the last; that is reported, and every written index still reads back.
  PlotStyle last;
  last.name = "Last", last.lineweight = 211;
  // These 255 widths run from 10.0 to 35.4, so 2.11 stands just at the end. The zero put in front
  // moves it from index 255 to 256, past the last row, and the style that uses it loses its width.
  for (std::size_t i = 0; i < 255; ++i) full.lineweights[i] = 10.0 + double(i) * 0.1;
  full.lineweights[255] = 2.11;
  full.styles = named_table({last}).styles;
  e = write_ctb_stb(full);
  EXPECT_FALSE(e.complete);
  EXPECT_EQ(e.warnings, (std::vector<std::string>{"the table has too many lineweights; the last one is left out",
                                                  "Last: the table has too many lineweights; it prints with the object's"}));
  back = read_ok(e.bytes);
  EXPECT_EQ(back.lineweights.size(), 256u);
  // The last row now holds the width that was at index 254, moved up by one.
  EXPECT_DOUBLE_EQ(back.lineweights.back(), 10.0 + 254 * 0.1);
  EXPECT_EQ(back.styles[1].lineweight, std::nullopt);
}

TEST(PlotStyleBinary, LinetypeIndicesWarningsAndNotes) {
  // Writes a named table with one style per linetype, called S0, S1 and so on. Normal comes first,
  // so S0 is styles[1] when the table is read back.
  auto with = [](std::initializer_list<const char*> linetypes) {
    std::vector<PlotStyle> styles;
    int i = 0;
    for (const char* l : linetypes) {
      PlotStyle s;
      s.name = "S" + std::to_string(i++);
      s.linetype = l;
      styles.push_back(s);
    }
    return write_ctb_stb(named_table(styles));
  };
  // Spelling differences and the alias Solid map to a row with no loss, so no warning is due.
  EncodedPlotStyleTable e = with({"Dash Dot", "DASHDOT", "Solid"});
  EXPECT_TRUE(e.complete);
  EXPECT_TRUE(e.warnings.empty());
  std::string body = body_of(e.bytes);
  EXPECT_NE(body.find("name=\"S0\n  localized_name=\"S0\n  description=\"\n  color=-1006632961\n  mode_color=-1006632961\n  color_policy=1\n  physical_pen_number=0\n  virtual_pen_number=0\n  screen=100\n  linepattern_size=0.5\n  linetype=3\n"), std::string::npos);
  EXPECT_NE(body.find("name=\"S1\n  localized_name=\"S1\n  description=\"\n  color=-1006632961\n  mode_color=-1006632961\n  color_policy=1\n  physical_pen_number=0\n  virtual_pen_number=0\n  screen=100\n  linepattern_size=0.5\n  linetype=3\n"), std::string::npos);
  PlotStyleTable solid = read_ok(e.bytes);
  EXPECT_EQ(solid.styles[3].linetype, "Continuous");

  // HIDDEN is saved as row 4 and read back as HIDDEN, so nothing is lost and `complete` stays
  // true; the warning is about what other programs print. The two spellings are counted as one
  // linetype.
  e = with({"HIDDEN", "hidden"});
  EXPECT_TRUE(e.complete);
  EXPECT_EQ(e.warnings, std::vector<std::string>{
                            "linetype HIDDEN (2 styles) is saved as Short Dash, the nearest a binary table names; "
                            "other programs print their own Short Dash pattern"});
  PlotStyleTable back = read_ok(e.bytes);
  EXPECT_EQ(back.styles[1].linetype, "HIDDEN");
  EXPECT_EQ(back.styles[2].linetype, "HIDDEN");

  // DASHED2 matches no row, so the style loses its linetype and `complete` is false. Its warning
  // names the style and comes first; the notes on near matches follow, one per linetype, and count
  // center and Center together.
  e = with({"center", "DASHED2", "divide", "Center"});
  EXPECT_FALSE(e.complete);
  EXPECT_EQ(e.warnings,
            (std::vector<std::string>{
                "S1: linetype DASHED2 isn't one a binary table can name; it prints with the object's",
                "linetype CENTER (2 styles) is saved as Long Dash Short Dash, the nearest a binary table names; "
                "other programs print their own Long Dash Short Dash pattern",
                "linetype DIVIDE (1 style) is saved as Long Dash Dot Dot, the nearest a binary table names; "
                "other programs print their own Long Dash Dot Dot pattern"}));
  back = read_ok(e.bytes);
  // styles[2] is S1, the one with DASHED2.
  EXPECT_EQ(back.styles[2].linetype, std::nullopt);
  EXPECT_EQ(back.styles[1].linetype, "CENTER");
}

TEST(PlotStyleBinary, LinetypeMatchKey) {
  EXPECT_EQ(linetype_match_key("Dash Dot"), "dashdot");
  EXPECT_EQ(linetype_match_key("DASHDOT"), "dashdot");
  EXPECT_EQ(linetype_match_key("ISO_Dash-2 x"), "isodash2x");
  // The bytes of a letter outside ASCII are dropped, so just the t is left.
  EXPECT_EQ(linetype_match_key("\u00e9t\u00e9"), "t");
}

TEST(PlotStyleBinary, WrittenValuesNeverBreakTheirLine) {
  PlotStyle s;
  // U+0085 is a line break in Unicode. It takes two bytes in UTF-8 but must become a single space.
  s.name = "A\u0085B";
  // Each control character becomes one space, so \x1f\x7f leaves two. The space from the trailing
  // U+009F doesn't come back, as values lose trailing white space.
  s.description = "x\ry\x1f\x7fz\u009f";
  PlotStyleTable t = named_table({s});
  t.description = "d\r\ne";
  EncodedPlotStyleTable e = write_ctb_stb(t);
  std::string body = body_of(e.bytes);
  // \r and \n are replaced one by one, which gives two spaces.
  EXPECT_NE(body.find("description=\"d  e\n"), std::string::npos);
  PlotStyleTable back = read_ok(e.bytes);
  // One Normal and one style: no value spilled onto a new line to start another block.
  ASSERT_EQ(back.styles.size(), 2u);
  EXPECT_EQ(back.styles[1].name, "A B");
  EXPECT_EQ(back.styles[1].description, "x y  z");
}

}  // namespace
}  // namespace quodra::doc
