// Writing a file from bytes already read and the rest of an open file, whole or not at
// all, for file commands that look at a file's start before they copy it.
#pragma once

#include <expected>
#include <filesystem>
#include <string_view>

#include "engine/files/guarded_files.h"

namespace quodra::engine {

/// Writes `head`, then everything still readable from the descriptor `source`, to a
/// temporary file beside `path`, flushes it and renames it over `path`. Refused while
/// an assistant turn runs; on any failure the temporary file is removed and the target
/// is left as it was.
std::expected<void, FileError> copy_file_atomic(const std::filesystem::path& path, std::string_view head, int source);

}  // namespace quodra::engine
