// The portable update: the downloaded ZIP archive unpacked and held against its limits,
// unsafe paths, links, special files and duplicate names, then copied over the install
// folder with a backup of every replaced file and a rollback on failure.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quodra::update {

/// One new program file: its path below the unpacked folder as the archive names it, and
/// below the install folder (without the archive's payload root folder, when it has one).
struct PayloadFile {
  std::filesystem::path archive_path;
  std::filesystem::path install_path;
};
using PayloadPlan = std::vector<PayloadFile>;

/// The caller's check of one file (full path in); an error text stops the update.
using FileCheck = std::function<std::expected<void, std::string>(const std::filesystem::path&)>;

inline constexpr std::size_t kMaxArchiveEntries = 10000;
inline constexpr std::uint64_t kMaxUnpackedBytes = 4294967296ull;

/// Unpacks the archive into `unpacked` (made here) and checks every entry before the next
/// is written; the new program file must lie at the payload root.
std::expected<PayloadPlan, std::string> unpack_portable_archive(const std::filesystem::path& archive,
                                                                const std::filesystem::path& unpacked,
                                                                const std::string& program_file_name,
                                                                const FileCheck& check);

/// Replaces the install folder's files with the archive's. Works in `staging` (its
/// "unpacked" and "backup" folders), removed at the end; refuses to start while a backup
/// of an earlier failed update is still there. On failure the old files are put back, or,
/// when even that fails, moved to a recovery folder that the message names.
std::expected<void, std::string> apply_portable_update(const std::filesystem::path& archive,
                                                       const std::filesystem::path& staging,
                                                       const std::filesystem::path& install_folder,
                                                       const std::string& program_file_name, const FileCheck& check);

}  // namespace quodra::update
