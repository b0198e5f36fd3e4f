// Opening a DWG file: its bytes become the DXF text that Quodra's DXF reader reads, with
// the warnings that tell the user what the file lost on the way.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dwg/bridge/open_passes.h"
#include "dwg/bridge/size_limited_sink.h"
#include "dwg/codec/dwg_codec.h"

namespace quodra::dwg {

/// The desktop and command-line limits: the largest DWG file opened and the largest DXF
/// text its conversion may produce.
inline constexpr std::uint64_t kMaxDwgBytes = 536'870'912;
inline constexpr std::uint64_t kMaxDxfBytes = 1'073'741'824;

/// A converted DWG file.
struct DwgImport {
  /// ASCII DXF, CR LF lines, text values in the drawing's code page before 2007 and in
  /// UTF-8 from 2007 on: the DXF reader reads it as it reads any DXF file.
  std::string dxf_text;
  std::vector<std::string> warnings;  ///< finished sentences, in the order they arose
  std::uint64_t unreadable_records = 0;
  /// Those records by type name (dwg_type_name), the whole list the warning cuts short;
  /// not carried back from the reader program.
  std::map<std::string, std::uint64_t> left_out_types;
  /// The decoded file the text was made from, kept with it: the reader program exits
  /// without taking it apart, which took a large drawing longer than sending its text.
  std::shared_ptr<const DwgRead> decoded;
};

/// The reader-writer's DXF text of a document written into a sink (write_dxf_text, or a
/// stand-in).
using DxfTextWriter = std::function<std::expected<void, std::string>(const DwgDocument&, SizeLimitedSink&)>;

/// The reader-writer operations the open uses; tests put stand-ins in their place.
struct DwgReaderOps {
  std::function<std::expected<DwgSectionMap, std::string>(std::span<const std::uint8_t>)> read_section_map =
      read_dwg_section_map;
  std::function<std::expected<DwgRead, std::string>(std::span<const std::uint8_t>)> read = read_dwg;
  DxfTextWriter write_dxf = write_dxf_text;
};

/// "12.5 MB" (bytes ÷ 1,048,576, one decimal), "512 MB" from 100 MB on.
std::string format_megabytes(std::uint64_t bytes);

/// The refusal of a file of `length` bytes, larger than `max_dwg_bytes`.
std::string dwg_too_large_message(std::uint64_t length, std::uint64_t max_dwg_bytes);

/// The largest size a section map declares (saturating): section totals, page counts
/// times their largest page, page size sums, locator sizes and the sum of all totals.
std::uint64_t declared_section_bytes(const DwgSectionMap& map);

/// The whole open: size limit, damage check, failsafe read, application objects,
/// warnings, repairs, DXF text and its passes. Every failure is one finished text.
std::expected<DwgImport, std::string> import_dwg(std::string_view bytes, std::uint64_t max_dwg_bytes,
                                                 std::uint64_t max_dxf_bytes, const DwgReaderOps& ops = {});

}  // namespace quodra::dwg
