// The text passes of the DWG open and the pair readers they walk the text with.
#include "dwg/bridge/text_passes.h"

#include <gtest/gtest.h>

#include "dwg/bridge/text_pairs.h"

namespace quodra::dwg {
namespace {

using dxf::DxfPair;

// Checks the pair readers and the three text passes against DXF text written out by hand.
// make_entity builds the document objects from which the maps are made, while the text is given
// separately, so the handles in both have to match for a pass to change anything. pass_mtext and
// pass_carets run one pass each into a roomy sink; insert_plot_style_pairs needs no sink and is
// called directly. Results are compared whole, so line ends and untouched pairs are checked too.
DwgObject make_entity(std::string type, std::uint64_t handle, std::vector<DxfPair> pairs) {
  DwgObject o;
  o.type = std::move(type);
  o.handle = handle;
  o.is_entity = true;
  o.pairs = std::move(pairs);
  return o;
}

std::string pass_mtext(std::string_view text, const DwgDocument& doc) {
  SizeLimitedSink sink(1 << 20);
  auto ok = rewrite_mtext_values(text, doc, multiline_text_map(doc), sink);
  // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
  // void.
  EXPECT_TRUE(ok.has_value()) << (ok ? "" : ok.error());
  return sink.take();
}

std::string pass_carets(std::string_view text, const DwgDocument& doc) {
  SizeLimitedSink sink(1 << 20);
  auto ok = rewrite_caret_values(text, doc, caret_map(doc), sink);
  EXPECT_TRUE(ok.has_value()) << (ok ? "" : ok.error());
  return sink.take();
}

TEST(DwgTextPairs, HandlesAndPairs) {
  struct Case {
    std::string_view text;
    std::optional<std::uint64_t> handle;
  } cases[] = {{"+1F", 31}, {"1f", 31}, {"-1F", std::nullopt}, {"0", std::nullopt}, {"+", std::nullopt},
               {"", std::nullopt}, {"FFFFFFFFFFFFFFFF", UINT64_MAX}, {"10000000000000000", std::nullopt},
               {"00000000000000001A", 26}, {"1G", std::nullopt}, {"\xc3\xa9", std::nullopt}};
  // Sixteen F digits just fill 64 bits and a 1 with sixteen zeros no longer fits, while the 18
  // digits ending in 1A do, as leading zeros take no room. Of the signs only "+" is accepted.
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
  // The last value line may lack its line feed; the end is then the size of the text.
  TextCursor last{"1\nend", 0};
  auto c = next_text_pair(last);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->value, "end");
  EXPECT_EQ(c->end, 5u);
  TextCursor dangling{"1\n", 0};
  EXPECT_FALSE(next_text_pair(dangling));
}

TEST(DwgTextPasses, MultilineTextsAreRewrittenInRunsOf125) {
  DwgDocument doc;
  doc.version = DwgFileVersion::R2000;
  // Cut at 125 characters this gives 125 a; then 25 a, the break and 99 b; then 50 b.
  std::string long_text = std::string(150, 'a') + "\n" + std::string(149, 'b');  // 300 characters
  doc.objects.push_back(make_entity("MTEXT", 0x2A, {DxfPair::text(1, long_text)}));
  // Exactly 125 characters with the tab, so it stays one run and one 1 pair, although the escaped
  // value is 126 long.
  doc.objects.push_back(make_entity("MTEXT", 0x2B, {DxfPair::text(1, std::string(124, 'c') + "\t")}));
  doc.objects.push_back(make_entity("MTEXT", 0x2C, {DxfPair::text(1, "plain")}));
  doc.reindex();
  // The first record has two old text pairs: the first gives way to the three new ones, the second
  // is dropped. The 1 pair after 101 belongs to the embedded object and stays.
  const std::string text =
      "  0\r\nMTEXT\r\n  5\r\n2A\r\n  3\r\nold\r\n  1\r\nold\r\n101\r\nEmbedded Object\r\n  1\r\nkept\r\n"
      "  0\r\nMTEXT\r\n  5\r\n2B\r\n  1\r\nold\r\n"
      "  0\r\nMTEXT\r\n  5\r\n2C\r\n  1\r\nplain\r\n";
  const std::string expected = "  0\r\nMTEXT\r\n  5\r\n2A\r\n  3\r\n" + std::string(125, 'a') + "\r\n  3\r\n" +
                               std::string(25, 'a') + "^J" + std::string(99, 'b') + "\r\n  1\r\n" +
                               std::string(50, 'b') + "\r\n101\r\nEmbedded Object\r\n  1\r\nkept\r\n" +
                               "  0\r\nMTEXT\r\n  5\r\n2B\r\n  1\r\n" + std::string(124, 'c') + "^I\r\n" +
                               "  0\r\nMTEXT\r\n  5\r\n2C\r\n  1\r\nplain\r\n";
  EXPECT_EQ(pass_mtext(text, doc), expected);

  // The limit of 100 bytes is not reached, so the error comes from the last code line, which has
  // no value line.
  SizeLimitedSink sink(100);
  auto broken = rewrite_mtext_values("  0\r\nMTEXT\r\n  5", doc, multiline_text_map(doc), sink);
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error(), "incomplete DWG bridge DXF pair");
}

TEST(DwgTextPasses, CaretValuesAreEscaped) {
  DwgDocument doc;
  // The caret turns into "^ " and the space that followed it is kept, hence two spaces in the
  // expected text.
  doc.objects.push_back(make_entity("TEXT", 0x30, {DxfPair::text(1, "a^ b")}));
  // Only the prompt in the 3 pair holds a caret, so the value in the 1 pair has no entry and is
  // copied unchanged.
  doc.objects.push_back(make_entity("ATTDEF", 0x31, {DxfPair::text(1, "plain"), DxfPair::text(3, "ask^ me")}));
  doc.reindex();
  const std::string text =
      "  0\r\nTEXT\r\n  5\r\n30\r\n  1\r\na^ b\r\n  0\r\nATTDEF\r\n  5\r\n31\r\n  1\r\nplain\r\n  3\r\nask^ me\r\n"
      "  2\r\nTAG\r\n";
  EXPECT_EQ(pass_carets(text, doc),
            "  0\r\nTEXT\r\n  5\r\n30\r\n  1\r\na^  b\r\n  0\r\nATTDEF\r\n  5\r\n31\r\n  1\r\nplain\r\n  3\r\n"
            "ask^  me\r\n  2\r\nTAG\r\n");
}

TEST(DwgTextPasses, PlotStylePairsFollowTheEntityMarker) {
  DwgDocument doc;
  doc.objects.push_back(make_entity("LINE", 0x40, {DxfPair::integer(380, 1)}));
  doc.objects.push_back(make_entity("LINE", 0x41, {DxfPair::integer(380, 3), DxfPair::text(390, "7F")}));
  // The text below already has a 390 pair for this entity, so the insertion noted at its marker is
  // dropped again.
  doc.objects.push_back(make_entity("LINE", 0x42, {DxfPair::integer(380, 3), DxfPair::text(390, "7F")}));
  doc.objects.push_back(make_entity("LINE", 0x43, {DxfPair::integer(380, 3)}));  // no plot style object
  doc.reindex();
  // The LAYER record shares handle 40 with a LINE and has the same marker, but gets no pair
  // because TABLES is neither BLOCKS nor ENTITIES.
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
  EXPECT_EQ(insert_plot_style_pairs(text, doc), expected);
}

}  // namespace
}  // namespace quodra::dwg
