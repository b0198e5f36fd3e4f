// The Text Style, Table Style and Multileader Style windows: one page shape for the three
// families, told apart by the family's command id (`style`, `tablestyle`,
// `mleaderstyle`), which also salts the page's widget ids and keys what the page keeps
// between frames. The page lists the styles with "Set Current" and the new-style row on
// the left and the selected style's fields on the right; every change is the family's
// command, run by the window after the frame.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ui/look/theme.h"
#include "ui/shell/page_command.h"
#include "ui/managers/styles/style_fields.h"

namespace quodra::doc {
struct Drawing;
}

namespace quodra::ui {

struct AppState;
struct UiState;

/// What a style page shows for one frame; the selection and the notice are kept by the
/// window between frames.
struct StylePageState {
  std::string command_id;
  std::vector<StyleEntry> styles;
  std::string current;                ///< the style the family's variable names
  std::string selected;
  std::optional<std::string> notice;  ///< the last refusal or rejected entry
  Rgba secondary, notice_colour;
};

/// The family's page over the drawing: its styles in table order (one bare "Standard"
/// when it has none), its current style ("Standard" when unset), the selection kept under
/// `command_id` + "_sel" when it names a style byte for byte, else the current style, and
/// the notice kept under `command_id` + "_err".
StylePageState prepare_style_page(const doc::Drawing& drawing, std::string_view command_id);

/// The styles' names, selected on a click (which clears the notice); the current one's
/// caption is drawn bold.
void style_list_rows(AppState& app, StylePageState& page);
/// The grid of the selected style's fields; an accepted change leaves the family's
/// command, a rejected number leaves its message as the notice.
void style_properties_body(AppState& app, const StyleEntry& style, StylePageState& page, PageCommandSlot& slot);
/// Both columns, only when handed exactly two.
void style_manager_columns(AppState& app, StylePageState& page, PageCommandSlot& slot, int column_count);
/// "Current style: …", a separator and the two columns.
void style_manager_page(AppState& app, StylePageState& page, PageCommandSlot& slot);

/// The dialogs "textstyle", "tablestyle" and "mleaderstyle".
void show_text_style_manager(AppState& app, UiState& ui, bool& keep_open);
void show_table_style_manager(AppState& app, UiState& ui, bool& keep_open);
void show_mleader_style_manager(AppState& app, UiState& ui, bool& keep_open);

}  // namespace quodra::ui
