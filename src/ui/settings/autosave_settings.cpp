#include "ui/settings/autosave_settings.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/sysvars/sysvar_tables.h"

namespace quodra::ui {

namespace {

// The folder filled in because none was set; empty while the user's own folder rules.
std::string& default_folder() {
  static std::string folder;
  return folder;
}

// A whole number from 0 up, capped rather than wrapped; none for anything else. The
// reader keeps such numbers unsigned up to 2^64-1 and as floating point beyond, so a
// float counts when it holds a whole value.
std::optional<std::uint32_t> capped_whole_minutes(const nlohmann::json& v) {
  if (v.is_number_unsigned())
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(v.get<std::uint64_t>(), kMaxStoredSaveTime));
  if (!v.is_number_float()) return std::nullopt;
  const double d = v.get<double>();
  if (!std::isfinite(d) || d < 0 || d != std::floor(d)) return std::nullopt;
  return static_cast<std::uint32_t>(std::min<double>(d, kMaxStoredSaveTime));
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
  if (auto it = j.find("savetime"); it != j.end())
    if (const auto minutes = capped_whole_minutes(*it)) engine::set_save_time_minutes(*minutes);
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
