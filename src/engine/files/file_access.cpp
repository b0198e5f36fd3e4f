// File kinds by extension, absolute prompt paths and limited whole-file reads.
#include "engine/files/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/ascii.h"
#include "base/utf8.h"
#include "dxf/file_bytes.h"
#include "base/huge_pages.h"
#include "engine/files/file_errors.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace fs = std::filesystem;

std::optional<std::string> path_extension(const fs::path& path) {
  std::string name = path.filename().string();
  if (name.empty() || name == "..") return std::nullopt;
  std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  return name.substr(dot + 1);
}

std::string lower_extension(const fs::path& path) {
  auto ext = path_extension(path);
  return ext ? base::ascii_to_lower(base::utf8_lossy(*ext)) : std::string();
}

std::string join_path(const std::filesystem::path& base, std::string_view component) {
  return base.empty() ? std::string(component) : (base / component).string();
}

FileKind file_kind_from_extension(const fs::path& path) {
  std::string ext = lower_extension(path);
  if (ext.empty() || ext == "dxf") return FileKind::Dxf;
  if (ext == "dwg") return FileKind::Dwg;
  if (ext == "dwt") return FileKind::Dwt;
  if (ext == "svg") return FileKind::Svg;
  if (ext == "svgz") return FileKind::Svgz;
  if (ext == "png") return FileKind::Png;
  if (ext == "pdf") return FileKind::Pdf;
  return FileKind::Other;
}

fs::path absolute_path(const Session& session, fs::path path) {
  // An empty name stays empty: joined to the drawing's folder it would name the folder.
  if (path.empty() || path.is_absolute()) return path;
  std::error_code ec;
  if (const DocumentSlot* doc = session.current_document(); doc && doc->path && !doc->path->empty()) {
    fs::path file = fs::absolute(fs::path(*doc->path), ec);
    if (!ec && file.has_parent_path()) return file.parent_path() / path;
  }
  fs::path out = fs::absolute(path, ec);
  return ec ? path : out;
}

std::expected<std::string, FileError> read_file_unless_assistant(const fs::path& path, std::uint64_t limit) {
  if (assistant_file_flag()) return std::unexpected(assistant_refusal());
  if (auto refused = refuse_control_characters(path); !refused) return std::unexpected(refused.error());
  // A link is followed: what counts is the file it leads to, checked below once open.
  // O_NONBLOCK: opening a FIFO with no writer would otherwise wait for one forever; it
  // is refused below like any other file that is not regular. O_NOCTTY: a terminal
  // named here never becomes the program's own.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::unexpected(errno_error(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st{};
  if (::fstat(fd, &st) != 0) return std::unexpected(errno_error(errno));
  if (!S_ISREG(st.st_mode)) return std::unexpected(own_error(std::errc::invalid_argument, "not a regular file"));
  std::string bytes;
  // The size is only a hint for the first allocation, and never beyond the limit; the
  // byte past it lets the read that finds the end need no second allocation.
  std::uint64_t hint = std::min<std::uint64_t>(static_cast<std::uint64_t>(st.st_size), limit);
  bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(hint, 1u << 30)) + 1);
  // The first write to each fresh page costs more than copying the file: huge pages
  // make those faults few.
  base::advise_huge_pages(bytes.data(), bytes.capacity());
  std::uint64_t wanted = limit == ~0ull ? ~0ull : limit + 1;
  // The size found at open is read at once, a large file on a few threads; the reads
  // below then take what the file grew by since, and the byte past the limit.
  if (const auto first = static_cast<std::size_t>(std::min<std::uint64_t>(hint, 1u << 30)); first > 0) {
    std::expected<std::size_t, int> got = 0;
    bytes.resize_and_overwrite(first, [&](char* p, std::size_t) {
      got = dxf::pread_in_slices(fd, p, first);
      return got ? *got : 0;
    });
    if (!got) return std::unexpected(errno_error(got.error()));
    if (::lseek(fd, off_t(bytes.size()), SEEK_SET) < 0) return std::unexpected(errno_error(errno));
  }
  constexpr std::size_t kGrowth = std::size_t(1) << 20;  // a file that grew since fstat
  while (bytes.size() < wanted) {
    const std::size_t have = bytes.size();
    const std::size_t room = bytes.capacity() > have ? bytes.capacity() - have : kGrowth;
    const std::size_t ask = static_cast<std::size_t>(std::min<std::uint64_t>(room, wanted - have));
    ssize_t n = 0;
    int err = 0;
    // Read straight into the string's own buffer: no zero fill, no copy.
    bytes.resize_and_overwrite(have + ask, [&](char* p, std::size_t) {
      n = ::read(fd, p + have, ask);
      err = errno;
      return have + static_cast<std::size_t>(std::max<ssize_t>(n, 0));
    });
    if (n < 0) {
      if (err == EINTR) continue;
      return std::unexpected(errno_error(err));
    }
    if (n == 0) break;
  }
  if (bytes.size() > limit)
    return std::unexpected(own_error(std::errc::illegal_byte_sequence,
                                     "file is larger than the " + std::to_string(limit) + "-byte limit"));
  return bytes;
}

std::optional<std::string> read_text_file_lossy(fs::path path) {
  auto bytes = read_file_unless_assistant(path, kTextFileLimit);
  if (!bytes) return std::nullopt;
  return base::utf8_lossy(*bytes);
}

}  // namespace quodra::engine
