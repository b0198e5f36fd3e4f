// Finishing a read: the block fields reach the BLOCK entity, snap and grid the header.
#include "dwg/codec/objects/read_finish.h"

#include <gtest/gtest.h>

#include "dwg/codec/objects/codec_test_drawing.h"

namespace quodra::dwg::test {
namespace {

using dxf::DxfPair;

// Only the viewport named *Active feeds the header, so the record carries that name in its group 2
// and its snap and grid values after the AcDbViewportTableRecord marker, where they are looked up.
TEST(DwgReadFinish, SnapAndGridComeFromTheActiveViewportOnce) {
  DwgDocument doc;
  doc.header = {T(9, "$LIMMIN"), R(10, 0.0), R(20, 0.0), T(9, "$LIMMAX"), R(10, 12.0), R(20, 9.0),
                T(9, "$HANDSEED"), T(5, "20")};
  DwgObject vport;
  vport.type = "VPORT";
  vport.handle = 0x30;
  vport.pairs = {Hd(5, 0x30), Hd(330, 8), T(100, "AcDbSymbolTableRecord"), T(100, "AcDbViewportTableRecord"),
                 T(2, "*Active"), I(70, 0), R(13, 1.0), R(23, 2.0), R(14, 0.25), R(24, 0.5), R(15, 10.0),
                 R(25, 20.0)};
  doc.objects.push_back(vport);
  doc.reindex();
  finish_read_document(doc, 0);
  // The three variables now stand in the header and are skipped, so nothing is inserted twice.
  finish_read_document(doc, 0);
  // The new groups go in at index 6, past $LIMMAX and its two values and before $HANDSEED. Each
  // second coordinate comes from the first one's code plus 10, as 23 does for 13.
  const std::vector<DxfPair> expected = {
      T(9, "$LIMMIN"),   R(10, 0.0), R(20, 0.0), T(9, "$LIMMAX"),   R(10, 12.0), R(20, 9.0),
      T(9, "$SNAPBASE"), R(10, 1.0), R(20, 2.0), T(9, "$SNAPUNIT"), R(10, 0.25), R(20, 0.5),
      T(9, "$GRIDUNIT"), R(10, 10.0), R(20, 20.0), T(9, "$HANDSEED"), T(5, "20")};
  EXPECT_EQ(doc.header, expected);
}

}  // namespace
}  // namespace quodra::dwg::test
