// The notice of a failed graphics device or driver: what failed, what the emergency
// autosave kept, and what to do, until the user dismisses it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quodra::ui {

struct AppState;

struct GraphicsNotice {
  std::string error;
  std::uint64_t error_count = 0;
  bool device_lost = false;
  /// Drawings the emergency autosaves wrote, over every failure since the last dismiss.
  std::uint64_t autosaved = 0;
};

/// A failure reported by the renderer: the open drawings with unsaved changes are
/// autosaved at once, and the notice shows it (a notice still shown takes the new error
/// and adds the new autosaves to its count).
void record_graphics_failure(AppState& app, std::string error, std::uint64_t error_count, bool device_lost);

namespace gpu {
class GpuDeviceMonitor;
}
/// Each frame: a graphics-device failure the renderer's monitor found since the last
/// check is recorded (record_graphics_failure), once per change.
void check_graphics_device_failure(AppState& app, gpu::GpuDeviceMonitor& monitor);

/// The notice's headline, autosave line and advice, in that order.
std::vector<std::string> graphics_notice_lines(const GraphicsNotice& notice);

/// A plain "Dismiss" button that sets `dismiss` when pressed.
void dismiss_button(AppState& app, bool& dismiss);
/// The notice's body: its lines, the "Details" section and the Dismiss row.
void graphics_device_notice(AppState& app, const GraphicsNotice& notice, bool& dismiss);
/// The "Graphics error" window while a notice is kept; Dismiss removes it.
void graphics_notice_window(AppState& app);

}  // namespace quodra::ui
