// The backup step of a save: judge the old file by its ends, then copy it atomically.
#include "engine/files/backup_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "base/ascii.h"
#include "base/utf8.h"
#include "engine/files/atomic_write.h"
#include "engine/files/file_access.h"
#include "engine/files/file_errors.h"
#include "engine/files/head_and_rest_write.h"
#include "engine/log/engine_log.h"
#include "engine/session/session.h"
#include "engine/sysvars/sysvar_tables.h"

namespace quodra::engine {

namespace fs = std::filesystem;

namespace {

// Copies the file about to be replaced to its backup, unless that would overwrite a good backup
// with a damaged file. back_up_before_save opens the old file, reads its first and last bytes,
// lets decide judge them, and hands the same descriptor to the atomic copy. The judgement rests on
// the ends and the size alone; the middle is not checked. save_would_write_backup runs the same
// tests without copying, so the two must stay in step.
constexpr std::string_view kSentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};

// "AC" and four digits, as in "AC1032".
bool is_dwg_start(std::string_view first) {
  if (first.size() < 6 || !first.starts_with("AC")) return false;
  return std::all_of(first.begin() + 2, first.begin() + 6, [](char c) { return c >= '0' && c <= '9'; });
}

// Little-endian: the bytes 01 02 00 00 give 513. There is no bounds check, so the caller makes
// sure four bytes exist at `at`.
std::uint32_t le32(std::string_view s, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(s[at + static_cast<std::size_t>(i)]);
  return v;
}
std::uint64_t le64(std::string_view s, std::size_t at) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(s[at + static_cast<std::size_t>(i)]);
  return v;
}

// Trimmed, non-empty lines as views into `text`, which must outlive them. A last line without a
// line break counts too.
std::vector<std::string_view> nonblank_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = base::trim_ascii(text.substr(start, end - start));
    if (!line.empty()) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

bool dwg_is_whole(const FileEnds& ends) {
  const std::string_view first = ends.first;
  // 256 bytes cover every fixed read below: the sixteenth section record ends at byte 169, the
  // scrambled header at 236.
  if (first.size() < 256) return false;
  const std::string_view version = first.substr(0, 6);
  if (version == "AC1012" || version == "AC1014" || version == "AC1015") {
    const std::uint32_t records = le32(first, 21);
    if (records < 1 || records > 16) return false;
    std::uint64_t end = 0;
    for (std::uint32_t i = 0; i < records; ++i) {
      // Records are 9 bytes each from offset 25: a number, then address and size. Address 1000
      // with size 200 needs a file of 1200 bytes, so one of 1100 is cut. The sum is 64-bit so that
      // two large values can't wrap.
      const std::size_t at = 25 + 9 * i;
      end = std::max<std::uint64_t>(end, std::uint64_t(le32(first, at + 1)) + le32(first, at + 5));
    }
    return ends.size >= end;
  }
  if (version == "AC1018" || version == "AC1024" || version == "AC1027" || version == "AC1032") {
    // The 2004-format file header is scrambled with a fixed pseudo-random sequence.
    char header[108];
    std::uint32_t seed = 1;
    for (std::size_t i = 0; i < 108; ++i) {
      // Each step of the generator gives one mask byte from bits 16 to 23. The first seed is
      // 214013 + 2531011 = 2745024, so the first byte is XORed with 0x29.
      seed = seed * 0x343FDu + 0x269EC3u;
      header[i] = static_cast<char>(static_cast<std::uint8_t>(first[128 + i]) ^ static_cast<std::uint8_t>(seed >> 16));
    }
    const std::string_view block(header, 108);
    if (block.substr(0, 12) != std::string_view("AcFssFcAJMB\0", 12)) return false;
    const std::uint64_t address = le64(block, 52);
    // The upper bound keeps address + 108 from wrapping round to a small number that would pass
    // the size test.
    if (address < 256 || address > ~0ull - 108) return false;
    return ends.size >= address + 108;
  }
  // Other versions have no test here and count as whole.
  return true;
}

}  // namespace

fs::path backup_path_for(const fs::path& path) {
  const std::string name = path.filename().string();
  const std::size_t dot = name.rfind('.');
  if (name != ".." && dot != std::string::npos && dot != 0) {
    const std::string ext = name.substr(dot + 1);
    if (ext.size() == 3 && base::ascii_iequal(ext, "dwg")) {
      std::string bak = "bak";
      // Case is carried over letter by letter: "Dwg" becomes "Bak". A file named just ".dwg" has
      // its dot at 0 and gets ".bak" appended instead.
      for (std::size_t i = 0; i < 3; ++i)
        if (ext[i] >= 'A' && ext[i] <= 'Z') bak[i] = static_cast<char>(bak[i] - 'a' + 'A');
      fs::path out = path;
      out.replace_extension(bak);
      return out;
    }
  }
  fs::path out = path;
  out += ".bak";
  return out;
}

std::expected<FileEnds, FileError> read_file_ends(int fd) {
  FileEnds ends;
  auto read_at = [&](off_t offset, std::size_t count, std::string& out) -> std::expected<void, FileError> {
    out.resize(count);
    std::size_t done = 0;
    while (done < count) {
      // pread may return fewer bytes than asked, hence the loop; 0 means the end of the file, and
      // the buffer is then cut to what was read.
      ssize_t n = ::pread(fd, out.data() + done, count - done, offset + static_cast<off_t>(done));
      if (n < 0) {
        if (errno == EINTR) continue;
        return std::unexpected(errno_error(errno));
      }
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    out.resize(done);
    return {};
  };
  if (auto r = read_at(0, 4096, ends.first); !r) return std::unexpected(r.error());
  struct stat st{};
  if (::fstat(fd, &st) != 0) return std::unexpected(errno_error(errno));
  ends.size = static_cast<std::uint64_t>(st.st_size);
  // In a file of 256 bytes or less, `last` is the whole file and overlaps `first`; at 1000 bytes
  // it starts at 744.
  const std::uint64_t from = ends.size > 256 ? ends.size - 256 : 0;
  if (auto r = read_at(static_cast<off_t>(from), 256, ends.last); !r) return std::unexpected(r.error());
  // pread doesn't move the file position, so it is set here: the copy writes `first` from memory
  // and goes on reading from the descriptor.
  if (::lseek(fd, static_cast<off_t>(ends.first.size()), SEEK_SET) < 0) return std::unexpected(errno_error(errno));
  return ends;
}

bool looks_like_drawing_start(std::string_view first) {
  if (is_dwg_start(first)) return true;
  // The constant is built with an explicit length of 22, so its closing NUL is part of the match.
  if (first.starts_with(kSentinel)) return true;
  const std::string text = base::utf8_lossy(first.substr(0, 4096));
  const auto lines = nonblank_lines(text);
  // Lines are taken in pairs of group code and value. Comment pairs (999) are skipped, and the
  // first other pair decides: 999, "note", 0, SECTION is a drawing.
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    if (lines[i] == "999") continue;
    return lines[i] == "0" && base::ascii_iequal(lines[i + 1], "SECTION");
  }
  return false;
}

bool drawing_file_is_whole(const FileEnds& ends) {
  if (is_dwg_start(ends.first)) return dwg_is_whole(ends);
  if (std::string_view(ends.first).starts_with(kSentinel))
    return ends.last.size() >= 4 && std::string_view(ends.last).ends_with(std::string_view("EOF\0", 4));
  const std::string text = base::utf8_lossy(ends.last);
  const auto lines = nonblank_lines(text);
  if (lines.size() < 2) return false;
  return base::ascii_iequal(lines.back(), "EOF") && lines[lines.size() - 2] == "0";
}

namespace {

enum class Decision { Write, Keep };

// A file that isn't whole is still copied when it has content and there is no backup to lose. An
// empty file never is.
Decision decide(const fs::path& path, const FileEnds& ends, bool backup_exists) {
  if (looks_like_drawing_start(ends.first) && drawing_file_is_whole(ends)) return Decision::Write;
  if (ends.size > 0 && !backup_exists) return Decision::Write;
  (void)path;
  return Decision::Keep;
}

// lstat doesn't follow links, so a link that leads nowhere still counts as an existing backup.
bool exists_no_follow(const fs::path& p) {
  struct stat st{};
  return ::lstat(p.c_str(), &st) == 0;
}

}  // namespace

std::expected<void, BackupFailure> back_up_before_save(const fs::path& path) {
  const fs::path backup = backup_path_for(path);
  auto failed = [&](FileError e) { return std::unexpected(BackupFailure{backup, std::move(e)}); };
  if (assistant_file_flag()) return failed(assistant_refusal());
  // A link is not backed up: the write goes to the file it leads to.
  struct stat lst{};
  if (::lstat(path.c_str(), &lst) != 0) {
    if (errno == ENOENT) return {};
    return failed(errno_error(errno));
  }
  if (auto refused = refuse_control_characters(path); !refused) return failed(refused.error());
  // Only a regular file is copied: opening a FIFO to read it would wait for a writer,
  // and a device is no drawing. The write that follows refuses those targets.
  if (!S_ISREG(lst.st_mode)) return {};
  // The path may have changed since the lstat, so the open itself refuses a link and doesn't wait
  // on a FIFO, and the type is checked again on the descriptor.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) {
    if (errno == ENOENT) return {};
    return failed(errno_error(errno));
  }
  struct stat st{};
  if (::fstat(fd.get(), &st) != 0) return failed(errno_error(errno));
  if (!S_ISREG(st.st_mode)) return {};
  auto ends = read_file_ends(fd.get());
  if (!ends) return failed(ends.error());
  if (decide(path, *ends, exists_no_follow(backup)) == Decision::Keep) {
    if (log_enabled(LogLevel::Warning))
      log_record(LogLevel::Warning, "vantel_engine::cmd::file",
                 "save: " + path.string() + " doesn't look like a whole drawing; its backup is left as it was");
    return {};
  }
  // Copies from the descriptor that was judged, so a file swapped in at the path meanwhile can't
  // become the backup.
  if (auto copied = copy_file_atomic(backup, ends->first, fd.get()); !copied) return failed(copied.error());
  return {};
}

// Every failure reads as false here, where back_up_before_save would report it. ISAVEBAK is tested
// only here; back_up_before_save leaves that to its caller.
bool save_would_write_backup(const fs::path& path) {
  if (assistant_file_flag() || !isavebak() || !refuse_control_characters(path)) return false;
  // As for the save itself, a link is not backed up: it does not open here.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) return false;
  struct stat st{};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  auto ends = read_file_ends(fd.get());
  if (!ends) return false;
  return decide(path, *ends, exists_no_follow(backup_path_for(path))) == Decision::Write;
}

}  // namespace quodra::engine
