// The desktop program's settings folder and the reader of the stored interface language.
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

/// The interface language as stored: its code ("pt-BR") or {"pt-BR": null}.
std::expected<InterfaceLanguage, std::string> preference_from_json(const nlohmann::json& v);

}  // namespace quodra::ui
