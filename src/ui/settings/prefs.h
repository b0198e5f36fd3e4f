// The interface preferences that outlive a run (theme, animations, language, save
// defaults, recent drawings, the workspace kind, the LISP folder, palette, 3D-mouse and
// assistant settings), kept as one JSON text under "vantel.prefs" in the application's
// storage. The arrangement itself travels with workspace.json.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/json_value.h"
#include "ui/settings/ui_state.h"

namespace quodra::ui {

inline constexpr std::string_view kPrefsKey = "vantel.prefs";
inline constexpr std::size_t kRecentFilesLimit = 9;

enum class AssistantConsent : std::uint8_t { Unasked, Declined, On };
enum class AssistantTier : std::uint8_t { Quick, Standard };

/// The preferences the application object keeps outside its UiState.
struct AppPrefs {
  AppPrefs();
  /// The palette's own form; kept as read until the palette reads it.
  base::JsonValue razivoduz;
  SpaceMouseSettings spacemouse;
  AssistantConsent assistant_consent = AssistantConsent::Unasked;
  AssistantTier assistant_tier = AssistantTier::Quick;
  std::uint32_t assistant_step_limit = 25;  ///< 5 to 60
  bool workspace_from_file = false;  ///< workspace.json restored the arrangement: a stored kind is not applied
  bool workspace_chosen = false;     ///< the kind came from the preferences or was chosen in this run
};

/// The preferences document: compact JSON, keys in byte order.
std::string save_prefs(const UiState& ui, const AppPrefs& app);

/// Applies a stored document once at start, member by member: what is missing, of the
/// wrong type or unknown leaves that value as it was. Text that is not a JSON object
/// changes nothing. Gives what is wrong with the document when it is not an object or a
/// known member has the wrong type, so that the caller keeps the file as it is.
std::optional<std::string> load_ui_state(UiState& ui, AppPrefs& app, std::string_view text);


}  // namespace quodra::ui
