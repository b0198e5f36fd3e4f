// Finding and writing the string stream that 2007 and later files keep at the end of
// each main data stream.
#include "dwg/codec/r2004/string_stream.h"

namespace quodra::dwg::r2004 {

std::optional<StringStreamPlace> locate_string_stream(std::span<const std::uint8_t> bytes, std::uint64_t main_begin,
                                                    std::uint64_t handles_begin) {
  if (handles_begin == 0 || handles_begin > std::uint64_t(bytes.size()) * 8 || handles_begin <= main_begin)
    return std::nullopt;
  std::uint64_t p = handles_begin - 1;
  BitReader flag(bytes, p, handles_begin);
  if (!flag.b()) return StringStreamPlace{p, p, p};
  if (p < main_begin + 16) return std::nullopt;
  p -= 16;
  BitReader lo(bytes, p, p + 16);
  std::uint64_t size = lo.rs();
  if (size & 0x8000) {
    if (p < main_begin + 16) return std::nullopt;
    p -= 16;
    BitReader hi(bytes, p, p + 16);
    size = (size & 0x7FFF) | (std::uint64_t(hi.rs()) << 15);
  }
  if (size > p - main_begin) return std::nullopt;
  return StringStreamPlace{p - size, p - size, p};
}

void append_string_stream(BitWriter& main, const BitWriter& strings) {
  const std::uint64_t size = strings.position();
  if (size == 0) {
    main.b(false);
    return;
  }
  main.append(strings);
  if (size >= 0x8000) {
    main.rs(std::uint16_t(size >> 15));
    main.rs(std::uint16_t((size & 0x7FFF) | 0x8000));
  } else {
    main.rs(std::uint16_t(size));
  }
  main.b(true);
}

}  // namespace quodra::dwg::r2004
