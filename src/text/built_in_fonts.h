// The font files built into the programs, as the fonts object (text/fonts) lays them out.
#pragma once

#include <cstddef>

namespace quodra::text {

/// The bytes of one built-in font file, read-only for the run; both null for a row
/// built without one.
struct BuiltInFontFile {
  const unsigned char* begin;
  const unsigned char* end;
};

/// One entry per row of the fallback font table, in its order.
inline constexpr std::size_t kBuiltInFontRows = 12;

}  // namespace quodra::text

/// Defined by the fonts object that the programs link in; weak, so that a program built
/// without it (the unit tests of most libraries) sees it null.
extern "C" __attribute__((weak)) const quodra::text::BuiltInFontFile
    quodra_built_in_fonts[quodra::text::kBuiltInFontRows];
