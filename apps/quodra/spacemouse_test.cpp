#include "spacemouse.h"

#include <cmath>
#include <deque>
#include <limits>
#include <numbers>

#include <imgui_internal.h>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/session/document_views.h"
#include "engine/session/operations.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/shell/app_state.h"
#include "ui/shell/headless_frame_for_tests.h"
#include "ui/shell/run_commands.h"

namespace quodra::app {
namespace {

using namespace std::chrono_literals;
using S = ui::SpaceMouseStatus;
using Report = std::vector<std::uint8_t>;

void put(Report& r, std::size_t at, int v) {
  r[at] = std::uint8_t(v & 0xFF);
  r[at + 1] = std::uint8_t((v >> 8) & 0xFF);
}

// A report of id 1 with the six axes (13 bytes), or the translation alone (7 bytes).
Report axes(std::array<int, 6> v, bool with_rotation = true) {
  Report r(with_rotation ? 13 : 7, 0);
  r[0] = 1;
  for (std::size_t i = 0; i < (with_rotation ? 6u : 3u); ++i) put(r, 1 + 2 * i, v[i]);
  return r;
}
Report buttons(std::uint8_t bits) { return {3, bits}; }

// A reader fed reports every 8 ms from a clock of its own.
struct Feed {
  MotionReader reader;
  SpaceMouseShared shared;
  MonoTime now{};
  int wakes = 0;
  std::function<void()> wake = [this] { ++wakes; };

  void send(const Report& r, std::chrono::milliseconds step = 8ms) {
    now += step;
    reader.take(r, now, shared, wake);
  }
  void calibrate_at_rest() {
    for (int i = 0; i < 60; ++i) send(axes({1, -2, 3, 0, 1, -1}));
  }
  std::array<double, 3> motion() {
    std::lock_guard lock(shared.mutex);
    return {shared.pan_x, shared.pan_y, shared.zoom_rate};
  }
};

TEST(SpaceMouse, DevicesOfTheTwoMakersThatAreMultiAxisControllers) {
  std::vector<HidDeviceInfo> devices = {
      {0x256F, 0xC635, 1, 4, "/dev/hidraw0", "joystick"},    // another usage
      {0x1234, 0x0001, 1, 8, "/dev/hidraw1", "other maker"},  // another vendor
      {0x046D, 0xC626, 1, 8, "/dev/hidraw2", std::nullopt},
      {0x256F, 0xC635, 1, 8, "/dev/hidraw3", "second"},
  };
  const HidDeviceInfo* found = pick_spacemouse(devices);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->path, "/dev/hidraw2");
  EXPECT_EQ(spacemouse_display_name(*found), "3Dconnexion SpaceMouse");
  EXPECT_EQ(spacemouse_display_name(devices[3]), "second");
  EXPECT_EQ(pick_spacemouse({devices[0], devices[1]}), nullptr);
}

TEST(SpaceMouse, AxesAreScaledWithADeadZoneAndClamped) {
  struct Case {
    double value, want;
  } cases[] = {{100 + 20, 0}, {100 - 20, 0}, {100 + 500, 1}, {100 + 1000, 1}, {100 - 1000, -1}, {100 - 260, -0.5}};
  for (const Case& c : cases) EXPECT_NEAR(normalised_axis(c.value, 100), c.want, 1e-12) << c.value;
}

TEST(SpaceMouse, CalibrationNeedsSixteenStillSamplesOverFourHundredMilliseconds) {
  Feed f;
  // Translation alone computes nothing: a rotation must have come too.
  for (int i = 0; i < 60; ++i) f.send(axes({0, 0, 0, 0, 0, 0}, false));
  EXPECT_FALSE(f.reader.calibrated());
  // Sixteen samples, but within 128 ms: not yet.
  for (int i = 0; i < 16; ++i) f.send(axes({1, 1, 1, 1, 1, 1}));
  EXPECT_FALSE(f.reader.calibrated());
  // The cap touched (a value above 60) keeps it from ever completing.
  for (int i = 0; i < 200; ++i) f.send(axes({i % 2 ? 61 : 0, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(f.reader.calibrated());
  // A spread above 10 starts the window again.
  for (int i = 0; i < 100; ++i) f.send(axes({(i % 2) * 11, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(f.reader.calibrated());
  for (int i = 0; i < 49; ++i) f.send(axes({3, 3, 3, 3, 3, 3}));
  EXPECT_FALSE(f.reader.calibrated());  // the window, begun at the last sample of 11, spans 392 ms
  f.send(axes({3, 3, 3, 3, 3, 3}), 20ms);
  EXPECT_TRUE(f.reader.calibrated());
  EXPECT_EQ(f.motion(), (std::array<double, 3>{0, 0, 0}));
  EXPECT_EQ(f.shared.device_status, S::Unavailable);  // no output yet
}

TEST(SpaceMouse, MotionFromTheAxesAroundTheRestingPosition) {
  Feed f;
  f.calibrate_at_rest();
  ASSERT_TRUE(f.reader.calibrated());
  // Pan in x and y; pushing the cap and twisting it the other way cancel out.
  f.send(axes({1 + 500, -2 - 260, 3 + 300, 0, 1, -1 - 300}));
  auto m = f.motion();
  EXPECT_NEAR(m[0], 1, 1e-12);
  EXPECT_NEAR(m[1], -0.5, 1e-12);
  EXPECT_NEAR(m[2], 0, 1e-12);
  EXPECT_EQ(f.shared.device_status, S::Connected);  // the first output connects
  // A translation-only report keeps the rotation it had: the twist now zooms alone.
  f.send(axes({1, -2, 3, 0, 0, 0}, false));
  EXPECT_NEAR(f.motion()[2], -(0.6 - 0.04) / 0.96, 1e-12);
  // Nothing more from the device: the motion stops once the last sample is 250 ms old.
  const int wakes = f.wakes;
  f.send({}, 200ms);
  EXPECT_NE(f.motion()[2], 0);
  f.send({}, 60ms);
  EXPECT_EQ(f.motion(), (std::array<double, 3>{0, 0, 0}));
  EXPECT_GT(f.wakes, wakes);
}

TEST(SpaceMouse, ButtonPressesAreTakenOnceAndHeldButtonsDoNotRepeat) {
  Feed f;
  f.send(buttons(1));
  f.send(buttons(1));
  f.send(buttons(3));
  EXPECT_TRUE(f.shared.zoom_extents_requested);
  EXPECT_TRUE(f.shared.calibrate_requested);
  f.shared.zoom_extents_requested = f.shared.calibrate_requested = false;
  f.send(buttons(3));
  f.send(buttons(2));
  EXPECT_FALSE(f.shared.zoom_extents_requested);
  EXPECT_FALSE(f.shared.calibrate_requested);
  f.send(buttons(3));
  EXPECT_TRUE(f.shared.zoom_extents_requested);
  EXPECT_FALSE(f.shared.calibrate_requested);
}

// A device source that plays a script: each call takes the next answer.
struct ScriptedHid : HidAccess {
  std::deque<std::expected<std::vector<HidDeviceInfo>, std::string>> lists;
  std::deque<std::expected<void, std::string>> opens;
  std::deque<std::expected<Report, std::string>> reads;
  std::atomic<bool>* stop = nullptr;
  MonoTime* now = nullptr;

  struct Device : HidDevice {
    ScriptedHid& hid;
    explicit Device(ScriptedHid& h) : hid(h) {}
    std::expected<std::size_t, std::string> read(std::span<std::uint8_t> buffer, int) override {
      *hid.now += 8ms;
      if (hid.reads.empty()) {
        *hid.stop = true;
        return 0;
      }
      auto r = std::move(hid.reads.front());
      hid.reads.pop_front();
      if (!r) return std::unexpected(r.error());
      std::copy(r->begin(), r->end(), buffer.begin());
      return r->size();
    }
  };

  std::expected<void, std::string> start() override { return {}; }
  std::expected<std::vector<HidDeviceInfo>, std::string> devices() override {
    if (lists.empty()) {
      *stop = true;
      return std::vector<HidDeviceInfo>{};
    }
    auto l = std::move(lists.front());
    lists.pop_front();
    return l;
  }
  std::expected<std::unique_ptr<HidDevice>, std::string> open(const std::string&) override {
    auto o = opens.front();
    opens.pop_front();
    if (!o) return std::unexpected(o.error());
    return std::make_unique<Device>(*this);
  }
};

TEST(SpaceMouse, TheReaderGoesThroughItsStatusesAndRetries) {
  const HidDeviceInfo mouse{0x256F, 0xC635, 1, 8, "/dev/hidraw4", "SpaceMouse Compact"};
  ScriptedHid hid;
  std::atomic<bool> stop{false};
  MonoTime now{};
  hid.stop = &stop;
  hid.now = &now;
  hid.lists = {std::unexpected(std::string("no access to the device list")), std::vector<HidDeviceInfo>{},
               std::vector<HidDeviceInfo>{mouse}, std::vector<HidDeviceInfo>{mouse}, std::vector<HidDeviceInfo>{mouse}};
  hid.opens = {std::unexpected(std::string("Permission denied")), {}, {}};
  for (int i = 0; i < 60; ++i) hid.reads.push_back(axes({0, 0, 0, 0, 0, 0}));
  hid.reads.push_back(axes({400, 0, 0, 0, 0, 0}));
  hid.reads.push_back(buttons(2));  // the second button asks for calibration again
  hid.reads.push_back(axes({0, 0, 0, 0, 0, 0}));
  hid.reads.push_back(std::unexpected(std::string("device unplugged")));

  SpaceMouseShared shared;
  std::vector<std::pair<S, std::optional<std::string>>> seen;
  int waits = 0;
  ReaderHooks hooks;
  hooks.now = [&] { return now; };
  hooks.wake = [&] {
    std::lock_guard lock(shared.mutex);
    if (seen.empty() || seen.back().first != shared.device_status) seen.emplace_back(shared.device_status, shared.error_text);
  };
  hooks.wait = [&](const std::atomic<bool>&) { ++waits; };
  spacemouse_thread(hid, shared, stop, hooks);

  using P = std::pair<S, std::optional<std::string>>;
  const std::vector<P> want = {
      {S::StartFailed, "no access to the device list"},
      {S::NotFound, std::nullopt},
      {S::Busy, "Permission denied"},
      {S::Calibrating, std::nullopt},
      {S::Connected, std::nullopt},
      {S::Calibrating, std::nullopt},
      {S::Disconnected, "device unplugged"},
      {S::Calibrating, std::nullopt},  // plugged in again
  };
  EXPECT_EQ(seen, want);
  EXPECT_EQ(waits, 4);  // after each failure, before a scan again
  EXPECT_EQ(shared.device_name, "SpaceMouse Compact");
}

// The interface side: the commands and the frame step on an application state.
struct SpaceMouseApp : ::testing::Test {
  std::unique_ptr<ui::AppState> app = ui::new_app_state(engine::new_session());
  ui::UiState ui_state = ui::default_ui_state();
  ui::SpaceMouseUi mouse;
  ui::SpaceMouseSettings settings;
  SpaceMouseHandle handle;
  MonoTime now{};

  void SetUp() override {
    engine::new_drawing_document(app->session, true);
    engine::store_layout_view(*app->session.current_document(), {0, 0}, 100);
    app->services.ui_command = [this](ui::AppState& a, std::string_view id, const base::JsonValue& p) {
      return ui::spacemouse_command(a, ui_state, mouse, settings, id, p);
    };
    app->control.canvas_rect = [] { return std::optional<std::array<float, 4>>({{0, 0, 800, 600}}); };
  }
  std::expected<base::JsonValue, std::string> run(std::string_view id, nlohmann::json params) {
    return ui::run_command_from_ui(*app, id, base::JsonValue(std::move(params)));
  }
  engine::ViewState view() { return engine::current_working_view(*app->session.current_document()); }
  void device(S status, double pan_x, double zoom) {
    std::lock_guard lock(handle.shared->mutex);
    handle.shared->device_status = status;
    handle.shared->pan_x = pan_x;
    handle.shared->zoom_rate = zoom;
    handle.shared->last_motion = now;
  }
  void frame(std::chrono::milliseconds step = 20ms) {
    now += step;
    spacemouse_frame(handle, *app, mouse, settings, {true, false}, now);
  }
};

TEST_F(SpaceMouseApp, NavigateMovesTheViewOutsideTheHistoryAndAnswersTheNewView) {
  // A canvas twice as wide as high: a pan across is a fraction of twice the height.
  app->session.canvas_width = 200, app->session.canvas_height = 100;
  engine::DocumentSlot& slot = *app->session.current_document();
  const std::size_t history = slot.view_history.views.size();
  struct Case {
    double twist;
    nlohmann::json params;
    geom::Vec2 center;
    double height;
  } cases[] = {
      {0, {{"pan", {0.1, 0}}, {"zoom", 1}}, {-10, 10}, 100},
      {0, {{"pan", {0, -0.2}}, {"zoom", 1}}, {10, 30}, 100},
      {0, {{"pan", {0, 0}}, {"zoom", 2}}, {10, 10}, 50},
      {std::numbers::pi / 2, {{"pan", {0.1, 0}}, {"zoom", 1}}, {10, 30}, 100},
  };
  for (const Case& c : cases) {
    doc::set_header_var(doc::drawing_make_mut(slot.drawing).header, "VIEWTWIST", c.twist);
    engine::store_layout_view(slot, {10, 10}, 100);
    const auto r = run("ui.spacemouse.navigate", c.params);
    ASSERT_TRUE(r) << c.params;
    EXPECT_NEAR(view().center.x, c.center.x, 1e-9) << c.params;
    EXPECT_NEAR(view().center.y, c.center.y, 1e-9) << c.params;
    EXPECT_NEAR(view().height, c.height, 1e-9) << c.params;
    EXPECT_EQ(r->get(), (nlohmann::json{{"center", {view().center.x, view().center.y}}, {"height", view().height}}));
  }
  EXPECT_EQ(slot.view_history.views.size(), history);
  // The height stops at its smallest and largest values.
  for (auto [from, zoom] : {std::pair{1e-9, 2.0}, std::pair{1e12, 0.5}}) {
    engine::store_layout_view(slot, {0, 0}, from);
    ASSERT_TRUE(run("ui.spacemouse.navigate", {{"pan", {0, 0}}, {"zoom", zoom}}));
    EXPECT_EQ(view().height, from);
  }
  // A step that would leave the finite numbers moves nothing.
  engine::store_layout_view(slot, {1.7e308, 0}, 1e308);
  doc::set_header_var(doc::drawing_make_mut(slot.drawing).header, "VIEWTWIST", 0.0);
  auto overflow = run("ui.spacemouse.navigate", {{"pan", {-0.25, 0}}, {"zoom", 1}});
  ASSERT_FALSE(overflow);
  EXPECT_EQ(overflow.error(), "3D mouse navigation would produce an invalid view");
  EXPECT_EQ(view().center.x, 1.7e308);
}

TEST_F(SpaceMouseApp, NavigateRefusesWhatItCannotUse) {
  const std::string usage = "Expected {pan: [x, y], zoom: factor}";
  const std::string outside = "3D mouse navigation frame is outside its limits";
  const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
  const std::pair<nlohmann::json, std::string> refused[] = {
      {nullptr, usage},
      {nlohmann::json::object(), usage},
      {{{"pan", {1}}, {"zoom", 1}}, usage},
      {{{"pan", {0, 0, 0}}, {"zoom", 1}}, usage},
      {{{"pan", {"0", 0}}, {"zoom", 1}}, usage},
      {{{"pan", {0, 0}}}, usage},
      {{{"pan", {0, 0}}, {"zoom", nullptr}}, usage},
      {{{"pan", {nullptr, 0}}, {"zoom", 1}}, usage},
      {{{"pan", {0.2500001, 0}}, {"zoom", 1}}, outside},
      {{{"pan", {0, -0.26}}, {"zoom", 1}}, outside},
      {{{"pan", {1, 0}}, {"zoom", 1}}, outside},  // integers are read as numbers, then held to the limits
      {{{"pan", {0, 0}}, {"zoom", 0.49}}, outside},
      {{{"pan", {0, 0}}, {"zoom", 2.01}}, outside},
      {{{"pan", {0, 0}}, {"zoom", 0}}, outside},
      {{{"pan", {0, 0}}, {"zoom", nan}}, outside},
      {{{"pan", {inf, 0}}, {"zoom", 1}}, outside},
      {{{"pan", {0, nan}}, {"zoom", 1}}, outside},
  };
  for (bool enabled : {true, false}) {
    settings.enabled = enabled;  // the limits come first
    for (const auto& [params, text] : refused) {
      auto r = run("ui.spacemouse.navigate", params);
      ASSERT_FALSE(r) << params;
      EXPECT_EQ(r.error(), text) << params;
    }
  }
  EXPECT_EQ(view().height, 100);
  // Both ends of the limits are allowed; turned off, a step is no error and does nothing.
  auto off = run("ui.spacemouse.navigate", {{"pan", {0.25, -0.25}}, {"zoom", 2}});
  ASSERT_TRUE(off);
  EXPECT_TRUE(off->get().is_null());
  EXPECT_EQ(view().height, 100);
  settings.enabled = true;
  ASSERT_TRUE(run("ui.spacemouse.navigate", {{"pan", {0.25, -0.25}}, {"zoom", 2}}));
  ASSERT_TRUE(run("ui.spacemouse.navigate", {{"pan", {0, 0}}, {"zoom", 0.5}}));
  EXPECT_NEAR(view().height, 100, 1e-9);
  // Without a drawing there is no view to move.
  app->session.documents.clear();
  auto none = run("ui.spacemouse.navigate", {{"pan", {0, 0}}, {"zoom", 1}});
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "no active document");
}

TEST_F(SpaceMouseApp, CalibrationIsAskedOnlyOfAConnectedMouseAndReachesTheReader) {
  auto refused = run("ui.spacemouse.calibrate", nlohmann::json::object());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Connect a 3D mouse before calibrating");
  device(S::Connected, 0, 0);
  frame();
  EXPECT_EQ(app->status_notice.text, "3D mouse connected");
  ASSERT_TRUE(run("ui.spacemouse.calibrate", nlohmann::json::object()));
  frame();
  EXPECT_TRUE(handle.shared->calibrate_requested);
  // "No supported 3D mouse found" is kept for the settings window, not announced.
  app->status_notice.text.reset();
  device(S::NotFound, 0, 0);
  frame();
  EXPECT_EQ(mouse.status, S::NotFound);
  EXPECT_FALSE(app->status_notice.text);
}

TEST_F(SpaceMouseApp, TheFirstFrameOfAMovementOnlyStartsTheTiming) {
  device(S::Connected, 0.5, 1);
  frame();
  EXPECT_EQ(view().height, 100);
  device(S::Connected, 0.5, 1);
  frame(200ms);  // a slow frame counts as 50 ms
  // The content follows the device: the view's centre moves the other way.
  EXPECT_NEAR(view().center.x, -0.5 * 0.8 * 0.05 * 100 * 1.5, 1e-9);
  const double zoomed = view().height;
  EXPECT_NEAR(zoomed, 100 / std::exp(0.05 * 1.6), 1e-9);
  // Reversed, the same movement gives the reciprocal factor.
  settings.reverse_zoom = true;
  device(S::Connected, 0, 1);
  frame(50ms);
  EXPECT_NEAR(view().height, zoomed * std::exp(0.05 * 1.6), 1e-9);
  // Motion older than 250 ms counts as none; a later movement starts the timing again.
  now += 300ms;
  frame();
  device(S::Connected, 0, 1);
  const double before = view().height;
  frame();
  EXPECT_EQ(view().height, before);
}

TEST_F(SpaceMouseApp, SettingsAreCheckedAsAWhole) {
  ASSERT_TRUE(run("ui.spacemouse", {{"settings", {{"panSpeed", 2.5}, {"reverseZoom", true}}}}));
  EXPECT_EQ(settings.pan_speed, 2.5);
  EXPECT_TRUE(settings.reverse_zoom);
  auto r = run("ui.spacemouse", {{"settings", {{"zoomSpeed", 5}, {"enabled", false}}}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "3D mouse sensitivity must be between 0.1 and 3.0");
  EXPECT_EQ(settings.zoom_speed, 1.6);
  EXPECT_TRUE(settings.enabled);
  // The reply tells the settings as they now are and the reader's status.
  mouse.device_name = "SpaceNavigator";
  const auto reply = run("ui.spacemouse", {{"settings", {{"panSpeed", 1.5}}}});
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->get(), (nlohmann::json{{"settings", ui::spacemouse_settings_to_json(settings)},
                                          {"status", "unavailable"},
                                          {"device", "SpaceNavigator"},
                                          {"detail", nullptr}}));
  EXPECT_EQ(reply->get()["settings"]["panSpeed"], 1.5);
  EXPECT_FALSE(settings.reverse_zoom);  // what is left out takes its default
  // Settings given outside "settings" are not taken for settings, and open no window.
  ASSERT_TRUE(run("ui.spacemouse", {{"panSpeed", 1}}));
  EXPECT_EQ(settings.pan_speed, 1.5);
  EXPECT_FALSE(ui_state.dialog);
  auto not_settings = run("ui.spacemouse", {{"settings", true}});
  ASSERT_FALSE(not_settings);
  EXPECT_EQ(not_settings.error(), "invalid type: boolean `true`, expected struct Settings");
  // Without arguments the window opens, and the status comes back all the same.
  const auto opened = run("ui.spacemouse", nullptr);
  ASSERT_TRUE(opened);
  EXPECT_EQ(ui_state.dialog, "spacemouse");
  EXPECT_EQ(opened->get()["status"], "unavailable");
  ASSERT_TRUE(run("ui.spacemouse", {{"settings", {false}}}));  // the array form, by position
  device(S::Connected, 0.5, 0);
  EXPECT_FALSE(settings.enabled);
  frame();
  frame();
  EXPECT_EQ(view().center.x, 0);
}

// The window is the dialog host's "spacemouse": the name opens it whoever sets it, and
// the view holds still while it shows.
TEST_F(SpaceMouseApp, TheDialogNameShowsTheSettingsWindow) {
  ui::testing::HeadlessFrame toolkit;
  const auto host_frame = [&] {
    ui::show_dialogs_from(*app, ui_state, {}, ui::dialog_table());
    toolkit.next();
  };
  // A program without the window lets the name go.
  ui_state.dialog = "spacemouse";
  host_frame();
  EXPECT_FALSE(ui_state.dialog);

  app->services.spacemouse_window = [this](ui::AppState& a, bool& open) {
    ui::spacemouse_settings_window(a, mouse, settings, open);
  };
  ASSERT_TRUE(run("ui.spacemouse", nullptr));
  host_frame();
  EXPECT_EQ(ui_state.dialog, "spacemouse");
  ASSERT_EQ(app->dialog_windows.size(), 1u);
  const ImGuiWindow* window = ImGui::FindWindowByName("###qz_spacemouse");
  ASSERT_TRUE(window);
  EXPECT_EQ(app->dialog_windows[0], window->ID);

  settings.enabled = true;
  device(S::Connected, 0.5, 0);
  for (bool shown : {true, false}) {
    const double before = view().center.x;
    for (int i = 0; i < 3; ++i) {
      now += 20ms;
      spacemouse_frame(handle, *app, mouse, settings, {true, false, shown}, now);
    }
    EXPECT_EQ(view().center.x != before, !shown) << shown;
  }
}

}  // namespace
}  // namespace quodra::app
