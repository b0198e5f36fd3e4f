// The pair writers: text layout, escaping, code pages and the binary layout.
#include <gtest/gtest.h>

#include <cstring>

#include "dxf/pair_reader.h"
#include "dxf/pair_writer.h"

namespace quodra::dxf {
namespace {

using namespace std::string_literals;

std::string text_of(const DxfPair& p, const DxfCharset& cs = Utf8{}) { return dxf_pairs_to_bytes(std::vector{p}, cs); }

TEST(DxfPairsToText, LaysOutCodesAndValues) {
  struct Case { DxfPair pair; std::string text; };
  const Case cases[] = {
      {DxfPair::text(0, "SECTION"), "  0\r\nSECTION\r\n"},
      {DxfPair::real(10, 1), " 10\r\n1.0\r\n"},
      {DxfPair::text(1001, "APP"), "1001\r\nAPP\r\n"},
      {DxfPair::text(-1, "x"), " -1\r\nx\r\n"},
      {DxfPair::integer(70, -5), " 70\r\n-5\r\n"},
      {DxfPair::flag(290, true), "290\r\n1\r\n"},
      {DxfPair::raw(310, "0a\\U+zz"), "310\r\n0a\\U+zz\r\n"},
      // Another program would read an escaped break as its letters.
      {DxfPair::text(1, "a\r\nb"), "  1\r\na  b\r\n"},
      {DxfPair::text(1, "\na\r"), "  1\r\n a \r\n"},
      {DxfPair::text(1, "\\U+0041 \\M+1 \\P"), "  1\r\n\\U+005CU+0041 \\U+005CM+1 \\P\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(text_of(c.pair), c.text) << c.text;
}

// The text handed between the DWG codec and the drawing keeps a DWG string's line breaks:
// escaped, they read back as they were, in every charset.
TEST(DxfPairsToText, EscapedLineBreaksReadBack) {
  const std::vector<DxfPair> pairs{DxfPair::text(1, "a\r\nb\n\u00E9")};
  // Written in ASCII, with the break escaped as every other character outside it.
  EXPECT_EQ(dxf_pairs_to_text(pairs, false, LineBreaks::Escape), "  1\r\na\\U+000D\\U+000Ab\\U+000A\\U+00E9\r\n");
  for (const DxfCharset& cs : {DxfCharset(Utf8{}), DxfCharset(AsciiEscaped{})}) {
    std::string text;
    for (const DxfPair& p : pairs) append_dxf_pair(text, p, cs, LineBreaks::Escape);
    const auto back = parse_dxf_text(text, 10);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, pairs);
  }
}

TEST(EncodeDxfTextValue, WritesCharactersInTheCharset) {
  struct Case { std::string_view text; DxfCharset charset; std::string_view bytes; };
  const Case cases[] = {
      {"\u00E9", AsciiEscaped{}, "\\U+00E9"},
      {"\u00E9", Utf8{}, "\xC3\xA9"},
      {"\u00E9", Encoding::Windows1252, "\xE9"},
      {"\U0001F600", AsciiEscaped{}, "\\U+D83D\\U+DE00"},
      {"\u4E2D", Encoding::Windows1252, "\\U+4E2D"},
      {"\u00C7x", Table::Ibm437, "\x80x"},
      {"\u4E2D", Table::Ibm850, "\\U+4E2D"},
      // 0x5C as a trail byte would start an escape with the U+ after it.
      {"\u30BD", Encoding::ShiftJis, "\x83\x5C"},
      {"\u30BDU+0041", Encoding::ShiftJis, "\\U+30BDU+0041"},
  };
  for (const Case& c : cases) {
    std::string out;
    encode_dxf_text_value(c.text, c.charset, out);
    EXPECT_EQ(out, c.bytes) << c.text;
  }
}

TEST(DxfPairsToCodePageText, FallsBackToAsciiEscapes) {
  const std::vector<DxfPair> pairs = {DxfPair::text(1, "caf\u00E9")};
  EXPECT_EQ(dxf_pairs_to_code_page_text(pairs, "ANSI_1252"), "  1\r\ncaf\xE9\r\n");
  for (const char* name : {"ascii", "KLINGON", "UTF-8"})
    EXPECT_EQ(dxf_pairs_to_code_page_text(pairs, name), "  1\r\ncaf\\U+00E9\r\n") << name;
  // Windows-1252 bytes that form valid UTF-8 would read back as UTF-8.
  EXPECT_EQ(dxf_pairs_to_code_page_text(std::vector{DxfPair::text(1, "\u00C3\u00A9")}, "ANSI_1252"),
            "  1\r\n\\U+00C3\\U+00A9\r\n");
  EXPECT_EQ(dxf_pairs_to_text(pairs, false), "  1\r\ncaf\\U+00E9\r\n");
  EXPECT_EQ(dxf_pairs_to_text(pairs, true), "  1\r\ncaf\xC3\xA9\r\n");
}

std::string binary_of(std::vector<DxfPair> pairs, const DxfCharset& cs = Utf8{}) {
  const std::string out = dxf_pairs_to_binary(pairs, cs);
  EXPECT_TRUE(out.starts_with(kBinaryDxfSentinel));
  return out.substr(kBinaryDxfSentinel.size());
}

TEST(DxfPairsToBinary, LaysOutValuesByTheCodesKind) {
  double two = 2.0;
  char two_bytes[8];
  std::memcpy(two_bytes, &two, 8);
  struct Case { DxfPair pair; std::string bytes; };
  const Case cases[] = {
      {DxfPair::text(70000, "dropped"), ""},
      {DxfPair::integer(10, 2), "\x0A\x00"s + std::string(two_bytes, 8)},
      {DxfPair::integer(70, 100000), "\x46\x00\xFF\x7F"s},
      {DxfPair::real(90, 1e12), "\x5A\x00\xFF\xFF\xFF\x7F"s},
      {DxfPair::text(290, "0"), "\x22\x01\x00"s},
      {DxfPair::raw(310, "ABC"), "\x36\x01\x01\xAB"s},
      {DxfPair::raw(310, ""), "\x36\x01\x00"s},
      {DxfPair::text(1, "abc"), "\x01\x00" "abc\x00"s},
      {DxfPair::integer(1, -3), "\x01\x00-3\x00"s},
      {DxfPair::text(-2, "\u00E9"), "\xFE\xFF\xC3\xA9\x00"s},
      {DxfPair::text(1, "a\r\nb\0c"s), "\x01\x00" "a\r\nbc\x00"s},
  };
  for (const Case& c : cases) EXPECT_EQ(binary_of({c.pair}), c.bytes) << pair_value_to_string(c.pair);
  EXPECT_EQ(binary_of({DxfPair::text(1, "\u00E9")}, Encoding::Windows1252), "\x01\x00\xE9\x00"s);
}

TEST(DxfPairsToBinary, CutsLongChunksInto255Bytes) {
  const std::string out = binary_of({DxfPair::raw(310, std::string(600, 'A'))});
  ASSERT_EQ(out.size(), 2 + 1 + 255 + 2 + 1 + 45u);
  EXPECT_EQ(out.substr(0, 3), "\x36\x01\xFF"s);
  EXPECT_EQ(out.substr(258, 3), "\x36\x01\x2D"s);
}

TEST(DxfPairWriters, ReadBackWhatTheyWrite) {
  const std::vector<DxfPair> pairs = {
      DxfPair::text(0, "SECTION"),  DxfPair::text(2, "HEADER"),      DxfPair::text(9, "$ACADVER"),
      DxfPair::text(1, "AC1032"),   DxfPair::text(0, "ENDSEC"),      DxfPair::text(1, "caf\u00E9 \\U+ \U0001F600"),
      DxfPair::real(10, 0.1 + 0.2), DxfPair::real(20, -1e-300),      DxfPair::integer(70, -32768),
      DxfPair::integer(160, -1),    DxfPair::flag(290, true),        DxfPair::raw(310, "00FF10"),
      DxfPair::text(1000, " lead"), DxfPair::text(1, "two\nlines\r\n"), DxfPair::text(0, "EOF"),
  };
  // Line breaks come back when escaped; a file for other programs has blanks for them.
  std::vector<DxfPair> blanked = pairs;
  blanked[13] = DxfPair::text(1, "two lines  ");
  for (const bool utf8 : {true, false}) {
    EXPECT_EQ(parse_dxf_text(dxf_pairs_to_text(pairs, utf8, LineBreaks::Escape), 100), pairs);
    EXPECT_EQ(parse_dxf_text(dxf_pairs_to_text(pairs, utf8), 100), blanked);
  }
  EXPECT_EQ(parse_dxf_text(dxf_pairs_to_binary(pairs, Utf8{}), 100), pairs);
}

// A modeller's lines carry their carets (every 'A' of the stored text) as a text file
// writes them, "^ "; a binary file holds them bare, as does a DWG. Other texts, and
// lines outside the modeller's part, are written as they are.
TEST(DxfPairWriters, ModellerLinesHoldTheirCaretsBareInBinaryFiles) {
  const std::vector<DxfPair> pairs = {
      DxfPair::text(0, "3DSOLID"),     DxfPair::text(100, "AcDbEntity"),  DxfPair::text(1, "^ before"),
      DxfPair::text(100, "AcDbModelerGeometry"), DxfPair::integer(70, 1), DxfPair::text(1, "^ ^  x^ "),
      DxfPair::text(3, "^ y"),         DxfPair::text(100, "AcDb3dSolid"), DxfPair::text(1, "^ after"),
      DxfPair::text(0, "TEXT"),        DxfPair::text(1, "^ text"),        DxfPair::text(0, "EOF"),
  };
  const std::string binary = dxf_pairs_to_binary(pairs, Utf8{});
  EXPECT_NE(binary.find("\x01\x00^^ x^\0"s), std::string::npos);  // "^^ x^", from "^ ^  x^ "
  EXPECT_NE(binary.find("\x03\x00^y\0"s), std::string::npos);
  for (const char* kept : {"^ before", "^ after", "^ text"}) EXPECT_NE(binary.find(kept), std::string::npos) << kept;
  const auto read = parse_dxf_text(binary, 100);
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(*read, pairs);
  EXPECT_EQ(parse_dxf_text(dxf_pairs_to_text(pairs, true), 100), pairs);
}

}  // namespace
}  // namespace quodra::dxf
