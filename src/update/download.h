// Resumable downloads of release files: a part file beside the destination, byte ranges
// after breaks, the listed size as a hard limit, and the SHA-256 checked before the file
// is moved into place.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>

namespace quodra::update {

class UpdateHttpClient;

/// Shared with whoever may pause or cancel: 0 go on, 1 pause, 2 cancel.
using DownloadControl = std::atomic<std::uint8_t>;

/// `Verified` is reported once by the installation road after the digest matched.
enum class DownloadPhase { Transferring = 0, Waiting = 1, Verified = 2 };

struct DownloadProgress {
  DownloadPhase phase = DownloadPhase::Transferring;
  std::uint64_t done = 0;
  std::uint64_t total = 0;  // 0 when unknown
};

using ProgressCallback = std::function<void(const DownloadProgress&)>;

/// The part file of a destination of the listed size: its file name + "." + the size +
/// ".part", in its folder ("setup.msi.1234.part").
std::filesystem::path part_file_path(const std::filesystem::path& destination, std::uint64_t listed_size);

/// Brings the file to `destination`. Success means the destination's SHA-256 equals
/// `checksum`. Fails with a message; exactly "paused" (part file kept for resuming) or
/// "cancelled" (part file removed) when the control byte asked for it.
std::expected<void, std::string> download_release_file(const UpdateHttpClient& client, const std::string& url,
                                                       const std::filesystem::path& destination,
                                                       std::uint64_t listed_size, const std::string& checksum,
                                                       const DownloadControl& control, const ProgressCallback& progress);

/// The file's SHA-256 as 64 lower-case hex digits, or "couldn't read {path} ({error})".
std::expected<std::string, std::string> file_sha256_hex(const std::filesystem::path& path);
bool file_matches_sha256(const std::filesystem::path& path, const std::string& expected);

}  // namespace quodra::update
