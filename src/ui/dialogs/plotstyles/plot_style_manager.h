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

namespace quodra::doc {
struct Drawing;
}

namespace quodra::ui {

struct AppState;
struct UiState;

/// The picked styles of the table being edited, in list order, and the anchor of a run.
struct StylePicks {
  std::vector<std::size_t> picked;
  std::optional<std::size_t> anchor;
};
/// A click on the style at `index` of `count`: alone it picks just that style, with
/// `run` the styles from the anchor to it, with `toggle` it adds or drops that style.
void pick_style(StylePicks& picks, std::size_t index, std::size_t count, bool run, bool toggle);

/// The linetype names a style can be given: the drawing's, then the built-in ones it
/// lacks (names compared ignoring ASCII case).
std::vector<std::string> plot_style_linetype_names(const doc::Drawing& drawing);

/// The "stylesmanager" dialog.
void show_plot_style_manager(AppState& app, UiState& ui, bool& keep_open);

}  // namespace quodra::ui
