// libFuzzer target: any bytes through the whole DXF open path must give a drawing or a
// failure message, never a crash, a hang or an unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "io/dxf_read/dxf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto d = quodra::io::read_dxf_document(std::string_view(reinterpret_cast<const char*>(data), size));
  (void)d;
  return 0;
}
