// Folders the program makes for itself (its state, log, crash reports, settings and
// autosaves) are private to the user, and so is every missing folder above them that
// it has to make on the way.
#pragma once

#include <filesystem>
#include <system_error>

namespace quodra::base {

/// Makes the folder and the missing folders above it, each with mode 0700 (less the
/// umask); folders that exist are left as they are. Fails when a part cannot be made or
/// is not a folder.
std::error_code make_private_folders(const std::filesystem::path& folder);

}  // namespace quodra::base
