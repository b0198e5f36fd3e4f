// The rows the layer controls are built from: the layer list read from the drawing, the
// Layers panel's toolbar, current-layer field, layer-state field, list toggle and list
// rows, and the rows of the layer drop-downs. No row runs a command: each writes what was
// clicked into its owner's slots, and the owner runs it once the rows are drawn, so no
// command changes the drawing while its layers are being listed.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc/properties.h"
#include "ui/look/theme.h"
#include "ui/menus/menu_actions.h"
#include "ui/menus/popup_lists.h"

namespace quodra::doc {
struct Drawing;
}

namespace quodra::ui {

struct AppState;

/// The drawing's layers in table order (never sorted).
std::vector<LayerListEntry> layer_list(const doc::Drawing& drawing);

/// The text of the drawing's CLAYER, an empty one as stored; "0" when it is missing or not text.
std::string current_layer_name(const doc::Drawing& drawing);

/// The first entry whose name equals `name` ignoring ASCII case; none when no layer matches.
const LayerListEntry* find_layer_entry(std::span<const LayerListEntry> entries, std::string_view name);

/// A click on one of a layer's three toggles: the layer, the flag's key ("on", "frozen"
/// or "locked") and the value it is to take.
struct LayerFlagChange {
  std::string name;
  std::string key;
  bool value = false;
  friend bool operator==(const LayerFlagChange&, const LayerFlagChange&) = default;
};

/// What the Layers panel's rows ask for during one frame; a later click in the same frame
/// replaces an earlier one of its kind.
struct LayerPanelSlots {
  std::optional<std::string> tool_command;  ///< a toolbar button's command id
  std::optional<std::string> new_current;   ///< a layer to make current
  std::optional<LayerFlagChange> flag_change;
  std::optional<std::string> menu_action;  ///< the action of an entry of a layer's shortcut menu
};

/// `layer.current` with {"name"} and `layer.set` with {"name", key: value}.
RunWithArguments layer_current_call(std::string_view name);
RunWithArguments layer_flag_call(const LayerFlagChange& change);

/// The state icons: on 88 / off 89, locked 90 / unlocked 91, thawed 92 / frozen 93.
std::uint16_t layer_on_icon(bool on);
std::uint16_t layer_lock_icon(bool locked);
std::uint16_t layer_freeze_icon(bool frozen);

/// The colour a layer's swatch is filled with: ByLayer and ByBlock show index colour 7.
Rgba layer_swatch_rgba(const doc::Color& color);

/// One button of the Layers panel's toolbar.
struct LayerTool {
  std::string_view command;
  std::uint16_t icon;
  std::string_view tip;
};
extern const std::array<LayerTool, 9> LAYER_TOOLS;

/// The toolbar: the nine tool buttons, 26 points square; a click writes the button's
/// command id into `clicked`.
void layer_toolbar_row(AppState& app, std::optional<std::string>& clicked);

/// The field that shows the current layer (its states, swatch and name; only the arrow
/// when there is none); a click opens or closes the drop-down of `entries` under it.
void current_layer_field(AppState& app, Rgba background, Rgba text, const LayerListEntry* current,
                         std::span<const LayerListEntry> entries, std::string_view current_name,
                         LayerPanelSlots& slots);

/// The field that names the layer state in use ("Unsaved Layer State"); takes no clicks.
void layer_state_field(Rgba background, Rgba text);

/// The button that shows or hides the layer list; a click flips `shown`.
void layer_list_toggle(AppState& app, bool& shown, std::string_view caption, Rgba text);

/// One row of the panel's layer list: the toggles, the swatch and the name, which carries
/// the layer's context menu.
void layer_list_row(AppState& app, const LayerListEntry& entry, std::string_view current_name,
                    LayerPanelSlots& slots);

/// One `layer_list_row` per entry, in order; only the rows in view are drawn.
void layer_list_rows(AppState& app, std::span<const LayerListEntry> entries, std::string_view current_name,
                     LayerPanelSlots& slots);

/// One row of the drop-down under the current-layer field: the toggles fill
/// `flag_change`, a click on the name fills `new_current`.
void layer_dropdown_row(AppState& app, const LayerListEntry& entry, std::string_view current_name,
                        std::optional<LayerFlagChange>& flag_change, std::optional<std::string>& new_current);

/// The drop-down's body: one `layer_dropdown_row` per entry (only those in view are
/// drawn). Choosing a name closes the drop-down; the toggles leave it open.
void layer_dropdown_list(AppState& app, std::span<const LayerListEntry> entries, std::string_view current_name,
                         LayerPanelSlots& slots);

/// The rows of a current-layer drop-down whose owner runs a list of commands after
/// drawing: each click appends its `layer.set` or `layer.current` call to `pending`;
/// choosing a name also closes the drop-down.
void show_layer_drop_down_rows(AppState& app, std::span<const LayerListEntry> rows, std::string_view current_name,
                               std::vector<RunWithArguments>& pending);
void layer_drop_down_row(AppState& app, const LayerListEntry& row, std::string_view current_name,
                         std::vector<RunWithArguments>& pending);

/// The layer dialog's search field, 160 points wide, over the dialog's search text, with
/// the hint "Search for layer"; it filters nothing itself.
void show_layer_search_field(AppState& app, std::string& search);

/// A layer's shortcut menu (`layer_menu`) on a secondary click of the toolkit's last
/// item; the chosen entry's action becomes `slots.menu_action`.
void layer_context_menu(AppState& app, const LayerListEntry& entry, LayerPanelSlots& slots);

}  // namespace quodra::ui
