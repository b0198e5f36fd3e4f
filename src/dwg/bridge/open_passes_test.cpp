// The text passes of the DWG open, the header variables it adds, and the text pair reader
// the passes and the DWG save walk texts with.
#include "dwg/bridge/open_passes.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "dwg/bridge/text_pairs.h"

namespace quodra::dwg {
namespace {

using dxf::DxfPair;

// Builds an entity the map builders will look at: they pass over objects whose is_entity is false
// or whose handle is 0, so the tests give each entity a handle other than 0.
DwgObject make_entity(std::string type, std::uint64_t handle, std::vector<DxfPair> pairs) {
  DwgObject o;
  o.type = std::move(type);
  o.handle = handle;
  o.is_entity = true;
  o.pairs = std::move(pairs);
  return o;
}

// The handle cases fix the rules the passes lean on. Zero is refused, so insert_plot_style_pairs
// can use 0 for "not read yet". The limit is on the value and not on the number of digits: a 1
// with sixteen zeros no longer fits 64 bits, while eighteen digits with leading zeros still read
// as 0x1A, which is 26.
TEST(DwgTextPairs, HandlesAndPairs) {
  struct Case {
    std::string_view text;
    std::optional<std::uint64_t> handle;
  } cases[] = {{"+1F", 31}, {"1f", 31}, {"-1F", std::nullopt}, {"0", std::nullopt}, {"+", std::nullopt},
               {"", std::nullopt}, {"FFFFFFFFFFFFFFFF", UINT64_MAX}, {"10000000000000000", std::nullopt},
               {"00000000000000001A", 26}, {"1G", std::nullopt}, {"\xc3\xa9", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(parse_pair_handle(c.text), c.handle) << c.text;

  // The spaces around SECTION and the plus sign before 5 are there to show that values come back
  // trimmed and that a signed code line reads as its number.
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
  // Without a last line feed the value runs to the end of the text: 2 bytes of code line and 3 of
  // value give an end of 5, the text's size.
  TextCursor last{"1\nend", 0};
  auto c = next_text_pair(last);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->value, "end");
  EXPECT_EQ(c->end, 5u);
  // A code line with nothing after it gives no pair here, where the walker of the rewriting passes
  // reports an error for the same text.
  TextCursor dangling{"1\n", 0};
  EXPECT_FALSE(next_text_pair(dangling));
}

// The pass's whole result, or its error.
std::expected<std::string, std::string> pass_mtext(std::string_view text, const DwgDocument& doc) {
  // The limit is far above the length of the texts used here, so an error returned from this
  // helper comes from the pass and not from a full sink.
  SizeLimitedSink sink(1 << 20);
  // The map is made from the same document, so these tests cover the choice of texts and their
  // rewriting together. The pass keeps pointers into the map while it runs; the temporary lives
  // until the call is over.
  if (auto ok = rewrite_mtext_values(text, doc, multiline_text_map(doc), sink); !ok) return std::unexpected(ok.error());
  return sink.take();
}
std::expected<std::string, std::string> pass_carets(std::string_view text, const DwgDocument& doc) {
  SizeLimitedSink sink(1 << 20);
  if (auto ok = rewrite_caret_values(text, doc, caret_map(doc), sink); !ok) return std::unexpected(ok.error());
  return sink.take();
}

TEST(DwgOpenPasses, MultilineTextsAreRewrittenInRunsOf125) {
  DwgDocument doc;
  doc.version = DwgFileVersion::R2000;
  // Runs are counted before escaping. The cuts fall at 125 and 250: 125 a's, then 25 a's with the
  // line feed and 99 b's, then 50 b's. The line feed counts as one character but is written as ^J,
  // so the second value line is 126 characters long.
  std::string long_text = std::string(150, 'a') + "\n" + std::string(149, 'b');  // 300 characters
  doc.objects.push_back(make_entity("MTEXT", 0x2A, {DxfPair::text(1, long_text)}));
  // Exactly 125 characters with the tab, the edge of one run: it must give a single 1 pair, with
  // no 3 pair before it and no empty run after it.
  doc.objects.push_back(make_entity("MTEXT", 0x2B, {DxfPair::text(1, std::string(124, 'c') + "\t")}));
  // A lone carriage return does not bring a text into the map, so this record keeps the value line
  // the text already has.
  doc.objects.push_back(make_entity("MTEXT", 0x2C, {DxfPair::text(1, "plain\rtext")}));
  // The line feed or the caret is enough to bring this text in, and then its carriage returns are
  // escaped too, as ^M. The caret itself becomes a caret and a space.
  doc.objects.push_back(make_entity("MTEXT", 0x2D, {DxfPair::text(1, "x\r\ny\rz^w")}));
  doc.reindex();
  const std::string text =
      "  0\r\nMTEXT\r\n  5\r\n2A\r\n  3\r\nold\r\n  1\r\nold\r\n101\r\nEmbedded Object\r\n  1\r\nkept\r\n"
      "  0\r\nMTEXT\r\n  5\r\n2B\r\n  1\r\nold\r\n"
      "  0\r\nMTEXT\r\n  5\r\n2C\r\n  1\r\nplain\\U+000Dtext\r\n"
      "  0\r\nMTEXT\r\n  5\r\n2D\r\n  1\r\nold\r\n  0\r\nEOF\r\n";
  // In record 2A the first old pair is replaced by all three runs and the second is dropped
  // without a replacement. The 101 pair ends the rewriting for that record, so the 1 pair of the
  // embedded object stays.
  const std::string expected = "  0\r\nMTEXT\r\n  5\r\n2A\r\n  3\r\n" + std::string(125, 'a') + "\r\n  3\r\n" +
                               std::string(25, 'a') + "^J" + std::string(99, 'b') + "\r\n  1\r\n" +
                               std::string(50, 'b') + "\r\n101\r\nEmbedded Object\r\n  1\r\nkept\r\n" +
                               "  0\r\nMTEXT\r\n  5\r\n2B\r\n  1\r\n" + std::string(124, 'c') + "^I\r\n" +
                               "  0\r\nMTEXT\r\n  5\r\n2C\r\n  1\r\nplain\\U+000Dtext\r\n" +
                               "  0\r\nMTEXT\r\n  5\r\n2D\r\n  1\r\nx^M^Jy^Mz^ w\r\n  0\r\nEOF\r\n";
  EXPECT_EQ(pass_mtext(text, doc), expected);
}

// Which texts the caret pass rewrites: the values of single-line texts and attribute
// prompts that hold a caret followed by a space, each in its own group.
TEST(DwgOpenPasses, CaretValuesHoldingCaretSpaceAreEscaped) {
  DwgDocument doc;
  doc.objects.push_back(make_entity("TEXT", 0x30, {DxfPair::text(1, "a^ b")}));
  // The value has a caret but no space after it, so the prompt alone gets an entry and the 1 pair
  // is left as it stands.
  doc.objects.push_back(make_entity("ATTDEF", 0x31, {DxfPair::text(1, "plain^x"), DxfPair::text(3, "ask^ me")}));
  // The whole value is taken from the document, so the \U+000D and \U+000A forms in the text give
  // way to ^M and ^J, and the tab to ^I.
  doc.objects.push_back(make_entity("ATTRIB", 0x32, {DxfPair::text(1, "v^ \r\nw\rx\ty")}));
  // A 3 pair counts as a prompt in an ATTDEF alone. Here it stays unchanged although it holds a
  // caret and a space.
  doc.objects.push_back(make_entity("DIMENSION", 0x33, {DxfPair::text(1, "<>^ mm"), DxfPair::text(3, "Dim^ Style")}));
  doc.objects.push_back(make_entity("TEXT", 0x34, {DxfPair::text(1, "a^b")}));
  doc.objects.push_back(make_entity("MULTILEADER", 0x35, {DxfPair::text(304, "m^ n")}));
  // Its 1 pair would qualify, but the type is not one that caret_map looks at. The text below has
  // no such record, so the map's size is what checks this.
  doc.objects.push_back(make_entity("ACAD_TABLE", 0x36, {DxfPair::integer(171, 1), DxfPair::text(1, "t^ u")}));
  doc.reindex();
  const CaretMap map = caret_map(doc);
  using Entries = std::vector<std::pair<std::int32_t, std::string>>;
  // The entries are 0x30 to 0x33.
  EXPECT_EQ(map.size(), 4u);
  EXPECT_EQ(map.at(0x31), (Entries{{3, "ask^ me"}}));
  EXPECT_EQ(map.at(0x33), (Entries{{1, "<>^ mm"}}));

  const std::string text =
      "  0\r\nTEXT\r\n  5\r\n30\r\n  1\r\na^ b\r\n"
      "  0\r\nATTDEF\r\n  5\r\n31\r\n  1\r\nplain^x\r\n  3\r\nask^ me\r\n  2\r\nTAG\r\n"
      "  0\r\nATTRIB\r\n  5\r\n32\r\n  1\r\nv^ \\U+000D\\U+000Aw\\U+000Dx\ty\r\n101\r\nEmbedded Object\r\n  1\r\nv^ \r\n"
      "  0\r\nDIMENSION\r\n  5\r\n33\r\n  1\r\n<>^ mm\r\n  3\r\nDim^ Style\r\n"
      "  0\r\nTEXT\r\n  5\r\n34\r\n  1\r\na^b\r\n"
      "  0\r\nMULTILEADER\r\n  5\r\n35\r\n304\r\nm^ n\r\n  0\r\nEOF\r\n";
  // An escaped caret brings its own space, so "a^ b" becomes "a^  b" with two: the added one and
  // the one the text had.
  EXPECT_EQ(pass_carets(text, doc),
            "  0\r\nTEXT\r\n  5\r\n30\r\n  1\r\na^  b\r\n"
            "  0\r\nATTDEF\r\n  5\r\n31\r\n  1\r\nplain^x\r\n  3\r\nask^  me\r\n  2\r\nTAG\r\n"
            "  0\r\nATTRIB\r\n  5\r\n32\r\n  1\r\nv^  ^M^Jw^Mx^Iy\r\n101\r\nEmbedded Object\r\n  1\r\nv^ \r\n"
            "  0\r\nDIMENSION\r\n  5\r\n33\r\n  1\r\n<>^  mm\r\n  3\r\nDim^ Style\r\n"
            "  0\r\nTEXT\r\n  5\r\n34\r\n  1\r\na^b\r\n"
            "  0\r\nMULTILEADER\r\n  5\r\n35\r\n304\r\nm^ n\r\n  0\r\nEOF\r\n");
}

TEST(DwgOpenPasses, ATextThatBreaksOffIsAnIncompletePair) {
  DwgDocument doc;
  doc.objects.push_back(make_entity("MTEXT", 0x2A, {DxfPair::text(1, "a\tb")}));
  doc.objects.push_back(make_entity("TEXT", 0x2B, {DxfPair::text(1, "a^ b")}));
  doc.reindex();
  // A code line without its line feed, and one with nothing after it.
  for (std::string_view cut : {"  0\r\nMTEXT\r\n  5", "  0\r\nTEXT\r\n  5\r\n"}) {
    // Both passes fail alike whatever the record's type, because the error comes from reading the
    // pair, before its code is looked at.
    EXPECT_EQ(pass_mtext(cut, doc).error(), "incomplete DWG bridge DXF pair") << cut;
    EXPECT_EQ(pass_carets(cut, doc).error(), "incomplete DWG bridge DXF pair") << cut;
  }
  // A last value line without its line feed is whole.
  EXPECT_EQ(pass_carets("  0\r\nTEXT\r\n  5\r\n2B\r\n  1\r\nx", doc), "  0\r\nTEXT\r\n  5\r\n2B\r\n  1\r\na^  b\r\n");
}

// An entity of the BLOCKS or ENTITIES section gets its plot style reference after its
// AcDbEntity marker, unless its common properties already hold one (it is never doubled).
TEST(DwgOpenPasses, PlotStylePairsFollowTheEntityMarker) {
  DwgDocument doc;
  // The LAYER record in the TABLES section below carries this handle too. It must get nothing,
  // which shows that the section is checked and not just the handle.
  doc.objects.push_back(make_entity("LINE", 0x40, {DxfPair::integer(380, 1)}));
  doc.objects.push_back(make_entity("LINE", 0x41, {DxfPair::integer(380, 3), DxfPair::text(390, "7F")}));
  // The map has an entry for this one, but the 380 pair after the marker takes the noted insertion
  // back. The 390 that follows must not take back another, such as that of 0x41.
  doc.objects.push_back(make_entity("LINE", 0x42, {DxfPair::integer(380, 3), DxfPair::text(390, "7F")}));
  doc.objects.push_back(make_entity("LINE", 0x43, {DxfPair::integer(380, 3)}));  // no plot style object
  doc.objects.push_back(make_entity("LINE", 0x44, {DxfPair::integer(380, 0)}));  // by layer
  // The 8 pair between the marker and the 380 does not end the common properties, so the insertion
  // is still taken back.
  doc.objects.push_back(make_entity("LINE", 0x45, {DxfPair::integer(380, 1)}));  // written by the writer
  // The AcDbLine marker ends the common properties, so the 380 after it leaves the insertion in
  // place.
  doc.objects.push_back(make_entity("LINE", 0x46, {DxfPair::integer(380, 1)}));  // a 380 of another subclass
  doc.reindex();
  const std::string text =
      "  0\r\nSECTION\r\n  2\r\nTABLES\r\n  0\r\nLAYER\r\n  5\r\n40\r\n100\r\nAcDbEntity\r\n  0\r\nENDSEC\r\n"
      "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n"
      "  0\r\nLINE\r\n  5\r\n40\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n"
      "  0\r\nLINE\r\n  5\r\n41\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n"
      "  0\r\nLINE\r\n  5\r\n42\r\n100\r\nAcDbEntity\r\n380\r\n     3\r\n390\r\n7F\r\n"
      "  0\r\nLINE\r\n  5\r\n43\r\n100\r\nAcDbEntity\r\n"
      "  0\r\nLINE\r\n  5\r\n44\r\n100\r\nAcDbEntity\r\n"
      "  0\r\nLINE\r\n  5\r\n45\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n380\r\n1\r\n100\r\nAcDbLine\r\n"
      "  0\r\nLINE\r\n  5\r\n46\r\n100\r\nAcDbEntity\r\n100\r\nAcDbLine\r\n380\r\n1\r\n"
      "  0\r\nENDSEC\r\n";
  const std::string expected =
      "  0\r\nSECTION\r\n  2\r\nTABLES\r\n  0\r\nLAYER\r\n  5\r\n40\r\n100\r\nAcDbEntity\r\n  0\r\nENDSEC\r\n"
      "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n"
      "  0\r\nLINE\r\n  5\r\n40\r\n100\r\nAcDbEntity\r\n380\r\n     1\r\n  8\r\n0\r\n"
      "  0\r\nLINE\r\n  5\r\n41\r\n100\r\nAcDbEntity\r\n390\r\n7F\r\n  8\r\n0\r\n"
      "  0\r\nLINE\r\n  5\r\n42\r\n100\r\nAcDbEntity\r\n380\r\n     3\r\n390\r\n7F\r\n"
      "  0\r\nLINE\r\n  5\r\n43\r\n100\r\nAcDbEntity\r\n"
      "  0\r\nLINE\r\n  5\r\n44\r\n100\r\nAcDbEntity\r\n"
      "  0\r\nLINE\r\n  5\r\n45\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n380\r\n1\r\n100\r\nAcDbLine\r\n"
      "  0\r\nLINE\r\n  5\r\n46\r\n100\r\nAcDbEntity\r\n380\r\n     1\r\n100\r\nAcDbLine\r\n380\r\n1\r\n"
      "  0\r\nENDSEC\r\n";
  EXPECT_EQ(insert_plot_style_pairs(text, plot_style_map(doc)), expected);
}

DwgDocument header_doc() {
  DwgDocument doc;
  // Written as 90: whole reals lose their point and zero.
  set_header_value(doc, "$ANGBASE", DxfPair::real(50, 90.0));
  set_header_value(doc, "$ANGDIR", DxfPair::integer(70, 1));
  // Differs from the 7 in the text on purpose: a variable already present keeps its value.
  set_header_value(doc, "$FILLETRAD", DxfPair::real(40, 0.5));
  set_header_value(doc, "$CHAMFERA", DxfPair::real(40, std::nan("")));
  set_header_value(doc, "$CHAMFERB", DxfPair::real(40, 2.0));
  // Zero is a value like any other and is added as 0.
  set_header_value(doc, "$THICKNESS", DxfPair::real(40, 0.0));
  set_header_value(doc, "$CMLSCALE", DxfPair::real(40, 20.0));
  return doc;
}

// Additions come in the order of the table of added variables, placed after the line end that
// precedes the ENDSEC pair, with codes right-aligned to three characters.
TEST(DwgOpenHeader, AddsMissingVariablesBeforeTheSectionEnd) {
  const std::string text =
      "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1015\r\n  9\r\n$FILLETRAD\r\n 40\r\n7\r\n"
      "  9\r\n$CLAYER\r\n  8\r\n$CMLSCALE\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
  // $FILLETRAD is present; $CMLSCALE appears only as another variable's value, which
  // counts as present too; $CHAMFERA is not a number; $ELEVATION is not in the document.
  EXPECT_EQ(complete_dxf_header(text, header_doc()),
            "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1015\r\n  9\r\n$FILLETRAD\r\n"
            " 40\r\n7\r\n  9\r\n$CLAYER\r\n  8\r\n$CMLSCALE\r\n"
            "  9\r\n$ANGBASE\r\n 50\r\n90\r\n  9\r\n$ANGDIR\r\n 70\r\n1\r\n  9\r\n$CHAMFERB\r\n 40\r\n2\r\n"
            "  9\r\n$THICKNESS\r\n 40\r\n0\r\n"
            "  0\r\nENDSEC\r\n  0\r\nEOF\r\n");
  // Without a HEADER section first, without its end, or with LF line ends, nothing is added.
  for (const std::string& other : {std::string("  0\r\nSECTION\r\n  2\r\nCLASSES\r\n  0\r\nENDSEC\r\n"),
                                   std::string("  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$X\r\n  1\r\nY\r\n"),
                                   std::string("  0\nSECTION\n  2\nHEADER\n  9\n$X\n  1\nY\n  0\nENDSEC\n")})
    EXPECT_EQ(complete_dxf_header(other, header_doc()), other);
}

}  // namespace
}  // namespace quodra::dwg
