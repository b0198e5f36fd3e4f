// The program's settings folder (plotter configurations in `plotters`, plot style
// tables in `plotstyles`): process-wide, set by the host, else the platform default.
#pragma once

#include <filesystem>
#include <optional>

namespace quodra::engine {

/// Stores the folder (none: no settings folder) for the rest of the run; the value is
/// used as given, neither tested nor created nor made absolute.
void store_settings_folder(std::optional<std::filesystem::path> folder);
/// The stored folder, or the default while nothing was stored.
std::optional<std::filesystem::path> engine_settings_folder();
/// The settings folder joined with the name; none without a settings folder.
std::optional<std::filesystem::path> settings_subfolder(std::string_view name);
/// The platform default: $XDG_CONFIG_HOME/quodra, else ~/.config/quodra;
/// none when neither variable gives a folder.
std::optional<std::filesystem::path> default_settings_folder();

}  // namespace quodra::engine
