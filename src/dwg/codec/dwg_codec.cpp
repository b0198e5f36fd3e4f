// The public entry of the DWG reader-writer: picks the container by version and joins
// the container, the record framing and the DXF form.
#include "dwg/codec/dwg_codec.h"

namespace quodra::dwg {

std::expected<DwgRead, std::string> read_dwg(std::span<const std::uint8_t>) {
  return std::unexpected(std::string("the DWG reader is not built yet"));
}

std::expected<DwgSectionMap, std::string> read_dwg_section_map(std::span<const std::uint8_t>) {
  return std::unexpected(std::string("the DWG reader is not built yet"));
}

std::expected<std::vector<std::uint8_t>, std::string> write_dwg(const DwgDocument&) {
  return std::unexpected(std::string("the DWG writer is not built yet"));
}

std::expected<DwgDocument, std::string> read_dxf_into_document(std::string_view) {
  return std::unexpected(std::string("the DXF reader of the DWG writer is not built yet"));
}

std::expected<void, std::string> write_document_dxf(const DwgDocument&, const DxfByteSink&) {
  return std::unexpected(std::string("the DXF writer of the DWG reader is not built yet"));
}

}  // namespace quodra::dwg
