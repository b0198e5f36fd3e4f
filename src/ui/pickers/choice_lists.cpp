/*
 * Draws the pick lists used by dialogs and drop-downs and writes a pick back into the caller's
 * value. Many functions build a snapshot of rows, pass it to picker_rows and use the returned
 * index on the source array, so rows and source must keep the same order. The others go through
 * marked_rows directly and store the value during the click. Nothing is kept here between frames:
 * the caller owns the values and passes them in again each time.
 */
#include "ui/pickers/choice_lists.h"

#include <fmt/format.h>
#include <imgui.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/ascii.h"
#include "engine/blocks/block_references.h"
#include "engine/units/unit_format.h"
#include "survey/point_file.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/settings/languages.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

namespace {

// The position of the unit with id `id` in `units`; the first when none has it.
std::size_t converter_unit_position(std::span<const ConverterUnit> units, std::string_view id) {
  auto it = std::ranges::find(units, id, &ConverterUnit::id);
  return it == units.end() ? 0 : static_cast<std::size_t>(it - units.begin());
}

// The rows of fixed English labels, translated, with the entry at `selected` marked.
template <std::size_t N>
std::vector<PickerRow> translated_rows(const std::array<std::string_view, N>& labels, std::optional<std::size_t> selected) {
  // An empty `selected` equals no index, so no row is marked; an index past the end has the same
  // effect.
  std::vector<PickerRow> rows;
  rows.reserve(N);
  for (std::size_t i = 0; i < N; ++i) rows.push_back({tr_string(labels[i]), selected == i});
  return rows;
}

// Draws the rows one at a time: `marked(i)` is asked as row i is drawn and `choose(i)`
// runs on its click, so that the rows after a click are marked against the value it set.
template <typename Label, typename Marked, typename Choose>
void marked_rows(std::size_t count, Label label, Marked marked, Choose choose) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::string text = label(i);
    // The index as id keeps rows with equal labels apart; ImGui would otherwise derive the same id
    // from the shared text.
    ImGui::PushID(static_cast<int>(i));
    if (gui::Selectable(text.c_str(), marked(i))) choose(i);
    // marked is asked again after choose, so a list that stores its value during the click is
    // observed with the clicked row selected.
    observe_item_here(text, "option", true, marked(i));
    ImGui::PopID();
  }
}

// Rows of names shown as stored, the one equal to `current` byte for byte marked.
std::vector<PickerRow> exact_name_rows(std::span<const std::string> names, std::optional<std::string_view> current) {
  std::vector<PickerRow> rows;
  rows.reserve(names.size());
  for (const std::string& n : names) rows.push_back({n, current && n == *current});
  return rows;
}

// The picked index becomes ConverterState::kind, which also indexes kConverterDefaults and the
// catalogue, so all three need the same order.
constexpr std::array<std::string_view, 4> kConverterKinds = {"Length", "Area", "Volume", "Angle"};
// The ids of the from and to units a kind starts with: kind 1, Area, starts as m2 to ft2. An id
// the catalogue lacks falls back to its first unit.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kConverterDefaults = {
    {{"mm", "in"}, {"m2", "ft2"}, {"l", "galus"}, {"deg", "rad"}}};

struct HatchOrigin {
  std::string_view mode, label;
};
// The first entry also supplies the label for an unknown mode, so moving it changes that fallback.
constexpr std::array<HatchOrigin, 5> kHatchOrigins = {{{"bottomLeft", "Bottom left"},
                                                       {"bottomRight", "Bottom right"},
                                                       {"topRight", "Top right"},
                                                       {"topLeft", "Top left"},
                                                       {"center", "Center"}}};

// Index i labels shape i of GRADIENT_SHAPES: the order must match, and this array must not be the
// shorter one.
constexpr std::array<std::string_view, 5> kGradientLabels = {"Linear", "Cylinder", "Curved", "Spherical",
                                                             "Hemispherical"};

}  // namespace

// Returns the row clicked in this frame, or none. The rows are a snapshot, so the mark moves only
// when the caller stores the pick and builds the rows again. A click on the row already marked is
// returned like any other; callers that want real changes compare for themselves.
std::optional<std::size_t> picker_rows(std::span<const PickerRow> rows) {
  std::optional<std::size_t> chosen;
  marked_rows(
      rows.size(), [&](std::size_t i) { return rows[i].label; }, [&](std::size_t i) { return rows[i].selected; },
      [&](std::size_t i) { chosen = i; });
  return chosen;
}

// --- Converter ---

void razivoduz_default_units(ConverterState& state, const std::array<ConverterCategory, 4>& catalog) {
  // A kind of 4 or more has no entry in either table, so both positions go to 0 instead of
  // indexing past the end.
  if (state.kind >= catalog.size()) {
    state.from = state.to = 0;
    return;
  }
  const std::vector<ConverterUnit>& units = catalog[state.kind].units;
  state.from = converter_unit_position(units, kConverterDefaults[state.kind].first);
  state.to = converter_unit_position(units, kConverterDefaults[state.kind].second);
}

void razivoduz_kind_list(ConverterState& state, const std::array<ConverterCategory, 4>& catalog) {
  const std::optional<std::size_t> chosen = picker_rows(translated_rows(kConverterKinds, state.kind));
  if (!chosen) return;
  state.kind = *chosen;
  // Positions count within the units of one kind, so they must be set anew after the kind changes.
  // Picking the current kind again also restores its defaults and clears the result.
  razivoduz_default_units(state, catalog);
  state.result.clear();
}

// True only if the position moved: with position 2, a click on row 2 returns false and a click on
// row 5 stores 5 and returns true.
bool converter_unit_list(std::span<const ConverterUnit> units, std::size_t& position) {
  bool changed = false;
  marked_rows(
      units.size(), [&](std::size_t i) { return units[i].symbol; }, [&](std::size_t i) { return i == position; },
      [&](std::size_t i) {
        changed |= i != position;
        position = i;
      });
  return changed;
}

// --- Blocks, hatches, survey ---

std::vector<PickerRow> block_unit_rows(std::int64_t code) {
  std::vector<PickerRow> rows;
  // Row i stands for code i, from 0 to 24, which lets block_unit_list turn a row index straight
  // into a code. A code outside that range marks no row.
  for (std::int64_t c = 0; c <= 24; ++c) rows.push_back({tr_string(engine::insunits_name(c)), c == code});
  return rows;
}

bool block_unit_list(std::int64_t& code) {
  const std::optional<std::size_t> chosen = picker_rows(block_unit_rows(code));
  if (!chosen || static_cast<std::int64_t>(*chosen) == code) return false;
  code = static_cast<std::int64_t>(*chosen);
  return true;
}

std::string_view hatch_origin_label(std::string_view mode) {
  for (const HatchOrigin& o : kHatchOrigins)
    if (o.mode == mode) return tr(o.label);
  return tr(kHatchOrigins[0].label);
}

// An unknown mode marks no row, although hatch_origin_label names it like bottomLeft; picking that
// first row then stores "bottomLeft" and returns true.
bool hatch_origin_list(std::string& mode) {
  std::vector<PickerRow> rows;
  for (const HatchOrigin& o : kHatchOrigins) rows.push_back({std::string(hatch_origin_label(o.mode)), o.mode == mode});
  const std::optional<std::size_t> chosen = picker_rows(rows);
  if (!chosen || kHatchOrigins[*chosen].mode == mode) return false;
  mode = std::string(kHatchOrigins[*chosen].mode);
  return true;
}

std::string_view gradient_shape_label(std::string_view name) {
  // Starts at 1 because shape 0 and an unknown name share the answer after the loop.
  for (std::size_t i = 1; i < GRADIENT_SHAPES.size(); ++i)
    if (GRADIENT_SHAPES[i] == name) return tr(kGradientLabels[i]);
  return tr(kGradientLabels[0]);
}

void gradient_shape_list(std::string& name) {
  std::vector<PickerRow> rows;
  for (std::string_view shape : GRADIENT_SHAPES) rows.push_back({std::string(gradient_shape_label(shape)), shape == name});
  if (const std::optional<std::size_t> chosen = picker_rows(rows)) name = std::string(GRADIENT_SHAPES[*chosen]);
}

bool survey_symbol_block_list(std::optional<std::string>& block, std::span<const std::string> names,
                              std::string_view none_label) {
  // Row 0 means no block, so names[k] sits in row k + 1: a click on row 2 gives names[1]. The
  // subtraction below undoes this shift.
  std::vector<PickerRow> rows{{std::string(none_label), !block}};
  for (PickerRow& r : exact_name_rows(names, block)) rows.push_back(std::move(r));
  const std::optional<std::size_t> chosen = picker_rows(rows);
  if (!chosen) return false;
  std::optional<std::string> value = *chosen == 0 ? std::nullopt : std::optional(names[*chosen - 1]);
  if (value == block) return false;
  block = std::move(value);
  return true;
}

// index is a position in ALL_SURVEY_POINT_ORDERS; one past its end marks no row and stays until a
// click.
void survey_column_order_list(std::size_t& index) {
  std::vector<PickerRow> rows;
  for (std::size_t i = 0; i < std::size(survey::ALL_SURVEY_POINT_ORDERS); ++i)
    rows.push_back({std::string(survey::survey_point_order_name(survey::ALL_SURVEY_POINT_ORDERS[i])), i == index});
  if (const std::optional<std::size_t> chosen = picker_rows(rows)) index = *chosen;
}

// --- Attribute manager ---

void battman_block_list(std::span<const std::string> blocks, std::string& chosen,
                        std::optional<std::string>& selected_tag) {
  if (const std::optional<std::size_t> i = picker_rows(exact_name_rows(blocks, chosen))) {
    chosen = blocks[*i];
    // Cleared on any pick, even of the same block, so that no tag chosen under another block is
    // carried over.
    selected_tag.reset();
  }
}

// Changes nothing itself: a new layer leaves an edit command in slot, replacing what it held.
// Picking the layer already in force leaves slot as it was.
void battman_layer_list(std::span<const std::string> layers, const BattmanAttributeRow& row, bool sync,
                        PageCommandSlot& slot) {
  const std::optional<std::size_t> i = picker_rows(exact_name_rows(layers, row.layer));
  if (!i || layers[*i] == row.layer) return;
  slot = PageCommand{"battman", nlohmann::json{{"name", row.block},
                                               {"action", "edit"},
                                               {"tag", row.tag},
                                               {"layer", layers[*i]},
                                               {"sync", sync}}};
}

// --- Language and credits ---

std::vector<PickerRow> interface_language_rows(InterfaceLanguage current) {
  const LanguageShowing showing = language_showing();
  std::vector<PickerRow> rows;
  for (const InterfaceLanguage language : language_menu_order())
    rows.push_back({std::string(language_native_name(language, showing)), language == current});
  return rows;
}

void interface_language_list(AppState& app, InterfaceLanguage current) {
  const std::optional<std::size_t> chosen = picker_rows(interface_language_rows(current));
  if (!chosen) return;
  // The rows were built in language_menu_order, so the picked index has to be looked up in that
  // same order.
  const InterfaceLanguage language = language_menu_order()[*chosen];
  // The language's own answer (its catalogue loaded or not) shows in the interface itself.
  (void)run_command_from_ui(app, "ui.language",
                            base::JsonValue(nlohmann::json{{"lang", std::string(language_code(language))}}));
  // Closes after any pick, whether or not the command succeeded.
  ImGui::CloseCurrentPopup();
}

// Keys are positions in CREDITS_SORT_NAMES; 0, 8 and 9 start ascending, the others descending.
// Reordering the names means changing these numbers.
bool credits_sort_ascending(std::size_t key) { return key == 0 || key == 8 || key == 9; }

void credits_sort_list(std::size_t& key, bool& ascending) {
  if (const std::optional<std::size_t> chosen = picker_rows(translated_rows(CREDITS_SORT_NAMES, key))) {
    key = *chosen;
    // Picking the same key again also resets its direction: key 8 switched to descending goes back
    // to ascending.
    ascending = credits_sort_ascending(key);
  }
}

// With no usage set, no row is marked and any pick is a change. The list offers no way back to
// none.
bool application_usage_list(std::optional<std::size_t>& usage) {
  const std::optional<std::size_t> chosen = picker_rows(translated_rows(APPLICATION_USAGES, usage));
  if (!chosen || chosen == usage) return false;
  usage = chosen;
  return true;
}

// --- Shared value lists ---

void keyed_choice_list(std::span<const KeyedChoice> choices, const std::optional<std::string>& current,
                       std::optional<std::string>& result) {
  std::vector<PickerRow> rows;
  for (const KeyedChoice& c : choices) rows.push_back({c.label, current && c.key == *current});
  const std::optional<std::size_t> chosen = picker_rows(rows);
  // The marked row leaves result alone. With no current key nothing is marked, so any pick is
  // reported.
  if (chosen && !rows[*chosen].selected) result = choices[*chosen].key;
}

// The closed box shows the label of the current key, the key itself if no choice has it, or the
// *VARIES* text when there is no current key. `current` is not changed; the caller has to store
// the returned key.
std::optional<std::string> keyed_combo(const char* id, std::span<const KeyedChoice> choices,
                                       const std::optional<std::string>& current) {
  std::string face = tr_string("*VARIES*");
  if (current) {
    auto it = std::ranges::find(choices, *current, &KeyedChoice::key);
    face = it == choices.end() ? *current : it->label;
  }
  std::optional<std::string> result;
  if (begin_combo_box(id, face.c_str(), {.width = 200.0f})) {
    keyed_choice_list(choices, current, result);
    end_combo_box();
  }
  return result;
}

void polar_increment_list(double degrees, std::optional<double>& result) {
  std::vector<PickerRow> rows;
  // A tolerance instead of equality lets a slightly rounded angle find its row: 15.0000000001
  // would still mark an entry of 15.
  for (double d : POLAR_INCREMENTS) rows.push_back({fmt::format("{}", d), std::fabs(degrees - d) < 1e-9});
  if (const std::optional<std::size_t> chosen = picker_rows(rows)) result = POLAR_INCREMENTS[*chosen];
}

bool unit_choice_list(std::span<const LabelledValue> entries, std::int64_t& value) {
  std::vector<PickerRow> rows;
  for (const LabelledValue& e : entries) rows.push_back({e.second, e.first == value});
  const std::optional<std::size_t> chosen = picker_rows(rows);
  if (!chosen || entries[*chosen].first == value) return false;
  // Values need not equal row positions, so the picked index is mapped through entries.
  value = entries[*chosen].first;
  return true;
}

// Closes the current popup on a click, so it is meant to be drawn inside one.
void block_name_menu(std::span<const std::string> names, std::string& name_text) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    if (gui::Button(names[i].c_str())) {
      name_text = names[i];
      ImGui::CloseCurrentPopup();
    }
    ImGui::PopID();
  }
}

// --- Text settings ---

const std::array<TextJustification, 15> TEXT_JUSTIFICATIONS = {{{"L", "Left"},
                                                                {"C", "Center"},
                                                                {"R", "Right"},
                                                                {"A", "Align"},
                                                                {"M", "Middle"},
                                                                {"F", "Fit"},
                                                                {"TL", "Top left"},
                                                                {"TC", "Top center"},
                                                                {"TR", "Top right"},
                                                                {"ML", "Middle left"},
                                                                {"MC", "Middle center"},
                                                                {"MR", "Middle right"},
                                                                {"BL", "Bottom left"},
                                                                {"BC", "Bottom center"},
                                                                {"BR", "Bottom right"}}};

void justification_list(bool multiline, std::string& code) {
  // Align and Fit stretch one line between two points: multiple lines have no such form.
  std::vector<const TextJustification*> shown;
  for (const TextJustification& j : TEXT_JUSTIFICATIONS)
    if (!multiline || (j.code != "A" && j.code != "F")) shown.push_back(&j);
  marked_rows(
      shown.size(), [&](std::size_t i) { return tr_string(shown[i]->label); },
      [&](std::size_t i) { return shown[i]->code == code; }, [&](std::size_t i) { code = shown[i]->code; });
}

// Stores the pick during the click. Rows above it were drawn with the old mark, which leaves them
// in the next frame.
void text_style_name_list(std::span<const std::string> names, std::string& current) {
  marked_rows(
      names.size(), [&](std::size_t i) { return names[i]; }, [&](std::size_t i) { return names[i] == current; },
      [&](std::size_t i) { current = names[i]; });
}

// Reports a click on the current choice too; property_choice_list filters that out.
std::optional<std::string> picked_property_choice(std::span<const std::string> choices, std::string_view current) {
  const std::optional<std::size_t> chosen = picker_rows(exact_name_rows(choices, current));
  if (!chosen) return std::nullopt;
  return choices[*chosen];
}

// pending is written only for a different choice and is not cleared here, so an earlier one
// survives frames without a click.
void property_choice_list(std::span<const std::string> choices, std::string_view current,
                          std::optional<std::string>& pending) {
  std::optional<std::string> chosen = picked_property_choice(choices, current);
  if (chosen && *chosen != current) pending = std::move(chosen);
}

// True means the drop-down is open in this frame, not that a unit was picked; to learn that,
// compare value before and after.
bool units_combo(const char* id_text, std::int64_t& value, std::span<const LabelledValue> options) {
  const std::string shown(labelled_value_text(value, options));
  if (!begin_combo_box(id_text, shown.c_str(), {180.0f, std::nullopt})) return false;
  unit_choice_list(options, value);
  end_combo_box();
  return true;
}

}  // namespace quodra::ui
