// Saving as DWG: the DXF text of a drawing read by the reader-writer, completed with
// what a DWG needs, and written as a DWG file of the chosen version.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dwg/bridge/document_completion.h"
#include "dwg/codec/dwg_codec.h"

namespace quodra::dwg {

/// The largest DXF input converted to DWG (1 GiB).
inline constexpr std::uint64_t kMaxDxfInputBytes = 1'073'741'824;

/// The reader-writer operations the save uses; tests put stand-ins in their place.
struct DwgWriterOps {
  std::function<std::expected<DwgDocument, std::string>(std::string_view)> read_dxf = read_dxf_into_document;
  std::function<std::expected<std::vector<std::uint8_t>, std::string>(const DwgDocument&, std::vector<std::string>&)>
      write = write_dwg_listing_left_out;
};

/// "DWG version `{name}` can't be written (Quodra writes 2000, 2004, …, 2018)".
std::string unsupported_dwg_version_message(std::string_view name);

/// The six-character name of a version index 0-5 ("AC1015" … "AC1032"); "" otherwise.
std::string_view dwg_version_name(std::uint8_t index);

/// The DWG file of the DXF input at the named version ("AC1015" … "AC1032", white
/// space and letter case aside). The type of each record the writer left out is added
/// to `left_out` when given.
std::expected<std::vector<std::uint8_t>, std::string> dwg_from_dxf_text(std::string_view dxf, std::string_view version,
                                                                        const DwgWriterOps& ops = {},
                                                                        std::vector<std::string>* left_out = nullptr);

/// The conversion proper: read, set the version, complete, write.
std::expected<std::vector<std::uint8_t>, std::string> complete_dwg_document(std::string_view dxf, DwgVersion version,
                                                                            const DwgWriterOps& ops = {},
                                                                            std::vector<std::string>* left_out = nullptr);

}  // namespace quodra::dwg
