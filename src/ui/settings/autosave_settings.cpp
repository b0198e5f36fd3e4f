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

AutosaveSettings parse_autosave_settings(std::string_view stored) {
  AutosaveSettings out;
  const nlohmann::json j = nlohmann::json::parse(stored, nullptr, false);
  if (!j.is_object()) return out;
  if (auto it = j.find("savetime"); it != j.end()) out.savetime = capped_whole_minutes(*it);
  if (auto it = j.find("saveFilePath"); it != j.end() && it->is_string()) out.save_file_path = it->get<std::string>();
  if (auto it = j.find("backup"); it != j.end() && it->is_boolean()) out.backup = it->get<bool>();
  return out;
}

AutosaveSettings current_autosave_settings() {
  std::string folder = engine::save_file_path();
  if (!default_folder().empty() && folder == default_folder()) folder.clear();
  return AutosaveSettings{engine::save_time_minutes(), std::move(folder), engine::isavebak()};
}

void restore_autosave_settings(std::string_view stored) {
  const AutosaveSettings s = parse_autosave_settings(stored);
  if (s.savetime) engine::set_save_time_minutes(*s.savetime);
  if (s.save_file_path) engine::set_save_file_path(*s.save_file_path);
  if (s.backup) engine::set_isavebak(*s.backup);
}

std::string autosave_settings_text() {
  // nlohmann's object keeps its keys in byte order: backup, saveFilePath, savetime.
  const AutosaveSettings s = current_autosave_settings();
  const nlohmann::json j{{"savetime", *s.savetime}, {"saveFilePath", *s.save_file_path}, {"backup", *s.backup}};
  return j.dump();
}

}  // namespace quodra::ui
