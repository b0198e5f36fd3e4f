// The document's look-ups, handle texts, the pair cursor and code-page texts.
#include <gtest/gtest.h>

#include "dwg/codec/code_page_text.h"
#include "dwg/codec/dwg_codec.h"
#include "dwg/codec/object_codec.h"

namespace quodra::dwg {
namespace {

using dxf::DxfPair;

TEST(DwgDocument, VersionsHeaderValuesAndIndex) {
  for (auto [v, magic, code] : {std::tuple{DwgFileVersion::R2000, "AC1015", 0x17},
                                std::tuple{DwgFileVersion::R2018, "AC1032", 0x21},
                                std::tuple{DwgFileVersion::R13, "AC1012", 0x13}}) {
    EXPECT_EQ(version_magic(v), magic);
    EXPECT_EQ(version_from_magic(std::string(magic) + "rest"), v);
    EXPECT_EQ(version_code(v), code);
  }
  EXPECT_FALSE(version_from_magic("AC1009"));
  EXPECT_FALSE(version_from_magic("AC10"));

  // A DWG file of a version not read is told of by its version, with the versions that
  // are read, whichever read meets it; any other beginning is no such file.
  const std::string refused =
      " is not supported yet (Quodra reads DWG 2000, 2004, 2007, 2010, 2013 and 2018)";
  for (const char* old : {"AC1014", "AC1012", "AC1009", "AC1006"}) {
    std::string file = std::string(old) + std::string(300, '\0');
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
    const std::string says = "reading DWG version " + std::string(old) + refused;
    EXPECT_EQ(unreadable_dwg_version(bytes), says) << old;
    EXPECT_EQ(read_dwg(bytes).error(), says) << old;
    EXPECT_EQ(read_dwg_section_map(bytes).error(), says) << old;
  }
  for (const char* other : {"AC1015", "AC1021", "AC1032", "ACAD10", "AC10", "", "  0\nSECTION"}) {
    const std::string_view t(other);
    EXPECT_FALSE(unreadable_dwg_version(std::span(reinterpret_cast<const std::uint8_t*>(t.data()), t.size())))
        << other;
  }

  DwgDocument doc;
  doc.header = {DxfPair::text(9, "$ACADVER"), DxfPair::text(1, "AC1015"), DxfPair::text(9, "$INSBASE"),
                DxfPair::real(10, 1), DxfPair::real(20, 2), DxfPair::text(9, "$EMPTY")};
  EXPECT_EQ(*header_value(doc, "$acadver"), DxfPair::text(1, "AC1015"));
  EXPECT_EQ(header_value(doc, "$EMPTY"), nullptr);  // a name without a value
  set_header_value(doc, "$INSBASE", DxfPair::real(10, 7));
  set_header_value(doc, "$HANDSEED", handle_pair(5, 0x2A));
  EXPECT_EQ(doc.header, (std::vector<DxfPair>{DxfPair::text(9, "$ACADVER"), DxfPair::text(1, "AC1015"),
                                              DxfPair::text(9, "$INSBASE"), DxfPair::real(10, 7),
                                              DxfPair::text(9, "$EMPTY"), DxfPair::text(9, "$HANDSEED"),
                                              DxfPair::text(5, "2A")}));

  doc.objects.resize(2);
  doc.objects[0].handle = 0x10;
  doc.objects[1].handle = 0x11;
  doc.reindex();
  EXPECT_EQ(doc.find(0x11), 1u);
  // Reordered without reindexing, a stale index entry is not trusted.
  std::swap(doc.objects[0], doc.objects[1]);
  EXPECT_FALSE(doc.find(0x11));
  doc.reindex();
  EXPECT_EQ(doc.object(0x11), &doc.objects[0]);
  EXPECT_EQ(doc.object(0), nullptr);

  // Many handles, hashed close together and far apart, through the index's growth; the
  // first record of a repeated handle is the one found.
  doc.objects.clear();
  for (std::uint64_t h = 1; h <= 5000; ++h) doc.objects.emplace_back().handle = h % 2 ? h : h << 40;
  doc.objects.emplace_back().handle = 7;
  doc.reindex();
  for (std::size_t i = 0; i < 5000; ++i) ASSERT_EQ(doc.find(doc.objects[i].handle), i);
  EXPECT_FALSE(doc.find(2));
  EXPECT_FALSE(doc.find(5001));
}

TEST(DwgDocument, HandleTexts) {
  EXPECT_EQ(handle_text(0), "0");
  EXPECT_EQ(handle_text(0x1F2A), "1F2A");
  EXPECT_EQ(handle_text(~std::uint64_t(0)), "FFFFFFFFFFFFFFFF");
  for (auto [pair, value] : {std::pair{DxfPair::text(5, "1f2a"), std::uint64_t(0x1F2A)},
                             std::pair{DxfPair::text(5, " 2A "), std::uint64_t(0x2A)},
                             std::pair{DxfPair::integer(330, 42), std::uint64_t(42)},
                             std::pair{DxfPair::text(5, "XYZ"), std::uint64_t(0)},
                             std::pair{DxfPair::text(5, "12345678901234567"), std::uint64_t(0)},
                             std::pair{DxfPair::real(5, 3.0), std::uint64_t(0)}})
    EXPECT_EQ(pair_handle(pair), value) << dxf::pair_value_to_string(pair);
}

TEST(DwgDocument, PairCursorStaysInsideItsSubclass) {
  const std::vector<DxfPair> pairs{DxfPair::text(100, "AcDbCurve"), DxfPair::real(40, 1.5),
                                   DxfPair::text(100, "AcDbArc"),   DxfPair::real(40, 9),
                                   DxfPair::real(50, 30),           DxfPair::real(10, 1), DxfPair::real(20, 2)};
  PairCursor c(pairs);
  EXPECT_FALSE(c.enter("AcDbLine"));
  EXPECT_EQ(c.position(), 0u);
  ASSERT_TRUE(c.enter("acdbcurve"));
  EXPECT_EQ(c.real(40), 1.5);
  EXPECT_EQ(c.real(50, -1), -1);  // behind the next marker
  ASSERT_TRUE(c.enter("AcDbArc"));
  EXPECT_EQ(c.real(40), 9);
  EXPECT_EQ(c.integer(50), 30);
  EXPECT_EQ(c.point(10, {0, 0, 5}), (Vec3{1, 2, 5}));
  EXPECT_EQ(c.text(999, "none"), "none");
}

TEST(DwgDocument, CodePageTexts) {
  EXPECT_EQ(code_page_name(30), "ANSI_1252");
  EXPECT_EQ(code_page_name(28), "ANSI_1250");
  EXPECT_EQ(code_page_name(999), "ANSI_1252");
  EXPECT_EQ(code_page_index("ansi_1251"), 29);
  EXPECT_EQ(code_page_index("ANSI_1252"), 30);
  EXPECT_EQ(code_page_index("nonsense"), 30);
  EXPECT_EQ(code_page_to_utf8("caf\xE9", 30), "caf\xC3\xA9");
  EXPECT_EQ(utf8_to_code_page("caf\xC3\xA9", 30), "caf\xE9");
  // What the code page cannot hold is kept as an escape, not lost.
  EXPECT_EQ(utf8_to_code_page("\xE2\x82\xAC\xE4\xB8\xAD", 28), "\x80\\U+4E2D");
  EXPECT_EQ(code_page_to_utf8("plain", 30), "plain");
  // and an escape read back is the character again, so DWG texts hold what DXF ones do.
  EXPECT_EQ(code_page_to_utf8("\x80\\U+4E2D", 28), "\xE2\x82\xAC\xE4\xB8\xAD");
  EXPECT_EQ(code_page_to_utf8("a\\U+03C0b", 30), "a\xCF\x80" "b");
}

}  // namespace
}  // namespace quodra::dwg
