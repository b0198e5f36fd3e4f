/*
 * Draws the Drawing Units window and turns its choices into a single `units` command. The first
 * frame copies five header values into a static optional, and later frames edit that copy through
 * combo boxes while the drawing stays as it is. OK sends all five values. OK, Cancel and the
 * window's own close button each empty the copy, so the next opening reads the drawing again.
 */
#include "ui/dialogs/units/units_dialog.h"

#include <fmt/format.h>
#include <imgui.h>

#include <nlohmann/json.hpp>
#include <numbers>
#include <optional>
#include <span>
#include <string_view>

#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/session/session.h"
#include "engine/units/unit_format.h"
#include "ui/look/combo_box.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/palettes/properties/current_rows.h"
#include "ui/pickers/choice_lists.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"
#include "ui/menus/entry_lists.h"

namespace quodra::ui {

namespace {

// An option of a combo box. The label is only a view, so the string behind it must live until the
// box has been drawn.
struct UnitsEntry {
  std::int64_t value;
  std::string_view label;
};

// Ordered by label, not by value, so a position in the array is not the LUNITS value:
// Architectural stands first but means 4.
constexpr std::array<UnitsEntry, 5> kLinear = {
    {{4, "Architectural"}, {2, "Decimal"}, {3, "Engineering"}, {5, "Fractional"}, {1, "Scientific"}}};
constexpr std::array<UnitsEntry, 5> kAngular = {
    {{0, "Decimal Degrees"}, {1, "Deg/Min/Sec"}, {2, "Grads"}, {3, "Radians"}, {4, "Surveyor's Units"}}};
// The window's values between frames while it is open.
std::optional<UnitsChoice>& kept_units_choice() {
  // One copy for the whole process. Empty means that the window is closed and the drawing has to
  // be read at the next opening.
  static std::optional<UnitsChoice> kept;
  return kept;
}

// The dialogs' 180-point combo box over `value`, its button and options listed for the
// control channel.
void observed_units_combo(AppState& app, const char* id, std::string_view caption, std::int64_t& value,
                          std::span<const UnitsEntry> entries) {
  std::vector<LabelledValue> options;
  for (const UnitsEntry& e : entries) options.emplace_back(e.value, std::string(e.label));
  // The observed name goes through tr_string, so a lookup by label has to translate the caption
  // too.
  if (!units_combo(id, value, options))
    observe_last_item(app.control, tr_string(caption), "combobox");  // the button, while the list is shut
}

// The row captions, like the title and the buttons, stay in English in every language.
void units_label_cell(const char* text) {
  // Leaves the cursor in the second column, so the next widget lands beside the caption. Two calls
  // in a row leave that cell empty, which is how the headings "Length" and "Angle" are made.
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  ImGui::TextUnformatted(text);
  ImGui::TableNextColumn();
}

}  // namespace

UnitsChoice units_choice_of(const doc::Drawing* d) {
  UnitsChoice c;
  if (!d) return c;
  // The fallbacks repeat the initializers of UnitsChoice. The two must agree, or a drawing that
  // lacks a variable would show something else than no drawing at all.
  c.lunits = doc::header_int_or(d->header, "LUNITS", 2);
  c.luprec = doc::header_int_or(d->header, "LUPREC", 4);
  c.aunits = doc::header_int_or(d->header, "AUNITS", 0);
  c.auprec = doc::header_int_or(d->header, "AUPREC", 0);
  c.insunits = doc::header_int_or(d->header, "INSUNITS", 1);
  return c;
}

std::array<std::string, 9> length_precision_labels(std::int64_t lunits) {
  std::array<std::string, 9> out;
  // Formats 4 and 5 take their labels from a ready list of fractions. Its precisions index the
  // array unchecked, so they must stay within 0 to 8.
  if (lunits == 4 || lunits == 5) {
    for (const auto& [p, label] : fraction_precision_choices()) out[p] = label;
    return out;
  }
  // The label is 1.5 written at that precision: format 2 with p = 2 gives "1.50".
  for (int p = 0; p < 9; ++p) out[p] = engine::format_distance(1.5, lunits, p);
  return out;
}

std::array<std::string, 9> angle_precision_labels(std::int64_t aunits) {
  std::array<std::string, 9> out;
  // Each label is 45 degrees written at that precision: format 0 with p = 1 gives "45.0".
  for (int p = 0; p < 9; ++p) out[p] = engine::format_angle(std::numbers::pi / 4, aunits, p);
  return out;
}

std::array<std::string, 2> units_samples(const UnitsChoice& c) {
  // 2.0039 makes rounding visible: at two decimals the line reads "1.50,2.00,0.00".
  return {fmt::format("{},{},{}", engine::format_distance(1.5, c.lunits, c.luprec),
                      engine::format_distance(2.0039, c.lunits, c.luprec), engine::format_distance(0, c.lunits, c.luprec)),
          engine::format_angle(std::numbers::pi / 4, c.aunits, c.auprec)};
}

void units_grid_rows(AppState& app, UnitsChoice& c) {
  const auto precision_entries = [](const std::array<std::string, 9>& labels) {
    std::array<UnitsEntry, 9> out;
    for (int p = 0; p < 9; ++p) out[p] = {p, labels[p]};
    return out;
  };
  // Both arrays must be locals of this function, because the combo entries only view their
  // strings. They are built before the boxes are drawn, so a format changed in this frame relabels
  // its precision list in the next one.
  const std::array<std::string, 9> lengths = length_precision_labels(c.lunits);
  const std::array<std::string, 9> angles = angle_precision_labels(c.aunits);
  std::array<UnitsEntry, 25> insertion;
  // The position in the list of names is the INSUNITS value itself. The list must not outgrow the
  // 25 places of the array.
  for (std::size_t i = 0; i < INSUNITS_NAMES.size(); ++i) insertion[i] = {static_cast<std::int64_t>(i), INSUNITS_NAMES[i]};

  units_label_cell("Length");
  units_label_cell("Type");
  observed_units_combo(app, "units_lunits", "Length type", c.lunits, kLinear);
  units_label_cell("Precision");
  // The entries are a temporary that lives until this call ends. That is enough, as the call
  // copies the labels into strings.
  observed_units_combo(app, "units_luprec", "Length precision", c.luprec, precision_entries(lengths));
  units_label_cell("Angle");
  units_label_cell("Type");
  observed_units_combo(app, "units_aunits", "Angle type", c.aunits, kAngular);
  units_label_cell("Precision");
  observed_units_combo(app, "units_auprec", "Angle precision", c.auprec, precision_entries(angles));
  units_label_cell("Insertion scale");
  units_label_cell("Units to scale inserted content");
  observed_units_combo(app, "units_insunits", "Insertion units", c.insunits, insertion);
  units_label_cell("Sample output");
  // Computed after the boxes, so the samples already follow a choice made in this frame.
  const std::array<std::string, 2> samples = units_samples(c);
  for (const std::string& line : samples) {
    units_label_cell("");
    ImGui::TextUnformatted(line.c_str());
  }
}

void show_units_dialog(AppState& app, UiState&, bool& keep_open) {
  std::optional<UnitsChoice>& kept = kept_units_choice();
  // The drawing is read only at opening. Variables changed elsewhere while the window is open do
  // not show here, and OK writes over them.
  if (!kept) {
    const engine::DocumentSlot* doc = app.session.current_document();
    kept = units_choice_of(doc && doc->drawing ? doc->drawing.get() : nullptr);
  }
  bool ok = false, cancel = false;
  ImGui::SetNextWindowSize({420, 0}, ImGuiCond_FirstUseEver);
  if (gui::Begin("Drawing Units###units_dialog", &keep_open,
                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize)) {
    observe_current_window(app.control, "Drawing Units", "dialog");
    // The table takes its cell padding when it begins: 12 points between columns, 6
    // between rows.
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(6, 3));
    if (ImGui::BeginTable("units_grid", 2)) {
      units_grid_rows(app, *kept);
      ImGui::EndTable();
    }
    // Stands outside the table's block because the push happens even when BeginTable returns
    // false.
    ImGui::PopStyleVar();
    ImGui::Separator();
    // The row's captions, like the window's title, stay in English in every language.
    ok = gui::Button("OK");
    observe_last_item(app.control, "OK", "button");
    ImGui::SameLine();
    cancel = gui::Button("Cancel");
    observe_last_item(app.control, "Cancel", "button");
  }
  ImGui::End();
  // Runs once the window has ended and before the reset below, since `c` refers into the kept
  // optional.
  if (ok) {
    const UnitsChoice& c = *kept;
    (void)run_command_from_ui(app, "units",
                              base::JsonValue(nlohmann::json{{"lunits", c.lunits},
                                                             {"luprec", c.luprec},
                                                             {"aunits", c.aunits},
                                                             {"auprec", c.auprec},
                                                             {"insunits", c.insunits}}));
  }
  if (ok || cancel) keep_open = false;
  // The title bar's close button clears keep_open inside Begin, so this covers that way out as
  // well.
  if (!keep_open) kept.reset();
}

}  // namespace quodra::ui
