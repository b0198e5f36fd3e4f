// The diameter sign (U+2300) as the program draws it in interface texts: the interface
// fonts do not reliably hold it, so its glyph is a ring crossed by a slash rasterised at
// the size the font asks for.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quodra::ui {

struct CustomGlyph {
  /// e × e pixels, row by row from the top, four equal bytes each (white premultiplied
  /// by coverage).
  std::vector<std::uint8_t> image;
  int width = 0, height = 0;                 ///< pixels
  float point_width = 0, point_height = 0;   ///< points
  float offset_x = 0, offset_y = 0;          ///< of the top left corner from the pen on the baseline, y down
  bool colour = false;                       ///< false: a coverage mask tinted by the text colour
  float advance = 0;
};

/// The glyph for exactly the text "⌀" at a size of 1 to 1024 points; none otherwise.
std::optional<CustomGlyph> rasterize_diameter_glyph(std::string_view text, double size);

}  // namespace quodra::ui
