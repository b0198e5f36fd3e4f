// The deterministic synthetic drawing that perf times: N entities cycling through
// line, circle, arc, light-weight polyline and text over a square whose area grows
// with N (about one entity per 100 square units).
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "doc/drawing.h"

namespace quodra::cli {

/// xorshift64*: the one source of randomness, so equal seeds give equal sequences.
struct PerfRng {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t x = state;
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    state = x;
    return x * 0x2545F4914F6CDD1Dull;
  }
  /// Uniform in [0, 1), exact in a double.
  double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
};

inline constexpr std::uint64_t kSyntheticSeed = 0x9E3779B97F4A7C15ull;

/// sqrt(n) × 10.
double synthetic_side(std::uint64_t n);
/// Six vertices stepping 0.3 m to the right, the third with bulge 0.4.
std::vector<geom::PolyVertex> polyline_vertices(double x, double y, double m, PerfRng& rng);
/// The drawing of n (at least 1) entities; the error of adding an entity, unchanged.
std::expected<doc::Drawing, std::string> build_synthetic_drawing(std::uint64_t n);

}  // namespace quodra::cli
