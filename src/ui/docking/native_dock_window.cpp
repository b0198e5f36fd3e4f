#include "ui/docking/native_dock_window.h"

#include <SDL.h>
#include <GL/gl.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "dock/dock_transaction.h"
#include "dock/drop_target.h"
#include "dock/edge_drops.h"
#include "dock/handle_geometry.h"
#include "base/utf8.h"
#include "dock/native_place.h"
#include "ui/docking/dock_edge_search.h"
#include "ui/docking/dock_frame.h"
#include "ui/look/interface_zoom.h"
#include "ui/look/observed_widgets.h"
#include "ui/shell/text_focus.h"
#include "ui/shell/frame_settle.h"
#include "ui/shell/raw_input.h"
#include "ui/shell/x11_window.h"

namespace quodra::ui {

using dock::DockRect;
using dock::Panel;

struct NativeDockHost::Window {
  SDL_Window* sdl = nullptr;
  SDL_GLContext gl = nullptr;
  std::uint32_t id = 0;  // the window system's id of the window, which its events carry
  ImGuiContext* context = nullptr;
  bool shown = false;  // since the last end_frame
  bool close_requested = false;
  dock::WindowLevel level = dock::WindowLevel::Normal;
  double last_time = 0;
  // Input gathered by the window's callbacks, handed to its context at its next frame.
  double mouse_x = -FLT_MAX, mouse_y = -FLT_MAX;
  bool down[5] = {};
  std::vector<std::pair<int, bool>> buttons;  // in arrival order
  // Whether the button is down once the events that arrived are taken.
  bool holds(int b) const {
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it)
      if (it->first == b) return it->second;
    return down[b];
  }
  float wheel_x = 0, wheel_y = 0;
  std::vector<unsigned> chars;
  std::vector<std::pair<int, bool>> keys;  // by scancode, as the toolkit holds them
  std::vector<std::string> dropped;
  bool takes_keys = false;  // a widget of the window holds the keyboard
  int cursor_shape = 0;
  Modifiers mods;
  bool had_input = false;
  // The frames after input that the window's picture still changes in: a click's effect
  // (a menu closing, the layout it changed) shows a frame or two after the click.
  FrameSettle settle;
};

namespace {

constexpr const char* kBodyWindow = "##qz_float_native";

bool g_main_escape = false;
constexpr float kBarHeight = dock::kNativeBarHeight;
// How far the panels of a window that its own edges resize keep off those edges.
constexpr float kEdgeKeepOff = 6;

double seconds_now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Wakes the main loop, which runs the frames of every window.
void wake_loop() {
  SDL_Event e{};
  e.type = SDL_USEREVENT;
  SDL_PushEvent(&e);
}

Modifiers modifiers_now() {
  const SDL_Keymod m = SDL_GetModState();
  return {(m & KMOD_CTRL) != 0, (m & KMOD_SHIFT) != 0, (m & KMOD_ALT) != 0, (m & KMOD_GUI) != 0, (m & KMOD_CAPS) != 0};
}

int button_index(std::uint8_t sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    case SDL_BUTTON_X2: return 4;
    default: return -1;
  }
}

// The window an event is for; 0 for events of no window.
std::uint32_t event_window(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: return e.key.windowID;
    case SDL_TEXTINPUT: return e.text.windowID;
    case SDL_TEXTEDITING: return e.edit.windowID;
    case SDL_TEXTEDITING_EXT: return e.editExt.windowID;
    case SDL_MOUSEMOTION: return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return e.button.windowID;
    case SDL_MOUSEWHEEL: return e.wheel.windowID;
    case SDL_WINDOWEVENT: return e.window.windowID;
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
    case SDL_DROPBEGIN:
    case SDL_DROPCOMPLETE: return e.drop.windowID;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: return e.tfinger.windowID;
    default: return 0;
  }
}

// The window system's cursor for each toolkit cursor a panel window shows; made once.
SDL_Cursor* cursor_for(ImGuiMouseCursor wanted) {
  static SDL_Cursor* cursors[ImGuiMouseCursor_COUNT] = {};
  if (wanted < 0 || wanted >= ImGuiMouseCursor_COUNT) wanted = ImGuiMouseCursor_Arrow;
  if (!cursors[wanted]) {
    SDL_SystemCursor shape = SDL_SYSTEM_CURSOR_ARROW;
    switch (wanted) {
      case ImGuiMouseCursor_TextInput: shape = SDL_SYSTEM_CURSOR_IBEAM; break;
      case ImGuiMouseCursor_ResizeAll: shape = SDL_SYSTEM_CURSOR_SIZEALL; break;
      case ImGuiMouseCursor_ResizeNS: shape = SDL_SYSTEM_CURSOR_SIZENS; break;
      case ImGuiMouseCursor_ResizeEW: shape = SDL_SYSTEM_CURSOR_SIZEWE; break;
      case ImGuiMouseCursor_ResizeNESW: shape = SDL_SYSTEM_CURSOR_SIZENESW; break;
      case ImGuiMouseCursor_ResizeNWSE: shape = SDL_SYSTEM_CURSOR_SIZENWSE; break;
      case ImGuiMouseCursor_Hand: shape = SDL_SYSTEM_CURSOR_HAND; break;
      case ImGuiMouseCursor_NotAllowed: shape = SDL_SYSTEM_CURSOR_NO; break;
      default: break;
    }
    cursors[wanted] = SDL_CreateSystemCursor(shape);
  }
  return cursors[wanted];
}

bool finite(const DockRect& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

}  // namespace

namespace {
std::unique_ptr<NativeDockHost>& the_host() {
  static std::unique_ptr<NativeDockHost> host;
  return host;
}
bool g_shut_down = false;
}  // namespace

void NativeDockHost::shut_down() {
  g_shut_down = true;
  the_host().reset();
}

NativeDockHost* NativeDockHost::running() {
  auto& host = the_host();
  if (host || g_shut_down) return host.get();
  // Only the desktop's own window system backend can open further windows.
  const char* platform = ImGui::GetCurrentContext() ? ImGui::GetIO().BackendPlatformName : nullptr;
  if (!platform || !std::string_view(platform).starts_with("imgui_impl_sdl")) return nullptr;
  SDL_Window* main = SDL_GL_GetCurrentWindow();
  if (!main) return nullptr;
  host.reset(new NativeDockHost(main));
  return host.get();
}

NativeDockHost::NativeDockHost(SDL_Window* main)
    : main_(main), main_gl_(SDL_GL_GetCurrentContext()), main_context_(ImGui::GetCurrentContext()) {}

// Escape pressed in the main window since the pass last looked: a press and its release
// can both arrive before the toolkit's next frame, which then never sees the key down.
void NativeDockHost::main_escape_pressed() { g_main_escape = true; }

bool NativeDockHost::take_main_escape() { return std::exchange(g_main_escape, false); }

NativeDockHost::EventRoute NativeDockHost::route_event(const SDL_Event& e) {
  NativeDockHost* host = the_host().get();
  if (!host) return EventRoute::NotMine;
  const std::uint32_t id = event_window(e);
  auto it = std::find_if(host->windows_.begin(), host->windows_.end(), [&](const auto& kv) { return kv.second->id == id; });
  // A button pressed in a panel window is let go there, wherever the pointer went.
  if (e.type == SDL_MOUSEBUTTONUP)
    if (const int b = button_index(e.button.button); b >= 0)
      if (auto holder = std::find_if(host->windows_.begin(), host->windows_.end(),
                                     [&](const auto& kv) { return kv.second->holds(b); });
          holder != host->windows_.end())
        it = holder;
  if (it == host->windows_.end()) return EventRoute::NotMine;
  Window& n = *it->second;
  n.had_input = true;
  switch (e.type) {
    case SDL_MOUSEMOTION:
      n.mouse_x = e.motion.x, n.mouse_y = e.motion.y;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (const int b = button_index(e.button.button); b >= 0) n.buttons.emplace_back(b, e.type == SDL_MOUSEBUTTONDOWN);
      n.mods = modifiers_now();
      break;
    case SDL_MOUSEWHEEL:
      // To the left counts positive, as the main window's wheel does.
      n.wheel_x -= e.wheel.preciseX, n.wheel_y += e.wheel.preciseY;
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const SDL_Keymod m = SDL_Keymod(e.key.keysym.mod);
      n.mods = {(m & KMOD_CTRL) != 0, (m & KMOD_SHIFT) != 0, (m & KMOD_ALT) != 0, (m & KMOD_GUI) != 0, (m & KMOD_CAPS) != 0};
      n.keys.emplace_back(int(e.key.keysym.scancode), e.type == SDL_KEYDOWN);
      // The keys none of the window's widgets takes go to the main window, so that the
      // program's shortcuts and the command line work while a panel window has the
      // focus. Escape stays with the window: it cancels the window's own drags.
      if (!n.takes_keys && e.key.keysym.scancode != SDL_SCANCODE_ESCAPE) return EventRoute::AlsoMain;
      break;
    }
    case SDL_TEXTINPUT:
      for (char32_t c : base::utf8_to_u32(e.text.text)) n.chars.push_back(unsigned(c));
      if (!n.takes_keys) return EventRoute::AlsoMain;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_LEAVE &&
          !std::any_of(std::begin(n.down), std::end(n.down), [](bool b) { return b; }))
        n.mouse_x = n.mouse_y = -FLT_MAX;  // outside, known only while a button holds it
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) n.close_requested = true;  // the dock decides
      break;
    case SDL_DROPFILE:
      if (e.drop.file) n.dropped.emplace_back(e.drop.file);
      break;
    default: break;
  }
  return EventRoute::Taken;
}

NativeDockHost::~NativeDockHost() {
  for (auto& [key, w] : windows_) {
    ImGui::DestroyContext(w->context);
    SDL_GL_DeleteContext(w->gl);
    SDL_DestroyWindow(w->sdl);
  }
  SDL_GL_MakeCurrent(main_, main_gl_);
  if (main_context_) ImGui::SetCurrentContext(main_context_);
}

NativeDockHost::Window* NativeDockHost::show(std::uint64_t key, const DockRect& creation, const std::string& title) {
  auto it = windows_.find(key);
  if (it == windows_.end()) {
    // A panel window draws without smoothing and shares the main window's GL objects;
    // the attributes are put back for whatever opens after it.
    int buffers = 0, samples = 0;
    SDL_GL_GetAttribute(SDL_GL_MULTISAMPLEBUFFERS, &buffers);
    SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    SDL_GL_MakeCurrent(main_, main_gl_);
    // Without the system's frame (the dock draws its own bar), hidden until placed.
    SDL_Window* g = SDL_CreateWindow(title.empty() ? "Quodra" : title.c_str(), int(std::lround(creation.x)),
                                     int(std::lround(creation.y)), std::max(1, int(creation.width)),
                                     std::max(1, int(creation.height)),
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
    SDL_GLContext gl = g ? SDL_GL_CreateContext(g) : nullptr;
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, buffers);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
    if (!gl) {
      if (g) SDL_DestroyWindow(g);
      SDL_GL_MakeCurrent(main_, main_gl_);
      return nullptr;
    }
    SDL_GL_SetSwapInterval(0);  // one vertical sync for all windows, the main window's
    SDL_GL_MakeCurrent(main_, main_gl_);
    set_window_class(g, "quodra-panel", "com.quodra.Quodra");
    set_window_decorated(g, false);
    SDL_SetWindowMinimumSize(g, int(dock::kNativeMinWidth), int(dock::kNativeMinHeight));
    auto w = std::make_unique<Window>();
    w->sdl = g;
    w->gl = gl;
    w->id = SDL_GetWindowID(g);
    ImGuiIO& main_io = ImGui::GetIO();
    w->context = ImGui::CreateContext(main_io.Fonts);
    ImGui::SetCurrentContext(w->context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;  // the shared renderer has it
    for (int k = 0; k < ImGuiKey_COUNT; ++k) io.KeyMap[k] = main_io.KeyMap[k];
    // The system clipboard, not a private one per window: text copied in a panel's field
    // pastes anywhere, and the other way round.
    io.SetClipboardTextFn = main_io.SetClipboardTextFn;
    io.GetClipboardTextFn = main_io.GetClipboardTextFn;
    io.ClipboardUserData = main_io.ClipboardUserData;
    ImGui::GetStyle() = main_context_ ? main_context_->Style : ImGui::GetStyle();
    ImGui::SetCurrentContext(main_context_);
    w->last_time = seconds_now();
    // The focus stays with the window that has it: a panel opened while typing or
    // dragging in the main window does not take the keys or the pointer's drag.
    show_window_keeping_focus(g);
    it = windows_.emplace(key, std::move(w)).first;
    wake_loop();  // the new window's first frames are drawn before any input reaches it
  }
  it->second->shown = true;
  if (!title.empty() && title != SDL_GetWindowTitle(it->second->sdl)) SDL_SetWindowTitle(it->second->sdl, title.c_str());
  return it->second.get();
}

// The largest size the window system is told of when no limit applies: it takes no
// "none" once a limit was set.
constexpr int kNoLimit = 1 << 15;

void NativeDockHost::send(Window& w, const dock::WindowCommand& c) {
  using K = dock::WindowCommand::Kind;
  int x = 0, y = 0, width = 0, height = 0;
  SDL_GetWindowPosition(w.sdl, &x, &y);
  SDL_GetWindowSize(w.sdl, &width, &height);
  switch (c.kind) {
    case K::OuterPosition: SDL_SetWindowPosition(w.sdl, int(std::lround(c.x)), int(std::lround(c.y))); break;
    case K::InnerSize: SDL_SetWindowSize(w.sdl, std::max(1, int(std::lround(c.x))), std::max(1, int(std::lround(c.y)))); break;
    case K::MinInnerSize:
      SDL_SetWindowMaximumSize(w.sdl, kNoLimit, kNoLimit);
      SDL_SetWindowMinimumSize(w.sdl, std::max(1, int(c.x)), std::max(1, int(c.y)));
      break;
    case K::MaxInnerSize:
      // Sent after the minimum: the pair replaces both limits.
      if (c.y > 0) {
        SDL_SetWindowMinimumSize(w.sdl, int(dock::kNativeMinWidth), std::max(1, int(c.y)));
        SDL_SetWindowMaximumSize(w.sdl, kNoLimit, std::max(1, int(c.y)));
      }
      break;
  }
  // The window library reports no event for a change it was asked to make, so the frame
  // that sees the window where it now is has to be asked for; a command that changed
  // nothing asks for none, so that a steady window lets the loop sleep.
  int x2 = 0, y2 = 0, width2 = 0, height2 = 0;
  SDL_GetWindowPosition(w.sdl, &x2, &y2);
  SDL_GetWindowSize(w.sdl, &width2, &height2);
  if (x2 != x || y2 != y || width2 != width || height2 != height) wake_loop();
}

void NativeDockHost::set_level(Window& w, dock::WindowLevel level) {
  if (w.level == level) return;
  w.level = level;
  // One level is left before the other is taken, so that the window never holds both.
  if (level != dock::WindowLevel::AlwaysOnTop) SDL_SetWindowAlwaysOnTop(w.sdl, SDL_FALSE);
  set_window_below(w.sdl, level == dock::WindowLevel::AlwaysOnBottom);
  if (level == dock::WindowLevel::AlwaysOnTop) SDL_SetWindowAlwaysOnTop(w.sdl, SDL_TRUE);
}

void NativeDockHost::raise_main_by_level() {
  SDL_SetWindowAlwaysOnTop(main_, SDL_TRUE);
  SDL_SetWindowAlwaysOnTop(main_, SDL_FALSE);
  // Some window managers put a window back where it stood when it leaves the top level:
  // it is also asked to stand in front, still without the focus.
  raise_window_keeping_focus(main_);
}

std::optional<DockRect> NativeDockHost::content_rect(Window& w) const {
  int x = 0, y = 0, width = 0, height = 0;
  SDL_GetWindowPosition(w.sdl, &x, &y);
  SDL_GetWindowSize(w.sdl, &width, &height);
  if (width <= 0 || height <= 0) return std::nullopt;
  return DockRect{float(x), float(y), float(width), float(height)};
}

dock::ScreenPoint NativeDockHost::decoration(Window& w) const {
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(w.sdl, &top, &left, &bottom, &right) != 0) return {0, 0};
  return {float(left), float(top)};
}

std::pair<dock::ScreenPoint, dock::ScreenPoint> NativeDockHost::pointer_now(Window& w) const {
  int x = 0, y = 0;
  SDL_GetWindowPosition(w.sdl, &x, &y);
  const auto [px, py] = pointer_in_window(w.sdl).value_or(std::pair{0, 0});
  return {{float(px), float(py)}, {float(x), float(y)}};
}

bool NativeDockHost::take_close_request(Window& w) { return std::exchange(w.close_requested, false); }

std::vector<std::string> NativeDockHost::take_dropped_files(Window& w) { return std::exchange(w.dropped, {}); }

bool NativeDockHost::focused(const Window& w) const { return (SDL_GetWindowFlags(w.sdl) & SDL_WINDOW_INPUT_FOCUS) != 0; }

bool NativeDockHost::any_focused() const {
  return std::any_of(windows_.begin(), windows_.end(), [&](const auto& kv) { return focused(*kv.second); });
}

dock::ScreenPoint NativeDockHost::main_origin() const {
  int x = 0, y = 0;
  SDL_GetWindowPosition(main_, &x, &y);
  return {float(x), float(y)};
}

std::optional<dock::ScreenRect> NativeDockHost::main_rect() const {
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(main_, &x, &y);
  SDL_GetWindowSize(main_, &w, &h);
  if (w <= 0 || h <= 0) return std::nullopt;
  return dock::ScreenRect{float(x), float(y), float(x + w), float(y + h)};
}

bool NativeDockHost::main_focused() const { return (SDL_GetWindowFlags(main_) & SDL_WINDOW_INPUT_FOCUS) != 0; }

void NativeDockHost::raise(Window& w) { SDL_RaiseWindow(w.sdl); }

void NativeDockHost::focus_main() {
  SDL_RaiseWindow(main_);
  SDL_SetWindowInputFocus(main_);
}

std::vector<dock::Monitor> NativeDockHost::monitors() const {
  std::vector<dock::Monitor> out;
  const float scale = desktop_content_scale(main_);
  for (int i = 0, count = SDL_GetNumVideoDisplays(); i < count; ++i) {
    SDL_Rect r;
    if (SDL_GetDisplayBounds(i, &r) != 0) continue;
    dock::Monitor m;
    if (const char* name = SDL_GetDisplayName(i)) m.name = name;
    m.rect = {float(r.x), float(r.y), float(r.w), float(r.h)};
    m.scale = std::isfinite(scale) && scale > 0 ? scale : 1;
    out.push_back(std::move(m));
  }
  return out;
}

std::optional<dock::MonitorSize> NativeDockHost::monitor_size(const Window&) const {
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return std::nullopt;
  return dock::MonitorSize{float(mode.w), float(mode.h)};
}

void NativeDockHost::begin_body(Window& w) {
  main_context_ = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(w.context);
  set_drawing_child_window(true);
  ImGuiIO& io = ImGui::GetIO();
  int width = 0, height = 0, fb_w = 0, fb_h = 0;
  SDL_GetWindowSize(w.sdl, &width, &height);
  SDL_GL_GetDrawableSize(w.sdl, &fb_w, &fb_h);
  io.DisplaySize = ImVec2(float(std::max(width, 1)), float(std::max(height, 1)));
  io.DisplayFramebufferScale = width > 0 && height > 0 ? ImVec2(float(fb_w) / width, float(fb_h) / height) : ImVec2(1, 1);
  const double now = seconds_now();
  io.DeltaTime = now > w.last_time ? float(now - w.last_time) : 1.0f / 60.0f;
  w.last_time = now;
  // While a button is held the pointer is followed outside the window too; the window
  // system reports it only while it is over the window.
  // So does a drop, which comes while the program that drags holds the pointer.
  if (std::any_of(std::begin(w.down), std::end(w.down), [](bool b) { return b; }) || !w.dropped.empty())
    if (auto at = pointer_in_window(w.sdl)) w.mouse_x = at->first, w.mouse_y = at->second;
  io.MousePos = ImVec2(float(w.mouse_x), float(w.mouse_y));
  // Laid out in points like the main window: the window's pixels over the interface zoom.
  zoom_toolkit_frame(io, interface_zoom());
  // One change of each button a frame, so that a quick click is still seen pressed.
  std::vector<std::pair<int, bool>> later;
  bool changed[5] = {};
  for (const auto& [b, pressed] : w.buttons) {
    if (changed[b]) later.emplace_back(b, pressed);
    else if (w.down[b] != pressed) w.down[b] = pressed, changed[b] = true;
  }
  w.buttons = std::move(later);
  if (!w.buttons.empty()) w.had_input = true;
  for (int b = 0; b < 5; ++b) io.MouseDown[b] = w.down[b];
  io.MouseWheel = w.wheel_y, io.MouseWheelH = w.wheel_x;
  w.wheel_x = w.wheel_y = 0;
  // Likewise for keys: a press and its release in one batch are seen over two frames.
  std::vector<std::pair<int, bool>> later_keys;
  std::set<int> changed_keys;
  for (const auto& [key, down] : w.keys) {
    if (key < 0 || key >= IM_ARRAYSIZE(io.KeysDown)) continue;
    if (changed_keys.contains(key)) later_keys.emplace_back(key, down);
    else if (io.KeysDown[key] != down) io.KeysDown[key] = down, changed_keys.insert(key);
  }
  w.keys = std::move(later_keys);
  if (!w.keys.empty()) w.had_input = true;
  io.KeyCtrl = w.mods.ctrl, io.KeyShift = w.mods.shift;
  io.KeyAlt = w.mods.alt, io.KeySuper = w.mods.super;
  for (unsigned c : w.chars) io.AddInputCharacter(c);
  w.chars.clear();
  if (main_context_) ImGui::GetStyle() = main_context_->Style;  // the theme of the moment
  scale_style_tolerances(io.DisplayFramebufferScale.x);
  prepare_keyboard_navigation(false);
  ImGui::NewFrame();
  report_window_focus(focused(w));
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(io.DisplaySize);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  gui::Begin(kBodyWindow, nullptr,
             ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollWithMouse);
  ImGui::PopStyleVar(2);
}

void NativeDockHost::end_body(Window& w) {
  ImGui::End();
  // The toolkit's cursor for this window, while the pointer is over it: the window
  // system has one cursor for all the program's windows.
  const ImGuiMouseCursor wanted = ImGui::GetMouseCursor();
  if (SDL_GetMouseFocus() == w.sdl && (wanted != w.cursor_shape || SDL_GetCursor() != cursor_for(wanted))) {
    w.cursor_shape = wanted;
    SDL_SetCursor(cursor_for(wanted));
  }
  w.takes_keys = ImGui::GetIO().WantTextInput || GImGui->ActiveId != 0;
  ImGui::Render();
  ImDrawData* data = ImGui::GetDrawData();
  const bool had_input = std::exchange(w.had_input, false);
  const bool settling = data && w.settle.another_frame(*data, had_input);
  const bool held = ImGui::IsAnyMouseDown();
  ImGui::SetCurrentContext(main_context_);
  set_drawing_child_window(false);
  // The main context's frame is still running: the shared atlas stays locked for it.
  ImGui::GetIO().Fonts->Locked = true;
  SDL_GL_MakeCurrent(w.sdl, w.gl);
  int fb_w = 0, fb_h = 0;
  SDL_GL_GetDrawableSize(w.sdl, &fb_w, &fb_h);
  glViewport(0, 0, fb_w, fb_h);
  glClearColor(0.12f, 0.12f, 0.12f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // The main context's renderer: its shaders and buffers are shared with this context.
  if (data) ImGui_ImplOpenGL3_RenderDrawData(data);
  SDL_GL_SwapWindow(w.sdl);
  SDL_GL_MakeCurrent(main_, main_gl_);
  // Input in this window needs the frames the main window would run for its own.
  if (had_input || held || settling) wake_loop();
}

void NativeDockHost::end_frame() {
  for (auto it = windows_.begin(); it != windows_.end();) {
    if (it->second->shown) {
      it->second->shown = false;
      ++it;
      continue;
    }
    ImGuiContext* current = ImGui::GetCurrentContext();
    ImGui::DestroyContext(it->second->context);
    ImGui::SetCurrentContext(current);
    SDL_GL_DeleteContext(it->second->gl);
    SDL_DestroyWindow(it->second->sdl);
    SDL_GL_MakeCurrent(main_, main_gl_);
    it = windows_.erase(it);
    wake_loop();  // the main window takes back what the closed window covered
  }
}

namespace {

// The active panel of the window's first tab group: the one its bar names.
std::optional<Panel> first_active(const dock::DockNode& n, int depth = 0) {
  if (const auto* t = n.tabs(); t && !t->panels.empty()) return t->panels[std::min(t->active, t->panels.size() - 1)];
  if (const auto* s = n.split(); s && depth < 64) {
    if (auto a = first_active(*s->first, depth + 1)) return a;
    return first_active(*s->second, depth + 1);
  }
  const auto ps = dock::tree_panels(n);
  if (ps.empty()) return std::nullopt;
  return ps.front();
}

bool all(const std::vector<Panel>& ps, const std::function<bool(Panel)>& f) { return std::all_of(ps.begin(), ps.end(), f); }

// Outlines the close button's hit area, for checking where the bar takes clicks.
bool debug_close_outlines() {
  static const bool on = [] {
    const char* v = std::getenv("VELDER_DOCK_DEBUG_CLOSE");
    return v && std::string_view(v) == "1";
  }();
  return on;
}

ImU32 straight_color(dock::DockColor c) {
  if (c.a == 0) return 0;
  const auto straight = [&](std::uint8_t v) { return static_cast<unsigned>(std::min(255, v * 255 / c.a)); };
  return IM_COL32(straight(c.r), straight(c.g), straight(c.b), c.a);
}

// The window's own bar: its active panel's title, a close button, and the grip that
// moves the window. Gives whether a drag of the window started on it.
bool native_bar(const dock::DockWindow& w, const std::vector<Panel>& panels, const dock::DockStyle& style,
                const PanelCallbacks& cb, bool movable, bool closable, bool interactive, std::vector<dock::DockChange>& out) {
  const ImVec2 size = ImGui::GetIO().DisplaySize;
  const dock::NativeBarGeometry g = dock::native_bar_geometry(size.x, size.y, closable, dock::mirrored_sides(style));
  const auto at = [](float x, float y) { return ImVec2(x, y); };
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->AddRectFilled(at(g.bar.min_x, g.bar.min_y), at(g.bar.max_x, g.bar.max_y), straight_color(style.base));
  const Panel active = first_active(w.root).value_or(panels.front());
  const std::string title = cb.tab_text ? cb.tab_text(active) : std::string(dock::panel_word(active));
  draw->PushClipRect(at(g.grip.min_x, g.grip.min_y), at(g.grip.max_x, g.grip.max_y), true);
  draw->AddText(at(g.grip.min_x + 6, (g.bar.height() - ImGui::GetFontSize()) / 2), straight_color(style.further[3]),
                title.c_str());
  draw->PopClipRect();
  if (!interactive) return false;
  if (g.close && g.cross) {
    const dock::ScreenRect& x = *g.cross;
    draw->AddLine(at(x.min_x, x.min_y), at(x.max_x, x.max_y), straight_color(style.further[3]));
    draw->AddLine(at(x.min_x, x.max_y), at(x.max_x, x.min_y), straight_color(style.further[3]));
    ImGui::SetCursorScreenPos(at(g.close->min_x, g.close->min_y));
    // A primary click only: InvisibleButton answers the left button by default.
    if (ImGui::InvisibleButton("native-close", ImVec2(g.close->width(), std::max(g.bar.height(), 1.0f))))
      out.push_back(dock::change::CloseWindow{panels.front()});
    if (debug_close_outlines())
      draw->AddRect(at(g.close->min_x, g.close->min_y), at(g.close->max_x, g.close->max_y), IM_COL32(255, 0, 0, 255));
  }
  ImGui::SetCursorScreenPos(at(g.grip.min_x, g.grip.min_y));
  ImGui::InvisibleButton("native-bar", ImVec2(std::max(g.grip.width(), 1.0f), std::max(g.grip.height(), 1.0f)));
  return movable && ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left, 1.0f);
}

}  // namespace

void show_native_windows(NativeDockHost& host, NativeDockState& st, DockFrameState& frame,
                         const DockFrameOptions& options, const dock::DockModel& model, const dock::DockStyle& style,
                         const PanelCallbacks& panels, const DrawNativeTree& draw_tree, NativePassOutput& out) {
  const auto policy = dock::CapabilityPolicy::from_host(*panels.host, options.locked);
  const auto caps = [&](Panel p) { return dock::effective_capabilities(policy, p); };
  // The pass places windows in screen pixels; the main window, the model's floating
  // rectangles and each window's toolkit count points, converted only through `main`.
  const dock::MainWindowMap main{host.main_origin(), interface_zoom()};
  const std::vector<dock::Monitor> monitors = host.monitors();
  const double now = seconds_now();
  // The windows stay above others while the program has focus, and for a moment after,
  // so that moving between its windows does not drop them behind.
  const bool focused = host.main_focused() || host.any_focused();
  const dock::NativeFocusStep focus = dock::step_native_focus(st.focus, focused, now);
  // Losing the focus ends the program's own moves of its windows where they are.
  if (focus.focus_lost) {
    st.window_drag.reset();
    st.resize.reset();
  }
  // The frame that may find the program away, when no input comes before it.
  out.repaint_after = focus.repaint_after;

  // A window drag or resize of a window that is no longer native ends.
  const auto gone = [&](std::uint64_t id) {
    return !std::any_of(model.floating.begin(), model.floating.end(), [&](const dock::DockWindow& w) { return w.id == id; });
  };
  if (st.window_drag && gone(st.window_drag->window)) st.window_drag.reset();
  if (st.resize && gone(st.resize->window)) st.resize.reset();

  out.main_escape = host.take_main_escape();
  if (out.main_escape && st.window_drag) st.escape = true;
  std::set<std::uint64_t> placed;
  std::map<std::uint64_t, int> repeats;
  std::vector<std::pair<std::uint64_t, bool>> focused_windows;
  for (std::size_t index = 0; index < model.floating.size(); ++index) {
    const dock::DockWindow& w = model.floating[index];
    const auto window_panels = dock::tree_panels(w.root);
    const bool native = !window_panels.empty() && all(window_panels, [&](Panel p) {
      return panels.host->panel_flags(p)[2];  // floatable, before the lock
    });
    if (!native) {
      out.inside.push_back(index);
      continue;
    }
    // Two windows with one id (a damaged layout) still get a window each.
    const int repeat = repeats[w.id]++;
    const std::uint64_t key = repeat ? w.id ^ (0x9e3779b97f4a7c15ull * std::uint64_t(repeat)) : w.id;
    out.native_ids.insert(w.id);
    const bool movable = !options.locked && all(window_panels, [&](Panel p) { return caps(p).movable; });
    const bool closable = !options.locked && all(window_panels, [&](Panel p) { return caps(p).closable; });
    const bool close_button = closable && style.floating_close_button;
    const bool dragging_self = (st.window_drag && st.window_drag->window == w.id) || (st.resize && st.resize->window == w.id);

    dock::PlacementFrame pf;
    pf.now = now;
    pf.minimized = w.minimized;
    pf.bar_height = main.pixels(dock::minimized_height(w.root, style.tab_bar_height));
    pf.dragging_self = dragging_self;
    std::vector<dock::WindowCommand> commands;
    auto place = st.placements.find(key);
    if (place == st.placements.end()) {
      DockRect start = dock::planned_native_rect(w, main);
      // A window of the saved layout opens where it was, on a monitor that is still there.
      if (w.native && !st.seen.contains(w.id))
        start = dock::place_native_window(*w.native, w.monitor, monitors, host.main_rect(), w.monitor_size);
      st.seen.insert(w.id);
      place = st.placements.emplace(key, dock::new_placement(start, pf, commands)).first;
    } else {
      dock::place_before_show(place->second, w.native, monitors, pf, commands);
    }
    dock::NativePlacement& p = place->second;
    placed.insert(key);

    const Panel lead = first_active(w.root).value_or(window_panels.front());
    NativeDockHost::Window* nw = host.show(key, p.creation, panels.tab_text ? panels.tab_text(lead) : "");
    if (!nw) {
      out.inside.push_back(index);  // the window system refused: drawn in the main window
      continue;
    }
    for (const auto& c : commands) host.send(*nw, c);
    // No panel of this program asks for an ordinary window: each is above other programs'
    // windows while the program is in use and beneath them while it is away.
    host.set_level(*nw, dock::native_window_level(false, options.input_blocked, focus.recently_focused));
    if (options.reveal_panel && !options.input_blocked && focus.recently_focused &&
        std::find(window_panels.begin(), window_panels.end(), *options.reveal_panel) != window_panels.end())
      host.raise(*nw);
    if (host.focused(*nw)) focused_windows.emplace_back(w.id, true);

    const dock::ScreenPoint deco = host.decoration(*nw);
    const std::optional<DockRect> content = host.content_rect(*nw);
    const dock::ScreenPoint window_origin = content ? dock::ScreenPoint{content->x, content->y} : dock::ScreenPoint{p.target.x, p.target.y};
    const dock::ScreenPoint offset = main.to_main(window_origin);

    host.begin_body(*nw);
    const ImGuiIO& io = ImGui::GetIO();
    if (st.release_held) ImGui::ClearActiveID();
    const bool interactive = !options.input_blocked;
    // Edges first: where they overlap the bar or a tab, they take the pointer.
    const ImVec2 window_size = io.DisplaySize;
    if (interactive && movable && content) {
      std::vector<dock::ScreenRect> controls;
      if (auto close =
              dock::native_bar_geometry(window_size.x, window_size.y, close_button, dock::mirrored_sides(style)).close)
        controls.push_back(*close);
      const auto strips = dock::resize_strips({0, 0, window_size.x, window_size.y}, controls);
      for (std::size_t i = 0; i < strips.size(); ++i) {
        const dock::ResizeStrip& strip = strips[i];
        ImGui::SetCursorScreenPos(ImVec2(strip.rect.min_x, strip.rect.min_y));
        ImGui::InvisibleButton(("native-edge" + std::to_string(i)).c_str(),
                               ImVec2(strip.rect.width(), strip.rect.height()));
        const bool ns = strip.dir == dock::kResizeNorth || strip.dir == dock::kResizeSouth;
        const bool ew = strip.dir == dock::kResizeWest || strip.dir == dock::kResizeEast;
        const bool nwse = strip.dir == (dock::kResizeNorth | dock::kResizeWest) ||
                          strip.dir == (dock::kResizeSouth | dock::kResizeEast);
        if (ImGui::IsItemHovered() || ImGui::IsItemActive())
          ImGui::SetMouseCursor(ns ? ImGuiMouseCursor_ResizeNS
                                   : ew ? ImGuiMouseCursor_ResizeEW
                                        : nwse ? ImGuiMouseCursor_ResizeNWSE : ImGuiMouseCursor_ResizeNESW);
        if (ImGui::IsItemActive() && !st.resize && !st.window_drag && !frame.drag) {
          const auto [local, now_origin] = host.pointer_now(*nw);
          st.resize = NativeDockState::Resize{w.id, strip.dir, {local.x + now_origin.x, local.y + now_origin.y}, *content};
        }
      }
    }
    if (st.resize && st.resize->window == w.id) {
      const auto [local, now_origin] = host.pointer_now(*nw);
      const DockRect r = dock::resized_rect(
          st.resize->start, st.resize->dir,
          {local.x + now_origin.x - st.resize->start_pointer.x, local.y + now_origin.y - st.resize->start_pointer.y});
      if (!(r == p.target)) {
        host.send(*nw, {dock::WindowCommand::Kind::InnerSize, r.width, r.height});
        host.send(*nw, {dock::WindowCommand::Kind::OuterPosition, r.x - deco.x, r.y - deco.y});
        p.target = r;
      }
      if (!io.MouseDown[0]) {
        // Let go: the placement settles on what the window system made of it.
        p.placing = true;
        p.deadline = now + dock::kNativeSettleTime;
        st.resize.reset();
      }
    }
    std::vector<dock::DockChange> bar_changes;
    const bool bar_drag = native_bar(w, window_panels, style, panels, movable, close_button, interactive, bar_changes);
    out.changes.insert(out.changes.end(), bar_changes.begin(), bar_changes.end());
    const ImVec2 size = io.DisplaySize;
    if (size.y > kBarHeight) {
      ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(0, kBarHeight), size, straight_color(style.native_window_fill));
      // Where the edges resize the window, the panels keep off them: a panel's scrolling
      // body would otherwise take the pointer from the edges beneath it.
      const float edge = interactive && movable && content ? kEdgeKeepOff : 0.0f;
      out.covers.push_back(draw_tree(index, {edge, kBarHeight, size.x - edge, size.y - edge}, offset));
      out.covers.back().window = w.id;
    } else {
      out.covers.push_back({w.id, {offset.x, offset.y, offset.x + size.x, offset.y + size.y}, 0, 0});
    }
    // Under a dialog of the program the window takes no input, and shows it.
    if (options.input_blocked)
      ImGui::GetForegroundDrawList()->AddRectFilled(ImVec2(0, 0), size, straight_color(style.blocked_overlay));
    // A drop is told where it landed in this window's own frame and points, in which its
    // panels just showed themselves.
    if (std::vector<std::string> files = host.take_dropped_files(*nw); !files.empty()) {
      DropSite site{ImGui::GetCurrentContext(), std::uint64_t(ImGui::GetFrameCount()), std::nullopt};
      if (ImGui::IsMousePosValid()) site.pointer = dock::ScreenPoint{io.MousePos.x, io.MousePos.y};
      out.dropped_files.push_back({std::move(files), site});
    }

    // The window's only tab, or its whole single group, moves the window itself.
    if (frame.drag && movable && !st.window_drag &&
        std::find(window_panels.begin(), window_panels.end(), frame.drag->panel) != window_panels.end() &&
        (window_panels.size() == 1 || (frame.drag->group && w.root.tabs()))) {
      frame.drag.reset();
      const ImVec2 press = io.MouseClickedPos[0];
      st.window_drag = dock::NativeWindowDrag{w.id, {main.pixels(press.x), main.pixels(press.y)}, window_origin, window_origin, 1};
    } else if (bar_drag && !st.window_drag && !frame.drag) {
      const ImVec2 press = io.MouseClickedPos[0];
      st.window_drag = dock::NativeWindowDrag{w.id, {main.pixels(press.x), main.pixels(press.y)}, window_origin, window_origin, 0};
    }
    const bool held_here = io.MouseDown[0];
    const bool escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
    std::optional<dock::ScreenPoint> requested;
    if (st.window_drag && st.window_drag->window == w.id) {
      dock::NativeWindowDrag& d = *st.window_drag;
      if (escape || st.escape) {
        // Back where the drag began.
        host.send(*nw, {dock::WindowCommand::Kind::OuterPosition, d.start.x - deco.x, d.start.y - deco.y});
        requested = d.start;
        st.window_drag.reset();
        st.escape = false;
        ImGui::ClearActiveID();  // the held bar does not start the drag again
      } else {
        const auto [local, now_origin] = host.pointer_now(*nw);
        if (auto to = dock::window_drag_move(d, local, now_origin)) {
          host.send(*nw, {dock::WindowCommand::Kind::OuterPosition, to->x - deco.x, to->y - deco.y});
          requested = *to;
        }
        const dock::ScreenPoint pointer = main.to_main(dock::ScreenPoint{d.target.x + d.grab.x, d.target.y + d.grab.y});
        out.pointer = NativeDragPointer{pointer, held_here, false, command_held()};
        if (!held_here) {
          // Let go: back within reach of a monitor, and perhaps docked by the frame.
          const DockRect at{d.target.x, d.target.y, content ? content->width : p.target.width,
                            content ? content->height : p.target.height};
          const DockRect fitted = dock::keep_window_visible(at, monitors);
          if (std::fabs(fitted.x - at.x) > dock::kNativeTolerance || std::fabs(fitted.y - at.y) > dock::kNativeTolerance) {
            host.send(*nw, {dock::WindowCommand::Kind::OuterPosition, fitted.x - deco.x, fitted.y - deco.y});
            requested = dock::ScreenPoint{fitted.x, fitted.y};
          }
          if (d.source == 1) out.release = NativeWindowRelease{w.id, pointer};
          st.window_drag.reset();
        }
      }
    } else if (frame.drag && (held_here || io.MouseReleased[0])) {
      // A tab drag that began here: this window holds the pointer until the button comes up.
      out.pointer = NativeDragPointer{{io.MousePos.x + offset.x, io.MousePos.y + offset.y}, held_here, escape,
                                      command_held()};
    }
    // The drop preview of a drag coming from elsewhere, where it lies in this window.
    if (st.preview && content)
      paint_drop_preview(ImGui::GetForegroundDrawList(), st.preview->moved(-offset.x, -offset.y), style.further[0]);
    if (st.ghost) {
      // The dragged tab follows the pointer over this window as over the main one.
      const ImVec2 a(st.ghost->first.x - offset.x + 12, st.ghost->first.y - offset.y + 12);
      if (a.x > -400 && a.y > -100 && a.x < size.x && a.y < size.y) {
        const ImVec2 text = ImGui::CalcTextSize(st.ghost->second.c_str());
        ImDrawList* fg = ImGui::GetForegroundDrawList();
        fg->AddRectFilled(a, ImVec2(a.x + text.x + 18, a.y + style.tab_bar_height),
                          straight_color(dock::outline_fill(style.further[0])));
        fg->AddText(ImVec2(a.x + 9, a.y + (style.tab_bar_height - text.y) / 2), straight_color(style.further[3]),
                    st.ghost->second.c_str());
      }
    }
    host.end_body(*nw);

    const bool dragging_now = (st.window_drag && st.window_drag->window == w.id) || (st.resize && st.resize->window == w.id);
    pf.dragging_self = dragging_now;
    const std::optional<DockRect> reported = host.content_rect(*nw);
    commands.clear();
    dock::track_after_report(p, requested, reported && finite(*reported) ? reported : std::nullopt, deco, pf, commands);
    for (const auto& c : commands) host.send(*nw, c);

    dock::NativeWindowReport report;
    report.close_requested = host.take_close_request(*nw);
    report.monitor_size = host.monitor_size(*nw);
    dock::NativeChangeRules rules;
    rules.locked = options.locked;
    rules.input_blocked = options.input_blocked;
    rules.all_movable = movable;
    rules.all_closable = closable;
    rules.dragging_self = dragging_now;
    auto changes = dock::native_window_changes(w, p, main, monitors, report, rules);
    out.changes.insert(out.changes.end(), changes.changes.begin(), changes.changes.end());
  }
  // What the windows changed in the layout shows in the frame after this one.
  if (!out.changes.empty() || out.release) wake_loop();
  st.release_held = false;
  // The covers front first, as the windows were last raised by focus.
  const bool main_focused = host.main_focused();
  const bool main_forward = ImGui::IsMouseClicked(ImGuiMouseButton_Left) ||
                            (main_focused && !st.main_was_focused);
  st.main_was_focused = main_focused;
  std::vector<std::uint64_t> shown_ids, focused_ids;
  for (const NativeCover& c : out.covers) shown_ids.push_back(c.window);
  for (const auto& [key, window] : focused_windows) focused_ids.push_back(key);
  dock::update_native_order(st.order, shown_ids, main_forward, focused_ids);
  // Back from another program under a dialog of this one: the main window, which holds
  // the dialog, comes in front of the panel windows, one raise a frame.
  if (focus.returns) dock::queue_raises_on_return(st.focus, st.order, {}, options.input_blocked);
  if (const auto raise = dock::next_raise(st.focus, {}); raise && !*raise) host.raise_main_by_level();
  if (!st.focus.raise.empty()) wake_loop();
  std::reverse(out.covers.begin(), out.covers.end());  // without a rank, the window opened last lies in front
  std::stable_sort(out.covers.begin(), out.covers.end(), [&](const NativeCover& a, const NativeCover& b) {
    return dock::order_rank(st.order, a.window) < dock::order_rank(st.order, b.window);
  });
  for (auto it = st.placements.begin(); it != st.placements.end();)
    it = placed.contains(it->first) ? std::next(it) : st.placements.erase(it);
  host.end_frame();
}

std::vector<dock::DropRegion> regions_under(const std::vector<dock::DropRegion>& regions,
                                            const std::vector<NativeCover>& covers, dock::ScreenPoint pointer,
                                            std::optional<std::uint64_t> skip) {
  const auto holds = [&](const dock::ScreenRect& r) {
    return pointer.x >= r.min_x && pointer.x <= r.max_x && pointer.y >= r.min_y && pointer.y <= r.max_y;
  };
  const auto range = [&](const NativeCover& c) {
    const std::size_t end = std::min(c.end_region, regions.size());
    return std::vector<dock::DropRegion>(regions.begin() + std::ptrdiff_t(std::min(c.first_region, end)),
                                         regions.begin() + std::ptrdiff_t(end));
  };
  for (const NativeCover& c : covers)
    if (c.window != skip && holds(c.rect)) return range(c);
  std::vector<bool> native(regions.size(), false);
  for (const NativeCover& c : covers)
    for (std::size_t i = c.first_region; i < c.end_region && i < regions.size(); ++i) native[i] = true;
  std::vector<dock::DropRegion> out;
  for (std::size_t i = 0; i < regions.size(); ++i)
    if (!native[i]) out.push_back(regions[i]);
  return out;
}

std::optional<WindowDockDrop> window_dock_drop(const dock::DockModel& model, std::uint64_t window,
                                               dock::ScreenPoint pointer, const std::vector<dock::DropRegion>& regions,
                                               const dock::DockStyle& style, const dock::PanelHost& host, bool locked,
                                               const dock::ScreenRect* area, bool bar_drag,
                                               const dock::WindowBodies* bodies) {
  const auto w = std::find_if(model.floating.begin(), model.floating.end(),
                              [&](const dock::DockWindow& x) { return x.id == window; });
  if (w == model.floating.end()) return std::nullopt;
  const auto panels = dock::tree_panels(w->root);
  if (panels.empty() || !std::isfinite(pointer.x) || !std::isfinite(pointer.y)) return std::nullopt;
  // The window's own tab bars and bodies are no place to drop it.
  std::vector<dock::DropRegion> others;
  for (const dock::DropRegion& r : regions)
    if (std::find(panels.begin(), panels.end(), r.panel) == panels.end()) others.push_back(r);
  const auto [target_style, sides] = dock::target_style_for(style);
  const dock::DropTarget t = dock::resolve_drop_target(panels.front(), pointer, others, target_style, sides);
  if (t.kind == dock::DropKind::None || t.no_op) return std::nullopt;
  if (bar_drag && !std::holds_alternative<dock::placement::Tab>(t.placement)) {
    const auto at = dock::locate_panel(model, t.anchor);
    if (!at || !std::holds_alternative<dock::location::Floating>(*at)) return std::nullopt;
  }
  dock::DockPlacement placement = t.placement;
  if (const auto* s = std::get_if<dock::placement::Split>(&t.placement); s && s->zone != dock::DockZone::Center) {
    auto p = dock::placement_for_zone(model, t.anchor, s->zone, false);
    if (!p) return std::nullopt;
    placement = *p;
  }
  const auto policy = dock::CapabilityPolicy::from_host(host, locked);
  const auto change_for = [&](const dock::DockPlacement& pl) -> dock::DockChange {
    return dock::change::MoveWindow{panels.front(), dock::target::At{t.anchor, pl}};
  };
  // Beside a group too small to be halved the window takes a size of its own, or joins it.
  if (const auto* s = std::get_if<dock::placement::Split>(&placement); area && s && s->zone != dock::DockZone::Center)
    placement = dock::edge_drop_placement(dock::LayoutContext{style, host}, model, *area, panels.front(), t.anchor,
                                          s->zone, change_for, policy, style.metrics[0]);
  WindowDockDrop drop{change_for(placement), {}};
  dock::DockModel copy = model;
  if (!dock::apply_checked_dock_change(copy, drop.change, policy)) return std::nullopt;
  drop.preview.place = t.preview;
  // Beside a group that cannot give up the room, the window joins the whole group.
  if (const auto* s = std::get_if<dock::placement::Split>(&placement); s && s->zone == dock::DockZone::Center)
    for (const dock::DropRegion& r : others)
      if (r.panel == t.anchor) drop.preview.place = r.rect;
  if (t.kind == dock::DropKind::Insert) drop.preview.line = t.marker;
  const dock::WindowBodies unknown = [](const dock::DockWindow&) { return std::optional<dock::ScreenRect>(); };
  if (area)
    if (auto side = side_drop_preview(model, drop.change, panels, *area, bodies ? *bodies : unknown, style, host,
                                      locked, t.preview))
      drop.preview = *side;
  return drop;
}

}  // namespace quodra::ui
