// The 3D-mouse reader: a thread that finds the device among the HID devices, learns its
// resting position, turns its six axes into pan and zoom motion and notes its two
// buttons, and the frame step on the UI thread that moves the view with that motion
// through the interface's commands. The two share one small record behind a lock.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ui/settings/ui_state.h"
#include "ui/shell/spacemouse_ui.h"

namespace quodra::ui {
struct AppState;
}

namespace quodra::app {

using MonoClock = std::chrono::steady_clock;
using MonoTime = MonoClock::time_point;

// --- Device access, the platform's (hidraw here); tests give their own.

struct HidDeviceInfo {
  std::uint16_t vendor_id = 0, product_id = 0;
  std::uint16_t usage_page = 0, usage = 0;
  std::string path;
  /// The product name; none when it did not read as text.
  std::optional<std::string> product;
};

class HidDevice {
 public:
  virtual ~HidDevice() = default;
  /// One input report into the buffer, waiting at most the time-out: its length, 0 when
  /// none came.
  virtual std::expected<std::size_t, std::string> read(std::span<std::uint8_t> buffer, int timeout_ms) = 0;
};

class HidAccess {
 public:
  virtual ~HidAccess() = default;
  virtual std::expected<void, std::string> start() = 0;
  virtual std::expected<std::vector<HidDeviceInfo>, std::string> devices() = 0;
  virtual std::expected<std::unique_ptr<HidDevice>, std::string> open(const std::string& path) = 0;
};

/// The system's HID devices through hidraw.
std::unique_ptr<HidAccess> system_hid_access();

/// The first device of the two makers' vendor ids that is a multi-axis controller.
const HidDeviceInfo* pick_spacemouse(const std::vector<HidDeviceInfo>& devices);
/// The name the interface shows for a device.
std::string spacemouse_display_name(const HidDeviceInfo& device);

// --- The record the reader and the UI thread share.

struct SpaceMouseShared {
  std::mutex mutex;
  std::optional<std::string> device_name;
  std::optional<std::string> error_text;
  std::optional<MonoTime> last_motion;
  double pan_x = 0, pan_y = 0, zoom_rate = 0;  ///< each −1 … 1
  bool calibrate_requested = false;
  bool zoom_extents_requested = false;
  ui::SpaceMouseStatus device_status = ui::SpaceMouseStatus::Unavailable;
};

/// What the reader needs besides the device: the clock, the repaint request, and the
/// wait between attempts (2 seconds, ending early when told to stop).
struct ReaderHooks {
  std::function<MonoTime()> now = [] { return MonoClock::now(); };
  std::function<void()> wake = [] {};
  std::function<void(const std::atomic<bool>& stop)> wait;
};

/// A status change: stored with its name and message (nothing happens when all three are
/// as stored), motion zeroed, a waiting zoom-extents press dropped, a message logged.
void set_spacemouse_status(SpaceMouseShared& shared, const std::function<void()>& wake, ui::SpaceMouseStatus status,
                           std::optional<std::string> name, std::optional<std::string> message);

/// The reports of one open device turned into motion: raw axes, calibration of the
/// resting position, slow drift of it while the cap rests, normalised outputs, buttons.
class MotionReader {
 public:
  /// Forgets the resting position: calibration starts again from the next samples.
  void restart_calibration();
  /// One read's outcome: `report` is empty when nothing came within the time-out.
  void take(std::span<const std::uint8_t> report, MonoTime now, SpaceMouseShared& shared,
            const std::function<void()>& wake);
  bool calibrated() const { return calibrated_; }

 private:
  void no_sample(MonoTime now, SpaceMouseShared& shared, const std::function<void()>& wake);
  void motion(MonoTime now, SpaceMouseShared& shared, const std::function<void()>& wake);
  void calibrate(MonoTime now);
  void drift(MonoTime now);

  std::array<double, 6> raw_{};  ///< translation x, y, z, rotation x, y, z
  std::optional<MonoTime> last_translation_, last_rotation_;
  bool have_translation_ = false, have_rotation_ = false;
  bool calibrated_ = false, connected_ = false;
  std::array<double, 6> bias_{}, min_{}, max_{}, sum_{};
  int count_ = 0;
  std::optional<MonoTime> window_start_, rest_since_;
  std::uint8_t buttons_ = 0;
};

/// An axis's raw value around its resting position as −1 … 1, with the dead zone.
double normalised_axis(double value, double bias);

/// The reader thread's body; returns when `stop` is set.
void spacemouse_thread(HidAccess& hid, SpaceMouseShared& shared, const std::atomic<bool>& stop,
                       const ReaderHooks& hooks);

/// What the application keeps: the shared record, the stop flag (set when the handle
/// goes), the time of the previous frame step and whether it found motion.
struct SpaceMouseHandle {
  std::shared_ptr<SpaceMouseShared> shared = std::make_shared<SpaceMouseShared>();
  std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
  std::optional<MonoTime> last_step;
  bool moving = false;
  ~SpaceMouseHandle() { *stop = true; }
};

/// Starts the reader thread "spacemouse-hid" (detached) on the system's HID devices.
std::unique_ptr<SpaceMouseHandle> start_spacemouse(std::function<void()> wake);

/// What the frame step needs to know of the window and the toolkit.
struct SpaceMouseFrameState {
  bool window_focused = false;
  bool popup_open = false;
  bool settings_shown = false;  ///< the 3D mouse settings window
};

/// The per-frame step on the UI thread: status copies and their announcement, the
/// calibration asked for in the interface, the zoom-extents button, and the view moved
/// by the motion (the first frame of a movement only starts the timing).
void spacemouse_frame(SpaceMouseHandle& handle, ui::AppState& app, ui::SpaceMouseUi& mouse,
                      const ui::SpaceMouseSettings& settings, const SpaceMouseFrameState& frame, MonoTime now);

}  // namespace quodra::app
