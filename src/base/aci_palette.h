// The 256 entries of the indexed colour table and the entry nearest a true colour, for
// the drawing model and the file codecs alike.
#pragma once

#include <array>
#include <cstdint>

namespace quodra::base {

struct AciRgb {
  std::uint8_t r = 0, g = 0, b = 0;
};

namespace detail {

// Entries 0-9 as listed, ten per hue for 24 hues (five brightnesses, each full and
// pastel), then six greys. Every component is non-negative, so truncation floors it.
constexpr std::array<AciRgb, 256> build_aci_table() {
  std::array<AciRgb, 256> p{};
  constexpr AciRgb first[10] = {{0, 0, 0},     {255, 0, 0},   {255, 255, 0},   {0, 255, 0},     {0, 255, 255},
                                {0, 0, 255},   {255, 0, 255}, {255, 255, 255}, {128, 128, 128}, {192, 192, 192}};
  for (int i = 0; i < 10; ++i) p[std::size_t(i)] = first[i];
  constexpr double brightness[5] = {255, 204, 153, 127, 76};
  for (int i = 0; i < 240; ++i) {
    const int sector = i / 40;
    const double s = ((i / 10) % 4) * 0.25;
    double r = 0, g = 0, b = 0;
    switch (sector) {
      case 0: r = 1, g = s, b = 0; break;
      case 1: r = 1 - s, g = 1, b = 0; break;
      case 2: r = 0, g = 1, b = s; break;
      case 3: r = 0, g = 1 - s, b = 1; break;
      case 4: r = s, g = 0, b = 1; break;
      default: r = 1, g = 0, b = 1 - s; break;
    }
    if (i % 2 == 1) r = r * 0.5 + 0.5, g = g * 0.5 + 0.5, b = b * 0.5 + 0.5;
    const double k = brightness[(i % 10) / 2];
    auto comp = [&](double x) {
      const double v = x * k;
      return std::uint8_t(v <= 0 ? 0 : v >= 255 ? 255 : int(v));
    };
    p[std::size_t(10 + i)] = {comp(r), comp(g), comp(b)};
  }
  constexpr std::uint8_t greys[6] = {51, 91, 132, 173, 214, 255};
  for (int i = 0; i < 6; ++i) p[std::size_t(250 + i)] = {greys[i], greys[i], greys[i]};
  return p;
}

}  // namespace detail

/// The table: constant data, made when the program is compiled.
inline constexpr std::array<AciRgb, 256> ACI_TABLE = detail::build_aci_table();

/// The nearest entry 1-255 (first wins on ties).
std::uint8_t nearest_aci(std::uint8_t r, std::uint8_t g, std::uint8_t b);

}  // namespace quodra::base
