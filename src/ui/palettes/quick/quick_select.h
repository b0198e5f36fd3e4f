// Quick Select: the dialog "qselect" that builds a selection from a filter. It asks the
// engine's `qselect.info` which object types and properties the searched objects offer,
// and hands the finished filter to `qselect`, so the selection is the engine's.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "ui/look/interface_helpers.h"
#include "ui/look/theme.h"

namespace quodra::doc {
struct Drawing;
}

namespace quodra::ui {

struct AppState;
struct UiState;

/// The arguments of `qselect.info` for the dialog's scope and object type.
nlohmann::json quick_select_info_params(const QuickSelectState& s);
/// Keeps the types and properties of a `qselect.info` result (none: it was refused).
void take_quick_select_info(QuickSelectState& s, const nlohmann::json* info);

/// The arguments of `qselect` that OK sends.
nlohmann::json quick_select_params(const QuickSelectState& s);

/// The values the Value field offers for the chosen property (untranslated).
std::vector<std::string> quick_select_suggestions(const QuickSelectState& s, const doc::Drawing* drawing);

/// The five rows of the dialog's grid; they edit the state in place.
void quick_select_rows(QuickSelectState& s, bool has_selection, Rgba list_fill, const doc::Drawing* drawing);

/// The dialog's body for the dialog host.
void show_quick_select(AppState& app, UiState& ui, bool& keep_open);

}  // namespace quodra::ui
