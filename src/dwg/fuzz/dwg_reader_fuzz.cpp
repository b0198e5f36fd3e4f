// libFuzzer target of the DWG reader: any bytes must give a document or an error, never
// a crash, a hang or an unbounded allocation; what reads is also written out as DXF.
#include <cstddef>
#include <cstdint>
#include <span>

#include "dwg/codec/dwg_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  (void)quodra::dwg::read_dwg_section_map(bytes);
  auto read = quodra::dwg::read_dwg(bytes);
  if (read) {
    std::size_t total = 0;
    (void)quodra::dwg::write_document_dxf(read->document, [&](std::string_view s) {
      total += s.size();
      return total < (std::size_t(64) << 20);
    });
  }
  return 0;
}
