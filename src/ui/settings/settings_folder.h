// The desktop program's settings folder and the readers of the dock split rules.
// The folder is the one the engine and quodra-cli use: VANTEL_CONFIG_DIR, else
// $XDG_CONFIG_HOME/quodra (~/.config/quodra). What the program keeps there is private
// to the user: folders are made 0700, files 0600.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "ui/settings/ui_state.h"

namespace quodra::ui {

/// The default settings folder, used when the environment names none.
std::optional<std::filesystem::path> settings_folder();

/// Creates the folder and its missing parents with mode 0700 (existing folders keep
/// theirs). Fails with "{folder}: {system error}".
std::expected<void, std::string> ensure_private_folder(const std::filesystem::path& folder);

/// Replaces the file whole or not at all, as a 0600 file; its folder is made with
/// ensure_private_folder. Fails with "{path}: {system error}".
std::expected<void, std::string> write_private_file(const std::filesystem::path& path, std::string_view text);

/// The file's bytes, when it exists; at most `limit` + 1 bytes are read so that the
/// caller can refuse a longer file. A missing file (or folder) gives none; any other
/// failure "{path}: {system error}".
std::expected<std::optional<std::string>, std::string> read_settings_file(const std::filesystem::path& path,
                                                                          std::size_t limit);

/// How a dock split divides its space.
struct SplitSize {
  enum class Kind : std::uint8_t { Ratio, FixedFirst, FixedSecond };
  Kind kind = Kind::Ratio;
  float value = 0.5f;
  friend bool operator==(const SplitSize&, const SplitSize&) = default;
};
enum class SplitAxis : std::uint8_t { Horizontal, Vertical };

std::expected<InterfaceLanguage, std::string> preference_from_json(const nlohmann::json& v);
/// {"Ratio": 0.5}, {"FixedFirst": 120}, {"FixedSecond": 80}.
std::expected<SplitSize, std::string> split_size_from_json(const nlohmann::json& v);
std::expected<SplitAxis, std::string> split_axis_from_json(const nlohmann::json& v);

}  // namespace quodra::ui
