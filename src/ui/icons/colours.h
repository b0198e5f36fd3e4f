// The interface's colour values: one colour, and the palette of numbered colours the
// theme fills and the icons read their strokes and fills from.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace quodra::ui {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

inline constexpr std::size_t kPaletteSize = 56;
using Palette = std::array<Rgba, kPaletteSize>;

}  // namespace quodra::ui
