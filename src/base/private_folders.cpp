/*
 * Creates a path one component at a time from the top, stopping at the first that fails.
 */
#include "base/private_folders.h"

#include <sys/stat.h>

#include <cerrno>

namespace quodra::base {

std::error_code make_private_folders(const std::filesystem::path& folder) {
  std::filesystem::path partial;
  for (const std::filesystem::path& part : folder) {
    partial /= part;
    if (::mkdir(partial.c_str(), 0700) == 0) continue;
    // Saved at once, since stat may overwrite errno.
    const int err = errno;
    struct stat st{};
    // An existing folder also makes mkdir fail; stat follows links, so a link to a folder passes.
    if (::stat(partial.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) continue;
      return std::make_error_code(std::errc::not_a_directory);
    }
    return std::error_code(err, std::generic_category());
  }
  return {};
}

}  // namespace quodra::base
