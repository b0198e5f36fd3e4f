// Portable archive unpacking (libzip) and the installation with backup and rollback.
#include "update/portable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <set>
#include <tuple>

#include "base/ascii.h"
#include "text/unicode.h"

namespace quodra::update {
namespace fs = std::filesystem;
namespace {

constexpr const char* kUnsafePath = "The portable ZIP contains an unsafe path.";
constexpr const char* kUnsafeLink = "The portable ZIP contains an unsafe path or link.";

std::string sys_error(int err) { return std::strerror(err); }

// The entry's name as a relative path that cannot climb above the archive's top, or none.
std::optional<std::vector<std::string>> enclosed_components(std::string_view name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\') return std::nullopt;
  if (name.size() >= 2 && name[1] == ':' && base::ascii_lower(name[0]) >= 'a' && base::ascii_lower(name[0]) <= 'z')
    return std::nullopt;
  std::vector<std::string> parts;
  int depth = 0;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t slash = name.find('/', start);
    std::string_view c = name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (c == "..") {
      if (--depth < 0) return std::nullopt;
    } else if (!c.empty() && c != ".") {
      ++depth;
    }
    // A "." at the front stays as a part of its own, which the plain-name test refuses;
    // "." parts further in are dropped as path splitting does.
    if (!c.empty() && (c != "." || start == 0)) parts.emplace_back(c);
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return parts;
}

// A Unix symbolic link: file type 0xA000 in the upper half of the external attributes of an
// entry not made on MS-DOS. Every other entry is unpacked as a plain file or folder.
bool is_symbolic_link(zip_t* za, zip_uint64_t i) {
  zip_uint8_t opsys = 0;
  zip_uint32_t attr = 0;
  if (zip_file_get_external_attributes(za, i, 0, &opsys, &attr) != 0) return false;
  if (opsys == ZIP_OPSYS_DOS || attr == 0) return false;
  return ((attr >> 16) & 0xF000) == 0xA000;
}

// Executable files stay executable; nothing else of the archive's modes is kept, so an
// archive cannot plant set-id or world-writable files.
mode_t file_mode(zip_t* za, zip_uint64_t i) {
  zip_uint8_t opsys = 0;
  zip_uint32_t attr = 0;
  if (zip_file_get_external_attributes(za, i, 0, &opsys, &attr) == 0 && opsys == ZIP_OPSYS_UNIX &&
      ((attr >> 16) & 0111))
    return 0755;
  return 0644;
}

struct Archive {
  zip_t* za = nullptr;
  ~Archive() {
    if (za) zip_discard(za);
  }
};

std::string zip_error_text(zip_t* za) { return zip_error_strerror(zip_get_error(za)); }

std::expected<void, std::string> copy_entry(zip_t* za, zip_uint64_t i, zip_uint64_t declared, const fs::path& dest,
                                            mode_t mode) {
  zip_file_t* zf = zip_fopen_index(za, i, 0);
  if (!zf) return std::unexpected(zip_error_text(za));
  int fd = ::open(dest.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) {
    const int err = errno;
    zip_fclose(zf);
    return std::unexpected(sys_error(err));
  }
  std::vector<char> buf(262144);
  zip_uint64_t copied = 0;
  std::optional<std::string> failure;
  // At most the declared size and one byte: enough to tell a lying entry, never more.
  while (copied <= declared) {
    const zip_uint64_t want = std::min<zip_uint64_t>(buf.size(), declared + 1 - copied);
    zip_int64_t k = zip_fread(zf, buf.data(), want);
    if (k < 0) {
      failure = zip_error_strerror(zip_file_get_error(zf));
      break;
    }
    if (k == 0) break;
    for (zip_int64_t done = 0; done < k;) {
      ssize_t w = ::write(fd, buf.data() + done, std::size_t(k - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        failure = sys_error(errno);
        break;
      }
      done += w;
    }
    if (failure) break;
    copied += zip_uint64_t(k);
  }
  zip_fclose(zf);
  if (::close(fd) != 0 && !failure) failure = sys_error(errno);
  if (failure) return std::unexpected(*failure);
  if (copied != declared) return std::unexpected(std::string("The portable ZIP has an unexpected unpacked size."));
  return {};
}

std::expected<void, std::string> make_folders(const fs::path& p) {
  std::error_code ec;
  fs::create_directories(p, ec);
  if (ec) return std::unexpected(ec.message());
  return {};
}

// Bytes of a file read through one window, large enough for a directory header with its
// longest name and for the end of the file where the end record may lie.
class FileWindow {
 public:
  static constexpr std::size_t kSize = 1 << 17;
  FileWindow(int fd, std::uint64_t size) : fd_(fd), size_(size) {}

  /// The bytes [pos, pos + n), n at most kSize; none past the end of the file or on a read error.
  std::optional<std::string_view> at(std::uint64_t pos, std::size_t n) {
    if (pos > size_ || n > size_ - pos) return std::nullopt;
    if (pos < start_ || pos + n > start_ + buf_.size()) {
      buf_.resize(std::size_t(std::min<std::uint64_t>(kSize, size_ - pos)));
      start_ = pos;
      for (std::size_t got = 0; got < buf_.size();) {
        ssize_t k = ::pread(fd_, buf_.data() + got, buf_.size() - got, off_t(pos + got));
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) {
          buf_.clear();
          return std::nullopt;
        }
        got += std::size_t(k);
      }
    }
    return std::string_view(buf_.data() + (pos - start_), n);
  }

 private:
  int fd_;
  std::uint64_t size_;
  std::uint64_t start_ = 0;
  std::vector<char> buf_;
};

std::uint64_t little_endian(std::string_view b, std::size_t at, int bytes) {
  std::uint64_t v = 0;
  for (int k = bytes - 1; k >= 0; --k) v = v << 8 | std::uint8_t(b[at + std::size_t(k)]);
  return v;
}

// libzip hands over a NUL inside a stored entry name as a blank, so the names it gives can
// no longer show one; the central directory's own bytes are read for it here. Local header
// names play no part: libzip takes every name from the central directory, and drops a
// Unicode path field that holds a NUL for the stored name. Where the end of the file holds
// more than one end record, each one describing as many entries as libzip found is walked,
// so the directory libzip chose is among them. A directory that cannot be walked within the
// file is not the one libzip read.
std::expected<bool, std::string> stored_name_holds_nul(const fs::path& archive, std::uint64_t entries) {
  const int fd = ::open(archive.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(sys_error(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat sb;
  if (::fstat(fd, &sb) != 0) return std::unexpected(sys_error(errno));
  const std::uint64_t size = std::uint64_t(sb.st_size);
  FileWindow file(fd, size);

  // The end record (22 bytes) with a comment of up to 65535 bytes, and a zip64 locator before it.
  const std::uint64_t tail_start = size - std::min<std::uint64_t>(size, 22 + 0xFFFF + 20);
  const auto tail_view = file.at(tail_start, std::size_t(size - tail_start));
  if (!tail_view) return false;
  const std::string tail(*tail_view);
  std::set<std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>> directories;  // offset, size, entries
  for (std::size_t p = tail.find("PK\x05\x06"); p != std::string::npos && p + 22 <= tail.size();
       p = tail.find("PK\x05\x06", p + 1)) {
    directories.emplace(little_endian(tail, p + 16, 4), little_endian(tail, p + 12, 4), little_endian(tail, p + 10, 2));
    const std::uint64_t end_record = tail_start + p;
    if (end_record < 20) continue;
    const auto locator = file.at(end_record - 20, 20);
    if (!locator || !locator->starts_with("PK\x06\x07")) continue;
    const auto end64 = file.at(little_endian(*locator, 8, 8), 56);
    if (!end64 || !end64->starts_with("PK\x06\x06")) continue;
    directories.emplace(little_endian(*end64, 48, 8), little_endian(*end64, 40, 8), little_endian(*end64, 32, 8));
  }

  for (const auto& [offset, length, count] : directories) {
    if (count != entries || length > size || offset > size - length) continue;
    const std::uint64_t end = offset + length;
    std::uint64_t pos = offset;
    bool nul = false;
    std::uint64_t i = 0;
    for (; i < count; ++i) {
      const auto header = pos + 46 <= end ? file.at(pos, 46) : std::nullopt;
      if (!header || !header->starts_with("PK\x01\x02")) break;
      const std::uint64_t name_length = little_endian(*header, 28, 2);
      const std::uint64_t rest = name_length + little_endian(*header, 30, 2) + little_endian(*header, 32, 2);
      const auto name = pos + 46 + name_length <= end ? file.at(pos + 46, std::size_t(name_length)) : std::nullopt;
      if (!name) break;
      nul = nul || name->find('\0') != std::string_view::npos;
      pos += 46 + rest;
    }
    if (i == count && nul) return true;
  }
  return false;
}

}  // namespace

std::expected<PayloadPlan, std::string> unpack_portable_archive(const fs::path& archive, const fs::path& unpacked,
                                                                const std::string& program_file_name,
                                                                const FileCheck& check) {
  if (auto made = make_folders(unpacked); !made) return std::unexpected(made.error());
  if (int fd = ::open(archive.c_str(), O_RDONLY | O_CLOEXEC); fd < 0) return std::unexpected(sys_error(errno));
  else ::close(fd);
  int err = 0;
  Archive a;
  a.za = zip_open(archive.c_str(), ZIP_RDONLY, &err);
  if (!a.za) {
    zip_error_t ze;
    zip_error_init_with_code(&ze, err);
    std::string text = zip_error_strerror(&ze);
    zip_error_fini(&ze);
    return std::unexpected("couldn't read the portable ZIP (" + text + ")");
  }
  const zip_int64_t count = zip_get_num_entries(a.za, 0);
  if (count < 0) return std::unexpected("couldn't read the portable ZIP (" + zip_error_text(a.za) + ")");
  if (zip_uint64_t(count) > kMaxArchiveEntries) return std::unexpected(std::string("The portable ZIP contains too many files."));
  if (auto nul = stored_name_holds_nul(archive, zip_uint64_t(count)); !nul)
    return std::unexpected(nul.error());
  else if (*nul)
    return std::unexpected(std::string(kUnsafePath));

  std::uint64_t total = 0;
  std::set<std::string> seen;
  std::vector<std::vector<std::string>> files;
  for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(a.za, i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE))
      return std::unexpected(zip_error_text(a.za));
    const std::string_view name = st.name;
    auto parts = enclosed_components(name);
    if (!parts) return std::unexpected(std::string(kUnsafePath));
    for (const std::string& c : *parts)
      if (c == "." || c == "..") return std::unexpected(std::string(kUnsafeLink));
    if (name.find_first_of("\\:") != std::string_view::npos) return std::unexpected(std::string(kUnsafeLink));
    if (is_symbolic_link(a.za, i)) return std::unexpected(std::string(kUnsafeLink));
    fs::path rel;
    for (const std::string& c : *parts) rel /= c;
    if (!seen.insert(text::unicode_lower(rel.string())).second)
      return std::unexpected(std::string("The portable ZIP contains duplicate paths."));
    const fs::path dest = unpacked / rel;
    if (name.ends_with('/')) {
      if (auto made = make_folders(dest); !made) return std::unexpected(made.error());
      continue;
    }
    if (parts->empty()) return std::unexpected(std::string(kUnsafePath));
    if (st.size > kMaxUnpackedBytes || total > kMaxUnpackedBytes - st.size)
      return std::unexpected(std::string("The portable ZIP is too large."));
    total += st.size;
    if (auto made = make_folders(dest.parent_path()); !made) return std::unexpected(made.error());
    if (auto copied = copy_entry(a.za, i, st.size, dest, file_mode(a.za, i)); !copied)
      return std::unexpected(copied.error());
    files.push_back(std::move(*parts));
  }

  std::optional<std::string> root;
  if (!files.empty()) {
    root = files.front().front();
    for (const auto& f : files)
      if (f.size() < 2 || f.front() != *root) {
        root.reset();
        break;
      }
  }
  PayloadPlan plan;
  bool has_program = false;
  for (const auto& f : files) {
    PayloadFile p;
    for (const std::string& c : f) p.archive_path /= c;
    for (std::size_t k = root ? 1 : 0; k < f.size(); ++k) p.install_path /= f[k];
    if (p.install_path == fs::path(program_file_name)) has_program = true;
    plan.push_back(std::move(p));
  }
  if (!has_program) return std::unexpected("the update doesn't contain " + program_file_name);
  if (check)
    for (const PayloadFile& p : plan)
      if (auto ok = check(unpacked / p.archive_path); !ok) return std::unexpected(ok.error());
  return plan;
}

std::expected<void, std::string> apply_portable_update(const fs::path& archive, const fs::path& staging,
                                                       const fs::path& install_folder,
                                                       const std::string& program_file_name, const FileCheck& check) {
  const fs::path unpacked = staging / "unpacked";
  const fs::path backup = staging / "backup";
  std::error_code ec;
  if (fs::symlink_status(backup, ec).type() != fs::file_type::not_found && !ec)
    return std::unexpected("the previous files of a failed update are in " + backup.string() +
                           "; move them out of the way first");
  fs::remove_all(staging, ec);

  auto finish = [&](std::expected<void, std::string> result) {
    fs::remove_all(staging, ec);
    return result;
  };
  auto plan = unpack_portable_archive(archive, unpacked, program_file_name, check);
  if (!plan) return finish(std::unexpected(plan.error()));

  std::vector<fs::path> kept;   // install paths backed up
  std::vector<fs::path> added;  // targets that did not exist before
  auto roll_back = [&](const std::string& cause) -> std::expected<void, std::string> {
    for (const fs::path& p : added) fs::remove(p, ec);
    for (const fs::path& rel : kept) {
      std::error_code copy_ec;
      fs::copy_file(backup / rel, install_folder / rel, fs::copy_options::overwrite_existing, copy_ec);
      if (!copy_ec) continue;
      const auto stamp = std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::system_clock::now().time_since_epoch()).count();
      const fs::path recovery = staging.string() + "-recovery-" + std::to_string(stamp < 0 ? 0 : stamp);
      std::error_code move_ec;
      fs::rename(backup, recovery, move_ec);
      const std::string text = cause + "; couldn't put back " + (install_folder / rel).string() + " (" +
                               copy_ec.message() + "). The previous files are in " +
                               (move_ec ? backup : recovery).string();
      if (move_ec) return std::unexpected(text);  // the backup must stay where it is
      return finish(std::unexpected(text));
    }
    return finish(std::unexpected(cause));
  };

  for (const PayloadFile& p : *plan) {
    const fs::path target = install_folder / p.install_path;
    if (auto made = make_folders(target.parent_path()); !made) return roll_back(made.error());
    if (fs::is_regular_file(target, ec)) {
      const fs::path saved = backup / p.install_path;
      if (!saved.has_parent_path()) return roll_back("no backup folder");
      if (auto made = make_folders(saved.parent_path()); !made) return roll_back(made.error());
      std::error_code copy_ec;
      fs::copy_file(target, saved, fs::copy_options::overwrite_existing, copy_ec);
      if (copy_ec) return roll_back(copy_ec.message());
      kept.push_back(p.install_path);
    } else if (fs::symlink_status(target, ec).type() == fs::file_type::not_found) {
      added.push_back(target);  // a folder in the way is not ours to remove
    }
    std::error_code copy_ec;
    fs::copy_file(unpacked / p.archive_path, target, fs::copy_options::overwrite_existing, copy_ec);
    if (copy_ec) return roll_back("couldn't replace " + target.string() + " (" + copy_ec.message() + ")");
  }
  if (check)
    for (const PayloadFile& p : *plan)
      if (auto ok = check(install_folder / p.install_path); !ok) return roll_back(ok.error());
  return finish({});
}

}  // namespace quodra::update
