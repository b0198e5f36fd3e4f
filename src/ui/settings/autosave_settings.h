// The three process-wide automatic-save settings (SAVETIME, SAVEFILEPATH, ISAVEBAK),
// kept as one JSON text under "vantel.autosave" in the application's store.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quodra::ui {

inline constexpr std::string_view kAutosaveKey = "vantel.autosave";
/// The longest save interval taken from the store, in minutes.
inline constexpr std::uint32_t kMaxStoredSaveTime = 600;

/// The stored form of the three settings, {savetime, saveFilePath, backup}; a member the
/// stored text lacks (or holds ill-typed) is none.
struct AutosaveSettings {
  std::optional<std::uint32_t> savetime;  ///< minutes, capped at kMaxStoredSaveTime
  std::optional<std::string> save_file_path;
  std::optional<bool> backup;
};
/// The settings a stored text holds; none of them for a text that is no JSON object.
AutosaveSettings parse_autosave_settings(std::string_view stored);
/// The current settings as they are stored.
AutosaveSettings current_autosave_settings();

/// Applies what the stored text holds: each key on its own, a missing or ill-typed one
/// (or a text that is no JSON object) leaving its setting as it is.
void restore_autosave_settings(std::string_view stored);
/// {"backup":…,"saveFilePath":…,"savetime":…} of the current settings. A folder that is
/// only the default filled in at start is stored as "", so the store keeps following
/// the configuration folder.
std::string autosave_settings_text();
/// Fills SAVEFILEPATH with `folder` when it is unset, remembering that this is the
/// default rather than the user's choice.
void use_default_autosave_folder(const std::string& folder);

}  // namespace quodra::ui
