// Files of LISP code that run as this user without being asked each time: the start-up
// files and the kept routines. Whoever can write such a file, or a folder above it, can
// run code as this user, so only files that this user (or root) alone can change run.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace quodra::engine {

/// The file's bytes (at most `limit`), read from what was checked: the file and every
/// folder above it belong to this user or to root, and none may be written by anyone
/// else; a root-owned folder with the sticky bit (such as /tmp) is allowed, as others
/// cannot replace what is in it. None: missing or unreadable, which is no fault. The
/// error says which file or folder was refused and why.
std::expected<std::optional<std::string>, std::string> read_own_code_file(const std::filesystem::path& path,
                                                                          std::uint64_t limit);

}  // namespace quodra::engine
