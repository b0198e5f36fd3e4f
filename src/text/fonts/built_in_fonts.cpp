// The table of the font files built into the program: each row's bytes lie between two
// labels of built_in_fonts.S (made when the build is configured); a row whose file the
// build did not find has no labels, and its entry stays null.
#include "text/built_in_fonts.h"

#define QUODRA_FONT_ROW(n)                                                       \
  extern "C" const unsigned char quodra_font_row##n##_begin[] __attribute__((weak)); \
  extern "C" const unsigned char quodra_font_row##n##_end[] __attribute__((weak));
QUODRA_FONT_ROW(0)
QUODRA_FONT_ROW(1)
QUODRA_FONT_ROW(2)
QUODRA_FONT_ROW(3)
QUODRA_FONT_ROW(4)
QUODRA_FONT_ROW(5)
QUODRA_FONT_ROW(6)
QUODRA_FONT_ROW(7)
QUODRA_FONT_ROW(8)
QUODRA_FONT_ROW(9)
QUODRA_FONT_ROW(10)
QUODRA_FONT_ROW(11)
#undef QUODRA_FONT_ROW

#define QUODRA_FONT_FILE(n) {quodra_font_row##n##_begin, quodra_font_row##n##_end}
extern "C" const quodra::text::BuiltInFontFile quodra_built_in_fonts[quodra::text::kBuiltInFontRows] = {
    QUODRA_FONT_FILE(0), QUODRA_FONT_FILE(1), QUODRA_FONT_FILE(2),  QUODRA_FONT_FILE(3),
    QUODRA_FONT_FILE(4), QUODRA_FONT_FILE(5), QUODRA_FONT_FILE(6),  QUODRA_FONT_FILE(7),
    QUODRA_FONT_FILE(8), QUODRA_FONT_FILE(9), QUODRA_FONT_FILE(10), QUODRA_FONT_FILE(11)};
