// Faults caught in a frame: the fault record with its emergency autosave, the run of
// faults that stops the interface, the two notices, and the guards every frame runs in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace quodra::ui {

struct AppState;

/// A fault less than this long after the previous one continues the run.
inline constexpr double kFaultRunMs = 5000;

/// Records a caught fault: counts the run, commits in-place text, makes the emergency
/// autosave, stops the interface at the third fault of a run when every unsaved drawing
/// has its recovery copy, and shows the message. Never fails.
void handle_frame_fault(AppState& app, std::string message);

/// The line both notices show about recovery copies.
std::string autosave_summary_line(std::uint64_t autosaved, std::size_t unsaved);

/// Runs the frame's logic under the guard (nothing while the interface is stopped).
void guarded_logic_frame(AppState& app, const std::function<void()>& logic);
/// Runs the frame's interface build under the guard, then draws the fault notice (or
/// the closing screen once stopped) under a second one.
void guarded_ui_frame(AppState& app, const std::function<void()>& build, const std::function<void()>& notices);

/// The notices, drawn with the interface toolkit.
void show_fault_notice(AppState& app);
void show_fault_close_screen(AppState& app);

}  // namespace quodra::ui
