// The Options dialog: the program's preferences on eight pages (display, open and save,
// drafting, selection, user preferences, profiles, account, routines). The pages collect
// the frame's changes, keyed as the command "options" takes them, and the frame ends by
// sending them in one call, so that a change takes effect in the frame it is made and the
// call is checked whole and logged like a typed one. A refused value's message stands
// beside its field.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "base/json_value.h"

namespace quodra::ui {

struct AppState;
struct UiState;

/// The pages in their tab order: id and title.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 8> OPTIONS_PAGES = {{
    {"display", "Display"},
    {"files", "Open and Save"},
    {"drafting", "Drafting"},
    {"selection", "Selection"},
    {"preferences", "User Preferences"},
    {"profiles", "Profiles"},
    {"account", "Account"},
    {"routines", "Routines"},
}};

/// The page a dialog name shows: "options:ID" for a page's id, the first page otherwise.
std::string_view options_page_of(std::string_view dialog_name);

/// One frame's changes: an object (null while empty), key -> value, as "options" takes them.
using OptionsChanges = base::JsonValue;

/// What the dialog keeps while it is open.
struct OptionsDraft {
  OptionsChanges changes;  ///< this frame's
  std::map<std::string, std::string, std::less<>> notes;  ///< key -> its refusal; "" for no field
  std::optional<std::string> folder_text;                ///< the folder as typed, until the field is left
  bool folder_focused = false;                           ///< the folder field had the focus last frame
};

/// The options as the pages show them: the live ones with the frame's changes over them.
nlohmann::json shown_options(const nlohmann::json& live, const OptionsDraft& draft);

/// The key of `changes` that a refusal of the options command names ("KEY must …",
/// "invalid value for KEY: …", after an optional "options: "), ASCII case ignored; empty
/// when it names none.
std::string refused_option_key(std::string_view message, const nlohmann::json& changes);

/// Puts a change of this frame, with the interface's own check of its value: a refused
/// value gets its message.
void put_option(OptionsDraft& draft, const std::string& key, nlohmann::json value);

/// The translated label of a theme choice: 0 "Use System Setting", 1 "Light", 2 "Dark",
/// 3 "Forest"; any other number reads as the first.
std::string theme_choice_label(int choice);
/// The translated label of an animation choice: 0 "Use System Setting", 1 "On", 2 "Off";
/// any other number reads as "Off".
std::string animation_choice_label(int choice);

/// The side of a size preview's square: the size within 1 to 32 points.
float preview_side(double size);

/// The frame's changes through "options", at the end of every frame; the changes go
/// either way. True when they were taken; a refusal's message goes beside its field.
bool apply_options(AppState& app, OptionsDraft& draft);

/// The height of a page's scroll area when `used` points of the page are taken above it:
/// what the screen leaves, at least 160 points. The area is only as high as its content
/// up to that, and as wide as the page.
float options_scroll_height(float used);

/// One frame of the dialog "options" (or "options:PAGE").
void show_options_dialog(AppState& app, UiState& ui, bool& keep_open);

}  // namespace quodra::ui
