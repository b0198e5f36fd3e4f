// The context data of annotative objects through their bits at every version.
#include <gtest/gtest.h>

#include "dwg/codec/objects/walked_records_for_tests.h"

namespace quodra::dwg::test {
namespace {

using dxf::DxfPair;

// Puts the groups of the shared part ahead of a record's own, in the order ScaleContext::pairs
// emits them. The class version is 4, the default flag is set and the scale is handle B7.
std::vector<DxfPair> scale_context_pairs(std::vector<DxfPair> own) {
  std::vector<DxfPair> v = {T(100, "AcDbObjectContextData"), I(70, 4), I(290, 1),
                            T(100, "AcDbAnnotScaleObjectContextData"), Hd(340, 0xB7)};
  v.insert(v.end(), own.begin(), own.end());
  return v;
}

class ContextData : public ::testing::TestWithParam<DwgFileVersion> {};

TEST_P(ContextData, RecordsKeepTheirGroupsAndBytes) {
  TestDrawing t;
  // The drawing's constructor does not list these classes, and without them the lookup by name
  // would give -1 for the type number.
  add_classes(t, {"ACDB_TEXTOBJECTCONTEXTDATA_CLASS", "ACDB_MTEXTOBJECTCONTEXTDATA_CLASS",
                  "ACDB_LEADEROBJECTCONTEXTDATA_CLASS", "ACDB_BLKREFOBJECTCONTEXTDATA_CLASS",
                  "ACDB_FCFOBJECTCONTEXTDATA_CLASS"});
  // Replaces the R2000 set by the constructor, and must come before the first record is encoded.
  t.doc.version = GetParam();
  // The groups up to the extents, which every multiline text case shares. Each case goes on from
  // group 71, the column kind.
  const std::vector<DxfPair> mtext = {I(70, 1), R(10, 4.0), R(20, 5.0), R(30, 0.0), R(11, 1.0), R(21, 0.0),
                                      R(31, 0.0), R(40, 20.0), R(41, 8.0), R(42, 18.5), R(43, 7.25)};
  // Works on a copy of the shared groups, so the columns of one case do not leak into the next.
  const auto with_columns = [&](std::vector<DxfPair> columns) {
    std::vector<DxfPair> v = mtext;
    v.insert(v.end(), columns.begin(), columns.end());
    return scale_context_pairs(v);
  };
  // The column cases cover each way the record can end: kind 0 stops at group 71; kind 2 with 73
  // at 0 and a count of 2 is followed by two groups 46; kind 2 with 73 at 1 has a count of 3 and
  // no group 46.
  const std::vector<DwgObject> cases = {
      record("ACDB_TEXTOBJECTCONTEXTDATA_CLASS", 0x3C6, 0x3C5,
             scale_context_pairs({I(70, 1), R(50, 0.5), R(10, 147.8), R(20, 10.3), R(11, 150.0), R(21, 10.3)})),
      record("ACDB_MTEXTOBJECTCONTEXTDATA_CLASS", 0x3C7, 0x3C5, with_columns({I(71, 0)})),
      // Dynamic columns keep their own heights unless they are sized automatically.
      record("ACDB_MTEXTOBJECTCONTEXTDATA_CLASS", 0x3C8, 0x3C5,
             with_columns({I(71, 2), I(72, 2), R(44, 9.0), R(45, 1.5), I(73, 0), I(74, 0), R(46, 8.0), R(46, 3.5)})),
      record("ACDB_MTEXTOBJECTCONTEXTDATA_CLASS", 0x3C9, 0x3C5,
             with_columns({I(71, 2), I(72, 3), R(44, 9.0), R(45, 1.5), I(73, 1), I(74, 0)})),
      record("ACDB_LEADEROBJECTCONTEXTDATA_CLASS", 0x3CA, 0x3C5,
             scale_context_pairs({T(100, "AcDbLeaderObjectContextData"), I(70, 2), R(10, 0.0), R(20, 0.0),
                                  R(30, 0.0), R(10, 4.0), R(20, 3.0), R(30, 0.0), R(11, 1.0), R(21, 0.0), R(31, 0.0),
                                  I(290, 1), R(12, 0.5), R(22, 0.0), R(32, 0.0), R(13, 4.5), R(23, 3.0), R(33, 0.0)})),
      record("ACDB_BLKREFOBJECTCONTEXTDATA_CLASS", 0x3CB, 0x3C5,
             scale_context_pairs({T(100, "AcDbBlkrefObjectContextData"), R(50, 0.25), R(10, 1.0), R(20, 2.0),
                                  R(30, 0.0), R(42, 2.0), R(43, 2.0), R(44, 1.0)})),
      record("ACDB_FCFOBJECTCONTEXTDATA_CLASS", 0x3CC, 0x3C5,
             scale_context_pairs({T(100, "AcDbFcfObjectContextData"), R(10, 1.0), R(20, 2.0), R(30, 0.0),
                                  R(11, 0.0), R(21, 1.0), R(31, 0.0)})),
  };
  for (const DwgObject& in : cases) expect_same_through_bits(t, in);
}

// Runs the whole set of cases once for each version in the list, so a failure names the version it
// belongs to.
INSTANTIATE_TEST_SUITE_P(Versions, ContextData, ::testing::ValuesIn(kWalkedVersions));

}  // namespace
}  // namespace quodra::dwg::test
