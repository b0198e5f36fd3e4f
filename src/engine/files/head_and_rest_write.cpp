#include "engine/files/head_and_rest_write.h"

#include <cerrno>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/files/atomic_write.h"
#include "engine/files/file_errors.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

std::expected<void, FileError> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(errno_error(errno));
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

// One flush to the disk at the end: a sync per block would make large copies crawl.
std::expected<void, FileError> copy_rest(int source, int target) {
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(source, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(errno_error(errno));
    if (n == 0) break;
    if (auto w = write_all(target, std::string_view(buffer, static_cast<std::size_t>(n))); !w) return w;
  }
  if (::fsync(target) != 0) return std::unexpected(errno_error(errno));
  return {};
}

}  // namespace

std::expected<void, FileError> copy_file_atomic(const std::filesystem::path& path, std::string_view head,
                                                             int source) {
  if (assistant_file_flag()) return std::unexpected(assistant_refusal());
  auto place = reach_write_place(path);
  if (!place) return std::unexpected(place.error());
  if (auto refused = check_replaceable(*place); !refused) return refused;
  remove_stale_temp_files(place->folder_path);
  auto temp = create_replacement_file(*place);
  if (!temp) return std::unexpected(temp.error());
  auto discard = [&](FileError error) -> std::expected<void, FileError> {
    discard_replacement(*temp);
    return std::unexpected(std::move(error));
  };
  // The copy is open to no one the file it copies is closed to: a private drawing's
  // backup stays private. The owner keeps writing it, so the next copy can replace it.
  struct stat src{}, made{};
  if (::fstat(source, &src) == 0 && ::fstat(temp->fd.get(), &made) == 0) {
    const mode_t others = made.st_mode & 0077 & src.st_mode;
    if (::fchmod(temp->fd.get(), (made.st_mode & 07700) | others) != 0) return discard(errno_error(errno));
  }
  if (auto w = write_all(temp->fd.get(), head); !w) return discard(w.error());
  if (auto r = copy_rest(source, temp->fd.get()); !r) return discard(r.error());
  if (auto placed = put_replacement_in_place(*temp, *place); !placed) return placed;
  sync_folder(*place);
  return {};
}

}  // namespace quodra::engine
