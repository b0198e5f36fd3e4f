// The ACDSDATA section of a read file saved again: kept with the solids still written,
// left out for versions that lack it and when no solid remains.
#include <gtest/gtest.h>

#include "io/dxf_read/dxf_reader.h"
#include "io/dxf_read/dxf_text_for_tests.h"
#include "io/dxf_write/dxf_text_for_dwg.h"
#include "io/dxf_write/dxf_writer.h"

namespace quodra::io {
namespace {

// Builds small DXF texts in memory and checks which ACDSDATA records survive a read and a save.
// The helpers make one solid, one data record and a whole file of two solids with three records;
// each test reads that file, changes the drawing, the version or the text, and searches the
// output. The payloads are runs of a single letter, so finding one in the output tells which
// record was written.
std::string solid(const std::string& handle) {
  return dxf({{0, "3DSOLID"}, {5, handle}, {330, "1F"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbModelerGeometry"},
              {290, "0"}, {2, "{00000000-0000-0000-0000-000000000000}"}, {100, "AcDb3dSolid"}, {350, "0"}});
}

// An empty handle leaves out group 320, the pair that ties a record to its entity.
std::string acds_record(const std::string& handle, const std::string& payload) {
  std::string s = dxf({{0, "ACDSRECORD"}, {90, "1"}, {2, "AcDbDs::ID"}, {280, "10"}});
  if (!handle.empty()) s += dxf({{320, handle}});
  return s + dxf({{2, "ASM_Data"}, {280, "15"}, {94, "8"}, {310, payload}});
}

// The first record says "1a" where its solid says "1A", the second matches its solid exactly, and
// the third names none. One file thus covers handle comparison, removal and the record without an
// owner.
std::string file_with_solids() {
  return dxf({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1027"}, {0, "ENDSEC"},
              {0, "SECTION"}, {2, "ENTITIES"}}) +
         solid("1A") + solid("2B") +
         dxf({{0, "ENDSEC"}, {0, "SECTION"}, {2, "ACDSDATA"}, {70, "2"}, {71, "6"},
              {0, "ACDSSCHEMA"}, {90, "0"}, {1, "AcDb3DSolid_ASM_Data"}, {2, "AcDbDs::ID"}, {280, "10"}, {91, "8"}}) +
         acds_record("1a", "AAAAAAAAAAAAAAAA") + acds_record("2B", "BBBBBBBBBBBBBBBB") + acds_record("", "CCCCCCCCCCCCCCCC") +
         dxf({{0, "ENDSEC"}, {0, "EOF"}});
}

TEST(AcdsSection, KeptOnReadingAndWrittenBackForTheSolidsStillThere) {
  auto read = read_dxf_document(file_with_solids());
  ASSERT_TRUE(read) << read.error().message;
  ASSERT_TRUE(read->objects);
  auto kept = read->objects->context_data.find("ACDSDATA");
  ASSERT_NE(kept, read->objects->context_data.end());
  ASSERT_FALSE(kept->second.empty());
  EXPECT_EQ(kept->second.front().code, 70) << "the section's own head pairs come first";

  // The edit is made on a copy, and only 2B goes, so 1A's record must outlive its neighbour's.
  doc::Drawing d = *read;
  ASSERT_TRUE(d.model.remove(doc::Handle{0x2B}));
  auto bytes = write_dxf(d, {dxf::DrawingVersion::R2013, false});
  ASSERT_TRUE(bytes) << bytes.error();
  const std::size_t at = bytes->find("ACDSDATA");
  ASSERT_NE(at, std::string::npos);
  // The section has to stand before the closing EOF, hence the search from the end.
  EXPECT_LT(at, bytes->rfind("EOF"));
  EXPECT_NE(bytes->find("AcDb3DSolid_ASM_Data"), std::string::npos) << "schema records are written";
  EXPECT_NE(bytes->find("AAAAAAAAAAAAAAAA"), std::string::npos) << "a lower-case handle still names its solid";
  EXPECT_EQ(bytes->find("BBBBBBBBBBBBBBBB"), std::string::npos) << "the erased solid's record is dropped";
  EXPECT_EQ(bytes->find("CCCCCCCCCCCCCCCC"), std::string::npos) << "a record naming no entity is dropped";

  auto back = read_dxf_document(*bytes);
  ASSERT_TRUE(back) << back.error().message;
  ASSERT_TRUE(back->objects);
  auto again = back->objects->context_data.find("ACDSDATA");
  ASSERT_NE(again, back->objects->context_data.end());
  std::size_t records = 0;
  for (const auto& t : again->second) records += t.code == 0 && t.value == "ACDSRECORD";
  // Of three records one is left: 1A's stays, 2B's went with its solid, and the third never had a
  // handle.
  EXPECT_EQ(records, 1u);
}

TEST(AcdsSection, LeftOutForOlderVersionsAndWhenNoSolidRemains) {
  auto read = read_dxf_document(file_with_solids());
  ASSERT_TRUE(read) << read.error().message;
  // Both solids are still present here, so only the version can keep the section out.
  auto older = write_dxf(*read, {dxf::DrawingVersion::R2010, false});
  ASSERT_TRUE(older);
  EXPECT_EQ(older->find("ACDSDATA"), std::string::npos);

  doc::Drawing d = *read;
  d.model.remove(doc::Handle{0x1A});
  d.model.remove(doc::Handle{0x2B});
  // R2018 does carry the section, as R2013 does above, so its absence comes from the missing
  // solids alone.
  auto none = write_dxf(d, {dxf::DrawingVersion::R2018, false});
  ASSERT_TRUE(none);
  EXPECT_EQ(none->find("ACDSDATA"), std::string::npos) << "schema records alone are not written";
  EXPECT_EQ(none->find("AcDb3DSolid_ASM_Data"), std::string::npos);
}

TEST(AcdsSection, ADwgFilesOwnDataStorageGoesOnlyIntoTheTextOfADwgSave) {
  std::string text = file_with_solids();
  const std::string carried = dxf({{0, "QUODRA_DWG_DATA_STORAGE"}, {1, "AC1027"}, {94, "2"}, {310, "ACD5"}});
  // ACDSDATA is the file's last section, so the last ENDSEC is its own and the carried record
  // lands at its end, after the three ACDSRECORDs.
  text.insert(text.rfind("0\nENDSEC"), carried);
  auto read = read_dxf_document(text);
  ASSERT_TRUE(read) << read.error().message;
  auto file = write_dxf(*read, {dxf::DrawingVersion::R2013, false});
  ASSERT_TRUE(file) << file.error();
  // The solids' records are still written, which shows that the carried record alone was left out
  // and not the whole section.
  EXPECT_NE(file->find("AAAAAAAAAAAAAAAA"), std::string::npos);
  EXPECT_EQ(file->find("QUODRA_DWG_DATA_STORAGE"), std::string::npos) << "no DXF file gets it";
  const std::string for_dwg = dxf_text_for_dwg(*read, 4);
  EXPECT_NE(for_dwg.find("QUODRA_DWG_DATA_STORAGE"), std::string::npos);
  EXPECT_NE(for_dwg.find("ACD5"), std::string::npos);
}

}  // namespace
}  // namespace quodra::io
