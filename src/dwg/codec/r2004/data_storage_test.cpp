// The data storage section: a small one laid out as files of 2013 on lay it out reads
// into its data and their DXF form; cut short or pointing outside itself, it fails
// without reading past its end.
#include "dwg/codec/r2004/data_storage.h"

#include <gtest/gtest.h>

#include <string>

#include "dwg/codec/le_bytes.h"

namespace quodra::dwg::r2004 {
namespace {

// A segment: its signature, index and size, the filler of its head, its content, and
// padding to a multiple of 16 bytes.
void add_segment(Bytes& out, std::string_view name, std::uint32_t index, const Bytes& content) {
  const std::size_t size = 0x30 + (content.size() + 15) / 16 * 16;
  out.push_back(0xAC);
  out.push_back(0xD5);
  out.insert(out.end(), name.begin(), name.end());
  put32(out, index);
  put32(out, 0);
  put64(out, size);
  for (int i = 0; i < 16; ++i) out.push_back(0);
  for (int i = 0; i < 8; ++i) out.push_back(0x55);
  out.insert(out.end(), content.begin(), content.end());
  out.resize(out.size() + (size - 0x30 - content.size()), 0x70);
}

// A section of two schemas (a picture's and the modeller data's) with one datum each,
// the modeller datum listed first: segments 0 the segment index, 1 the schema index,
// 2 the data index, 3 the data.
Bytes small_storage() {
  const std::string picture = "\x89PNG picture", modeller = "ASM BinaryFile data";
  Bytes schidx;
  put32(schidx, 2);
  put32(schidx, 0x55555555);
  for (std::uint32_t i = 0; i < 2; ++i) put32(schidx, i), put32(schidx, 0), put32(schidx, 0);
  put64(schidx, 0);
  put64(schidx, 0);  // no property entries
  put32(schidx, 2);
  for (std::string_view n : {"AcDb_Thumbnail_Schema", "AcDb3DSolid_ASM_Data"}) {
    schidx.insert(schidx.end(), n.begin(), n.end());
    schidx.push_back(0);
  }
  Bytes datidx;
  put32(datidx, 2);
  put32(datidx, 0);
  put32(datidx, 3), put32(datidx, 20), put32(datidx, 1);  // the second entry, modeller data
  put32(datidx, 3), put32(datidx, 0), put32(datidx, 0);   // the first, the picture
  Bytes data;
  put32(data, 20), put32(data, 1), put64(data, 0x22), put32(data, 0);
  put32(data, 20), put32(data, 1), put64(data, 0xD65), put32(data, std::uint32_t(4 + picture.size()));
  data.resize(48, 0x62);  // the table padded to 16 bytes
  put32(data, std::uint32_t(picture.size()));
  data.insert(data.end(), picture.begin(), picture.end());
  put32(data, std::uint32_t(modeller.size()));
  data.insert(data.end(), modeller.begin(), modeller.end());

  Bytes body;
  add_segment(body, "schidx", 1, schidx);
  const std::size_t schidx_at = 0x80, datidx_at = schidx_at + body.size();
  add_segment(body, "datidx", 2, datidx);
  const std::size_t data_at = 0x80 + body.size();
  add_segment(body, "_data_", 3, data);
  const std::size_t segidx_at = 0x80 + body.size();
  Bytes segidx;
  for (std::size_t at : {segidx_at, schidx_at, datidx_at, data_at}) put64(segidx, at), put32(segidx, 0);
  add_segment(body, "segidx", 0, segidx);

  Bytes out(0x80, 0);
  set32(out, 0x18, std::uint32_t(segidx_at));
  set32(out, 0x24, 1);
  set32(out, 0x28, 2);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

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

}  // namespace
}  // namespace quodra::dwg::r2004
