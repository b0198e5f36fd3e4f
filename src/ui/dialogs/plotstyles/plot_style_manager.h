// The Plot Style Manager: lists the plot style tables the drawing sees (its own, the
// plot styles folder's and the built-in ones) and edits the chosen table's styles. Every
// change goes through the "stylesmanager" command; loading and saving a table file ask
// for the file first.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/properties.h"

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

/// The set call that gives the named styles of `table` one field's value.
nlohmann::json plot_style_set_args(std::string_view table, std::span<const std::string> styles, std::string_view field,
                                   const nlohmann::json& value);

/// A style colour as the editor shows it: "#rrggbb", or empty for the object's colour.
std::string plot_style_color_text(const std::optional<doc::Rgb>& color);
/// What a committed colour field sends: null for an empty field (the object's colour),
/// else the text as typed for the command to judge.
nlohmann::json plot_style_color_value(std::string_view text);
/// What a committed lineweight field sends: null for empty or "object", a number of
/// millimetres, else the text as typed for the command to refuse.
nlohmann::json plot_style_lineweight_value(std::string_view text);

/// The "stylesmanager" dialog.
void show_plot_style_manager(AppState& app, UiState& ui, bool& keep_open);

}  // namespace quodra::ui
