// One pass over a buffer that answers two questions the text reader asks before parsing:
// is it all ASCII, and how many LF bytes does it hold (a bound on its pairs).
#pragma once

#include <cstddef>
#include <string_view>

namespace quodra::dxf::detail {

struct ByteCensus {
  bool ascii = true;          ///< no byte at or above 0x80
  std::size_t newlines = 0;   ///< LF bytes
};

ByteCensus take_byte_census(std::string_view bytes);

}  // namespace quodra::dxf::detail
