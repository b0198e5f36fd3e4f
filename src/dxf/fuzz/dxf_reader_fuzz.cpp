// Feeds arbitrary bytes to the pair reader, with a small limit so that the limit path is
// reached too, and checks that what it reads survives the text writer exactly.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dxf/pair_reader.h"
#include "dxf/pair_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quodra::dxf;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto pairs = parse_dxf_text(bytes, 4096);
  if (!pairs) {
    (void)pairs.error().message();
    return 0;
  }
  // Text DXF holds every value the reader makes except the non-finite reals of binary
  // files and binary chunks that are not hexadecimal (written verbatim, so non-ASCII
  // bytes there change how the whole file decodes): ASCII with escapes must read back
  // to the same pairs.
  bool comparable = true;
  for (const DxfPair& p : *pairs) {
    if (const auto* x = std::get_if<double>(&p.value)) comparable &= std::isfinite(*x);
    if (const auto* r = std::get_if<DxfRaw>(&p.value))
      for (const char c : r->bytes.view()) comparable &= static_cast<unsigned char>(c) < 0x80;
  }
  const auto text = parse_dxf_text(dxf_pairs_to_text(*pairs, false), 1u << 20);
  if (!text || (comparable && *text != *pairs)) __builtin_trap();
  (void)parse_dxf_text(dxf_pairs_to_binary(*pairs, Utf8{}), 1u << 20);
  return 0;
}
