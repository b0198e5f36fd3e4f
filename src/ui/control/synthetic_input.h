// Synthetic pointer and key input: "ui.pointer" acts at a drawing point (a point for the
// running command, a pick, or Enter for the right button); the others queue the same raw
// events the window delivers, which the next frame takes like the user's. Positions
// outside the window are moved onto its nearest edge.
#pragma once

#include <string_view>

#include "base/json_value.h"
#include "ui/control/control_dispatch.h"

namespace quodra::ui {

struct AppState;

ControlOutcome ui_pointer(AppState& app, const base::JsonValue& params, bool from_assistant, bool busy_at_start);
/// "ui.click", "ui.move", "ui.drag", "ui.key" and "ui.text"; the answer is ready at once.
base::JsonValue queue_synthetic_input(AppState& app, std::string_view method, const base::JsonValue& params);

}  // namespace quodra::ui
