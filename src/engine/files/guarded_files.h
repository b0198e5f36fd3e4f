// The only way the engine reaches the file system: every operation first refuses work
// on behalf of the assistant (the thread's assistant flag), so a file is always the
// user's business. Failures of the file operation itself come back unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace quodra::base {
class ByteSink;
}

namespace quodra::engine {

struct CommandError;

/// A file-system failure: its kind and its text.
struct FileError {
  std::error_code code;
  std::string message;
  friend bool operator==(const FileError&, const FileError&) = default;
};

/// Whether the path is a regular file without any write permission bit; a link counts
/// as the file it leads to, which is what a write would replace. False for the assistant.
bool is_read_only_file(const std::string& path);
/// The user's words for a failed write of the path: a reason, then the system's text
/// in brackets ("access was refused: … (Operation not permitted)"), or the system's
/// text alone where no reason is known.
std::string explain_write_error(const std::string& path, const FileError& error);
/// What a command says of an output it could not write: "Couldn't write {path}: " and
/// those words; the refusal of a call on behalf of the assistant stays the command's
/// refused argument ("{path}: Scrivel can't …").
CommandError output_write_error(std::string_view command, const std::string& path, const FileError& error);

/// The text of the refusal; its kind is permission denied.
inline constexpr std::string_view kAssistantFileRefusal = "Scrivel can't open or save files; ask the user.";
FileError assistant_refusal();

/// The refusal of a path whose text holds a control character (U+0000 to U+001F or
/// U+007F), kind invalid argument: the system cuts a name at its NUL, so the file reached
/// would not be the one named (nor have its extension), and no user means such a name.
/// Every file operation here asks it before it opens anything.
inline constexpr std::string_view kControlCharacterInPath = "the path holds a control character";
std::expected<void, FileError> refuse_control_characters(const std::filesystem::path& path);

std::expected<void, FileError> remove_file_unless_assistant(const std::filesystem::path& path);
/// Creates the folder and every missing parent; an existing folder is no error.
std::expected<void, FileError> create_folder_unless_assistant(const std::filesystem::path& path);
std::expected<std::filesystem::file_status, FileError> metadata_unless_assistant(const std::filesystem::path& path);
/// Size in bytes of a regular file.
std::expected<std::uintmax_t, FileError> file_size_unless_assistant(const std::filesystem::path& path);
/// An open file for reading (binary).
std::expected<std::ifstream, FileError> open_file_unless_assistant(const std::filesystem::path& path);
/// An open file with the given stream mode.
std::expected<std::fstream, FileError> open_with_options_unless_assistant(const std::filesystem::path& path,
                                                                          std::ios::openmode mode);
std::expected<std::string, FileError> read_bytes_unless_assistant(const std::filesystem::path& path);
/// Also refuses a path that is not a regular file.
std::expected<std::string, FileError> read_file_unless_assistant(const std::filesystem::path& path);
/// Replaces the file with the bytes, as `write_file_atomic` does.
std::expected<void, FileError> write_file_unless_assistant(const std::filesystem::path& path, std::string_view bytes);
/// Replaces an existing file at the target.
std::expected<void, FileError> rename_unless_assistant(const std::filesystem::path& from,
                                                       const std::filesystem::path& to);
std::expected<std::filesystem::directory_iterator, FileError> list_folder_unless_assistant(
    const std::filesystem::path& path);
/// Writes to a temporary file beside the target and renames it over the target, so no
/// half-written file is left. Links are followed to the file they lead to. An existing
/// target that is not a regular file (a folder, FIFO, device or socket) is refused with
/// "not a regular file", one without any write permission bit with "the file is
/// read-only", and one the process may not write with the system's refusal; nothing is
/// created then. So is a path through a link another user made in a shared folder, and a
/// name that is not UTF-8 (`reach_write_place`). A replaced file keeps its mode, and its
/// owner and group where the process may set them; a write killed part-way leaves
/// nothing behind where the file system has unnamed files.
std::expected<void, FileError> write_file_atomic(const std::filesystem::path& path, std::string_view bytes);
/// The same replacement with bytes that `produce` hands to the sink as it makes them:
/// they go into the temporary file through a bounded buffer, so an output never needs
/// to be held whole. The size written, or the failure: the file's, or (kind operation
/// canceled) `produce`'s own when it answered false with the sink still taking bytes,
/// whose reason the caller keeps. Either way the old file stays as it was and no
/// temporary file is left.
std::expected<std::uint64_t, FileError> write_file_atomic_streamed(const std::filesystem::path& path,
                                                                   const std::function<bool(base::ByteSink&)>& produce);
/// Whether a streamed write failed in its file (a full disk, a refused target) rather
/// than in its producer: then the producer's own failure is only that the sink refused
/// its bytes, and the file's reason is the one to tell, with the file's name.
inline bool failed_in_file(const std::expected<std::uint64_t, FileError>& written) {
  return !written && written.error().code != std::make_error_code(std::errc::operation_canceled);
}

/// Writes a table export's text as the whole file; the failure is invalid parameters
/// of "tableexport": the path, ": " and the error's text.
std::expected<void, std::string> write_table_export_file(const std::filesystem::path& path, std::string_view text);

/// The entry names of a listing, in its order, at most 10000; unreadable entries are
/// skipped and invalid text becomes U+FFFD.
std::vector<std::string> folder_entry_names(std::filesystem::directory_iterator listing);

/// A file-name-safe stem of a title: letters, digits, space and "()-._" kept, every
/// other character "-"; at most `char_limit` characters, and `cut` set when the byte
/// limit stopped it.
struct FileNameStem {
  std::string stem;
  bool cut = false;
};
FileNameStem file_name_stem(std::string_view title, std::size_t char_limit, std::size_t byte_limit);

}  // namespace quodra::engine
