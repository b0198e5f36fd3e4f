// The Constraint Settings dialog: whether geometric constraints are inferred, whether
// constraint bars and dynamic constraints are shown and how transparent the bars are,
// and the kinds and tolerances AUTOCONSTRAIN works with. It re-reads the drawing's
// settings every frame and changes them only through `constraintsettings`, one key a
// request, which its host runs after the frame.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "ui/shell/page_command.h"

namespace quodra::doc {
struct ParametricSettings;
}

namespace quodra::ui {

struct AppState;
struct UiState;

/// The kinds AUTOCONSTRAIN may apply, in the order they are offered and sent.
inline constexpr std::array<std::string_view, 9> kAutoConstrainKinds = {
    "Coincident", "Collinear", "Parallel", "Perpendicular", "Horizontal", "Vertical", "Tangent", "Concentric", "Equal"};

/// The kind list after `kind` is turned `on` or off: the offered kinds in their order,
/// each kept when `current` names it (any letter case); names not offered are dropped.
std::vector<std::string> toggled_auto_types(const std::vector<std::string>& current, std::string_view kind, bool on);

/// The dialog's controls over `settings`; a change leaves its request in `slot`, a later
/// one in the same frame replacing it.
void constraint_settings_body(AppState& app, const doc::ParametricSettings& settings, PageCommandSlot& slot);

/// One frame of the dialog while "csettings" is open.
void show_constraint_settings(AppState& app, UiState& ui, bool& keep_open);

}  // namespace quodra::ui
