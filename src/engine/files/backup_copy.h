// Backup copies of a drawing file about to be replaced: the backup's name, the tests
// that tell a whole drawing from a cut or foreign file, and the copy itself.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

#include "engine/files/guarded_files.h"

namespace quodra::engine {

/// PLAN.DWG → PLAN.BAK (the letter case of the extension kept); any other path gets
/// ".bak" appended (plan.dxf → plan.dxf.bak).
std::filesystem::path backup_path_for(const std::filesystem::path& path);

/// The first (at most 4096) and last (at most 256) bytes of a file and its size.
struct FileEnds {
  std::string first;
  std::string last;
  std::uint64_t size = 0;
};
/// Reads the ends of an open file, leaving its position right after the first bytes.
std::expected<FileEnds, FileError> read_file_ends(int fd);

/// A DWG header, the binary DXF sentinel, or a first pair (0, SECTION).
bool looks_like_drawing_start(std::string_view first);
/// As complete as its kind can tell: DWG section ends within the file, a binary DXF
/// ending in "EOF\0", a text DXF whose last lines are "0" and "EOF".
bool drawing_file_is_whole(const FileEnds& ends);

/// The failure of the backup step: the explanation is judged on `backup`.
struct BackupFailure {
  std::filesystem::path backup;
  FileError error;
};
/// Copies an existing drawing file to its backup before it is replaced: nothing for a
/// missing file, a folder or a link; a file that does not look whole never replaces an
/// existing backup (a warning is logged). The copy is atomic.
std::expected<void, BackupFailure> back_up_before_save(const std::filesystem::path& path);
/// Whether a save over the path would write a backup now; copies nothing.
bool save_would_write_backup(const std::filesystem::path& path);

}  // namespace quodra::engine
