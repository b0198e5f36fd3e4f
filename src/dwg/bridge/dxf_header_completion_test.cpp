// Completing the HEADER of an opened DWG's DXF text.
#include "dwg/bridge/dxf_header_completion.h"

#include <cmath>

#include <gtest/gtest.h>

namespace quodra::dwg {
namespace {

using dxf::DxfPair;

// Holds one value for each path through the formatting: whole reals that lose their ".0", an
// integer, a zero, which still counts as a value, and a NaN, which is skipped. The base angle is
// in degrees and is written unconverted.
DwgDocument header_doc() {
  DwgDocument doc;
  set_header_value(doc, "$ANGBASE", DxfPair::real(50, 90.0));
  set_header_value(doc, "$ANGDIR", DxfPair::integer(70, 1));
  set_header_value(doc, "$FILLETRAD", DxfPair::real(40, 0.5));
  set_header_value(doc, "$CHAMFERA", DxfPair::real(40, std::nan("")));
  set_header_value(doc, "$CHAMFERB", DxfPair::real(40, 2.0));
  set_header_value(doc, "$THICKNESS", DxfPair::real(40, 0.0));
  set_header_value(doc, "$CMLSCALE", DxfPair::real(40, 20.0));
  return doc;
}

// The added variables follow the order of the completion's own table, not that of the document,
// and go in after the line break that ends the last header value. The $FILLETRAD of 7 in the text
// wins over the document's 0.5.
TEST(DwgDxfHeaderCompletion, AddsMissingVariablesBeforeTheSectionEnd) {
  const std::string text =
      "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1015\r\n  9\r\n$FILLETRAD\r\n 40\r\n7\r\n"
      "  9\r\n$CLAYER\r\n  8\r\n$CMLSCALE\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
  // $FILLETRAD is present; $CMLSCALE appears only as another variable's value, which
  // counts as present too; $CHAMFERA is not a number; $ELEVATION is not in the document.
  EXPECT_EQ(complete_dxf_header(text, header_doc()),
            "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1015\r\n  9\r\n$FILLETRAD\r\n 40\r\n7\r\n"
            "  9\r\n$CLAYER\r\n  8\r\n$CMLSCALE\r\n"
            "  9\r\n$ANGBASE\r\n 50\r\n90\r\n  9\r\n$ANGDIR\r\n 70\r\n1\r\n  9\r\n$CHAMFERB\r\n 40\r\n2\r\n"
            "  9\r\n$THICKNESS\r\n 40\r\n0\r\n"
            "  0\r\nENDSEC\r\n  0\r\nEOF\r\n");
}

TEST(DwgDxfHeaderCompletion, TextsWithoutACrLfHeaderStayAsTheyAre) {
  // This document has values to add, so an unchanged text shows that the completion turned back
  // early.
  const DwgDocument doc = header_doc();
  // In order: another section comes first, the line ends are bare LF, the HEADER has no ENDSEC,
  // and the text is shorter than the 27 characters of the opening.
  for (const std::string& text : {std::string("  0\r\nSECTION\r\n  2\r\nCLASSES\r\n  0\r\nENDSEC\r\n"),
                                  std::string("  0\nSECTION\n  2\nHEADER\n  9\n$X\n  1\nY\n  0\nENDSEC\n"),
                                  std::string("  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$X\r\n  1\r\nY\r\n"),
                                  std::string("  0\r\nSECTION")})
    EXPECT_EQ(complete_dxf_header(text, doc), text);
}

}  // namespace
}  // namespace quodra::dwg
