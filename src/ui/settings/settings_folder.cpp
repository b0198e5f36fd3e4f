// The settings folder, its private files and the interface language reader.
#include "ui/settings/settings_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "base/private_folders.h"
#include "engine/files/atomic_write.h"
#include "engine/files/settings_folder.h"
#include "ui/settings/json_read.h"

namespace quodra::ui {

namespace fs = std::filesystem;
namespace jr = json_read;

namespace {

std::string system_error(const fs::path& path, int err) { return fmt::format("{}: {}", path.string(), std::strerror(err)); }

}  // namespace

std::optional<fs::path> settings_folder() { return engine::default_settings_folder(); }

std::expected<void, std::string> ensure_private_folder(const fs::path& folder) {
  if (std::error_code ec = base::make_private_folders(folder)) return std::unexpected(system_error(folder, ec.value()));
  return {};
}

std::expected<void, std::string> write_private_file(const fs::path& path, std::string_view text) {
  // A bare file name has no parent, so the current folder is used. The temporary file is made in
  // the target's own folder because rename cannot cross file systems.
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  if (auto made = ensure_private_folder(folder); !made) return made;
  auto fail = [&](const engine::FileError& e) { return std::unexpected(fmt::format("{}: {}", path.string(), e.message)); };
  auto temp = engine::create_unique_temp_file(folder);
  if (!temp) return fail(temp.error());
  // Takes the error number as an argument, so errno is read before closing and unlinking can
  // change it.
  auto discard = [&](int err) -> std::expected<void, std::string> {
    temp->fd.reset();
    ::unlink(temp->path.c_str());
    return std::unexpected(system_error(path, err));
  };
  // The mode is set before the first byte is written, and fchmod is not narrowed by the umask.
  if (::fchmod(temp->fd.get(), 0600) != 0) return discard(errno);
  // The bytes are synced before the rename, so that after a crash the name does not point to a
  // half-written file.
  if (auto written = engine::write_all_and_sync(temp->fd.get(), text); !written) {
    temp->fd.reset();
    ::unlink(temp->path.c_str());
    return fail(written.error());
  }
  // Closing can still report a write error, so it is checked. release() gives up ownership first;
  // otherwise discard would close the same descriptor again.
  if (::close(temp->fd.release()) != 0) return discard(errno);
  if (::rename(temp->path.c_str(), path.c_str()) != 0) return discard(errno);
  engine::sync_folder(folder);
  return {};
}

std::expected<std::optional<std::string>, std::string> read_settings_file(const fs::path& path, std::size_t limit) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return std::optional<std::string>();
    return std::unexpected(system_error(path, errno));
  }
  engine::UniqueFd owned(fd);
  std::string bytes;
  char buffer[16384];
  while (bytes.size() <= limit) {
    // Asks for one byte past the limit at most: with a limit of 10, a 25-byte file gives 11 bytes
    // and the caller sees that it is too long. The loop condition keeps this count above zero.
    const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, limit + 1 - bytes.size()));
    if (n < 0) {
      // A signal interrupted the call before anything was read, so it is simply repeated.
      if (errno == EINTR) continue;
      return std::unexpected(system_error(path, errno));
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return std::optional<std::string>(std::move(bytes));
}

std::expected<InterfaceLanguage, std::string> preference_from_json(const nlohmann::json& v) {
  auto i = jr::read_unit_enum(v, language_codes());
  if (!i) return std::unexpected(i.error());
  // The index is the enum value, so InterfaceLanguage must keep the order of language_codes(),
  // with "auto" first.
  return static_cast<InterfaceLanguage>(*i);
}

}  // namespace quodra::ui
