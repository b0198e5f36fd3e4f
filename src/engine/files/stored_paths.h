// File paths kept in a drawing (a data link, an external reference) or typed by the
// user, turned into absolute local paths. Only plain local files are accepted: a path on
// another computer, a device name or a link of another scheme is refused with a reason,
// so a stored path can never make the program open something other than a file.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string_view>

namespace quodra::engine {

enum class PathRefusal : std::uint8_t { OtherComputer, Device, NotFilePath, Invalid };

/// "the path is on another computer", "the path names a device, not a file", "the link
/// is not a file path", "the path is not valid".
std::string_view path_refusal_text(PathRefusal r);

/// The path (a plain path or a file:// link) taken against the base folder when it is
/// relative; "." segments dropped, each ".." removing the segment before it.
std::expected<std::filesystem::path, PathRefusal> resolve_file_path(
    std::string_view text, const std::optional<std::filesystem::path>& base_folder);

/// A path stored in a drawing, relative ones taken against the folder of the drawing's
/// file (made absolute first; kept as given when that fails).
std::expected<std::filesystem::path, PathRefusal> resolve_stored_path(
    std::string_view text, const std::optional<std::filesystem::path>& drawing_file);

/// A path the user typed, relative ones taken against the base folder (made absolute
/// first; kept as given when that fails).
std::expected<std::filesystem::path, PathRefusal> resolve_typed_path(
    std::string_view text, const std::optional<std::filesystem::path>& base_folder);

}  // namespace quodra::engine
