/*
 * Reads a 3D mouse through hidapi on a detached thread and turns its reports into pan and zoom
 * commands on the interface's frames. The thread finds and opens the device and hands its reports
 * to a MotionReader, which first learns the resting values of the axes and then writes rates into
 * SpaceMouseShared. The frame function copies the status and rates out and runs the commands. Both
 * sides touch the shared record under its mutex, and button and calibration requests are flags
 * that the consumer takes and clears in one step. The reader's side calls wake after it has let go
 * of the mutex.
 */
#include "spacemouse.h"

#include <hidapi/hidapi.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "logging.h"
#include "ui/look/translation.h"
#include "ui/shell/app_state.h"
#include "ui/shell/failure.h"
#include "ui/shell/run_commands.h"

namespace quodra::app {

namespace {

using namespace std::chrono_literals;
using ui::SpaceMouseStatus;

constexpr std::string_view kSpaceMouseLogTarget = "quodra::spacemouse";
constexpr std::uint16_t kVendors[] = {0x256F, 0x046D};
constexpr std::uint16_t kGenericDesktop = 1, kMultiAxisController = 8;
constexpr auto kStale = 250ms;
// Bounds how long a read blocks, so a silent device still lets the loop see the stop flag, a
// calibration request and stale motion about 20 times a second.
constexpr int kReadTimeoutMs = 50;
// Calibration: a sample window of the cap at rest.
constexpr double kTouched = 60, kSpread = 10;
constexpr int kMinSamples = 16, kMaxSamples = 128;
constexpr auto kMinWindow = 400ms;
// Drift: while every axis stays this near its resting value for this long, the resting
// value follows slowly.
constexpr double kRestReach = 20, kDriftRate = 0.01;
constexpr auto kRestTime = 2s;
constexpr double kFullScale = 500, kDeadZone = 0.04;

// The text of a wide string from the device, none when it is not text.
std::optional<std::string> wide_text(const wchar_t* s) {
  // The result is UTF-8. A unit that is a surrogate or lies above 0x10FFFF rejects the whole
  // string, not just that character.
  if (!s) return std::nullopt;
  std::string out;
  for (; *s; ++s) {
    const auto c = static_cast<std::uint32_t>(*s);
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      // For example 0xE9 gives 0xC3 here and 0xA9 on the next line.
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// A null `device` asks hidapi for its global error, which is where failures to start, enumerate or
// open are found, as there is no handle yet. The fallback covers both a missing and an empty text.
std::string hid_error_text(hid_device* device, std::string_view fallback) {
  std::optional<std::string> text = wide_text(hid_error(device));
  return text && !text->empty() ? *text : std::string(fallback);
}

// Owns the hidapi handle and closes it on destruction.
class SystemDevice final : public HidDevice {
 public:
  explicit SystemDevice(hid_device* d) : device_(d) {}
  ~SystemDevice() override { hid_close(device_); }
  std::expected<std::size_t, std::string> read(std::span<std::uint8_t> buffer, int timeout_ms) override {
    const int n = hid_read_timeout(device_, buffer.data(), buffer.size(), timeout_ms);
    if (n < 0) return std::unexpected(hid_error_text(device_, "the device could not be read"));
    // Zero is no failure: the timeout passed without a report, and the reader gets an empty span.
    return std::size_t(n);
  }

 private:
  hid_device* device_;
};

class SystemAccess final : public HidAccess {
 public:
  std::expected<void, std::string> start() override {
    if (hid_init() != 0) return std::unexpected(hid_error_text(nullptr, "the HID layer could not be started"));
    return {};
  }
  std::expected<std::vector<HidDeviceInfo>, std::string> devices() override {
    hid_device_info* list = hid_enumerate(0, 0);
    if (!list) {
      // An empty list is no error; hidapi tells them apart by its error text.
      std::optional<std::string> why = wide_text(hid_error(nullptr));
      if (why && !why->empty() && *why != "Success" && why->find("No HID devices") == std::string::npos)
        return std::unexpected(*why);
      // The empty list makes the thread report NotFound and look again, where an error would make
      // it start the HID layer anew.
      return std::vector<HidDeviceInfo>{};
    }
    std::vector<HidDeviceInfo> out;
    for (hid_device_info* d = list; d; d = d->next)
      out.push_back({d->vendor_id, d->product_id, d->usage_page, d->usage, d->path ? d->path : "",
                     wide_text(d->product_string)});
    // Releases the nodes and their strings; `out` stays valid because the loop has copied the
    // texts.
    hid_free_enumeration(list);
    return out;
  }
  std::expected<std::unique_ptr<HidDevice>, std::string> open(const std::string& path) override {
    hid_device* d = hid_open_path(path.c_str());
    if (!d) return std::unexpected(hid_error_text(nullptr, "the device could not be opened"));
    return std::make_unique<SystemDevice>(d);
  }
};

// Joins two bytes, low one first, into a signed 16-bit value: 0x9C 0xFF is 0xFF9C, which is -100.
// Callers check the report's length first, since `at + 1` must lie inside it.
double word(std::span<const std::uint8_t> r, std::size_t at) {
  return double(std::int16_t(std::uint16_t(r[at]) | std::uint16_t(r[at + 1]) << 8));
}

// A time that was not set is not fresh, and an age of exactly kStale is already stale, matching
// the test in no_sample.
bool fresh(const std::optional<MonoTime>& t, MonoTime now) { return t && now - *t < kStale; }

// Sleeps in 40 steps of 50 ms so that a stop request is noticed within about one step.
void wait_two_seconds(const std::atomic<bool>& stop) {
  for (int i = 0; i < 40 && !stop; ++i) std::this_thread::sleep_for(50ms);
}

}  // namespace

std::unique_ptr<HidAccess> system_hid_access() { return std::make_unique<SystemAccess>(); }

// The first match wins. The pointer leads into `devices`, so it is valid only while that vector
// lives unchanged.
const HidDeviceInfo* pick_spacemouse(const std::vector<HidDeviceInfo>& devices) {
  for (const HidDeviceInfo& d : devices)
    if (std::ranges::find(kVendors, d.vendor_id) != std::end(kVendors) && d.usage_page == kGenericDesktop &&
        d.usage == kMultiAxisController)
      return &d;
  return nullptr;
}

std::string spacemouse_display_name(const HidDeviceInfo& device) {
  return device.product ? *device.product : std::string("3Dconnexion SpaceMouse");
}

void set_spacemouse_status(SpaceMouseShared& shared, const std::function<void()>& wake, SpaceMouseStatus status,
                           std::optional<std::string> name, std::optional<std::string> message) {
  {
    std::lock_guard lock(shared.mutex);
    // The thread repeats its status on each retry; without this return an absent or busy device
    // would log or wake the interface every round.
    if (shared.device_status == status && shared.device_name == name && shared.error_text == message) return;
    shared.device_status = status;
    shared.device_name = std::move(name);
    shared.error_text = message;
    // Rates from before the change must not go on moving the view, for instance after a
    // disconnect. A calibration request is left standing and is met once a device is open.
    shared.pan_x = shared.pan_y = shared.zoom_rate = 0;
    shared.last_motion.reset();
    shared.zoom_extents_requested = false;
  }
  if (message) log(Level::Warn, kSpaceMouseLogTarget, fmt::format("3D mouse: {}", *message));
  wake();
}

// Maps a raw value to -1..1, with zero inside the dead zone. The rest is rescaled so that motion
// starts from zero without a jump: value 270 with bias 10 gives 0.52, then (0.52 - 0.04) / 0.96 =
// 0.5.
double normalised_axis(double value, double bias) {
  const double v = std::clamp((value - bias) / kFullScale, -1.0, 1.0);
  if (std::abs(v) <= kDeadZone) return 0;
  return std::copysign((std::abs(v) - kDeadZone) / (1 - kDeadZone), v);
}

void MotionReader::restart_calibration() {
  const std::uint8_t buttons = buttons_;
  *this = MotionReader{};
  buttons_ = buttons;  // a button held through it is not pressed again
}

// The first byte selects the kind of report. Empty, short and unknown ones end in no_sample, so
// old motion is still stopped when no usable sample arrives.
void MotionReader::take(std::span<const std::uint8_t> r, MonoTime now, SpaceMouseShared& shared,
                        const std::function<void()>& wake) {
  const std::size_t n = r.size();
  if (n == 0 || n > 64) return no_sample(now, shared, wake);
  switch (r[0]) {
    case 1:
      if (n < 7) break;
      for (std::size_t i = 0; i < 3; ++i) raw_[i] = word(r, 1 + 2 * i);
      last_translation_ = now;
      have_translation_ = true;
      // The longer form of this report carries the rotation as well; otherwise it comes in report
      // 2.
      if (n >= 13) {
        for (std::size_t i = 0; i < 3; ++i) raw_[3 + i] = word(r, 7 + 2 * i);
        last_rotation_ = now;
        have_rotation_ = true;
      }
      return motion(now, shared, wake);
    case 2:
      if (n < 7) break;
      for (std::size_t i = 0; i < 3; ++i) raw_[3 + i] = word(r, 1 + 2 * i);
      last_rotation_ = now;
      have_rotation_ = true;
      return motion(now, shared, wake);
    case 3: {
      if (n < 2) break;
      // Keeps just the bits that were clear in the previous report, so a held button acts once:
      // with 1 held, a report of 3 leaves 2 and asks for calibration alone.
      const std::uint8_t pressed = r[1] & ~buttons_;
      buttons_ = r[1];
      if (pressed) {
        {
          std::lock_guard lock(shared.mutex);
          if (pressed & 1) shared.zoom_extents_requested = true;
          if (pressed & 2) shared.calibrate_requested = true;
        }
        wake();
      }
      break;
    }
    default:
      break;
  }
  no_sample(now, shared, wake);
}

// Zeroes the rates when the last motion is kStale old, as a device that falls silent sends nothing
// that would do so. The wake comes once, because the rates are zero from then on.
void MotionReader::no_sample(MonoTime now, SpaceMouseShared& shared, const std::function<void()>& wake) {
  bool stopped = false;
  {
    std::lock_guard lock(shared.mutex);
    const bool moving = shared.pan_x != 0 || shared.pan_y != 0 || shared.zoom_rate != 0;
    if (moving && (!shared.last_motion || now - *shared.last_motion >= kStale)) {
      shared.pan_x = shared.pan_y = shared.zoom_rate = 0;
      stopped = true;
    }
  }
  if (stopped) wake();
}

void MotionReader::calibrate(MonoTime now) {
  // One axis beyond kTouched means a hand on the cap, and the window is dropped. It opens again at
  // the next untouched sample.
  const bool touched = std::ranges::any_of(raw_, [](double v) { return std::abs(v) > kTouched; });
  if (touched) {
    window_start_.reset();
    return;
  }
  auto start_window = [&] {
    min_ = max_ = sum_ = raw_;
    count_ = 1;
    window_start_ = now;
  };
  if (!window_start_) return start_window();
  bool spread = false;
  for (std::size_t i = 0; i < 6; ++i) {
    min_[i] = std::min(min_[i], raw_[i]);
    max_[i] = std::max(max_[i], raw_[i]);
    spread = spread || max_[i] - min_[i] > kSpread;
  }
  // A slow push stays below kTouched but still widens the range: an axis going 0, 4, 11 spreads by
  // 11, so the window starts over at 11.
  if (spread) return start_window();
  // Sum and count stop together, so the mean stays right; later samples are still checked for
  // spread.
  if (count_ < kMaxSamples) {
    for (std::size_t i = 0; i < 6; ++i) sum_[i] += raw_[i];
    ++count_;
  }
  // Both limits must be met: a fast device cannot finish within a few milliseconds, nor a slow one
  // with a few samples.
  if (count_ < kMinSamples || now - *window_start_ < kMinWindow) return;
  for (std::size_t i = 0; i < 6; ++i) bias_[i] = sum_[i] / count_;
  calibrated_ = true;
}

void MotionReader::drift(MonoTime now) {
  bool resting = true;
  // kRestReach equals the dead zone in raw units, 0.04 * 500 = 20, so the resting value does not
  // follow a deflection that moves the view.
  for (std::size_t i = 0; i < 6; ++i) resting = resting && std::abs(raw_[i] - bias_[i]) <= kRestReach;
  if (!resting) {
    rest_since_.reset();
    return;
  }
  if (!rest_since_) rest_since_ = now;
  if (now - *rest_since_ < kRestTime) return;
  // Each report closes one hundredth of the gap: bias 0 and raw 10 give 0.1.
  for (std::size_t i = 0; i < 6; ++i) bias_[i] += kDriftRate * (raw_[i] - bias_[i]);
}

void MotionReader::motion(MonoTime now, SpaceMouseShared& shared, const std::function<void()>& wake) {
  // Calibration averages all six axes, so both halves must have arrived once.
  if (!have_translation_ || !have_rotation_) return;
  if (!calibrated_) return calibrate(now);
  drift(now);
  // The halves may come in separate reports, so each has its own age and a stale one counts as
  // zero.
  const bool t = fresh(last_translation_, now), r = fresh(last_rotation_, now);
  const double pan_x = t ? normalised_axis(raw_[0], bias_[0]) : 0;
  const double pan_y = t ? normalised_axis(raw_[1], bias_[1]) : 0;
  const double push = t ? normalised_axis(raw_[2], bias_[2]) : 0;
  const double twist = r ? normalised_axis(raw_[5], bias_[5]) : 0;
  // Pushing and twisting both zoom; 0.8 and 0.5 together are held at 1.
  const double zoom = std::clamp(push + twist, -1.0, 1.0);
  bool woke = false;
  {
    std::lock_guard lock(shared.mutex);
    const bool was_moving = shared.pan_x != 0 || shared.pan_y != 0 || shared.zoom_rate != 0;
    shared.pan_x = pan_x, shared.pan_y = pan_y, shared.zoom_rate = zoom;
    shared.last_motion = now;
    if (!connected_) {
      connected_ = true;
      shared.device_status = SpaceMouseStatus::Connected;
      woke = true;
    }
    // Wakes at the start and end of a movement, not for each report; in between the frame function
    // asks for its own repaints.
    woke = woke || was_moving != (pan_x != 0 || pan_y != 0 || zoom != 0);
  }
  if (woke) wake();
}

void spacemouse_thread(HidAccess& hid, SpaceMouseShared& shared, const std::atomic<bool>& stop,
                       const ReaderHooks& hooks) {
  auto status = [&](SpaceMouseStatus s, std::optional<std::string> name, std::optional<std::string> message) {
    set_spacemouse_status(shared, hooks.wake, s, std::move(name), std::move(message));
  };
  auto wait = [&] { hooks.wait ? hooks.wait(stop) : wait_two_seconds(stop); };
  while (!stop) {
    if (auto started = hid.start(); !started) {
      status(SpaceMouseStatus::StartFailed, std::nullopt, started.error());
      wait();
      continue;
    }
    while (!stop) {
      auto list = hid.devices();
      if (!list) {
        status(SpaceMouseStatus::StartFailed, std::nullopt, list.error());
        wait();
        break;  // start the HID layer again
      }
      const HidDeviceInfo* found = pick_spacemouse(*list);
      if (!found) {
        status(SpaceMouseStatus::NotFound, std::nullopt, std::nullopt);
        wait();
        continue;
      }
      const std::string name = spacemouse_display_name(*found);
      auto device = hid.open(found->path);
      if (!device) {
        status(SpaceMouseStatus::Busy, name, device.error());
        wait();
        continue;
      }
      status(SpaceMouseStatus::Calibrating, name, std::nullopt);
      // A new reader for each connection, so resting values are learnt again after a reconnect.
      MotionReader reader;
      std::array<std::uint8_t, 64> buffer{};
      while (!stop) {
        bool calibrate = false;
        {
          std::lock_guard lock(shared.mutex);
          // The lock ends with this block because `status` below takes the same mutex.
          calibrate = std::exchange(shared.calibrate_requested, false);
        }
        if (calibrate) {
          status(SpaceMouseStatus::Calibrating, name, std::nullopt);
          reader.restart_calibration();
        }
        auto n = (*device)->read(buffer, kReadTimeoutMs);
        if (!n) {
          status(SpaceMouseStatus::Disconnected, name, n.error());
          break;
        }
        // A length beyond the buffer is treated as an empty report, which keeps the span in
        // bounds.
        const std::span<const std::uint8_t> report = *n <= buffer.size() ? std::span(buffer).first(*n) : std::span(buffer).first(0);
        reader.take(report, hooks.now(), shared, hooks.wake);
      }
      // Closes the device before the wait, so the next round does not find it still held by this
      // thread.
      device->reset();
      if (stop) return;
      wait();
    }
  }
}

std::unique_ptr<SpaceMouseHandle> start_spacemouse(std::function<void()> wake) {
  auto handle = std::make_unique<SpaceMouseHandle>();
  try {
    // The thread is detached, so it captures its own copies of the two pointers and does not use
    // `handle` itself.
    std::thread([shared = handle->shared, stop = handle->stop, wake = std::move(wake)] {
      ui::set_current_thread_name("spacemouse-hid");
      std::unique_ptr<HidAccess> hid = system_hid_access();
      ReaderHooks hooks;
      // No repaint requests once the program is closing its window.
      hooks.wake = [&wake, &stop = *stop] {
        if (!stop) wake();
      };
      spacemouse_thread(*hid, *shared, *stop, hooks);
    }).detach();
  } catch (const std::system_error& e) {
    // If no thread could be started, the caller still gets a handle, and the frame shows the
    // failure from its status.
    set_spacemouse_status(*handle->shared, [] {}, SpaceMouseStatus::StartFailed, std::nullopt, e.what());
  }
  return handle;
}

void spacemouse_frame(SpaceMouseHandle& handle, ui::AppState& app, ui::SpaceMouseUi& mouse,
                      const ui::SpaceMouseSettings& settings, const SpaceMouseFrameState& frame, MonoTime now) {
  const double dt = handle.last_step ? std::chrono::duration<double>(now - *handle.last_step).count() : 0.0;
  // Updated before the early returns, so time spent paused does not count in the next step.
  handle.last_step = now;
  bool changed = false, zoom_extents = false;
  double pan_x = 0, pan_y = 0, zoom_rate = 0;
  {
    SpaceMouseShared& s = *handle.shared;
    std::lock_guard lock(s.mutex);
    if (std::exchange(mouse.calibrate_requested, false)) s.calibrate_requested = true;
    changed = mouse.status != s.device_status || mouse.device_name != s.device_name || mouse.message != s.error_text;
    mouse.status = s.device_status;
    mouse.device_name = s.device_name;
    mouse.message = s.error_text;
    // Taken even if this frame then ignores it, so a press while a popup is open does not act
    // later.
    zoom_extents = std::exchange(s.zoom_extents_requested, false);
    if (fresh(s.last_motion, now)) pan_x = s.pan_x, pan_y = s.pan_y, zoom_rate = s.zoom_rate;
  }
  // Relies on the order of the enum: a status placed before Calibrating is not announced.
  if (changed && mouse.status >= SpaceMouseStatus::Calibrating)
    ui::set_status_message(app, std::string(ui::tr(ui::spacemouse_status_text(mouse.status))));

  const bool canvas_known = app.control.canvas_rect && app.control.canvas_rect().has_value();
  const bool closing = app.close_requested || app.close_retry || app.exit_after_close_flow;
  if (!settings.enabled || !frame.window_focused || frame.settings_shown || closing || !canvas_known ||
      frame.popup_open) {
    handle.moving = false;
    return;
  }
  if (zoom_extents) (void)ui::run_command_from_ui(app, "zoom", nlohmann::json{{"mode", "extents"}});
  if (pan_x == 0 && pan_y == 0 && zoom_rate == 0) {
    handle.moving = false;
    return;
  }
  // The first frame of a movement only marks it, since `dt` may then span a long idle time.
  if (handle.moving) {
    // A frame that comes 200 ms late moves the view as if 50 ms had passed, which prevents a jump.
    const double t = std::min(dt, 0.05);
    const double s = settings.reverse_zoom ? -settings.zoom_speed : settings.zoom_speed;
    // The exponential makes steps multiply evenly, so two short frames zoom like one of their
    // joint length and opposite rates cancel. Rate 1, speed 2 and 0.05 s give about 1.105, the
    // reverse about 0.905.
    const double factor = std::exp(t * zoom_rate * s);
    nlohmann::json params{{"pan", {pan_x * settings.pan_speed * t, pan_y * settings.pan_speed * t}},
                          {"zoom", factor}};
    if (auto r = ui::run_command_from_ui(app, "ui.spacemouse.navigate", params); !r) ui::set_status_message(app, r.error());
  }
  // Keeps frames coming while the cap is held, even when the command above failed.
  if (app.window.request_repaint_after) app.window.request_repaint_after(16ms);
  handle.moving = true;
}

}  // namespace quodra::app
