// The string stream of 2007 and later: the text fields of a record or section gathered
// at the end of its main data, found backwards from where the handles begin.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "dwg/codec/bit_stream.h"

namespace quodra::dwg::r2004 {

/// Where the main data ends and the strings lie, in bit positions of the same bytes.
struct StringStreamPlace {
  std::uint64_t main_end = 0;
  std::uint64_t strings_begin = 0;
  std::uint64_t strings_end = 0;  ///< == strings_begin when there are no strings
};

/// The string stream of data whose handle stream begins at bit `handles_begin`
/// (counted in `bytes` from their first bit), the main data starting at `main_begin`.
/// None when the stored size points before the main data or past the flag.
std::optional<StringStreamPlace> locate_string_stream(std::span<const std::uint8_t> bytes, std::uint64_t main_begin,
                                                    std::uint64_t handles_begin);

/// Closes a main stream of 2007 and later: the strings' bits, their size (one or two
/// words) and the flag saying they are there; a single 0 bit when there are none.
void append_string_stream(BitWriter& main, const BitWriter& strings);

}  // namespace quodra::dwg::r2004
