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

/// A tint of a premultiplied colour: each channel times `f`, rounded half up and held to
/// 0 … 255. The one scaling of palette colours, for icons, bars and overlays alike.
constexpr Rgba scaled_colour(Rgba c, float f) {
  const auto channel = [f](std::uint8_t v) {
    const float x = static_cast<float>(v) * f + 0.5f;
    return static_cast<std::uint8_t>(x <= 0 ? 0 : x >= 255 ? 255 : x);
  };
  return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

/// The straight-alpha form of a premultiplied colour (the palette's and its tints), for
/// the toolkit's painter, which blends straight alpha: a tint handed over as it is would
/// have its colour scaled twice. Rounded to nearest; a channel above its alpha is held at 255.
constexpr Rgba straight_alpha(Rgba c) {
  if (c.a == 0 || c.a == 255) return c;
  const unsigned a = c.a;
  const auto undo = [a](std::uint8_t v) {
    const unsigned s = (v * 255u + a / 2) / a;
    return static_cast<std::uint8_t>(s > 255 ? 255 : s);
  };
  return {undo(c.r), undo(c.g), undo(c.b), c.a};
}

}  // namespace quodra::ui
