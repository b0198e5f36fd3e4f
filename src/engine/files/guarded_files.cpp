// The guarded file operations and the file-name helpers of the file services.
#include "engine/files/guarded_files.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <sstream>

#include "base/utf8.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace fs = std::filesystem;

namespace {

FileError from_code(std::error_code ec) { return FileError{ec, ec.message()}; }

FileError from_errno_or(std::errc fallback) {
  std::error_code ec(errno ? errno : static_cast<int>(fallback), std::generic_category());
  return from_code(ec);
}

}  // namespace

FileError assistant_refusal() {
  return FileError{std::make_error_code(std::errc::permission_denied), std::string(kAssistantFileRefusal)};
}

#define QUODRA_REFUSE_FOR_ASSISTANT() \
  if (assistant_flag()) return std::unexpected(assistant_refusal())

std::expected<void, FileError> remove_file_unless_assistant(const fs::path& path) {
  QUODRA_REFUSE_FOR_ASSISTANT();
  std::error_code ec;
  if (!fs::remove(path, ec)) return std::unexpected(from_code(ec ? ec : std::make_error_code(std::errc::no_such_file_or_directory)));
  return {};
}

std::expected<void, FileError> create_folder_unless_assistant(const fs::path& path) {
  QUODRA_REFUSE_FOR_ASSISTANT();
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) return std::unexpected(from_code(ec));
  return {};
}

std::expected<fs::file_status, FileError> metadata_unless_assistant(const fs::path& path) {
  QUODRA_REFUSE_FOR_ASSISTANT();
  std::error_code ec;
  fs::file_status st = fs::status(path, ec);
  if (ec) return std::unexpected(from_code(ec));
  return st;
}

std::expected<std::uintmax_t, FileError> file_size_unless_assistant(const fs::path& path) {
  QUODRA_REFUSE_FOR_ASSISTANT();
  std::error_code ec;
  std::uintmax_t size = fs::file_size(path, ec);
  if (ec) return std::unexpected(from_code(ec));
  return size;
}

std::expected<std::ifstream, FileError> open_file_unless_assistant(const fs::path& path) {
  QUODRA_REFUSE_FOR_ASSISTANT();
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected(from_errno_or(std::errc::io_error));
  return in;
}

std::expected<std::fstream, FileError> open_with_options_unless_assistant(const fs::path& path,
                                                                          std::ios::openmode mode) {
  QUODRA_REFUSE_FOR_ASSISTANT();
  errno = 0;
  std::fstream f(path, mode);
  if (!f) return std::unexpected(from_errno_or(std::errc::io_error));
  return f;
}

std::expected<std::string, FileError> read_bytes_unless_assistant(const fs::path& path) {
  auto in = open_file_unless_assistant(path);
  if (!in) return std::unexpected(in.error());
  std::ostringstream bytes;
  bytes << in->rdbuf();
  if (in->bad()) return std::unexpected(from_errno_or(std::errc::io_error));
  return std::move(bytes).str();
}

std::expected<std::string, FileError> read_file_unless_assistant(const fs::path& path) {
  QUODRA_REFUSE_FOR_ASSISTANT();
  std::error_code ec;
  if (!fs::is_regular_file(path, ec))
    return std::unexpected(from_code(ec ? ec : std::make_error_code(std::errc::invalid_argument)));
  return read_bytes_unless_assistant(path);
}

std::expected<void, FileError> write_file_unless_assistant(const fs::path& path, std::string_view bytes) {
  QUODRA_REFUSE_FOR_ASSISTANT();
  errno = 0;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return std::unexpected(from_errno_or(std::errc::io_error));
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) return std::unexpected(from_errno_or(std::errc::io_error));
  return {};
}

std::expected<void, FileError> rename_unless_assistant(const fs::path& from, const fs::path& to) {
  QUODRA_REFUSE_FOR_ASSISTANT();
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec) return std::unexpected(from_code(ec));
  return {};
}

std::expected<fs::directory_iterator, FileError> list_folder_unless_assistant(const fs::path& path) {
  QUODRA_REFUSE_FOR_ASSISTANT();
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

std::vector<std::string> folder_entry_names(fs::directory_iterator listing) {
  constexpr std::size_t kMaxNames = 10000;
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator end; listing != end && names.size() < kMaxNames; listing.increment(ec)) {
    if (ec) {  // an unreadable entry: skipped, not counted
      ec.clear();
      continue;
    }
    names.push_back(base::utf8_lossy(listing->path().filename().string()));
  }
  return names;
}

FileNameStem file_name_stem(std::string_view title, std::size_t char_limit, std::size_t byte_limit) {
  FileNameStem out;
  const auto* p = reinterpret_cast<const std::uint8_t*>(title.data());
  const auto n = static_cast<std::int32_t>(title.size());
  std::size_t chars = 0, bytes = 0;
  for (std::int32_t i = 0; i < n && chars < char_limit;) {
    const std::int32_t start = i;
    UChar32 c;
    U8_NEXT(p, i, n, c);
    bool keep = false;
    if (c >= 0 && c < 0x80) {
      keep = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ' ' || c == '(' ||
             c == ')' || c == '-' || c == '.' || c == '_';
    } else if (c > 0) {
      const auto type = u_charType(c);
      const bool numeric = type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
      keep = (c > 0xA9 && u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) || (c > 0xB1 && numeric);
    }
    const std::string_view piece = keep ? title.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start))
                                        : std::string_view("-");
    ++chars;
    bytes += piece.size();
    if (bytes > byte_limit) {
      out.cut = true;
      break;
    }
    out.stem.append(piece);
  }
  return out;
}

}  // namespace quodra::engine
