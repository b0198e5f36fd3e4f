// "ui.inspect": one object that describes the interface in the current frame — its
// settings, theme, focus, the canvas rectangle, view, cursor and snap, the session's
// state and the frame timings. It only reads.
#pragma once

#include "base/json_value.h"

namespace quodra::ui {

struct AppState;

/// Keys animations, canvasRect, closePrompt, cursor, focus, perf, session, snap, theme,
/// tracking, ui, view and window, every one present (null when unknown).
base::JsonValue ui_inspect_report(AppState& app);

}  // namespace quodra::ui
