// Running the DWG open in a process of its own, the reader program, under memory and
// time limits, so that a fault of the reader cannot take the open drawings with it.
// The reader is a fresh program image (spawned, not a fork of the caller), so it holds
// none of the locks the caller's other threads held, and it dies with its caller.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "dwg/bridge/dwg_import.h"

namespace quodra::dwg {

/// What the parent reports for a reader that crashed, was killed, ran out of time or
/// sent back nothing readable.
inline constexpr std::string_view kReaderFailed = "the DWG reader failed on this file";

/// The reader program's file name; installed beside the programs that open DWG files.
inline constexpr std::string_view kReaderProgramName = "quodra-dwg-reader";

/// The limits of one reader.
struct ReaderLimits {
  /// Address space the reader may add to what it has when it starts (0: no limit).
  std::uint64_t extra_address_space = 0;
  std::uint32_t cpu_seconds = 600;
  std::chrono::milliseconds wall_time{900'000};
  /// The largest reply the parent accepts (and the reader may write): the text, which the
  /// plot style references and header variables added after the limit make longer, and
  /// the warnings.
  std::uint64_t max_reply_bytes = kMaxDxfBytes + kMaxDxfBytes / 2 + (64u << 20);
};

/// The limits for opening `dwg_bytes` bytes: room for the document and its text.
ReaderLimits reader_limits_for(std::uint64_t dwg_bytes, std::uint64_t max_dxf_bytes);

/// A DWG file opened by the reader program: what it sent back, checked whole.
struct DwgHandOver {
  std::vector<std::string> warnings;  ///< finished sentences, in the order they arose
  std::uint64_t unreadable_records = 0;
  /// The drawing's DXF text (DwgImport::dxf_text), lying in the reply's sealed memory.
  std::string_view dxf_text;
  std::shared_ptr<const char> reply_memory;
};

/// Runs the reader program `program` on `bytes` under the limits and returns its result;
/// any abnormal end of the reader, or a reply that does not read, gives kReaderFailed.
std::expected<DwgHandOver, std::string> run_reader_program(const std::string& program, std::string_view bytes,
                                                         std::uint64_t max_dwg_bytes, std::uint64_t max_dxf_bytes,
                                                         const ReaderLimits& limits);

/// The work a reader program does on the file's bytes.
using ReaderWork = std::function<std::expected<DwgImport, std::string>(std::string_view bytes, std::uint64_t max_dwg_bytes,
                                                                       std::uint64_t max_dxf_bytes)>;

/// The whole of a reader program's main: takes the arguments and the file that
/// run_reader_program hands over, sets the limits, runs `work` and sends its result back.
int reader_program_main(int argc, char** argv, const ReaderWork& work);

/// The reader program to run: the one beside the running program, else the one this
/// build made.
std::string reader_program_path();

/// import_dwg in the reader program.
std::expected<DwgHandOver, std::string> import_dwg_isolated(std::string_view bytes, std::uint64_t max_dwg_bytes,
                                                          std::uint64_t max_dxf_bytes);

/// The same for `file`, a regular file of `size` bytes open for reading, which the
/// reader maps where it lies: nothing of it is read or copied here.
std::expected<DwgHandOver, std::string> import_dwg_file_isolated(int file, std::uint64_t size,
                                                               std::uint64_t max_dwg_bytes,
                                                               std::uint64_t max_dxf_bytes);

}  // namespace quodra::dwg
