// The Plot Style Manager: lists the plot style tables the drawing sees (its own, the
// plot styles folder's and the built-in ones), describes the chosen table, edits
// its styles and gives it to the current layout.
// Every change goes through the "stylesmanager" or "pagesetup" command; loading and
// saving a table file ask for the file first.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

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

/// The linetype names lent to the style properties: the drawing's every one, then the
/// built-in ones it lacks (names compared ignoring ASCII case). The linetype box of a
/// style leaves out ByLayer and ByBlock itself.
std::vector<std::string> plot_style_linetype_names(const doc::Drawing& drawing);

/// The "stylesmanager" parameters that load a table file: a .ctb or .stb file (any case)
/// also passes its file name, under which the table is kept.
nlohmann::json plot_style_load_params(const std::string& path);

/// Opens the manager on `table`; closing it reopens the dialog `back` ("plot",
/// "pagesetup") when the manager was shown without a break since.
void open_plot_style_manager_at(UiState& ui, std::string_view table, std::string_view back);

/// The "stylesmanager" dialog.
void show_plot_style_manager(AppState& app, UiState& ui, bool& keep_open);

}  // namespace quodra::ui
