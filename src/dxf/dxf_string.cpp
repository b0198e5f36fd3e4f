// The heap side of DxfString, and its printing.
#include "dxf/dxf_string.h"

#include <bit>
#include <ostream>
#include <stdexcept>

namespace quodra::dxf {

// Builds the heap form of a string and prints either form; the seven-byte size copy relies on this
// byte order.
static_assert(std::endian::native == std::endian::little, "DxfString packs its heap size little-endian");

void DxfString::assign_heap(const char* s, std::size_t n) {
  if (n >= (std::size_t(1) << 56)) throw std::length_error("DxfString too long");
  // Allocated before raw_ changes; an earlier heap block is not released here.
  char* p = new char[n + 1];
  std::memcpy(p, s, n);
  p[n] = 0;
  std::memcpy(raw_, &p, sizeof p);
  const std::uint64_t size = n;
  std::memcpy(raw_ + 8, &size, 7);
  raw_[15] = char(kHeapFlag);
}

std::ostream& operator<<(std::ostream& os, const DxfString& s) { return os << s.view(); }

}  // namespace quodra::dxf
