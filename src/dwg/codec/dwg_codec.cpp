// The public entry of the DWG reader-writer: picks the container by version and joins
// the container, the record framing and the DXF form.
#include "dwg/codec/dwg_codec.h"

namespace quodra::dwg {

std::expected<std::vector<std::uint8_t>, std::string> write_dwg(const DwgDocument&) {
  return std::unexpected(std::string("the DWG writer is not built yet"));
}


}  // namespace quodra::dwg
