// The right-hand column of the Plot Style Manager: the properties of the picked styles,
// each row showing their common value or the varies marker, and the pieces the rows are
// built from. A row never changes the table: a settled edit becomes "stylesmanager"
// parameters that the manager runs after the frame.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "base/json_value.h"
#include "doc/properties.h"

namespace quodra::doc {
struct PlotStyle;
struct PlotStyleTable;
}  // namespace quodra::doc

namespace quodra::ui {

struct AppState;

/// One entry of a choice box: what the command receives and what the user sees.
struct PlotStyleChoice {
  std::string_view value;
  std::string_view label;
};

inline constexpr std::array<PlotStyleChoice, 5> kPlotStyleEndChoices{{{"object", "Use object end style"},
                                                                     {"butt", "Butt"},
                                                                     {"square", "Square"},
                                                                     {"round", "Round"},
                                                                     {"diamond", "Diamond"}}};
inline constexpr std::array<PlotStyleChoice, 5> kPlotStyleJoinChoices{{{"object", "Use object join style"},
                                                                      {"miter", "Miter"},
                                                                      {"bevel", "Bevel"},
                                                                      {"round", "Round"},
                                                                      {"diamond", "Diamond"}}};
inline constexpr std::array<PlotStyleChoice, 10> kPlotStyleFillChoices{{{"object", "Use object fill style"},
                                                                       {"solid", "Solid"},
                                                                       {"checkerboard", "Checkerboard"},
                                                                       {"crosshatch", "Crosshatch"},
                                                                       {"diamonds", "Diamonds"},
                                                                       {"horizontalBars", "Horizontal bars"},
                                                                       {"slantLeft", "Slant left"},
                                                                       {"slantRight", "Slant right"},
                                                                       {"squareDots", "Square dots"},
                                                                       {"verticalBars", "Vertical bars"}}};

/// The call that gives the named styles of `table` one field's value: {"style": {"name",
/// field}} for one style, {"styles": [...], "style": {field}} for several.
nlohmann::json plot_style_set_params(std::string_view table, std::span<const std::string> styles,
                                     std::string_view field, const nlohmann::json& value);

/// A style colour as "#rrggbb".
std::string plot_style_color_text(doc::Rgb color);
/// "0.25 mm" for 25 hundredths, "Use object lineweight" when absent (untranslated).
std::string plot_style_lineweight_label(std::optional<std::uint16_t> hundredths);

/// A settled edit of the column: the style field it changes and the call's parameters.
struct PlotStyleEdit {
  std::string field;
  base::JsonValue params;
};

/// The last refusal of an edit, shown beside the field it came from.
struct PlotStyleRefusal {
  std::string field;
  std::string message;
};

/// A row of a two-column property grid: the translated label (listed, so that the
/// control beside it is named by it), then the control's cell.
void plot_style_label_cell(const char* label);
/// The refusal, in the warning colour and wrapped, when it came from `field`.
void plot_style_refusal_line(AppState& app, const std::optional<PlotStyleRefusal>& refusal, std::string_view field);

/// A one-line field 260 points wide showing `current`, named by its row's `label`; the
/// edit lives under `id` while the field holds the keyboard focus. Returns the text when
/// the field is left after an edit that changed it, byte for byte.
std::optional<std::string> committed_text_field(AppState& app, std::string_view id, std::string_view current,
                                                std::string_view hint, std::string_view label);

/// A choice box 200 points wide under the id key `id`, named for assistive technology by
/// the label text `label` drawn beside it. It shows the label of the option holding
/// `current`, the value itself when no option does, and "*VARIES*" without a value; the
/// value of the option chosen in this frame.
std::optional<std::string> plot_style_choice_combo(AppState& app, std::string_view id, std::string_view label,
                                                   const std::optional<std::string>& current,
                                                   std::span<const PlotStyleChoice> options);

/// What the cells of one frame work on: the picked styles in table order (at least one),
/// the table's name and the edit slot, which a later edit replaces.
struct PlotStyleCells {
  AppState& app;
  std::span<const doc::PlotStyle* const> picked;
  std::span<const std::string> names;
  std::string_view table;
  std::string_view varies;
  std::optional<PlotStyleEdit>& slot;
  void edit(std::string_view field, const nlohmann::json& value) const;
};

/// Screening: a drag value on whole percents shown capped at 100; typed numbers go to
/// the command as typed, so one out of range gets the command's refusal. The value is
/// sent when a drag ends or the field is left without Escape, if it changed or the
/// picked styles differ.
void plot_style_screening_cell(const PlotStyleCells& cells);
/// Colour: "Use object color", and for a style with its own colour a swatch button whose
/// pop-up offers the index colours and the true-colour editor.
void plot_style_color_cell(const PlotStyleCells& cells);

/// The column for the picked styles of `table` (indices into its styles); `linetypes`
/// are the names the linetype box offers. The edit settled in this frame, if any.
std::optional<PlotStyleEdit> plot_style_props_column(AppState& app, const doc::PlotStyleTable& table,
                                                     std::span<const std::size_t> picked,
                                                     std::span<const std::string> linetypes,
                                                     const std::optional<PlotStyleRefusal>& refusal);

}  // namespace quodra::ui
