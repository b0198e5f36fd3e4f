// The DXF text made for a DWG save.
#include "io/dxf_write/dxf_text_for_dwg.h"

#include <gtest/gtest.h>

#include "doc/layer.h"
#include "io/dxf_write/sample_drawings.h"

namespace quodra::io {
namespace {

using dxf::DxfPair;

// Fixing the marker takes code 100 and the whole name, compared after trimming and without regard
// to ASCII case; a trailing X or code 1 leaves the pair untouched.
TEST(DxfTextForDwg, MarkerAndPlotStyleTypeFixes) {
  std::vector<DxfPair> pairs{DxfPair::text(100, "  acdbblocklookupparameter "),
                             DxfPair::text(100, "AcDbBlockLookupParameterX"),
                             DxfPair::text(1, "AcDbBlockLookupParameter")};
  fix_pairs_for_dwg(pairs);
  EXPECT_EQ(pairs[0], DxfPair::text(100, "AcDbBlockLookupParameter"));
  EXPECT_EQ(pairs[1], DxfPair::text(100, "AcDbBlockLookupParameterX"));
  EXPECT_EQ(pairs[2], DxfPair::text(1, "AcDbBlockLookupParameter"));

  // The value is compared as a number, so text "3" and real 3.0 count as 3 too, and both come out
  // as an integer pair.
  struct Case {
    DxfPair after;
    DxfPair expected;
  } cases[] = {{DxfPair::integer(380, 3), DxfPair::integer(380, 0)}, {DxfPair::text(380, "3"), DxfPair::integer(380, 0)},
               {DxfPair::real(380, 3.0), DxfPair::integer(380, 0)},  {DxfPair::integer(380, 1), DxfPair::integer(380, 1)},
               {DxfPair::integer(380, 2), DxfPair::integer(380, 2)},  {DxfPair::integer(370, 3), DxfPair::integer(370, 3)}};
  for (const auto& c : cases) {
    // The search ends at the first $CEPSNTYPE even when the pair after it needs no change, as with
    // 380/1 or 370/3.
    std::vector<DxfPair> header{DxfPair::text(9, "$CEPSNTYPE"), c.after, DxfPair::text(9, "$CEPSNTYPE"),
                                DxfPair::integer(380, 3)};
    fix_pairs_for_dwg(header);
    EXPECT_EQ(header[1], c.expected);
    EXPECT_EQ(header[3], DxfPair::integer(380, 3));  // a later $CEPSNTYPE is never looked at
  }
}

TEST(DxfTextForDwg, DeclaresAc1015AndEscapesNonAscii) {
  doc::Drawing d = sample_new_drawing();
  d.layers.push_back(doc::new_layer("\u03a4\u03bf\u03af\u03c7\u03bf\u03b9"));  // Greek
  d.layers.push_back(doc::new_layer("\u5899"));                                // Chinese
  // Both ends of the version range: the target only picks the content, while the declared version
  // is passed as 0, so $ACADVER stays AC1015.
  for (std::uint8_t version : {std::uint8_t(0), std::uint8_t(5)}) {
    const std::string text = dxf_text_for_dwg(d, version);
    EXPECT_NE(text.find("$ACADVER\r\n  1\r\nAC1015\r\n"), std::string::npos) << int(version);
    EXPECT_NE(text.find("\\U+03A4\\U+03BF\\U+03AF\\U+03C7\\U+03BF\\U+03B9"), std::string::npos);
    EXPECT_NE(text.find("\\U+5899"), std::string::npos);
    // Without the cast, a signed char of 0x80 or more would be negative and pass the comparison.
    EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
  }
}

}  // namespace
}  // namespace quodra::io
