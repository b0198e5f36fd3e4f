// The Current Plot Style dialog: the plot style of the selected objects, or with nothing
// selected the one new objects take, chosen among the styles of the current layout's
// named plot style table; the layout's named table can be switched here too.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "doc/handle.h"

namespace quodra::doc {
struct Drawing;
}

namespace quodra::ui {

struct AppState;
struct UiState;

/// The selected objects' common plot style ("*VARIES*" when they differ, ASCII case
/// ignored); "ByLayer" when none of the handles is found. Without handles: `current`.
std::string selection_plot_style(const doc::Drawing& drawing, std::span<const doc::Handle> handles,
                                 const std::string& current);

/// The "plotstyle" dialog.
void show_current_plot_style(AppState& app, UiState& ui, bool& keep_open);

}  // namespace quodra::ui
