#include "base/aci_palette.h"

#include <algorithm>
#include <cmath>

namespace quodra::base {
namespace {

std::array<AciRgb, 256> build_table() {
  std::array<AciRgb, 256> p{};
  const AciRgb first[10] = {{0, 0, 0},     {255, 0, 0},   {255, 255, 0},   {0, 255, 0},     {0, 255, 255},
                            {0, 0, 255},   {255, 0, 255}, {255, 255, 255}, {128, 128, 128}, {192, 192, 192}};
  for (int i = 0; i < 10; ++i) p[std::size_t(i)] = first[i];
  const double brightness[5] = {255, 204, 153, 127, 76};
  for (int i = 0; i < 240; ++i) {
    int sector = i / 40;
    double s = ((i / 10) % 4) * 0.25;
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
    double k = brightness[(i % 10) / 2];
    auto comp = [&](double x) { return std::uint8_t(std::clamp(std::floor(x * k), 0.0, 255.0)); };
    p[std::size_t(10 + i)] = {comp(r), comp(g), comp(b)};
  }
  const std::uint8_t greys[6] = {51, 91, 132, 173, 214, 255};
  for (int i = 0; i < 6; ++i) p[std::size_t(250 + i)] = {greys[i], greys[i], greys[i]};
  return p;
}

}  // namespace

const std::array<AciRgb, 256>& aci_table() {
  static const std::array<AciRgb, 256> table = build_table();  // thread-safe once
  return table;
}

std::uint8_t nearest_aci(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const auto& p = aci_table();
  int best = 1;
  long best_d = -1;
  for (int i = 1; i < 256; ++i) {
    const long dr = long(p[std::size_t(i)].r) - r, dg = long(p[std::size_t(i)].g) - g, db = long(p[std::size_t(i)].b) - b;
    const long d = dr * dr + dg * dg + db * db;
    if (best_d < 0 || d < best_d) best = i, best_d = d;
  }
  return std::uint8_t(best);
}

}  // namespace quodra::base
