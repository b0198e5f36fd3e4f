// The program's window icon: a PNG carried inside the program, decoded for the window.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace quodra::app {

/// An image as the window shell takes it: rows from the top, 8-bit RGBA, not premultiplied.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

/// The icon's PNG bytes as built into the program.
std::span<const std::uint8_t> app_icon_png();

/// The icon the updater's windows show, as built into the program: the window's picture at
/// 128 × 128 RGBA, each 2 × 2 block averaged.
std::span<const std::uint8_t> update_icon_png();

/// Decodes PNG bytes of any colour type into RGBA. Refuses what is not a PNG, is damaged,
/// or is larger than 1024 pixels a side (an icon never needs more); the text says why.
std::expected<RgbaImage, std::string> decode_png_rgba(std::span<const std::uint8_t> png);

}  // namespace quodra::app
