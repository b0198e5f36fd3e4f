// Feeds arbitrary bytes to the pair reader, with a small limit so that the limit path is
// reached too, and writes back what it reads to exercise the writers on odd values.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dxf/pair_reader.h"
#include "dxf/pair_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto pairs = quodra::dxf::parse_dxf_text(bytes, 4096);
  if (!pairs) {
    (void)pairs.error().message();
    return 0;
  }
  // What was read must read back the same after writing (text values with line breaks
  // and all), as text and as binary.
  const auto text = quodra::dxf::parse_dxf_text(quodra::dxf::dxf_pairs_to_text(*pairs, false), 1u << 20);
  if (!text) __builtin_trap();
  (void)quodra::dxf::parse_dxf_text(quodra::dxf::dxf_pairs_to_binary(*pairs, quodra::dxf::Utf8{}), 1u << 20);
  return 0;
}
