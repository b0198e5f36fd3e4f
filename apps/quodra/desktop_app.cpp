#include "desktop_app.h"

#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bitset>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>

#include <GL/gl.h>
#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/private_folders.h"
#include "base/utf8.h"
#include "control_server.h"
#include "dock/capture_slot.h"
#include "engine/files/autosave_service.h"
#include "engine/files/settings_folder.h"
#include "engine/session/operations.h"
#include "logging.h"
#include "services.h"
#include "spacemouse.h"
#include "ui/canvas/canvas.h"
#include "ui/control/screenshot_files.h"
#include "ui/dialogs/about/about_dialog.h"
#include "ui/docking/native_dock_window.h"
#include "ui/documents/background_reads.h"
#include "ui/documents/start_page.h"
#include "ui/frame/frame_logic.h"
#include "ui/frame/frame_ui.h"
#include "ui/gpu/rgba_texture.h"
#include "ui/look/interface_zoom.h"
#include "ui/look/translation.h"
#include "ui/look/ui_fonts.h"
#include "ui/menus/modal_dialog.h"
#include "ui/observe/atspi_bridge.h"
#include "ui/settings/desktop_settings.h"
#include "ui/settings/system_followers.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/wheel_input.h"
#include "ui/shell/app_state.h"
#include "ui/shell/assistant_start.h"
#include "ui/shell/clipboard_picture.h"
#include "ui/shell/command_line_state.h"
#include "ui/shell/failure.h"
#include "ui/shell/faults.h"
#include "ui/shell/frame_pacer.h"
#include "ui/shell/frame_settle.h"
#include "ui/shell/gl_context.h"
#include "ui/shell/graphics_notice.h"
#include "ui/shell/keys.h"
#include "ui/shell/run_commands.h"
#include "ui/shell/text_focus.h"
#include "ui/shell/touch_gesture.h"
#include "ui/shell/window_frame.h"
#include "ui/shell/window_keys.h"
#include "ui/shell/x11_window.h"
#include "ui/textedit/sheet_text.h"
#include "ui/update/update_panel.h"
#include "main_window_shell.h"
#include "update_helper.h"
#include "window_icon.h"
#include "window_placement.h"

extern char** environ;

namespace quodra::app {

namespace {

constexpr auto kSaveInterval = std::chrono::seconds(30);
// How many pictures of the drawing the start logs (QUODRA_LOG=quodra::start=debug).
constexpr int kStartPicturesLogged = 8;
// At most 240 frames a second when presenting without vertical sync.
constexpr auto kMinFrameInterval = std::chrono::nanoseconds(4166666);
// The toolkit's time step of a frame's second build, which comes at the same moment as
// the first: a step of zero is not allowed.
constexpr float kSecondPassTime = 1e-6f;

// Repaint requests from any thread wake the loop.
struct Wakeup {
  std::atomic<bool> repaint{true};
  std::mutex mutex;
  std::optional<std::chrono::steady_clock::time_point> repaint_at;

  // The loop's own event type, registered once the window system is up.
  std::atomic<std::uint32_t> event_type{0};

  void now() {
    repaint = true;
    if (const std::uint32_t type = event_type.load()) {
      SDL_Event e{};
      e.type = type;
      SDL_PushEvent(&e);  // safe from any thread
    }
  }
  void after(std::chrono::nanoseconds delay) {
    std::lock_guard lock(mutex);
    auto at = std::chrono::steady_clock::now() + delay;
    if (!repaint_at || at < *repaint_at) repaint_at = at;
  }
};
Wakeup g_wakeup;

// SIGTERM, SIGINT and SIGHUP ask the window to close, through the same close flow as
// the window's own close button. They are taken by one thread with sigwait, so that no
// handler runs inside the window system's calls.
std::atomic<bool> g_close_signal{false};

void watch_close_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, s);
  // Blocked here, before the program starts its other threads, which inherit the mask.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread([set] {
    ui::set_current_thread_name("signals");
    for (;;) {
      int signal = 0;
      if (sigwait(&set, &signal) != 0) continue;
      g_close_signal = true;
      g_wakeup.now();
    }
  }).detach();
}

// What this frame hands to screen readers: the controls it recorded and what holds them,
// where the window is.
ui::AccessSnapshot access_snapshot(const ui::ObservedControls& controls, SDL_Window* window) {
  ui::AccessSnapshot s;
  s.title = SDL_GetWindowTitle(window);
  SDL_GetWindowPosition(window, &s.window_x, &s.window_y);
  s.zoom = ui::interface_zoom();
  s.controls = controls.observed;
  s.regions = controls.regions;
  s.focused = ui::access_focus(controls);
  return s;
}

// The frame's events as the window shell delivered them.
std::vector<ui::RawEvent> g_events;
ui::TouchGesture g_touch;
// Where this frame moved the window system's pointer to, in window pixels: the window
// system reports the move only with its next events.
std::optional<ImVec2> g_warped_to;
// The buttons pressed in the main window and not yet let go: their releases are the main
// window's wherever the pointer went.
std::bitset<8> g_main_buttons;

ui::Modifiers modifiers_of(SDL_Keymod m) {
  return {(m & KMOD_CTRL) != 0, (m & KMOD_SHIFT) != 0, (m & KMOD_ALT) != 0, (m & KMOD_GUI) != 0, (m & KMOD_CAPS) != 0};
}

// The window system numbers the buttons from 1, left, middle, right; the shell from 0,
// left, right, middle.
int button_of(std::uint8_t b) {
  switch (b) {
    case SDL_BUTTON_LEFT: return ui::kMouseButtonLeft;
    case SDL_BUTTON_RIGHT: return ui::kMouseButtonRight;
    case SDL_BUTTON_MIDDLE: return ui::kMouseButtonMiddle;
    case SDL_BUTTON_X1: return 3;
    case SDL_BUTTON_X2: return 4;
    default: return -1;
  }
}

// The touch gesture's clock: seconds on the steady clock.
double touch_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A finger's place is a fraction of the window; the shell counts interface points.
std::pair<double, double> finger_point(SDL_Window* w, const SDL_TouchFingerEvent& f) {
  int width = 0, height = 0;
  SDL_GetWindowSize(w, &width, &height);
  const double zoom = ui::interface_zoom();
  return {f.x * width / zoom, f.y * height / zoom};
}

// One event of the main window (or one a panel window passes on) as the shell's events.
// Pointer positions go on in interface points, as the toolkit and the control channel
// count them: window pixels over the interface zoom.
void take_window_event(SDL_Window* w, DesktopApp* app, const SDL_Event& e) {
  const double zoom = ui::interface_zoom();
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const int key = ui::key_of_scancode(int(e.key.keysym.scancode));
      if (key == 0) break;  // a key the program has no code for: its text still comes
      const bool pressed = e.type == SDL_KEYDOWN;
      if (key == ui::kKeyEscape && pressed && !e.key.repeat) ui::NativeDockHost::main_escape_pressed();
      const ui::KeyRole role = key == ui::kKeyTab ? ui::KeyRole::Tab : key == ui::kKeyEscape ? ui::KeyRole::Escape : ui::KeyRole::Other;
      g_events.push_back(ui::KeyEvent{key, int(e.key.keysym.scancode), role, pressed, pressed && e.key.repeat != 0,
                                      modifiers_of(SDL_Keymod(e.key.keysym.mod))});
      break;
    }
    case SDL_TEXTINPUT:
      for (char32_t c : base::utf8_to_u32(e.text.text)) g_events.push_back(ui::TextEvent{c});
      break;
    // The input method's composition so far, with its cursor; empty once it ended.
    case SDL_TEXTEDITING:
      g_events.push_back(ui::CompositionEvent{e.edit.text, std::size_t(std::max(0, int(e.edit.start)))});
      break;
    case SDL_TEXTEDITING_EXT:
      g_events.push_back(ui::CompositionEvent{e.editExt.text ? e.editExt.text : "", std::size_t(std::max(0, int(e.editExt.start)))});
      SDL_free(e.editExt.text);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // a finger's: the gesture has it
      g_events.push_back(ui::PointerMoveEvent{e.motion.x / zoom, e.motion.y / zoom, true});
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      const int button = button_of(e.button.button);
      if (button < 0) break;
      g_main_buttons[std::size_t(button)] = e.type == SDL_MOUSEBUTTONDOWN;
      // A release over another of the program's windows counts from that window.
      std::pair<int, int> at{e.button.x, e.button.y};
      if (e.button.windowID != SDL_GetWindowID(w)) at = ui::pointer_in_window(w).value_or(at);
      g_events.push_back(ui::PointerButtonEvent{at.first / zoom, at.second / zoom, button, e.type == SDL_MOUSEBUTTONDOWN,
                                                modifiers_of(SDL_GetModState())});
      break;
    }
    case SDL_MOUSEWHEEL: {
      // To the left counts positive, as the toolkit counts it.
      const double flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
      g_events.push_back(ui::ScrollEvent{-e.wheel.preciseX * flip, e.wheel.preciseY * flip, ui::WheelUnit::Lines,
                                         modifiers_of(SDL_GetModState())});
      break;
    }
    case SDL_FINGERDOWN: {
      const auto [x, y] = finger_point(w, e.tfinger);
      (void)g_touch.down(std::int64_t(e.tfinger.fingerId), x, y, touch_seconds());
      break;
    }
    case SDL_FINGERMOTION: {
      const auto [x, y] = finger_point(w, e.tfinger);
      if (auto step = g_touch.moved(std::int64_t(e.tfinger.fingerId), x, y)) g_events.push_back(*step);
      break;
    }
    case SDL_FINGERUP:
      g_touch.up(std::int64_t(e.tfinger.fingerId));
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        g_touch.reset();
        g_events.push_back(ui::FocusEvent{e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED});
      } else if (e.window.event == SDL_WINDOWEVENT_CLOSE && app) {
        // The close goes through the interface's close flow; the frame decides.
        app->state().close_requested = true;
        g_wakeup.now();
      }
      break;
    case SDL_DROPFILE:
      if (app && e.drop.file) {
        app->state().dropped_files.emplace_back(e.drop.file);
        g_wakeup.now();
      }
      break;
    default:
      break;
  }
}

// Every event goes to the window it is for: the panel windows take theirs, the main
// window has the rest. The window system's strings of a drop are freed here, once.
void take_event(SDL_Window* w, DesktopApp* app, SDL_Event& e) {
  const int button = e.type == SDL_MOUSEBUTTONUP ? button_of(e.button.button) : -1;
  const bool main_release = button >= 0 && g_main_buttons[std::size_t(button)];
  const ui::NativeDockHost::EventRoute route =
      main_release ? ui::NativeDockHost::EventRoute::NotMine : ui::NativeDockHost::route_event(e);
  if (route != ui::NativeDockHost::EventRoute::Taken) take_window_event(w, app, e);
  if ((e.type == SDL_DROPFILE || e.type == SDL_DROPTEXT) && e.drop.file) SDL_free(e.drop.file);
}

void move_pointer_to(SDL_Window* w, double x, double y);

// The toolkit holds each key by the window system's number, as its backend does.
void deliver_key(ImGuiIO& io, const ui::KeyEvent& k) {
  const int scancode = ui::scancode_of_key(k.key);
  if (scancode <= 0 || scancode >= IM_ARRAYSIZE(io.KeysDown)) return;
  io.KeysDown[scancode] = k.pressed;
  // The modifiers are those held, and for a press also those the key says go with it: a
  // control client's Ctrl+A comes as one key with its modifiers and no modifier key held.
  const auto down = [&](SDL_Scancode a, SDL_Scancode b, bool with) {
    return io.KeysDown[a] || io.KeysDown[b] || (k.pressed && with);
  };
  io.KeyCtrl = down(SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL, k.modifiers.ctrl);
  io.KeyShift = down(SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT, k.modifiers.shift);
  io.KeyAlt = down(SDL_SCANCODE_LALT, SDL_SCANCODE_RALT, k.modifiers.alt);
  io.KeySuper = down(SDL_SCANCODE_LGUI, SDL_SCANCODE_RGUI, k.modifiers.super);
}

// The hook's events go on to the toolkit. Buttons reach it as the frame shows them
// down (the loop sets them), the pointer through the window system. With animations off
// the wheel's scroll is handed over as the frame's own, whole.
void deliver_events(SDL_Window* w, const std::vector<ui::RawEvent>& events, bool instant_scroll) {
  ImGuiIO& io = ImGui::GetIO();
  if (instant_scroll) ui::apply_instant_scroll(io, events, ui::WheelOptions{}, io.DisplaySize.y);
  for (const ui::RawEvent& e : events) {
    if (auto* k = std::get_if<ui::KeyEvent>(&e))
      deliver_key(io, *k);
    else if (auto* t = std::get_if<ui::TextEvent>(&e))
      io.AddInputCharacter(unsigned(t->code_point));
    else if (auto* s = std::get_if<ui::ScrollEvent>(&e); s && !instant_scroll)
      io.MouseWheelH += float(s->dx), io.MouseWheel += float(s->dy);
    else if (auto* f = std::get_if<ui::FocusEvent>(&e))
      io.AddFocusEvent(f->focused);
    else if (auto* m = std::get_if<ui::PointerMoveEvent>(&e); m && !m->from_window)
      move_pointer_to(w, m->x, m->y);
  }
}

// The toolkit reads the pointer from the window system each frame, so a move that did
// not come from it (a control client's) moves the window system's pointer. The window
// system's own moves are not sent back: several in one frame would pull the pointer
// back to where it was, and the warps' echoes would keep pulling it back. The move is in
// interface points, the window system's pointer in window pixels. A move outside the
// window reaches the toolkit where it was asked, so that it hits nothing there, but the
// window system's pointer stops at the window's edge: a control client never moves the
// user's pointer over other programs.
void move_pointer_to(SDL_Window* w, double x, double y) {
  const double zoom = ui::interface_zoom();
  const double px = std::clamp(x * zoom, -1e9, 1e9), py = std::clamp(y * zoom, -1e9, 1e9);
  const int to_x = int(std::lround(px)), to_y = int(std::lround(py));
  int width = 0, height = 0;
  SDL_GetWindowSize(w, &width, &height);
  const int warp_x = std::clamp(to_x, 0, std::max(0, width - 1)), warp_y = std::clamp(to_y, 0, std::max(0, height - 1));
  if (ui::pointer_in_window(w) != std::pair{warp_x, warp_y}) SDL_WarpMouseInWindow(w, warp_x, warp_y);
  g_warped_to = ImVec2(float(to_x), float(to_y));
}

// The frame about to be presented, read back from the back buffer: rows from the top,
// RGBA. A drawable without area or a failed read gives a picture without pixels, which
// the capture's own checks refuse.
std::shared_ptr<const dock::CaptureImage> capture_frame(SDL_Window* w) {
  auto image = std::make_shared<dock::CaptureImage>();
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(w, &width, &height);
  image->width = std::uint64_t(std::max(width, 0)), image->height = std::uint64_t(std::max(height, 0));
  if (width <= 0 || height <= 0) return image;
  std::vector<std::uint8_t>& pixels = image->rgba;
  const std::size_t row = std::size_t(width) * 4;
  pixels.assign(row * std::size_t(height), 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  if (glGetError() != GL_NO_ERROR) {
    pixels.clear();
    return image;
  }
  for (std::size_t top = 0, bottom = std::size_t(height) - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(pixels.begin() + std::ptrdiff_t(top * row), pixels.begin() + std::ptrdiff_t((top + 1) * row),
                     pixels.begin() + std::ptrdiff_t(bottom * row));
  for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;  // the window is opaque on screen
  return image;
}

// The monitors' work areas, the primary first.
std::vector<IntRect> work_areas() {
  std::vector<IntRect> out;
  for (int i = 0, count = SDL_GetNumVideoDisplays(); i < count; ++i) {
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0) out.push_back({r.x, r.y, r.w, r.h});
  }
  return out;
}

std::optional<RememberedWindow> remembered_of(const std::optional<ui::MainWindowState>& s) {
  if (!s) return std::nullopt;
  return RememberedWindow{{s->x, s->y, s->width, s->height}, s->maximized};
}

// The system frame's widths around the content.
FrameSize frame_size(SDL_Window* w) {
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(w, &top, &left, &bottom, &right) != 0) return {};
  return {left, top, right, bottom};
}

// Where the main window goes first: where the last run left it, else on the monitor the
// system made it on. A maximized one opens maximized on its monitor, as the caption's
// maximize leaves it, and restores to its own place.
void place_window(SDL_Window* w, MainWindowShell& shell, const std::optional<ui::MainWindowState>& remembered) {
  const float scale = ui::desktop_content_scale(w);
  const ui::WindowRect made = window_rect(w);
  const std::optional<MainWindowPlace> p =
      main_window_placement(work_areas(), remembered_of(remembered), frame_size(w), scale > 0 ? scale : 1.0,
                            IntRect{made.x, made.y, made.width, made.height});
  if (!p) return;
  const IntRect at = p->inner;
  if (p->maximized) {
    const IntRect& area = *p->maximized;
    shell.open_maximized({at.x, at.y, at.width, at.height}, {area.x, area.y, area.width, area.height});
    return;
  }
  SDL_SetWindowSize(w, at.width, at.height);
  SDL_SetWindowPosition(w, at.x, at.y);
}

// The work area of the monitor that holds the window's centre (the first one when none
// does; the primary monitor comes first).
// The monitor the window is on, by the same rule as where it opens; else the first.
std::optional<ui::WindowRect> work_area_of(SDL_Window* w) {
  const std::vector<IntRect> areas = work_areas();
  if (areas.empty()) return std::nullopt;
  const ui::WindowRect r = window_rect(w);
  const IntRect* a = work_area_holding(areas, {r.x, r.y, r.width, r.height});
  if (!a) a = &areas.front();
  return ui::WindowRect{a->x, a->y, a->width, a->height};
}

bool window_focused(SDL_Window* w) { return w && (SDL_GetWindowFlags(w) & SDL_WINDOW_INPUT_FOCUS) != 0; }

// The window goes without the system's frame in the ribbon workspace, where the
// interface draws its own caption; it is still hidden, so it first shows as it will stay.
std::shared_ptr<ui::WindowFrame> make_window_frame(SDL_Window* w, const std::shared_ptr<MainWindowShell>& shell,
                                                   bool ribbon_workspace) {
  auto frame = std::make_shared<ui::WindowFrame>();
  frame->decorations = !ribbon_workspace;
  SDL_SetWindowBordered(w, frame->decorations ? SDL_TRUE : SDL_FALSE);
  ui::set_window_decorated(w, frame->decorations);
  frame->shell.send = [shell](const ui::WindowCommand& c) { shell->send(c); };
  frame->shell.rect = [w] { return std::optional<ui::WindowRect>(window_rect(w)); };
  frame->shell.maximized = [shell] { return shell->maximized(); };
  frame->shell.focused = [w] { return window_focused(w); };
  return frame;
}

void set_window_icon(SDL_Window* w) {
  auto icon = decode_png_rgba(app_icon_png());
  if (!icon) {
    log(Level::Warn, kAppLogTarget, fmt::format("app icon: {}", icon.error()));
    return;
  }
  SDL_Surface* image = SDL_CreateRGBSurfaceWithFormatFrom(icon->pixels.data(), icon->width, icon->height, 32,
                                                          icon->width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!image) return;
  SDL_SetWindowIcon(w, image);
  SDL_FreeSurface(image);
}

// The start's phases, for finding where its time goes (QUODRA_LOG=quodra::start=debug).
void start_phase(std::string_view what) {
  log(Level::Debug, "quodra::start", fmt::format("{} {:.0f} ms after start", what, ui::program_ms()));
}

void make_private_folder(const std::filesystem::path& folder, std::string_view what) {
  if (std::error_code ec = base::make_private_folders(folder))
    log(Level::Warn, kAppLogTarget, fmt::format("no {} {}: {}", what, folder.string(), ec.message()));
}

}  // namespace

DesktopApp::DesktopApp(StartupState startup, SDL_Window* window) : window_(window) {
  state_ = ui::new_app_state(engine::new_session());
  ui::AppState& app = *state_;
  app.test_faults_enabled = std::getenv("QUODRA_TEST_FAULTS") && std::string_view(std::getenv("QUODRA_TEST_FAULTS")) == "1";
  app.state_folder = startup.state_dir;
  // LISP runs give the frame back between slices here, so the window stays live.
  app.session.interactive = true;
  // Kept routines live in the settings folder; the folder is used even when it cannot
  // be made now (saving a routine tries again).
  if (auto settings = engine::engine_settings_folder()) {
    app.session.routines_folder = *settings / "routines";
    if (std::error_code ec = base::make_private_folders(*app.session.routines_folder))
      log(Level::Warn, kAppLogTarget,
          fmt::format("no routines folder {}: {}", app.session.routines_folder->string(), ec.message()));
  }
  app.window.request_repaint = [] { g_wakeup.now(); };
  app.window.request_repaint_after = [](std::chrono::nanoseconds d) { g_wakeup.after(d); };
  app.window.close_window = [this] { close_ = true; };
  app.window.minimized_or_hidden = [window] {
    return window && (SDL_GetWindowFlags(window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
  };
  if (window) {
    app.window.inner_size = [window] {
      int w = 0, h = 0;
      SDL_GetWindowSize(window, &w, &h);
      const float zoom = ui::interface_zoom();
      return std::pair<float, float>{float(w) / zoom, float(h) / zoom};
    };
    app.window.set_inner_size = [window](float w, float h) {
      const float zoom = ui::interface_zoom();
      SDL_SetWindowSize(window, int(w * zoom), int(h * zoom));
    };
    // A minimized window has no size: it keeps the scale it had, so that its fonts are
    // not rasterised again for nothing.
    app.window.pixel_scale = [window, last = 1.0f]() mutable {
      int w = 0, h = 0, fb_w = 0, fb_h = 0;
      SDL_GetWindowSize(window, &w, &h);
      SDL_GL_GetDrawableSize(window, &fb_w, &fb_h);
      if (w > 0 && fb_w > 0) last = float(fb_w) / float(w);
      return last;
    };
    app.window.focus_window = [window] {
      SDL_RaiseWindow(window);
      SDL_SetWindowInputFocus(window);
    };
    app.window.has_input_focus = [window] { return window_focused(window); };
    // The input method's candidate window goes by the caret, in window pixels.
    app.window.set_text_input_area = [window](std::array<float, 4>, std::array<float, 4> caret) {
      const float zoom = ui::interface_zoom();
      SDL_Rect r{int(std::lround(caret[0] * zoom)), int(std::lround(caret[1] * zoom)),
                 std::max(1, int(std::lround((caret[2] - caret[0]) * zoom))),
                 std::max(1, int(std::lround((caret[3] - caret[1]) * zoom)))};
      SDL_SetTextInputRect(&r);
    };
  }
  // The stored preferences and the workspace; without a settings folder they live in
  // memory for this run.
  app.store = startup.store ? std::move(*startup.store) : ui::AppStorage::open(startup.env.config_dir);
  settings_ = std::make_shared<ui::DesktopSettings>(ui::start_desktop_settings(
      startup.env, ui::restore_workspace(startup.env.config_dir), app.session, *app.store));
  for (const std::string& line : settings_->start_stderr) std::fprintf(stderr, "%s\n", line.c_str());
  for (const std::string& notice : settings_->start_notices) {
    log(Level::Warn, kAppLogTarget, notice);
    ui::set_status_message(app, notice);
  }
  flags_from_settings(*settings_, app.flags);
  if (window) {
    // Placed once it is known whether the window has the system's frame.
    window_shell_ = std::make_shared<MainWindowShell>(window, [window] { return work_area_of(window); });
    app.window_frame = make_window_frame(window, window_shell_, app.flags.ribbon_workspace);
    place_window(window, *window_shell_, settings_->main_window);
  }
  install_shell_services(app, startup.env, settings_);
  // The 3D mouse's commands and settings window, before the others.
  app.services.ui_command = [this, next = std::move(app.services.ui_command)](
                                ui::AppState& a, std::string_view id, const base::JsonValue& params) {
    ui::UiCommandResult answer = ui::spacemouse_command(a, settings_->ui, spacemouse_ui_, settings_->prefs.spacemouse, id, params);
    if (answer.kind != ui::UiCommandResult::Kind::NotHandled || !next) return answer;
    return next(a, id, params);
  };
  app.services.spacemouse_window = [this](ui::AppState& a, bool& open) {
    ui::spacemouse_settings_window(a, spacemouse_ui_, settings_->prefs.spacemouse, open);
  };
  {
    // The start page names the release, without the source revision.
    const std::string version = program_version_text();
    ui::install_start_page(app, version.substr(0, version.find(' ')), settings_->ui.recent_files);
    ui::set_about_version(version.substr(0, version.find(' ')));
  }
  ui::install_update_panel(app, desktop_update_app(), program_version_text(),
                           [](std::span<const std::uint8_t> png) -> std::optional<ui::IconImage> {
                             auto image = decode_png_rgba(png);  // refuses more than 1024 pixels a side
                             if (!image) return std::nullopt;
                             return ui::IconImage{image->width, image->height, std::move(image->pixels)};
                           });

  if (!startup.env.config_dir || !startup.state_dir) {
    ui::set_status_message(app, "Autosave is off: Quodra found no settings folder to keep recovery copies in.");
  } else {
    make_private_folder(*startup.env.config_dir / "support", "LISP support folder");
    // The LISP start-up files are read from the support folder.
    app.session.lisp_startup_folder = *startup.env.config_dir / "support";
    make_private_folder(*startup.env.config_dir / "routines", "routines folder");
  }

  app.ui_request_queue = std::make_shared<ui::UiRequestQueue>();
  if (startup.args.control) {
    auto started = start_control_server(*startup.args.control, app.ui_request_queue, [] { g_wakeup.now(); });
    // Asked for a control channel, the program must not run on without one as if all
    // were well when another program may hold the port: that one would be taken for this
    // program. A token file that cannot be written costs only the channel, as logged.
    if (!started) {
      if (started.error().bind_failed) {
        control_failure_ = started.error().message;
        close_ = true;
      }
    } else {
      control_token_path_ = started->token_path;
    }
  }
  // The assistant is decided now, from the environment; the hosted one opens the secret
  // service and its threads only when the chat or account panel first needs it.
  {
    const std::string version = program_version_text();
    app.assistant = ui::start_assistant_host(app.ui_request_queue, [] { g_wakeup.now(); }, version.substr(0, version.find(' ')),
                                             [](const char* name) -> std::optional<std::string> {
                                               const char* v = std::getenv(name);
                                               if (!v) return std::nullopt;
                                               return std::string(v);
                                             });
  }

  // Each under the frame guard: a drawing that breaks its reader becomes a fault notice,
  // and the others still open.
  if (startup.args.sample)
    ui::guarded_logic_frame(app, [&] { (void)ui::run_command_from_ui(app, "ui.sample", nlohmann::json::object()); });
  for (const std::string& file : startup.args.files) ui::guarded_logic_frame(app, [&] { ui::open_file_from_ui(app, file); });
  if (app.session.documents.empty() && !(app.services.loaded_drawings_pending && app.services.loaded_drawings_pending(app)))
    engine::new_drawing_document(app.session, app.session.settings.measureinit);
  spacemouse_ = start_spacemouse([] { g_wakeup.now(); });
}

DesktopApp::~DesktopApp() {
  if (state_ && state_->ui_request_queue) state_->ui_request_queue->close();
  // The token of a channel that closes goes with it (the close signals end the program
  // through here too), so that no stale token stands for a port someone else may take.
  if (!control_token_path_.empty()) ::unlink(control_token_path_.c_str());
}

void DesktopApp::raw_input_hook(std::vector<ui::RawEvent>& events, bool widget_has_focus, ui::InputFrames& frames,
                                double now) {
  ui::raw_input_hook(*state_, events, widget_has_focus, &frames, now);
}

void DesktopApp::persist_workspace(bool at_exit) {
  const ui::WorkspaceKind kind = settings_->ui.workspace;
  flags_into_settings(state_->flags, *settings_);
  // A switch of workspace kind installs the other kind's arrangement: the frame takes its
  // switches, or the next frame would write the old kind's over them.
  if (settings_->ui.workspace != kind) flags_from_settings(*settings_, state_->flags);
  const ui::WorkspaceReport report = settings_->persist_workspace(std::chrono::steady_clock::now(), at_exit);
  if (report.stderr_line) std::fprintf(stderr, "%s\n", report.stderr_line->c_str());
  if (report.notice) ui::set_status_message(*state_, *report.notice);
  if (report.repaint_after && state_->window.request_repaint_after) state_->window.request_repaint_after(*report.repaint_after);
}

void DesktopApp::spacemouse_step() {
  if (!spacemouse_) return;
  SpaceMouseFrameState frame;
  frame.window_focused = window_focused(window_);
  frame.popup_open = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId);
  frame.settings_shown = settings_->ui.dialog == "spacemouse";
  spacemouse_frame(*spacemouse_, *state_, spacemouse_ui_, settings_->prefs.spacemouse, frame, MonoClock::now());
}

// The window's place as the next run should open it, kept in the settings every frame so
// that each save writes where the window is. A minimized or hidden window keeps the place
// it had; a maximized one keeps the place it restores to, the program's own or, for the
// window manager's, the last one seen before it.
void DesktopApp::note_window_place() {
  if (!window_ || !settings_) return;
  const std::uint32_t flags = SDL_GetWindowFlags(window_);
  if (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) return;
  const std::optional<ui::WindowRect> own = window_shell_ ? window_shell_->own_restore_rect() : std::nullopt;
  const bool system = (flags & SDL_WINDOW_MAXIMIZED) != 0;
  ui::MainWindowState place = settings_->main_window.value_or(ui::MainWindowState{});
  if (own || !system) {
    const ui::WindowRect r = own ? *own : window_rect(window_);
    place = {r.x, r.y, r.width, r.height, false};
  }
  place.maximized = own || system;
  if (place.width > 0 && place.height > 0) settings_->main_window = place;
}

void DesktopApp::logic() {
  if (window_shell_) window_shell_->each_frame();
  note_window_place();
  ui::guarded_logic_frame(*state_, [this] {
    ui::app_logic_frame(*state_);
    spacemouse_step();
  });
  persist_workspace(false);
  // A stopped interface runs no logic; the window still closes when asked.
  if (state_->fault_stopped && state_->close_requested) state_->close_now = true;
  if (state_->close_now) {
    state_->close_now = false;
    close_ = true;
  }
}

bool DesktopApp::animations_shown() const { return ui::animations_shown(settings_->ui.animations); }

void DesktopApp::ui() {
  ui::guarded_ui_frame(*state_, [this] { ui::app_ui_frame(*state_); },
                       [this] {
                         if (state_->fault_stopped)
                           ui::show_fault_close_screen(*state_);
                         else
                           ui::show_fault_notice(*state_);
                         if (!state_->fault_stopped) ui::show_gpu_notice(*state_);
                       });
}

void DesktopApp::save() {
  if (state_->services.save_state) state_->services.save_state(*state_);
  if (!state_->store) return;
  if (auto written = state_->store->flush(); !written) {
    if (written.error() != last_store_error_) log(Level::Warn, kAppLogTarget, fmt::format("settings not saved: {}", written.error()));
    last_store_error_ = written.error();
  } else {
    last_store_error_.clear();
  }
}

void DesktopApp::app_on_exit() {
  ui::AppState& app = *state_;
  persist_workspace(true);
  if (app.services.on_exit) app.services.on_exit(app);
  if (app.autosave) {
    if ((app.autosave->emergency || app.fault_stopped) && ui::unsaved_document_count(app.session) > 0)
      engine::autosave_exit_keep_files(*app.autosave);
    else
      engine::autosave_exit_clean(*app.autosave);
  }
}

std::optional<std::filesystem::path> state_folder(const EnvLookup& env, const ui::EnvSettings& settings) {
  if (!settings.config_dir) return std::nullopt;
  if (settings.config_dir_given) return settings.config_dir;
  if (auto xdg = env("XDG_STATE_HOME"); xdg && std::filesystem::path(*xdg).is_absolute())
    return std::filesystem::path(*xdg) / "quodra";
  if (auto home = env("HOME"); home && !home->empty()) return std::filesystem::path(*home) / ".local/state/quodra";
  return std::nullopt;
}

std::vector<std::string> environment_without_msaa(char** environment) {
  std::vector<std::string> out;
  for (char** e = environment; e && *e; ++e)
    if (!std::string_view(*e).starts_with("VANTEL_MSAA=")) out.emplace_back(*e);
  out.emplace_back("VANTEL_MSAA=0");
  return out;
}

bool restart_without_msaa(const std::vector<std::string>& args) {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return false;
  log(Level::Warn, kAppLogTarget, "the graphics card refused the window with smoothing: starting again with VANTEL_MSAA=0");
  std::vector<std::string> env_text = environment_without_msaa(environ);
  std::vector<char*> envp, argv;
  std::string program = self.string();
  argv.push_back(program.data());
  std::vector<std::string> arg_copy = args;
  for (std::string& a : arg_copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  // The new program starts with no signal blocked (this one's close signals are).
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  const bool started = ::posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv.data(), envp.data()) == 0;
  posix_spawnattr_destroy(&attributes);
  return started;
}

LoopResult run_window_loop(StartupState startup) {
  watch_close_signals();  // before the graphics driver starts its threads
  // The drawings named at the start are read, and the interface fonts found, read and
  // rasterised, on threads of their own while the window system, the window and its GL
  // context are made: under a software renderer each takes a few hundred milliseconds.
  // The fonts are built for the language and scale of a first start; other settings
  // build their own at the first frame.
  for (const std::string& file : startup.args.files) ui::read_ahead(file);
  ui::prebuild_ui_fonts(std::string(ui::interface_language_code(static_cast<std::uint8_t>(ui::InterfaceLanguage::Auto),
                                                                ui::interface_locale_candidates(startup.env.locale))),
                        1.0f);
  // The program takes the close signals itself (above), keeps running when its windows
  // close (the close flow decides), lets the screen saver run, and asks the input
  // method for compositions of any length.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
  SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
  // A drag stays with the window it began in by the display's own grab of the pressed
  // button, as it goes over the program's other windows; the window library's capture
  // would grab for the window with the keyboard focus instead.
  SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    log(Level::Warn, "quodra::graphics", fmt::format("window system error: {}", SDL_GetError()));
    ui::wait_for_prebuilt_ui_fonts();  // the font thread must not outlive what it reads
    return {LoopFailure::EventLoop, "the window system could not be reached"};
  }
  g_wakeup.event_type = SDL_RegisterEvents(1);
  start_phase("window system up");
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  // Shown once the application knows its workspace, and so whether the window keeps
  // the system's frame. Created at the size it will have: without a window manager a
  // later shrink can leave the GL surface at the first size, drawing the frame off the
  // window. The store is read first for that: the window opens where it was left.
  startup.store = ui::AppStorage::open(startup.env.config_dir);
  const std::optional<MainWindowPlace> first =
      main_window_placement(work_areas(), remembered_of(ui::stored_main_window(*startup.store)), {}, 1.0);
  const std::optional<IntRect> first_size = first ? first->maximized.value_or(first->inner) : std::optional<IntRect>();
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  const auto make_window = [&](int samples) {
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 1 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 1 ? samples : 0);
    window = SDL_CreateWindow("Quodra", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                              first_size ? first_size->width : 1600, first_size ? first_size->height : 1000,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_RESIZABLE |
                                  SDL_WINDOW_ALLOW_HIGHDPI);
    gl = window ? SDL_GL_CreateContext(window) : nullptr;
  };
  make_window(startup.sample_count);
  // A software rasteriser pays for every sample of every pixel of every frame (the first
  // one comes late for it): its window goes without multisampling, so the canvas's edges
  // are not smoothed there. The renderer is known only once a context exists.
  if (gl && startup.sample_count > 1) {
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (renderer && ui::software_gl_renderer(renderer)) {
      log(Level::Info, "quodra::graphics", fmt::format("{}: a software renderer, so no multisampling", renderer));
      SDL_GL_DeleteContext(gl);
      SDL_DestroyWindow(window);
      make_window(1);
    }
  }
  if (!gl) {
    std::string why = SDL_GetError();
    if (why.empty()) why = "no OpenGL 3.3 context";
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    ui::wait_for_prebuilt_ui_fonts();
    return {LoopFailure::Gpu, why};
  }
  log(Level::Debug, "quodra::graphics", fmt::format("window created {:.0f} ms after start", ui::program_ms()));
  ui::set_window_class(window, "quodra", "com.quodra.Quodra");
  SDL_SetWindowMinimumSize(window, kMinInnerWidth, kMinInnerHeight);
  set_window_icon(window);
  SDL_GL_MakeCurrent(window, gl);
  SDL_GL_SetSwapInterval(startup.present_without_vsync ? 0 : 1);
  const bool pace = startup.present_without_vsync;

  IMGUI_CHECKVERSION();
  ui::wait_for_prebuilt_ui_fonts();
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;  // the interface keeps what it needs itself
  // A click on a number field puts the keyboard in it, as in a text field; dragging it
  // still changes the value.
  ImGui::GetIO().ConfigDragClickToInputText = true;
  ImGui::StyleColorsDark();
  ImGui_ImplSDL2_InitForOpenGL(window, gl);
  ImGui_ImplOpenGL3_Init("#version 330 core");
  ui::install_clipboard_text_reader(window);

  LoopResult result;
  {
    DesktopApp app(std::move(startup), window);
    log(Level::Debug, kAppLogTarget, fmt::format("application created {:.0f} ms after start", ui::program_ms()));
    ui::drop_reads_ahead();  // each open took its own; what is left was not read as a drawing
    ui::AppState& state = app.state();
    const std::optional<std::string> control_failure = app.control_failure();
    if (control_failure) {
      const std::string text = fmt::format("the control channel could not be opened: {}", *control_failure);
      // Told on standard error and in the log, and the program ends at once. No message
      // box: the window system's box is shown by a forked copy of this threaded program,
      // and the program would wait on a click no one may be there to give.
      result = {LoopFailure::App, text};
    } else {
      SDL_ShowWindow(window);
    }
    auto next_save = std::chrono::steady_clock::now() + kSaveInterval;
    // Screen readers see the controls each frame records; nothing is built for them while
    // none listens.
    const std::unique_ptr<ui::AtspiBridge> access = ui::AtspiBridge::start([] { g_wakeup.now(); });
    ui::FramePacer pacer{std::nullopt, kMinFrameInterval};
    bool first_frame = true;
    // The start's pictures of the drawing opened with it: a later one replaces an earlier
    // when the view moved after it was drawn; the last of them is the settled picture.
    int pictures_logged = 0;
    bool picture_shown = false;
    ui::FrameSettle settle;
    bool settle_owed = false;
    ui::InputFrames input;
    const float double_click_time = ImGui::GetIO().MouseDoubleClickTime;
    const auto started = std::chrono::steady_clock::now();
    SDL_Event event;
    while (!app.closing()) {
      const bool asked = g_wakeup.repaint.exchange(false) || state.keep_painting;
      if (asked || settle_owed) {
        while (SDL_PollEvent(&event)) take_event(window, &app, event);
      } else {
        auto until = next_save;
        {
          std::lock_guard lock(g_wakeup.mutex);
          if (g_wakeup.repaint_at && *g_wakeup.repaint_at < until) until = *g_wakeup.repaint_at;
        }
        // A finger held down becomes a long touch without another event.
        if (const std::optional<double> due = g_touch.hold_due()) {
          const auto wait = std::chrono::duration<double>(*due - touch_seconds());
          until = std::min(until, std::chrono::steady_clock::now() +
                                      std::chrono::duration_cast<std::chrono::steady_clock::duration>(wait));
        }
        const double wait = std::chrono::duration<double>(until - std::chrono::steady_clock::now()).count();
        if (SDL_WaitEventTimeout(&event, int(std::ceil(std::clamp(wait, 0.0, 30.0) * 1000)))) {
          take_event(window, &app, event);
          while (SDL_PollEvent(&event)) take_event(window, &app, event);
        }
      }
      {
        std::lock_guard lock(g_wakeup.mutex);
        if (g_wakeup.repaint_at && *g_wakeup.repaint_at <= std::chrono::steady_clock::now()) g_wakeup.repaint_at.reset();
      }
      if (pace) ui::pace_frame(pacer);
      if (g_close_signal.exchange(false)) state.close_requested = true;
      if (const std::optional<ui::LongTouchEvent> touch = g_touch.held(touch_seconds())) {
        // The pointer goes to the finger, so that the touch acts on what lies under it.
        g_events.push_back(ui::PointerMoveEvent{touch->x, touch->y, true});
        g_events.push_back(*touch);
      }
      std::vector<ui::RawEvent> events = std::move(g_events);
      g_events.clear();
      const double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      app.raw_input_hook(events, ImGui::GetIO().WantTextInput, input, now);
      if (!input.waiting.empty()) g_wakeup.repaint = true;
      deliver_events(window, events, !app.animations_shown());

      // Language, theme and fonts change between frames only: the font atlas is fixed
      // while a frame is built.
      if (state.services.frame_setup) state.services.frame_setup(state);
      if (first_frame) start_phase("interface fonts ready");
      ImGui_ImplOpenGL3_NewFrame();
      // The window system has one cursor for all the program's windows: a panel window
      // under the pointer sets its own.
      SDL_Window* pointer_over = SDL_GetMouseFocus();
      if (pointer_over && pointer_over != window) ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
      else ImGui::GetIO().ConfigFlags &= ~ImGuiConfigFlags_NoMouseCursorChange;
      ImGui_ImplSDL2_NewFrame();
      // The pointer where it is now while the window has the focus or the pointer, or a
      // button is held or let go in this frame (a drag goes on outside it), or where
      // this frame moved it: the backend knows only what the window system last
      // reported, and nothing of the pointer outside the window.
      bool buttons_shown = input.shown_pointer().has_value();
      for (int b = 0; b < ui::InputFrames::kButtonCount; ++b) buttons_shown = buttons_shown || input.shown_down(b);
      if (window_focused(window) || pointer_over == window || g_main_buttons.any() || buttons_shown)
        if (auto at = ui::pointer_in_window(window)) ImGui::GetIO().MousePos = ImVec2(float(at->first), float(at->second));
      if (g_warped_to) ImGui::GetIO().MousePos = *std::exchange(g_warped_to, std::nullopt);
      if (auto at = input.shown_pointer(); at && ImGui::IsMousePosValid()) {
        const double zoom = ui::interface_zoom();
        ImGui::GetIO().MousePos = ImVec2(float((*at)[0] * zoom), float((*at)[1] * zoom));
      }
      // The backend counts in window pixels; the interface lays out in points.
      ui::zoom_toolkit_frame(ImGui::GetIO(), ui::interface_zoom());
      ui::scale_style_tolerances(ImGui::GetIO().DisplayFramebufferScale.x);
      // The buttons as the delivered events leave them, not as the window system holds
      // them now (a press may be waiting for this frame's successor).
      for (int b = 0; b < IM_ARRAYSIZE(ImGui::GetIO().MouseDown); ++b) ImGui::GetIO().MouseDown[b] = input.shown_down(b);
      ImGui::GetIO().MouseDoubleClickTime = double_click_time + float(input.double_click_allowance());
      ui::prepare_keyboard_navigation(ui::sheet_text_active(state), &state.control);
      ImGui::NewFrame();
      ui::report_window_focus(window_focused(window));
      state.pass_index = 0;
      const bool accessible = access && access->active();
      if (accessible) state.control.requests = access->take_requests();
      // A request's change shows in the frames after it, which no input asks for.
      if (!state.control.requests.empty()) g_wakeup.repaint = true;
      app.logic();
      app.ui();
      if (accessible) state.control.requests.clear();  // what no control took this frame goes unanswered
      if (ui::frame_again_requested()) {
        // A dialog opened in this frame, which the toolkit only measured: the frame is
        // built once more, its first build dropped unpainted. The second build takes no
        // input of its own: the toolkit sees no new presses, the frame's events are
        // spent, and the logic (control requests, timers) ran once already.
        ImGui::EndFrame();
        if (state.command_line) state.command_line->frame_events.clear();
        ImGui::GetIO().DeltaTime = kSecondPassTime;
        ui::prepare_keyboard_navigation(ui::sheet_text_active(state));
        ImGui::NewFrame();
        ui::report_window_focus(window_focused(window));
        state.pass_index = 1;
        app.ui();
      }
      if (accessible) access->publish(access_snapshot(state.control, window));
      ImGui::Render();
      int w = 0, h = 0;
      SDL_GL_GetDrawableSize(window, &w, &h);
      glViewport(0, 0, w, h);
      glClearColor(8 / 255.0f, 8 / 255.0f, 8 / 255.0f, 180 / 255.0f);
      glClear(GL_COLOR_BUFFER_BIT);
      ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
      ui::issue_screenshots(state, std::chrono::steady_clock::now());
      if (!state.control.capture_commands.empty()) {
        // One picture of this frame serves every screenshot issued in it.
        const std::shared_ptr<const dock::CaptureImage> picture = capture_frame(window);
        for (dock::CaptureCallback& deliver : std::exchange(state.control.capture_commands, {})) deliver(picture);
      }
      SDL_GL_SwapWindow(window);
      ui::gpu::release_retired_textures();
      if (state.cancel_close) state.cancel_close = false;
      if (first_frame) {
        first_frame = false;
        log(Level::Info, kAppLogTarget, fmt::format("first frame on screen {:.0f} ms after start", ui::program_ms()));
      }
      // A frame that showed the drawing complete (read, its list made for the view, its
      // picture drawn for that very view rather than moved) after one that did not.
      if (pictures_logged < kStartPicturesLogged) {
        const bool shown = ui::canvas_shows_drawing(state) &&
                           !(state.services.loaded_drawings_pending && state.services.loaded_drawings_pending(state));
        if (shown && !picture_shown) {
          ++pictures_logged;
          start_phase("drawing's picture complete");
        }
        picture_shown = shown;
      }
      // The toolkit settles hovering and layout over a few frames after any input, and
      // after a change that came without input (a prompt opened, a menu closed).
      if (!events.empty()) g_wakeup.repaint = true;
      const bool only_settling = settle_owed && !asked && events.empty();
      settle_owed = settle.another_frame(*ImGui::GetDrawData(), !only_settling);
      if (std::chrono::steady_clock::now() >= next_save) {
        app.save();
        next_save = std::chrono::steady_clock::now() + kSaveInterval;
      }
    }
    if (!control_failure) {
      app.save();
      app.app_on_exit();
    }
    ui::gpu::release_retired_textures();
  }
  ui::NativeDockHost::shut_down();  // the panels' windows share the main window's GL objects
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  g_wakeup.event_type = 0;
  SDL_GL_DeleteContext(gl);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return result;
}

}  // namespace quodra::app
