// The 256 entries of the indexed colour table and the entry nearest a true colour, for
// the drawing model and the file codecs alike.
#pragma once

#include <array>
#include <cstdint>

namespace quodra::base {

struct AciRgb {
  std::uint8_t r = 0, g = 0, b = 0;
};

/// The table. Built once, by one thread, on first use; read without locks afterwards.
const std::array<AciRgb, 256>& aci_table();

/// The nearest entry 1-255 (first wins on ties).
std::uint8_t nearest_aci(std::uint8_t r, std::uint8_t g, std::uint8_t b);

}  // namespace quodra::base
