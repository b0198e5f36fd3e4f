// The history of solids, the managers of their parts' names, table cell geometry and
// data tables through their bits at every version, and the records whose groups the
// file form cannot hold.
#include <gtest/gtest.h>

#include "dwg/codec/objects/walked_records_for_tests.h"

namespace quodra::dwg::test {
namespace {

using dxf::DxfPair;

// Takes the first list by value, so the result is a list of its own and calls can be nested on
// temporaries.
std::vector<DxfPair> plus(std::vector<DxfPair> a, const std::vector<DxfPair>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A history node placed at (17.5, -220.25, 2.5), its last row's groups given in degrees.
std::vector<DxfPair> node_pairs(std::vector<DxfPair> color) {
  // Codes 90 and 91 come again under each marker, so the markers and the order tell one class's
  // version numbers from the next one's.
  std::vector<DxfPair> p = {T(100, "AcDbEvalExpr"), I(90, 1), I(98, 33), I(99, 329),
                            T(100, "AcDbShHistoryNode"), I(90, 33), I(91, 329)};
  const double matrix[16] = {1, 0, 0, 17.5, 0, 1, 0, -220.25, 0, 0, 1, 2.5, 0, 0, 0, 1};
  // The codec takes codes 40 to 49 as plain reals and 50 to 55 as degrees, which it splits by code
  // and not by matrix row. The 2.5 at index 11 therefore stands under 51 as about 143.24, while
  // the 17.5 at index 3 stays as it is under 43.
  for (int i = 0; i < 16; ++i) p.push_back(R(40 + i, i < 10 ? matrix[i] : matrix[i] * 57.29577951308232));
  // The colour sits between the matrix and the step, and its groups are passed in because a true
  // colour takes two of them and an indexed one only one.
  p = plus(p, color);
  return plus(p, {I(92, 3), Hd(347, 0x96)});
}

// An extrusion whose profile fills 3 bytes and a bit and whose path fills 2 bytes (the
// pairs give a byte more, of filler); both transforms place it.
DwgObject extrusion() {
  // The second 90 is the profile's size in bits, not a class version: 25 bits take four bytes, and
  // only the top bit of the last byte, 80, counts. The 93 gives the path 16 bits, so D4E5 is its
  // data and CC lies beyond it.
  std::vector<DxfPair> p = plus(node_pairs({I(62, 256)}),
                                {T(100, "AcDbShPrimitive"), T(100, "AcDbShSweepBase"), I(90, 33), I(91, 329),
                                 R(10, 0.0), R(20, 0.0), R(30, 4.375), I(92, 77), I(90, 25),
                                 DxfPair::raw(310, "A1B2C380"), I(93, 16), DxfPair::raw(310, "D4E5CC"),
                                 R(42, 0.0), R(43, 0.5), R(44, 0.0), R(45, 0.0), R(48, 1.0), R(49, 0.0)});
  // All sixteen elements of a transform share one code, so only their order places them. Indices
  // 0, 5, 10 and 15 are the diagonal, and index 3, the end of the first row, holds the shift of
  // 31.75.
  for (int code : {46, 47})
    for (int i = 0; i < 16; ++i) p.push_back(R(code, i % 5 == 0 ? 1.0 : i == 3 ? 31.75 : 0.0));
  // The end point comes after the flags here but before both transforms in the bits, so this
  // record also checks that the two orders are kept apart. The closing marker has no groups after
  // it.
  return record("ACSH_EXTRUSION_CLASS", 0xD6D, 0xD67,
                plus(p, {I(290, 1), I(70, 0), I(71, 2), I(292, 1), I(293, 0), I(294, 0), I(295, 1), I(296, 0),
                         R(11, 0.0), R(21, 0.0), R(31, 0.0), T(100, "AcDbShExtrusion")}));
}

// Each test instance builds a fresh drawing for its version, so nothing written for one version
// carries over to the next.
class SolidHistory : public ::testing::TestWithParam<DwgFileVersion> {
 protected:
  SolidHistory() {
    add_classes(t, {"ACSH_HISTORY_CLASS", "ACSH_BOX_CLASS", "ACSH_PYRAMID_CLASS", "ACSH_BOOLEAN_CLASS", "ACSH_EXTRUSION_CLASS",
                    "ACDBPERSSUBENTMANAGER", "ACDBASSOCPERSSUBENTMANAGER", "TABLEGEOMETRY", "DATATABLE"});
    t.doc.version = GetParam();
  }
  TestDrawing t;
};

TEST_P(SolidHistory, RecordsKeepTheirGroupsAndBytes) {
  const bool rich = GetParam() >= DwgFileVersion::R2004;
  // The groups stand in the order in which the codecs' pairs() functions walk them. In the
  // managers nearly every group is a 90, so position alone gives the meaning: in 2, 0, 2, 4, 1, 7,
  // 2, 3, 4 the first four are single fields, then 1 counts the list holding 7, and 2 counts the
  // list holding 3 and 4.
  const std::vector<DwgObject> cases = {
      record("ACSH_HISTORY_CLASS", 0xD66, 0xD65,
             {T(100, "AcDbShHistory"), I(90, 33), I(91, 329), Hd(360, 0xD67), I(92, 1), I(280, 1), I(281, 0)}),
      record("ACSH_BOX_CLASS", 0xD68, 0xD67,
             plus(node_pairs({I(62, 256)}), {T(100, "AcDbShPrimitive"), T(100, "AcDbShBox"), I(90, 33), I(91, 329),
                                             R(40, 5.0), R(41, 0.125), R(42, 1e-300)})),
      // A true colour has its own form from 2004 on only.
      record("ACSH_PYRAMID_CLASS", 0xD69, 0xD67,
             plus(node_pairs(rich ? std::vector<DxfPair>{I(62, 104), I(420, 0x12AB34)} : std::vector<DxfPair>{I(62, 5)}),
                  {T(100, "AcDbShPrimitive"), T(100, "AcDbShPyramid"), I(90, 33), I(91, 29), R(40, 3.0), I(92, 6),
                   R(41, 2.0), R(42, 0.5)})),
      record("ACSH_BOOLEAN_CLASS", 0xD6A, 0xD67,
             plus(node_pairs({I(62, 1)}),
                  {T(100, "AcDbShBoolean"), I(90, 33), I(91, 29), I(280, 2), I(92, 3), I(93, 4)})),
      extrusion(),
      record("ACDBPERSSUBENTMANAGER", 0xD63, 0xC,
             {T(100, "AcDbPersSubentManager"), I(90, 2), I(90, 0), I(90, 2), I(90, 4), I(90, 1), I(90, 7), I(90, 2),
              I(90, 3), I(90, 4)}),
      // The first version has one number less before its flag.
      record("ACDBASSOCPERSSUBENTMANAGER", 0xD62, 0xC,
             {T(100, "AcDbAssocPersSubentManager"), I(90, 1), I(90, 3), I(90, 0), I(90, 2), I(90, 4), I(90, 0),
              I(90, 0), I(90, 0), I(290, 1)}),
      record("ACDBASSOCPERSSUBENTMANAGER", 0xD64, 0xC,
             {T(100, "AcDbAssocPersSubentManager"), I(90, 2), I(90, 3), I(90, 0), I(90, 2), I(90, 4), I(90, 0),
              I(90, 2), I(90, 3), I(90, 4), I(90, 1), I(90, 9), I(90, 0), I(290, 0)}),
      record("TABLEGEOMETRY", 0x748, 0x12D0,
             {T(100, "AcDbTableGeometry"), I(90, 1), I(91, 2), I(92, 2), I(93, 3), R(40, 33.25), R(41, 5.125),
              Hd(330, 0), I(94, 1), R(10, 34.5), R(20, -1.25), R(30, 0.0), R(11, 51.0), R(21, -3.75), R(31, 0.0),
              R(43, 33.0), R(44, 5.0), R(45, 33.0), R(46, 5.0), I(95, 0), I(93, 3), R(40, 0.0625), R(41, 0.0625),
              Hd(330, 0x748), I(94, 0)}),
      record("DATATABLE", 0xFD3, 0xF00,
             {T(100, "AcDbDataTable"), I(70, 2), I(90, 4), I(91, 2), T(1, "Parts"), I(92, 2), T(2, "width"),
              R(40, 7783.0), R(40, -0.5), I(92, 1), T(2, ""), I(93, 69888), I(93, 0), I(92, 3), T(2, "name"),
              T(3, "bolt"), T(3, "nut \xC3\xA9"), I(92, 6), T(2, ""), Hd(360, 0xFD4), Hd(360, 0xFD5)}),
  };
  for (const DwgObject& in : cases) expect_same_through_bits(t, in);
}

// Runs the cases once for each listed version, since colours and texts are laid out differently
// from one version to another.
INSTANTIATE_TEST_SUITE_P(Versions, SolidHistory, ::testing::ValuesIn(kWalkedVersions));

// Groups a DWG record cannot hold leave the record out of the file (and the save says
// so) rather than writing it wrongly.
TEST(SolidHistoryPairs, GroupsTheLayoutCannotHoldAreRefused) {
  TestDrawing t;
  t.doc.version = DwgFileVersion::R2018;
  add_classes(t, {"ACSH_BOX_CLASS", "DATATABLE", "ACDBASSOCPERSSUBENTMANAGER"});
  // Every table made here has one column and two rows, so a column is complete only with two
  // values of its kind after its 92 and 2.
  const auto table = [](std::vector<DxfPair> column) {
    return record("DATATABLE", 0xFD3, 0xF00,
                  plus({T(100, "AcDbDataTable"), I(70, 0), I(90, 1), I(91, 2), T(1, "")}, column));
  };
  // The accepted table comes first: it shares its head with the refused ones, which shows that
  // their columns are what gets them refused.
  ASSERT_TRUE(record_bytes(t, table({I(92, 1), T(2, ""), I(93, 1), I(93, 2)})).has_value());
  // Each record departs from a valid one in a single respect. The manager counts 1000000 steps
  // where just one more 90 follows, so the count has to be checked against the groups at hand.
  const std::vector<std::pair<const char*, DwgObject>> refused = {
      {"a column of an unknown kind", table({I(92, 4), T(2, ""), I(93, 1), I(93, 2)})},
      {"fewer values than rows", table({I(92, 1), T(2, ""), I(93, 1)})},
      {"values of another kind than the column's", table({I(92, 1), T(2, ""), R(40, 1.0), R(40, 2.0)})},
      {"more parts counted than given",
       record("ACDBASSOCPERSSUBENTMANAGER", 0xD62, 0xC,
              {T(100, "AcDbAssocPersSubentManager"), I(90, 1), I(90, 3), I(90, 0), I(90, 2), I(90, 4), I(90, 0),
               I(90, 1000000), I(90, 0), I(290, 1)})},
      {"a colour named", record("ACSH_BOX_CLASS", 0xD68, 0xD67,
                                plus(node_pairs({I(62, 256), T(430, "RAL$RAL 1006")}),
                                     {T(100, "AcDbShPrimitive"), T(100, "AcDbShBox"), I(90, 33), I(91, 329),
                                      R(40, 5.0), R(41, 5.0), R(42, 5.0)}))},
  };
  // The label is printed on failure, as the records alone would not tell which rule was missed.
  for (const auto& [what, obj] : refused) EXPECT_FALSE(record_bytes(t, obj).has_value()) << what;
}

}  // namespace
}  // namespace quodra::dwg::test
