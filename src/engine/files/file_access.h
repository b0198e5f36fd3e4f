// What kind of file a path names, prompt paths made absolute, and whole-file reads of
// files a user named, with a size limit and the assistant's refusal.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/files/guarded_files.h"

namespace quodra::engine {

struct Session;

/// The kind of a drawing or export file, told by its extension alone.
enum class FileKind : std::uint8_t { Dxf, Dwg, Dwt, Svg, Svgz, Png, Pdf, Other };

/// The extension of the last component: none for a bare root, "..", a name without a
/// dot or one whose only dot leads (".profile"); "" for a name ending in ".".
std::optional<std::string> path_extension(const std::filesystem::path& path);
/// The extension compared after ASCII lower-casing; no extension (or an empty one) is
/// DXF, so a drawing saved under a bare name is written and read as DXF.
FileKind file_kind_from_extension(const std::filesystem::path& path);
/// The lower-cased extension, "" when there is none.
std::string lower_extension(const std::filesystem::path& path);

/// The base path with one more component after it; the component alone for an empty base.
std::string join_path(const std::filesystem::path& base, std::string_view component);

/// A typed path made absolute: relative names land in the folder of the current
/// drawing's file, else in the process's current folder. Never fails.
std::filesystem::path absolute_path(const Session& session, std::filesystem::path path);

/// Reads a whole regular file of at most `limit` bytes, links followed; refuses during
/// an assistant turn, for a path with a control character, for anything but a regular
/// file ("not a regular file", never waiting on a FIFO), and for larger files ("file is
/// larger than the {limit}-byte limit").
std::expected<std::string, FileError> read_file_unless_assistant(const std::filesystem::path& path,
                                                                std::uint64_t limit);
/// A text file of at most 64 MiB with invalid UTF-8 replaced by U+FFFD; nothing on any
/// failure.
std::optional<std::string> read_text_file_lossy(std::filesystem::path path);

inline constexpr std::uint64_t kTextFileLimit = 67108864;
inline constexpr std::uint64_t kDrawingFileLimit = 536870912;

}  // namespace quodra::engine
