// Single-line text: the drawing-file percent codes (%%c, %%d, %%p, %%o, %%u, %%%, %%nnn),
// the width of a text in the stroke font and its layout into stroke paths.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "text/text_outlines.h"

namespace quodra::text {

/// One decoded character with the underline and overline states where it stands.
struct CodedChar {
  char32_t ch = 0;
  std::uint8_t underline = 0;
  std::uint8_t overline = 0;
};

/// One decoded item and the source characters [start, end) it took; a switch (%%o, %%u)
/// has `ch` 0xFFFFFFFF and the states before it.
struct SourcedChar {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  char32_t ch = 0;
  std::uint8_t underline = 0;
  std::uint8_t overline = 0;
};
inline constexpr char32_t kSwitchItem = 0xFFFFFFFF;

std::vector<CodedChar> decode_text_codes(std::string_view text);
/// The same into `out` (emptied first), reusing its room: for layouts that decode every
/// word of a text.
void decode_text_codes_into(std::string_view text, std::vector<CodedChar>& out);
std::vector<SourcedChar> decode_text_codes_with_sources(std::string_view text);

/// Advance width of the text in the stroke font, without the last letter gap.
double text_width(std::string_view text, double height, double width_factor);
/// The text in the stroke font (right-to-left text is shaped).
TextOutlines layout_stroke_text(std::string_view text, double height, double width_factor, double oblique);

}  // namespace quodra::text
