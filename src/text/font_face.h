// The shared, immutable bytes of a font file and one face within them: what text styles,
// multiline text and the renderers hold for an outline font.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace quodra::text {

/// The bytes of one font file, shared and immutable once loaded.
using FontData = std::shared_ptr<const std::vector<std::uint8_t>>;

/// One face of a font file. Two faces are the same when they share the same data object
/// and index (not merely equal bytes).
struct FontFace {
  FontData data;
  std::uint32_t index = 0;
  friend bool operator==(const FontFace& a, const FontFace& b) {
    return a.data.get() == b.data.get() && a.index == b.index;
  }
};

/// Wraps bytes (for example a file read by the caller) as font data.
FontData make_font_data(std::vector<std::uint8_t> bytes);

}  // namespace quodra::text
