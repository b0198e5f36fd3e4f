// The Drafting Settings dialog: snap and grid, polar tracking, object snap with its modes,
// dynamic input and ortho on one page. The page edits a working copy; OK writes each
// changed system variable through `setvar`, Cancel drops the copy.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/state/settings.h"

namespace quodra::ui {

struct AppState;
struct UiState;

/// What the dialog keeps between frames while it is open.
struct DraftingSettingsDraft {
  engine::Settings values;  ///< the session's drafting settings with the drawing's spacings
  /// A refused value's message under the caption of its field.
  std::map<std::string, std::string, std::less<>> notes;
  /// The angle texts as typed, kept while their field has the keyboard focus.
  std::optional<std::string> increment_text, additional_text;
};

/// The `setvar` parameters ({"name", "value"}) that turn `before` into `after`, one per
/// differing system variable, in a fixed order; an empty array when nothing differs.
nlohmann::json drafting_setvar_calls(const engine::Settings& before, const engine::Settings& after);

/// The increment angle typed as degrees: a finite number greater than 0, in radians.
std::optional<double> parse_increment_angle(std::string_view text);

/// The page's controls over the draft.
void drafting_settings_body(AppState& app, DraftingSettingsDraft& draft);

/// One frame of the dialog "dsettings".
void show_drafting_settings(AppState& app, UiState& ui, bool& keep_open);

}  // namespace quodra::ui
