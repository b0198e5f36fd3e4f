// The guarded file operations and the file-name helpers of the file services.
#include "engine/files/guarded_files.h"

#include <sys/stat.h>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "base/ascii.h"
#include "base/utf8.h"
#include "engine/files/file_access.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace fs = std::filesystem;

namespace {

FileError from_code(std::error_code ec) { return FileError{ec, ec.message()}; }

// File streams report failure without a code, so the cause is taken from `errno`. The caller must
// set `errno` to 0 just before opening, or an older failure would be reported; if it is still 0
// afterwards, `fallback` is used. The generic category lets the code be compared with `std::errc`
// values.
FileError from_errno_or(std::errc fallback) {
  std::error_code ec(errno ? errno : static_cast<int>(fallback), std::generic_category());
  return from_code(ec);
}

}  // namespace

// `explain_write_error` and `output_write_error` recognise this refusal by its text, not by its
// code, since an ordinary permission failure has the same code. The message must therefore stay
// exactly `kAssistantFileRefusal`.
FileError assistant_refusal() {
  return FileError{std::make_error_code(std::errc::permission_denied), std::string(kAssistantFileRefusal)};
}

// Looks at the whole path, folders included, not just at the last name.
std::expected<void, FileError> refuse_control_characters(const fs::path& path) {
  if (base::has_ascii_control(path.native()))
    return std::unexpected(FileError{std::make_error_code(std::errc::invalid_argument), std::string(kControlCharacterInPath)});
  return {};
}

// Returns from the function it is used in, so it fits only functions that return `std::expected`
// with a `FileError`. It comes before the path check, so the assistant gets the same refusal
// whatever the path holds.
#define QUODRA_REFUSE_FOR_ASSISTANT() \
  if (assistant_file_flag()) return std::unexpected(assistant_refusal())
// `refused` lives inside the `if`, which lets `rename_unless_assistant` use the macro twice in one
// body.
#define QUODRA_REFUSE_CONTROL_CHARACTERS(p) \
  if (auto refused = refuse_control_characters(p); !refused) return std::unexpected(refused.error())

std::expected<void, FileError> remove_file_unless_assistant(const fs::path& path) {
  QUODRA_REFUSE_FOR_ASSISTANT();
  QUODRA_REFUSE_CONTROL_CHARACTERS(path);
  std::error_code ec;
  // `fs::remove` answers false without an error code when nothing is there. That case is turned
  // into "no such file", so success means something was really removed.
  if (!fs::remove(path, ec)) return std::unexpected(from_code(ec ? ec : std::make_error_code(std::errc::no_such_file_or_directory)));
  return {};
}

std::expected<void, FileError> create_folder_unless_assistant(const fs::path& path) {
  QUODRA_REFUSE_FOR_ASSISTANT();
  QUODRA_REFUSE_CONTROL_CHARACTERS(path);
  std::error_code ec;
  // The returned bool is ignored on purpose: it is false for a folder that already exists, which
  // is no failure. `ec` alone decides.
  fs::create_directories(path, ec);
  if (ec) return std::unexpected(from_code(ec));
  return {};
}

std::expected<fs::file_status, FileError> metadata_unless_assistant(const fs::path& path) {
  QUODRA_REFUSE_FOR_ASSISTANT();
  QUODRA_REFUSE_CONTROL_CHARACTERS(path);
  std::error_code ec;
  // Follows links, so the status is that of the file a link leads to.
  fs::file_status st = fs::status(path, ec);
  if (ec) return std::unexpected(from_code(ec));
  return st;
}

std::expected<std::uintmax_t, FileError> file_size_unless_assistant(const fs::path& path) {
  QUODRA_REFUSE_FOR_ASSISTANT();
  QUODRA_REFUSE_CONTROL_CHARACTERS(path);
  std::error_code ec;
  // A device, FIFO or folder has no size to ask: say what it is, as a read of it does.
  const fs::file_status st = fs::status(path, ec);
  if (ec) return std::unexpected(from_code(ec));
  // Checked before the size is asked, so that a folder or device gets this text rather than
  // whatever `fs::file_size` would report for it.
  if (!fs::is_regular_file(st)) return std::unexpected(FileError{std::make_error_code(std::errc::invalid_argument), "not a regular file"});
  std::uintmax_t size = fs::file_size(path, ec);
  if (ec) return std::unexpected(from_code(ec));
  return size;
}

std::expected<std::ifstream, FileError> open_file_unless_assistant(const fs::path& path) {
  QUODRA_REFUSE_FOR_ASSISTANT();
  QUODRA_REFUSE_CONTROL_CHARACTERS(path);
  // Cleared so that `from_errno_or` sees just what the opening below leaves behind.
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected(from_errno_or(std::errc::io_error));
  return in;
}

// `mode` goes to the stream unchanged, and the standard rules apply: `out` alone creates the file
// or empties an existing one, while `in | out` needs the file to exist.
std::expected<std::fstream, FileError> open_with_options_unless_assistant(const fs::path& path,
                                                                          std::ios::openmode mode) {
  QUODRA_REFUSE_FOR_ASSISTANT();
  QUODRA_REFUSE_CONTROL_CHARACTERS(path);
  errno = 0;
  std::fstream f(path, mode);
  if (!f) return std::unexpected(from_errno_or(std::errc::io_error));
  return f;
}

// A stream opened on a FIFO waits for a writer, and one on a device may never end: both
// reads take the bounded reader's road, which opens without waiting and reads regular
// files only.
std::expected<std::string, FileError> read_bytes_unless_assistant(const fs::path& path) {
  // The largest 64-bit value as the limit means no limit in practice. The second argument also
  // selects the bounded overload; without it, the function of the same name below would call
  // itself.
  return read_file_unless_assistant(path, ~std::uint64_t{0});
}

std::expected<std::string, FileError> read_file_unless_assistant(const fs::path& path) {
  return read_file_unless_assistant(path, ~std::uint64_t{0});
}

// Through the one safe replacement: truncating in place would block on a FIFO, write
// into a device, and leave half a file when the disk fills.
std::expected<void, FileError> write_file_unless_assistant(const fs::path& path, std::string_view bytes) {
  // Neither check is repeated here, because `write_file_atomic` is the one that refuses on behalf
  // of the assistant.
  return write_file_atomic(path, bytes);
}

// Both names are checked before anything moves. A rename to another file system fails, as the
// system call does; nothing is copied instead.
std::expected<void, FileError> rename_unless_assistant(const fs::path& from, const fs::path& to) {
  QUODRA_REFUSE_FOR_ASSISTANT();
  QUODRA_REFUSE_CONTROL_CHARACTERS(from);
  QUODRA_REFUSE_CONTROL_CHARACTERS(to);
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec) return std::unexpected(from_code(ec));
  return {};
}

std::expected<fs::directory_iterator, FileError> list_folder_unless_assistant(const fs::path& path) {
  QUODRA_REFUSE_FOR_ASSISTANT();
  QUODRA_REFUSE_CONTROL_CHARACTERS(path);
  std::error_code ec;
  fs::directory_iterator it(path, ec);
  if (ec) return std::unexpected(from_code(ec));
  return it;
}

std::expected<void, std::string> write_table_export_file(const fs::path& path, std::string_view text) {
  if (auto written = write_file_unless_assistant(path, text); !written)
    return std::unexpected(path.string() + ": " + written.error().message);
  return {};
}

#undef QUODRA_REFUSE_FOR_ASSISTANT
#undef QUODRA_REFUSE_CONTROL_CHARACTERS

// A directory iterator can be walked once, so the caller's listing is used up. The bound is tested
// before an entry is taken: a folder with 10001 files gives 10000 names.
std::vector<std::string> folder_entry_names(fs::directory_iterator listing) {
  constexpr std::size_t kMaxNames = 10000;
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator end; listing != end && names.size() < kMaxNames; listing.increment(ec)) {
    if (ec) {  // an unreadable entry: skipped, not counted
      ec.clear();
      continue;
    }
    // A name whose bytes were not valid UTF-8 comes back altered, so it can be shown but may not
    // open its entry.
    names.push_back(base::utf8_lossy(listing->path().filename().string()));
  }
  return names;
}

// Walks the title character by character and copies or replaces each one whole, so a multi-byte
// character is not split. "Plan a:b/c*d" becomes "Plan a-b-c-d".
FileNameStem file_name_stem(std::string_view title, std::size_t char_limit, std::size_t byte_limit) {
  FileNameStem out;
  const auto* p = reinterpret_cast<const std::uint8_t*>(title.data());
  const auto n = static_cast<std::int32_t>(title.size());
  std::size_t chars = 0, bytes = 0;
  for (std::int32_t i = 0; i < n && chars < char_limit;) {
    const std::int32_t start = i;
    UChar32 c;
    // Moves `i` past one character and gives a negative `c` for malformed bytes. Those match
    // neither branch below and end up as "-".
    U8_NEXT(p, i, n, c);
    bool keep = false;
    if (c >= 0 && c < 0x80) {
      keep = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ' ' || c == '(' ||
             c == ')' || c == '-' || c == '.' || c == '_';
    } else if (c > 0) {
      const auto type = u_charType(c);
      const bool numeric = type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
      // Outside ASCII, alphabetic and numeric characters stay: é is kept, © is not. A combining
      // accent such as U+0301 is not alphabetic, so a decomposed é becomes "e-". The bounds drop
      // nothing that would pass, as the first such characters are ª (U+00AA) and ² (U+00B2).
      keep = (c > 0xA9 && u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) || (c > 0xB1 && numeric);
    }
    const std::string_view piece = keep ? title.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start))
                                        : std::string_view("-");
    ++chars;
    bytes += piece.size();
    // A piece that would pass the limit is left out whole. With 100 bytes and sixty é of two bytes
    // each, fifty fit exactly; the next would make 102 and sets `cut`. Stopping at `char_limit`
    // leaves `cut` false.
    if (bytes > byte_limit) {
      out.cut = true;
      break;
    }
    out.stem.append(piece);
  }
  return out;
}

bool is_read_only_file(const std::string& path) {
  // Answered before the file is looked at, so the result tells the assistant nothing about it.
  if (assistant_file_flag()) return false;
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // Judges the mode bits, not what this process may do. Mode 0444 has none of the three write bits
  // and is read-only, even for root; 0464 has the group's bit and is not, even for a user outside
  // the group.
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

std::string explain_write_error(const std::string& path, const FileError& error) {
  // The assistant's refusal already says what happened and what to do.
  if (error.message == kAssistantFileRefusal) return error.message;
  std::optional<std::string_view> reason;
  // Asked first because it outranks most codes: a file without write bits can fail as busy or as
  // refused, and "read-only" tells the user what to change.
  const bool read_only = is_read_only_file(path);
  if (error.code == std::errc::text_file_busy || error.code == std::errc::device_or_resource_busy) {
    reason = read_only ? "the file is read-only" : "another program has the file open";
  } else if (read_only) {
    reason = "the file is read-only";
  } else if (error.code == std::errc::no_such_file_or_directory) {
    reason = "its folder doesn't exist";
  } else if (error.code == std::errc::permission_denied || error.code == std::errc::operation_not_permitted) {
    reason = "access was refused: another program may have the file open, or you may not have permission to change it";
  } else if (error.code == std::errc::read_only_file_system) {
    reason = "the drive is read-only";
  } else if (error.code == std::errc::no_space_on_device) {
    reason = "the disk is full";
  }
  // The write itself may already fail with one of these texts; without this test the user would
  // read "the file is read-only (the file is read-only)".
  if (!reason || *reason == error.message) return error.message;
  return std::string(*reason) + " (" + error.message + ")";
}

CommandError output_write_error(std::string_view command, const std::string& path, const FileError& error) {
  // Has to come before the general wording, which would turn a refused argument into a failed
  // write.
  if (error.message == kAssistantFileRefusal)
    return CommandError::invalid_params(std::string(command), path + ": " + error.message);
  return CommandError::message("Couldn't write " + path + ": " + explain_write_error(path, error));
}

}  // namespace quodra::engine
