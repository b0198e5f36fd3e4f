// The update panel's check-result window on its own, for tests that click in it.
#pragma once

namespace quodra::update {
class Updater;
}

namespace quodra::ui {

struct AppState;

enum class CheckResultChoice { None, Close, CheckAgain };
/// Draws the check-result window of `updater`'s status for one frame, as the panel does
/// but without the program's picture, and tells what the user chose: Close for the
/// cross, OK, Escape or a click on the dimmed backdrop beside it.
CheckResultChoice check_result_window(AppState& app, const update::Updater& updater, bool escape);

/// What the panel tells the updater before it installs: every open drawing is unchanged
/// since it was saved and no command runs (an installation closes the program).
bool interface_idle(const AppState& app);

}  // namespace quodra::ui
