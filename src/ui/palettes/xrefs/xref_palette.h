// The External References palette: the drawing's external references with their status,
// type and saved path, and the actions on the chosen one (reload, unload, detach, bind,
// insert, open, attach or overlay, a new path), each run as a reference command.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/json_value.h"
#include "dock/screen_rect.h"
#include "ui/icons/colours.h"
#include "ui/shell/ui_command_result.h"

namespace quodra::doc {
struct Drawing;
}

namespace quodra::ui {

struct AppState;
struct UiState;

struct XrefRow {
  std::string name;
  std::string status;  ///< untranslated: "Loaded", "Unreferenced", "Unloaded", "Not Found", ...
  std::string saved_path;
  std::uint64_t references = 0;
  bool overlay = false;
  friend bool operator==(const XrefRow&, const XrefRow&) = default;
};

/// One row per block carrying a saved reference path whose name holds no "|", in block
/// name order. A reference is counted once for every block reference of it in model
/// space, in a layout or inside a block definition (not once per insertion of that block).
std::vector<XrefRow> xref_rows(const doc::Drawing& d);

/// The colour of a row's status in the grid: the warning colour for a reference that
/// cannot be found or resolved, the text colour otherwise.
Rgba xref_status_colour(const Palette& palette, std::string_view status);

/// {"option": option, "names": name}.
nlohmann::json xref_option_params(std::string_view option, std::string_view name);

/// The path to attach: relative to the drawing's folder when the chosen file lies under
/// it, else the chosen path unchanged (also when the drawing was never saved).
std::string xref_attach_path(const std::optional<std::string>& drawing_path, const std::string& chosen);

/// What the palette keeps between frames.
struct XrefPaletteState {
  std::uint64_t document = 0, change_counter = 0;  ///< what the rows were built for (0: none)
  std::vector<XrefRow> rows;
  std::optional<std::string> selected;
  std::optional<std::string> path_edit;  ///< kept only while it differs from the saved path
};

/// The selected row: the one named exactly like `selected`, else the first, else none.
const XrefRow* selected_xref_row(const std::vector<XrefRow>& rows, const std::optional<std::string>& selected);

/// One frame of the palette in `region` (screen points); the action it collects runs after
/// it is drawn, and a refusal shows as the status message.
void show_xref_palette(AppState& app, XrefPaletteState& state, const dock::ScreenRect& region);

/// XREF (and its aliases) open the palette in `ui`'s dock layout; XATTACH (and its aliases)
/// without arguments asks for a drawing in the file dialog. Anything else, or an id with
/// arguments, is not answered here.
UiCommandResult handle_xref_ui_command(AppState& app, UiState& ui, std::string_view id,
                                       const base::JsonValue& params);

/// The chosen file of XATTACH's dialog: the attach command starts with the path (relative
/// to the drawing's folder where it can be); a cancelled dialog starts the command to ask.
void attach_chosen_xref(AppState& app, const std::optional<std::string>& chosen);

}  // namespace quodra::ui
