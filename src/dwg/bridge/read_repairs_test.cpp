// The repairs of a read DWG document.
#include "dwg/bridge/read_repairs.h"

#include <gtest/gtest.h>

#include "dwg/codec/object_codec.h"

namespace quodra::dwg {
namespace {

using dxf::DxfPair;

DwgObject record(std::string type, std::uint64_t handle, std::vector<DxfPair> pairs) {
  DwgObject o;
  o.type = std::move(type);
  o.handle = handle;
  o.pairs = std::move(pairs);
  return o;
}

TEST(DwgReadRepairs, CurrentStyleNamesComeFromTheirHandles) {
  DwgDocument doc;
  doc.objects.push_back(record("STYLE", 0x11, {DxfPair::text(2, "Notes")}));
  doc.objects.push_back(record("DIMSTYLE", 0x12, {DxfPair::text(2, "Iso")}));
  doc.objects.push_back(record("MLINESTYLE", 0x13, {DxfPair::text(2, "Walls")}));
  doc.objects.push_back(record("LAYER", 0x14, {DxfPair::text(2, "NotALinetype")}));
  set_header_value(doc, "$TEXTSTYLE", DxfPair::integer(7, 0x11));
  set_header_value(doc, "$DIMSTYLE", DxfPair::integer(2, 0x99));  // names no record: kept
  set_header_value(doc, "$CMLSTYLE", DxfPair::integer(2, 0x13));
  set_header_value(doc, "$CELTYPE", DxfPair::integer(6, 0x14));   // not a linetype: kept
  std::vector<std::string> warnings;
  repair_read_document(doc, warnings);
  EXPECT_EQ(*header_value(doc, "$TEXTSTYLE"), DxfPair::text(7, "Notes"));
  EXPECT_EQ(*header_value(doc, "$DIMSTYLE"), DxfPair::integer(2, 0x99));
  EXPECT_EQ(*header_value(doc, "$CMLSTYLE"), DxfPair::text(2, "Walls"));
  EXPECT_EQ(*header_value(doc, "$CELTYPE"), DxfPair::integer(6, 0x14));
  EXPECT_TRUE(warnings.empty());
}

TEST(DwgReadRepairs, VersionGatedFlagsAndLengths) {
  for (DwgFileVersion v : {DwgFileVersion::R2004, DwgFileVersion::R2007, DwgFileVersion::R2010}) {
    DwgDocument doc;
    doc.version = v;
    doc.objects.push_back(record("TABLESTYLE", 0x20, {DxfPair::integer(71, 4), DxfPair::integer(280, 1),
                                                      DxfPair::integer(281, 1)}));
    doc.objects.push_back(record("DIMSTYLE", 0x21, {DxfPair::text(2, "A"), DxfPair::real(49, 0.0)}));
    std::vector<std::string> warnings;
    repair_read_document(doc, warnings);
    EXPECT_EQ(dxf::pair_value_as_int(*find_pair(doc.objects[0], 71)), v >= DwgFileVersion::R2010 ? 7 : 4);
    EXPECT_EQ(dxf::pair_value_as_real(*find_pair(doc.objects[1], 49)), v < DwgFileVersion::R2007 ? 1.0 : 0.0);
  }
}

TEST(DwgReadRepairs, SortTablesTakeTheirWrittenForm) {
  DwgDocument doc;
  DwgObject table = record("SORTENTSTABLE", 0x30,
                           {handle_pair(5, 0x30), DxfPair::text(102, "{ACAD_REACTORS"), handle_pair(330, 0x2F),
                            DxfPair::text(102, "}"), handle_pair(330, 0x2F), DxfPair::text(100, "AcDbSortentsTable"),
                            handle_pair(330, 0x1F), handle_pair(331, 0x40), handle_pair(5, 0x41),
                            handle_pair(331, 0x42), handle_pair(5, 0x43)});
  table.owner = 0x2F;
  doc.objects.push_back(table);
  std::vector<std::string> warnings;
  repair_read_document(doc, warnings);
  const std::vector<DxfPair> expected{handle_pair(5, 0x30),   handle_pair(330, 0x2F), DxfPair::text(100, "AcDbSortentsTable"),
                                      handle_pair(330, 0x1F), handle_pair(331, 0x40), handle_pair(5, 0x41),
                                      handle_pair(331, 0x42), handle_pair(5, 0x43)};
  EXPECT_EQ(doc.objects[0].pairs, expected);
}

}  // namespace
}  // namespace quodra::dwg
