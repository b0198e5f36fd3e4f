// The data storage section: a small one laid out as files of 2013 on lay it out reads
// into its data and their DXF form; cut short or pointing outside itself, it fails
// without reading past its end.
#include "dwg/codec/r2004/data_storage.h"

#include <gtest/gtest.h>

#include <string>

#include "dwg/codec/le_bytes.h"
#include "dwg/codec/r2004/data_storage_for_tests.h"

namespace quodra::dwg::r2004 {
namespace {

TEST(DataStorage, ReadsEachDatumWithItsHandleAndSchemaIntoTheDxfForm) {
  const Bytes section = small_storage();
  auto data = read_data_storage(section);
  ASSERT_TRUE(data) << data.error();
  ASSERT_EQ(data->size(), 2u);
  EXPECT_EQ((*data)[0].handle, 0xD65u);
  EXPECT_EQ((*data)[0].schema, "AcDb3DSolid_ASM_Data");
  EXPECT_EQ(std::string((*data)[0].bytes.begin(), (*data)[0].bytes.end()), "ASM BinaryFile data");
  EXPECT_EQ((*data)[1].handle, 0x22u);
  EXPECT_EQ((*data)[1].schema, "AcDb_Thumbnail_Schema");

  std::size_t unknown = 0;
  const auto pairs = data_storage_pairs(*data, unknown);
  EXPECT_EQ(unknown, 0u);
  std::string text;
  for (const auto& p : pairs) text += std::to_string(p.code) + " " + dxf::pair_value_to_string(p) + "|";
  // The picture schema is numbered first, as DXF numbers them, then the modeller data's
  // and the four attribute schemas; the records follow by schema.
  EXPECT_NE(text.find("0 ACDSSCHEMA|90 0|1 AcDb_Thumbnail_Schema|"), std::string::npos) << text;
  EXPECT_NE(text.find("0 ACDSSCHEMA|90 1|1 AcDb3DSolid_ASM_Data|"), std::string::npos) << text;
  EXPECT_NE(text.find("0 ACDSSCHEMA|90 5|1 AcDbDs::HandleAttributeSchema|2 AcDbDs::HandleAttribute|280 7|91 1|284 1|"),
            std::string::npos)
      << text;
  const std::size_t picture = text.find("0 ACDSRECORD|90 0|2 AcDbDs::ID|280 10|320 22|2 Thumbnail_Data|280 15|94 12|310 ");
  const std::size_t solid =
      text.find("0 ACDSRECORD|90 1|2 AcDbDs::ID|280 10|320 D65|2 ASM_Data|280 15|94 19|310 41534D2042696E61727946696C652064617461|");
  EXPECT_NE(picture, std::string::npos) << text;
  EXPECT_NE(solid, std::string::npos) << text;
  EXPECT_LT(picture, solid);

  // A datum of a schema DXF has no form for is counted, not written.
  std::vector<StoredDatum> other = {{0x30, "Other_Schema", {1, 2}}};
  EXPECT_TRUE(data_storage_pairs(other, unknown).empty());
  EXPECT_EQ(unknown, 1u);
}

TEST(DataStorage, ACutOrMisdirectedSectionFailsWithoutReadingPastItsEnd) {
  const Bytes whole = small_storage();
  for (std::size_t n = 0; n < whole.size(); ++n) {
    const Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(n));
    auto data = read_data_storage(cut);
    // Only the segment index's padding can go and leave the data whole.
    if (data) {
      EXPECT_EQ(data->size(), 2u) << n;
    }
  }
  struct Damage {
    const char* what;
    std::size_t at;
    std::uint32_t value;
  };
  const std::size_t datidx_entries = 0x80 + 0x30 + 0x60 + 0x30 + 8;  // after schidx's segment
  for (const Damage& d : {Damage{"segment index outside", 0x18, 0xFFFFFF}, Damage{"no data index", 0x28, 9},
                          Damage{"schema index names a data index", 0x24, 2},
                          Damage{"datum's segment past the index", datidx_entries, 40},
                          Damage{"datum's entry past the table", datidx_entries + 4, 60},
                          Damage{"schema past the names", datidx_entries + 8, 7}}) {
    Bytes bad = whole;
    set32(bad, d.at, d.value);
    EXPECT_FALSE(read_data_storage(bad)) << d.what;
  }
}

TEST(DataStorage, TheSectionAsReadComesBackFromItsRecordOnlyWhole) {
  const Bytes section = small_storage();
  auto pairs = kept_section_pairs(section, DwgFileVersion::R2018);
  ASSERT_GT(pairs.size(), 3u);
  EXPECT_EQ(dxf::pair_value_to_string(pairs[0]), "QUODRA_DWG_DATA_STORAGE");
  const std::span<const dxf::DxfPair> record = std::span(pairs).subspan(1);
  auto kept = kept_section_of(record);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->version, DwgFileVersion::R2018);
  EXPECT_EQ(kept->bytes, section);

  struct Damage {
    const char* what;
    std::size_t at;
    dxf::DxfPair pair;
  };
  for (const Damage& d : {Damage{"no version mark", 0, dxf::DxfPair::text(1, "AC10")},
                          Damage{"a size it does not have", 1, dxf::DxfPair::integer(94, 5)},
                          Damage{"a chunk of no hexadecimal", 2, dxf::DxfPair::raw(310, "4G")},
                          Damage{"half a byte", 2, dxf::DxfPair::raw(310, "414")}}) {
    std::vector<dxf::DxfPair> bad(record.begin(), record.end());
    bad[d.at] = d.pair;
    EXPECT_FALSE(kept_section_of(bad)) << d.what;
  }
}

}  // namespace
}  // namespace quodra::dwg::r2004
