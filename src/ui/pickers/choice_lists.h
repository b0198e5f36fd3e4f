// The item lists that dialogs, pages and toolbars open in their combo boxes and drop-down
// buttons to choose one value from a fixed or given set: converter kinds and units,
// block units, hatch origins and gradient shapes, survey blocks and column orders,
// attribute manager blocks and layers, the interface language, credits sort keys,
// usage choices, keyed choices, polar increments, unit values, block names, text
// justifications, text style names and property choices.
//
// Each list is drawn inside its host's open popup once a frame and keeps nothing: it
// reads the host's values and changes them on a click (the host owns the box, its
// width and closed text, and acts on the value after drawing). The lists that store a
// value return true when a click changed it, which is how a host marks its box changed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/look/combo_box.h"
#include "ui/shell/page_command.h"
#include "ui/menus/entry_lists.h"

namespace quodra::ui {

struct AppState;
enum class InterfaceLanguage : std::uint8_t;

/// One entry of a list: its label as shown and whether it stands for the current value.
struct PickerRow {
  std::string label;
  bool selected = false;
  friend bool operator==(const PickerRow&, const PickerRow&) = default;
};
/// One selectable entry per row, top to bottom; the index clicked in this frame. A click
/// closes the popup around the list.
std::optional<std::size_t> picker_rows(std::span<const PickerRow> rows);

// --- The calculator's unit converter ---------------------------------------------------

/// The converter's choices: the kind (0 length, 1 area, 2 volume, 3 angle), the From and
/// To positions in the kind's unit list, and the text of the last conversion.
struct ConverterState {
  std::size_t kind = 0;
  std::size_t from = 0, to = 0;
  std::string result;
};
/// From and To reset to the kind's usual pair (mm to in, m2 to ft2, l to galus, deg to
/// rad), each found by its id in the kind's units, the first unit when it is missing.
void razivoduz_default_units(ConverterState& state, const std::array<ConverterCategory, 4>& catalog);
/// "Length", "Area", "Volume", "Angle". Any choice, the current one too, sets the kind,
/// resets both units and empties the result.
void razivoduz_kind_list(ConverterState& state, const std::array<ConverterCategory, 4>& catalog);
/// The units by their symbols, as stored; a click sets the position.
bool converter_unit_list(std::span<const ConverterUnit> units, std::size_t& position);

// --- Blocks, hatches and survey symbols ------------------------------------------------

/// The 25 insertion units by code, 0 "Unitless" to 24 "US Survey Mile", translated.
std::vector<PickerRow> block_unit_rows(std::int64_t code);
bool block_unit_list(std::int64_t& code);

/// The label of a hatch origin mode, translated; "Bottom left" for any unknown mode.
std::string_view hatch_origin_label(std::string_view mode);
/// "bottomLeft", "bottomRight", "topRight", "topLeft", "center", compared exactly.
bool hatch_origin_list(std::string& mode);

/// The gradient shape names in list order.
inline constexpr std::array<std::string_view, 5> GRADIENT_SHAPES = {"LINEAR", "CYLINDER", "CURVED", "SPHERICAL",
                                                                   "HEMISPHERICAL"};
/// The label of a gradient name, translated; "Linear" for any name not listed.
std::string_view gradient_shape_label(std::string_view name);
/// The five shapes, the current one found exactly (letter case counts); a choice, the
/// current one too, stores the upper-case name.
void gradient_shape_list(std::string& name);

/// `none_label` (no block), then the drawing's block names as given; names compare
/// exactly.
bool survey_symbol_block_list(std::optional<std::string>& block, std::span<const std::string> names,
                              std::string_view none_label);
/// The eight column orders (PENZD, PNEZD, …), never translated; a click sets the index.
void survey_column_order_list(std::size_t& index);

// --- The attribute manager -------------------------------------------------------------

/// The block names; any choice, the current one too, makes it the chosen block and
/// clears the selected attribute.
void battman_block_list(std::span<const std::string> blocks, std::string& chosen,
                        std::optional<std::string>& selected_tag);
/// An attribute row of the manager's grid.
struct BattmanAttributeRow {
  std::string block, tag, layer;
};
/// The layer names; choosing another layer than the row's leaves the manager's `battman`
/// edit of that attribute in `slot`, replacing what was pending there.
void battman_layer_list(std::span<const std::string> layers, const BattmanAttributeRow& row, bool sync,
                        PageCommandSlot& slot);

// --- Interface language and credits ----------------------------------------------------

/// Auto, English, then the others by their own names; labelled by their own names.
std::vector<PickerRow> interface_language_rows(InterfaceLanguage current);
/// A choice runs `ui.language` at once and closes the popup.
void interface_language_list(AppState& app, InterfaceLanguage current);

/// The sort keys of the credits view, by index.
inline constexpr std::array<std::string_view, 10> CREDITS_SORT_NAMES = {
    "Name (A\xE2\x80\x93Z)", "Merged PRs",          "Commits",
    "Lines added",           "Lines deleted",       "Line delta",
    "Binary assets added",   "Binary assets removed", "First commit",
    "Last commit"};
/// Names and dates read best from the first; counts from the largest.
bool credits_sort_ascending(std::size_t key);
/// The ten keys, translated; any choice sets the key and its usual direction.
void credits_sort_list(std::size_t& key, bool& ascending);

/// What the free credits application asks the form is used for, by value.
inline constexpr std::array<std::string_view, 6> APPLICATION_USAGES = {
    "Construction and shop drawings", "Civil and structural", "Architecture", "M&E", "Interior design", "Others"};
/// The six usages, translated; none selected while the form has no value.
bool application_usage_list(std::optional<std::size_t>& usage);

// --- Shared value lists ----------------------------------------------------------------

/// A choice of a keyed combo box: the key it stands for and its label.
struct KeyedChoice {
  std::string key;
  std::string label;
};
/// The labels; a click on an entry other than the current key stores its key in `result`.
void keyed_choice_list(std::span<const KeyedChoice> choices, const std::optional<std::string>& current,
                       std::optional<std::string>& result);
/// A combo box 200 wide showing the current key's label ("*VARIES*" without a current
/// key, the key itself when no choice has it); the key chosen in this frame, if any.
std::optional<std::string> keyed_combo(const char* id, std::span<const KeyedChoice> choices,
                                       const std::optional<std::string>& current);

/// The usual polar increments in degrees, in list order.
inline constexpr std::array<double, 8> POLAR_INCREMENTS = {90, 45, 30, 22.5, 18, 15, 10, 5};
/// The increments in their shortest form; the one within 1e-9 of `degrees` selected;
/// any click stores its value in `result`.
void polar_increment_list(double degrees, std::optional<double>& result);

/// The labelled values; a click on another value than the box's stores it.
bool unit_choice_list(std::span<const LabelledValue> entries, std::int64_t& value);
/// A combo box 180 points wide, identified by `id_text`, showing the label of `value`;
/// choosing an option of its list writes that option's value into `value`, which is left
/// as it is until the user chooses. True while its list is shown.
bool units_combo(const char* id_text, std::int64_t& value, std::span<const LabelledValue> options);

/// One entry per block name; a click replaces the name text with it.
void block_name_menu(std::span<const std::string> names, std::string& name_text);

// --- Text settings ---------------------------------------------------------------------

struct TextJustification {
  std::string_view code;
  std::string_view label;
};
/// The 15 justifications of a text, Left to Bottom right.
extern const std::array<TextJustification, 15> TEXT_JUSTIFICATIONS;
/// The justifications, translated, less Align and Fit for multiple lines; the current
/// code compares exactly. Any click sets the code.
void justification_list(bool multiline, std::string& code);
/// The names as stored, compared exactly; a click sets the name.
void text_style_name_list(std::span<const std::string> names, std::string& current);
/// The choices as given; clicking the current one leaves `pending` as it was, another
/// replaces it.
void property_choice_list(std::span<const std::string> choices, std::string_view current,
                          std::optional<std::string>& pending);
/// The same list, giving the clicked choice whichever it is, the current one too.
std::optional<std::string> picked_property_choice(std::span<const std::string> choices, std::string_view current);

}  // namespace quodra::ui
