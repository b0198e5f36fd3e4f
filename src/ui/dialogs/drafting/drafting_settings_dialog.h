// The Drafting Settings dialog: snap and grid, polar tracking, object snap with its modes,
// dynamic input and ortho on one scrolling page. Every control takes effect at once in the
// session's drafting settings; the snap and grid spacings belong to the drawing and are
// written through `setvar` at the end of the frame in which they changed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/state/settings.h"

namespace quodra::ui {

struct AppState;
struct UiState;

/// The angle texts as typed, kept while their field has the keyboard focus.
struct DraftingSettingsPage {
  std::optional<std::string> increment_text, additional_text;
};

/// The `setvar` parameters ({"name", "value"}) for SNAPUNIT and then GRIDUNIT, each only
/// when it differs between `before` and `after`; a non-finite component is null.
nlohmann::json spacing_setvar_calls(const engine::Settings& before, const engine::Settings& after);

/// The increment angle typed as degrees: a finite number greater than 0, in radians.
std::optional<double> parse_increment_angle(std::string_view text);

/// The page's controls over `values`.
void drafting_settings_body(AppState& app, engine::Settings& values, DraftingSettingsPage& typed);

/// One frame of the dialog "dsettings".
void show_drafting_settings(AppState& app, UiState& ui, bool& keep_open);

}  // namespace quodra::ui
