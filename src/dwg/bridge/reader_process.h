// Running the DWG open in a child process of the same program, under memory and time
// limits, so that a fault of the reader cannot take the open drawings with it.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "dwg/bridge/dwg_import.h"

namespace quodra::dwg {

/// What the parent reports for a child that crashed, was killed, ran out of time or
/// sent back nothing readable.
inline constexpr std::string_view kReaderFailed = "the DWG reader failed on this file";

/// The limits of one child.
struct ReaderLimits {
  /// Address space the child may add to what it inherits (0: no limit).
  std::uint64_t extra_address_space = 0;
  std::uint32_t cpu_seconds = 600;
  std::chrono::milliseconds wall_time{900'000};
  /// The largest reply the parent accepts.
  std::uint64_t max_reply_bytes = kMaxDxfBytes + (64u << 20);
};

/// The limits for opening `dwg_bytes` bytes: room for the document and the DXF text.
ReaderLimits reader_limits_for(std::uint64_t dwg_bytes, std::uint64_t max_dxf_bytes);

/// Runs `work` in a forked child under the limits and returns its result; any abnormal
/// end of the child gives kReaderFailed.
std::expected<DwgImport, std::string> run_in_child(const std::function<std::expected<DwgImport, std::string>()>& work,
                                                   const ReaderLimits& limits);

/// import_dwg in a child process.
std::expected<DwgImport, std::string> import_dwg_isolated(std::string_view bytes, std::uint64_t max_dwg_bytes,
                                                          std::uint64_t max_dxf_bytes);

}  // namespace quodra::dwg
