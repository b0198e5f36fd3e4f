// libFuzzer target: any bytes through the SVG and SVGZ import must give a drawing or a
// failure message, never a crash, a hang or an unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "io/svg_import/svg_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto d = quodra::io::import_svg(std::string_view(reinterpret_cast<const char*>(data), size));
  (void)d;
  return 0;
}
