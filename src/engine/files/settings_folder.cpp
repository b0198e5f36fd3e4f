// The settings-folder cell: not yet set, set to no folder, or set to a folder.
#include "engine/files/settings_folder.h"

#include <cstdlib>
#include <mutex>

namespace quodra::engine {

namespace {
// Holds one process-wide settings folder that the mutex guards together with its set flag. Lookups
// return the stored value, or work out the default from the environment on each call until
// something is stored.
std::mutex g_settings_folder_mutex;
// Needed beside the optional: an empty g_folder alone couldn't tell "no folder" from "nothing
// stored yet".
bool g_set = false;
std::optional<std::filesystem::path> g_folder;
}  // namespace

std::optional<std::filesystem::path> default_settings_folder() {
  // An empty or relative XDG_CONFIG_HOME is ignored and HOME is tried instead.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg && std::filesystem::path(xdg).is_absolute())
    return std::filesystem::path(xdg) / "quodra";
  if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / ".config" / "quodra";
  return std::nullopt;
}

void store_settings_folder(std::optional<std::filesystem::path> folder) {
  std::lock_guard lock(g_settings_folder_mutex);
  g_folder = std::move(folder);
  g_set = true;
}

std::optional<std::filesystem::path> engine_settings_folder() {
  {
    std::lock_guard lock(g_settings_folder_mutex);
    if (g_set) return g_folder;
  }
  return default_settings_folder();
}

std::optional<std::filesystem::path> settings_subfolder(std::string_view name) {
  auto folder = engine_settings_folder();
  if (!folder) return std::nullopt;
  return *folder / std::string(name);
}

}  // namespace quodra::engine
