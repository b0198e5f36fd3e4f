// The passes of the DWG open over its pairs, and the text pair reader the DWG save walks
// its text with. The fixtures are DXF texts, read into pairs as the parent reads them.
#include "dwg/bridge/open_passes.h"

#include <cmath>

#include <gtest/gtest.h>

#include "dwg/bridge/text_pairs.h"
#include "dwg/bridge/dxf_pairs_for_tests.h"

namespace quodra::dwg {
namespace {

using dxf::DxfPair;

DwgObject make_entity(std::string type, std::uint64_t handle, std::vector<DxfPair> pairs) {
  DwgObject o;
  o.type = std::move(type);
  o.handle = handle;
  o.is_entity = true;
  o.pairs = std::move(pairs);
  return o;
}

TEST(DwgTextPairs, HandlesAndPairs) {
  struct Case {
    std::string_view text;
    std::optional<std::uint64_t> handle;
  } cases[] = {{"+1F", 31}, {"1f", 31}, {"-1F", std::nullopt}, {"0", std::nullopt}, {"+", std::nullopt},
               {"", std::nullopt}, {"FFFFFFFFFFFFFFFF", UINT64_MAX}, {"10000000000000000", std::nullopt},
               {"00000000000000001A", 26}, {"1G", std::nullopt}, {"\xc3\xa9", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(parse_pair_handle(c.text), c.handle) << c.text;

  TextCursor cursor{"  0\r\n SECTION \r\n +5\r\nAB\r\nx\r\n", 0};
  auto a = next_text_pair(cursor);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->code, 0);
  EXPECT_EQ(a->value, "SECTION");
  EXPECT_EQ(a->end, 16u);
  auto b = next_text_pair(cursor);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->code, 5);
  EXPECT_EQ(b->value, "AB");
  EXPECT_FALSE(next_text_pair(cursor));  // a code line that does not read ends the walk
  TextCursor last{"1\nend", 0};
  auto c = next_text_pair(last);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->value, "end");
  EXPECT_EQ(c->end, 5u);
  TextCursor dangling{"1\n", 0};
  EXPECT_FALSE(next_text_pair(dangling));
}

TEST(DwgOpenPasses, MultilineTextsAreRewrittenInRunsOf125) {
  DwgDocument doc;
  doc.version = DwgFileVersion::R2000;
  std::string long_text = std::string(150, 'a') + "\n" + std::string(149, 'b');  // 300 characters
  doc.objects.push_back(make_entity("MTEXT", 0x2A, {DxfPair::text(1, long_text)}));
  doc.objects.push_back(make_entity("MTEXT", 0x2B, {DxfPair::text(1, std::string(124, 'c') + "\t")}));
  doc.objects.push_back(make_entity("MTEXT", 0x2C, {DxfPair::text(1, "plain")}));
  doc.reindex();
  const std::string text =
      "  0\r\nMTEXT\r\n  5\r\n2A\r\n  3\r\nold\r\n  1\r\nold\r\n101\r\nEmbedded Object\r\n  1\r\nkept\r\n"
      "  0\r\nMTEXT\r\n  5\r\n2B\r\n  1\r\nold\r\n"
      "  0\r\nMTEXT\r\n  5\r\n2C\r\n  1\r\nplain\r\n";
  const std::string expected = "  0\r\nMTEXT\r\n  5\r\n2A\r\n  3\r\n" + std::string(125, 'a') + "\r\n  3\r\n" +
                               std::string(25, 'a') + "^J" + std::string(99, 'b') + "\r\n  1\r\n" +
                               std::string(50, 'b') + "\r\n101\r\nEmbedded Object\r\n  1\r\nkept\r\n" +
                               "  0\r\nMTEXT\r\n  5\r\n2B\r\n  1\r\n" + std::string(124, 'c') + "^I\r\n" +
                               "  0\r\nMTEXT\r\n  5\r\n2C\r\n  1\r\nplain\r\n";
  EXPECT_EQ(rewrite_mtext_values(pairs_of(text), multiline_text_map(doc)), pairs_of(expected));
}

TEST(DwgOpenPasses, CaretValuesAreEscaped) {
  DwgDocument doc;
  doc.objects.push_back(make_entity("TEXT", 0x30, {DxfPair::text(1, "a^ b")}));
  doc.objects.push_back(make_entity("ATTDEF", 0x31, {DxfPair::text(1, "plain"), DxfPair::text(3, "ask^ me")}));
  doc.reindex();
  const std::string text =
      "  0\r\nTEXT\r\n  5\r\n30\r\n  1\r\na^ b\r\n  0\r\nATTDEF\r\n  5\r\n31\r\n  1\r\nplain\r\n  3\r\nask^ me\r\n"
      "  2\r\nTAG\r\n";
  EXPECT_EQ(rewrite_caret_values(pairs_of(text), caret_map(doc)),
            pairs_of("  0\r\nTEXT\r\n  5\r\n30\r\n  1\r\na^  b\r\n  0\r\nATTDEF\r\n  5\r\n31\r\n  1\r\nplain\r\n  3\r\n"
            "ask^  me\r\n  2\r\nTAG\r\n"));
}

TEST(DwgOpenPasses, PlotStylePairsFollowTheEntityMarker) {
  DwgDocument doc;
  doc.objects.push_back(make_entity("LINE", 0x40, {DxfPair::integer(380, 1)}));
  doc.objects.push_back(make_entity("LINE", 0x41, {DxfPair::integer(380, 3), DxfPair::text(390, "7F")}));
  doc.objects.push_back(make_entity("LINE", 0x42, {DxfPair::integer(380, 3), DxfPair::text(390, "7F")}));
  doc.objects.push_back(make_entity("LINE", 0x43, {DxfPair::integer(380, 3)}));  // no plot style object
  doc.reindex();
  const std::string text =
      "  0\r\nSECTION\r\n  2\r\nTABLES\r\n  0\r\nLAYER\r\n  5\r\n40\r\n100\r\nAcDbEntity\r\n  0\r\nENDSEC\r\n"
      "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n"
      "  0\r\nLINE\r\n  5\r\n40\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n"
      "  0\r\nLINE\r\n  5\r\n41\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n"
      "  0\r\nLINE\r\n  5\r\n42\r\n100\r\nAcDbEntity\r\n390\r\n7F\r\n"
      "  0\r\nLINE\r\n  5\r\n43\r\n100\r\nAcDbEntity\r\n  0\r\nENDSEC\r\n";
  const std::string expected =
      "  0\r\nSECTION\r\n  2\r\nTABLES\r\n  0\r\nLAYER\r\n  5\r\n40\r\n100\r\nAcDbEntity\r\n  0\r\nENDSEC\r\n"
      "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n"
      "  0\r\nLINE\r\n  5\r\n40\r\n100\r\nAcDbEntity\r\n380\r\n     1\r\n  8\r\n0\r\n"
      "  0\r\nLINE\r\n  5\r\n41\r\n100\r\nAcDbEntity\r\n390\r\n7F\r\n  8\r\n0\r\n"
      "  0\r\nLINE\r\n  5\r\n42\r\n100\r\nAcDbEntity\r\n390\r\n7F\r\n"
      "  0\r\nLINE\r\n  5\r\n43\r\n100\r\nAcDbEntity\r\n  0\r\nENDSEC\r\n";
  EXPECT_EQ(insert_plot_style_pairs(pairs_of(text), doc), pairs_of(expected));
}

DwgDocument header_doc() {
  DwgDocument doc;
  set_header_value(doc, "$ANGBASE", DxfPair::real(50, 90.0));
  set_header_value(doc, "$ANGDIR", DxfPair::integer(70, 1));
  set_header_value(doc, "$FILLETRAD", DxfPair::real(40, 0.5));
  set_header_value(doc, "$CHAMFERA", DxfPair::real(40, std::nan("")));
  set_header_value(doc, "$CHAMFERB", DxfPair::real(40, 2.0));
  set_header_value(doc, "$THICKNESS", DxfPair::real(40, 0.0));
  set_header_value(doc, "$CMLSCALE", DxfPair::real(40, 20.0));
  return doc;
}

TEST(DwgOpenHeader, AddsMissingVariablesBeforeTheSectionEnd) {
  const std::string text =
      "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1015\r\n  9\r\n$FILLETRAD\r\n 40\r\n7\r\n"
      "  9\r\n$CLAYER\r\n  8\r\n$CMLSCALE\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
  // $FILLETRAD is present; $CMLSCALE appears only as another variable's value, which
  // counts as present too; $CHAMFERA is not a number; $ELEVATION is not in the document.
  EXPECT_EQ(complete_header(pairs_of(text), header_doc()),
            pairs_of("  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1015\r\n  9\r\n$FILLETRAD\r\n"
                     " 40\r\n7\r\n  9\r\n$CLAYER\r\n  8\r\n$CMLSCALE\r\n"
                     "  9\r\n$ANGBASE\r\n 50\r\n90\r\n  9\r\n$ANGDIR\r\n 70\r\n1\r\n  9\r\n$CHAMFERB\r\n 40\r\n2\r\n"
                     "  9\r\n$THICKNESS\r\n 40\r\n0\r\n"
                     "  0\r\nENDSEC\r\n  0\r\nEOF\r\n"));
  // Without a HEADER section first, or without its end, nothing is added.
  for (const std::string& other : {std::string("  0\r\nSECTION\r\n  2\r\nCLASSES\r\n  0\r\nENDSEC\r\n"),
                                   std::string("  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$X\r\n  1\r\nY\r\n")})
    EXPECT_EQ(complete_header(pairs_of(other), header_doc()), pairs_of(other));
}

// Every pair ends as a DXF text of it reads back: typed by its group code, its text through
// the file's code page and escapes; the pairs such a text gives back unchanged stay.
TEST(DwgOpenSettle, PairsAreWhatTheirTextReadsBackAs) {
  struct Case {
    DwgFileVersion version;
    DxfPair given, read;
  } cases[] = {
      {DwgFileVersion::R2000, DxfPair::text(8, "Walls"), DxfPair::text(8, "Walls")},
      {DwgFileVersion::R2000, DxfPair::integer(40, 3), DxfPair::real(40, 3.0)},
      // A real in an integer group keeps its text, which reads as its whole part.
      {DwgFileVersion::R2000, DxfPair::real(70, 2.0), DxfPair::text(70, "2.0")},
      {DwgFileVersion::R2000, DxfPair::text(70, "12"), DxfPair::integer(70, 12)},
      {DwgFileVersion::R2000, DxfPair::real(10, INFINITY), DxfPair::real(10, 0.0)},
      {DwgFileVersion::R2000, DxfPair::text(310, "0A1B"), DxfPair::raw(310, "0A1B")},
      {DwgFileVersion::R2000, DxfPair::integer(290, 5), DxfPair::flag(290, true)},
      // Line breaks and backslashes keep their escapes; what the code page cannot hold
      // comes back through its escape.
      {DwgFileVersion::R2000, DxfPair::text(1, "a\\U+0041\nb"), DxfPair::text(1, "a\\U+0041\nb")},
      {DwgFileVersion::R2000, DxfPair::text(1, "\u00e9\u4e2d"), DxfPair::text(1, "\u00e9\u4e2d")},
      {DwgFileVersion::R2007, DxfPair::text(1, "\u00e9\u4e2d"), DxfPair::text(1, "\u00e9\u4e2d")},
  };
  for (const auto& c : cases) {
    DwgDocument doc;
    doc.version = c.version;
    set_header_value(doc, "$ACADVER", DxfPair::text(1, std::string(version_magic(c.version))));
    set_header_value(doc, "$DWGCODEPAGE", DxfPair::text(3, "ANSI_1252"));
    std::vector<DxfPair> pairs = {DxfPair::text(0, "SECTION"), c.given, DxfPair::text(0, "EOF")};
    settle_as_dxf_text_reads(pairs, doc);
    EXPECT_EQ(pairs[1], c.read) << dxf::pair_value_to_string(c.given);
  }
}

}  // namespace
}  // namespace quodra::dwg
