// The Plot Style Manager: lists the plot style tables the drawing sees (its own, the
// plot styles folder's and the built-in ones), renames and describes the chosen table,
// sets its table-wide settings, edits its styles and gives it to the current layout.
// Every change goes through the "stylesmanager" or "pagesetup" command; loading and
// saving a table file ask for the file first.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/look/name_list_selection.h"

namespace quodra::doc {
struct Drawing;
struct PlotStyleTable;
}

namespace quodra::ui {

struct AppState;
struct UiState;

/// The positions of the table's styles that the selection names, in list order.
std::vector<std::size_t> picked_style_indices(const NameListSelection& picks, const doc::PlotStyleTable& table);

/// The linetype names a style can be given: the drawing's, then the built-in ones it
/// lacks (names compared ignoring ASCII case).
std::vector<std::string> plot_style_linetype_names(const doc::Drawing& drawing);

/// The "stylesmanager" dialog.
void show_plot_style_manager(AppState& app, UiState& ui, bool& keep_open);

}  // namespace quodra::ui
