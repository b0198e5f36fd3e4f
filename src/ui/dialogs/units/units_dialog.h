// The Drawing Units dialog: the linear and angular formats and precisions and the units
// of inserted content, with sample output in the chosen formats; OK sets all five
// through the `units` command.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace quodra::doc {
struct Drawing;
}

namespace quodra::ui {

struct AppState;
struct UiState;

/// LUNITS, LUPREC, AUNITS, AUPREC and INSUNITS as the dialog edits them.
struct UnitsChoice {
  std::int64_t lunits = 2, luprec = 4, aunits = 0, auprec = 0, insunits = 1;
  friend bool operator==(const UnitsChoice&, const UnitsChoice&) = default;
};

/// The drawing's values, each defaulting as above (also without a drawing).
UnitsChoice units_choice_of(const doc::Drawing* drawing);

/// The labels of precisions 0 to 8 for a linear or an angular format.
std::array<std::string, 9> length_precision_labels(std::int64_t lunits);
std::array<std::string, 9> angle_precision_labels(std::int64_t aunits);
/// The two sample lines: three lengths joined by commas, and the angle of 45 degrees.
std::array<std::string, 2> units_samples(const UnitsChoice& choice);

/// The rows of the dialog's grid over the values it edits.
void units_grid_rows(AppState& app, UnitsChoice& choice);

/// One frame of the dialog "units".
void show_units_dialog(AppState& app, UiState& ui, bool& keep_open);

}  // namespace quodra::ui
