#include "ui/settings/autosave_settings.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/sysvars/sysvar_tables.h"

namespace quodra::ui {

namespace {

// The folder filled in because none was set; empty while the user's own folder rules.
std::string& default_folder() {
  static std::string folder;
  return folder;
}

}  // namespace

void use_default_autosave_folder(const std::string& folder) {
  if (!engine::save_file_path().empty()) return;
  engine::set_save_file_path(folder);
  default_folder() = folder;
}

void restore_autosave_settings(std::string_view stored) {
  const nlohmann::json j = nlohmann::json::parse(stored, nullptr, false);
  if (!j.is_object()) return;
  // Only a whole number from 0 up: the reader keeps those unsigned, and a huge one is
  // capped rather than wrapped.
  if (auto it = j.find("savetime"); it != j.end() && it->is_number_unsigned())
    engine::set_save_time_minutes(
        static_cast<std::uint32_t>(std::min<std::uint64_t>(it->get<std::uint64_t>(), kMaxStoredSaveTime)));
  if (auto it = j.find("saveFilePath"); it != j.end() && it->is_string())
    engine::set_save_file_path(it->get<std::string>());
  if (auto it = j.find("backup"); it != j.end() && it->is_boolean()) engine::set_isavebak(it->get<bool>());
}

std::string autosave_settings_text() {
  // nlohmann's object keeps its keys in byte order: backup, saveFilePath, savetime.
  std::string folder = engine::save_file_path();
  if (!default_folder().empty() && folder == default_folder()) folder.clear();
  const nlohmann::json j{{"savetime", engine::save_time_minutes()},
                         {"saveFilePath", folder},
                         {"backup", engine::isavebak()}};
  return j.dump();
}

}  // namespace quodra::ui
