// A canvas frame by frame under a window-less toolkit, for the tests of what lives on
// the canvas (its text editor, menus and painters): a fresh toolkit context, a session
// with one new drawing at 8 points per unit (the origin at (500, 420)), and the
// pointer, keys and characters a user would give it.
#pragma once

#include <imgui.h>

#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "base/utf8.h"
#include "doc/drawing.h"
#include "engine/session/operations.h"
#include "ui/canvas/canvas.h"
#include "ui/cmdline/command_line.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"
#include "ui/shell/keys.h"
#include "ui/shell/window_keys.h"

namespace quodra::ui::testing {

/// A toolkit context with its font atlas built, destroyed with the object.
struct HeadlessImGui {
  explicit HeadlessImGui(float width = 1000, float height = 820) {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(width, height);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    // The toolkit's text keys by the window system's numbers, as its backend maps them.
    constexpr std::pair<int, int> kTextKeys[] = {
        {ImGuiKey_Tab, kKeyTab},         {ImGuiKey_LeftArrow, kKeyLeft},     {ImGuiKey_RightArrow, kKeyRight},
        {ImGuiKey_UpArrow, kKeyUp},      {ImGuiKey_DownArrow, kKeyDown},     {ImGuiKey_PageUp, kKeyPageUp},
        {ImGuiKey_PageDown, kKeyPageDown}, {ImGuiKey_Home, kKeyHome},        {ImGuiKey_End, kKeyEnd},
        {ImGuiKey_Insert, kKeyInsert},   {ImGuiKey_Delete, kKeyDelete},      {ImGuiKey_Backspace, kKeyBackspace},
        {ImGuiKey_Space, kKeySpace},     {ImGuiKey_Enter, kKeyEnter},        {ImGuiKey_Escape, kKeyEscape},
        {ImGuiKey_KeyPadEnter, kKeyKpEnter}, {ImGuiKey_A, kKeyA},            {ImGuiKey_C, kKeyC},
        {ImGuiKey_V, kKeyV},             {ImGuiKey_X, kKeyX},                {ImGuiKey_Y, kKeyY},
        {ImGuiKey_Z, kKeyZ}};
    for (const auto& [key, code] : kTextKeys) io.KeyMap[key] = scancode_of_key(code);
  }
  ~HeadlessImGui() { ImGui::DestroyContext(); }
  HeadlessImGui(const HeadlessImGui&) = delete;
  HeadlessImGui& operator=(const HeadlessImGui&) = delete;
};

struct TestCanvas {
  HeadlessImGui imgui;
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());

  TestCanvas() {
    engine::new_drawing_document(app->session, false);
    frame();
    engine::store_layout_view(doc(), {0, 0}, 100);
    app->session.settings.osmode = 0;
    frame();
  }

  engine::DocumentSlot& doc() { return *app->session.current_document(); }
  doc::Handle add(doc::EntityKind kind) {
    const doc::Handle h =
        *doc::add_entity(doc::drawing_make_mut(doc().drawing), doc::Space::model(), doc::default_common(), kind);
    ++doc().change_counter;
    return h;
  }
  void frame(float seconds = 1.0f / 60) {
    ImGui::GetIO().DeltaTime = seconds;
    ImGui::NewFrame();
    observe_frame_start(app->control);
    canvas_widget(*app, 0, 20, 1000, 800);
    ImGui::Render();
  }
  void move(float x, float y) {
    ImGui::GetIO().MousePos = {x, y};
    frame();
  }
  void button(int b, bool down, float seconds = 1.0f / 60) {
    ImGui::GetIO().MouseDown[b] = down;
    frame(seconds);
  }
  /// `held`: how long the button stays down (no frames are drawn meanwhile).
  void click(float x, float y, int b = 0, float held = 1.0f / 60) {
    move(x, y);
    button(b, true);
    button(b, false, held);
    frame(1.0f);  // past the double-click time before the next click
  }
  void double_click(float x, float y) {
    move(x, y);
    for (int i = 0; i < 2; ++i) button(0, true), button(0, false);
    frame(1.0f);
  }
  /// The characters reach the readers of the frame's events and the toolkit alike.
  void type(std::string_view s) {
    std::vector<RawEvent>& events = command_line_state(*app).frame_events;
    std::size_t i = 0;
    while (i < s.size()) {
      const char32_t c = base::next_code_point(s, i);
      events.push_back(TextEvent{c});
      ImGui::GetIO().AddInputCharacter(unsigned(c));
    }
    frame();
  }
  /// One press of the key with the modifiers, let go before the next frame.
  void key(int code, Modifiers m = {}) {
    ImGuiIO& io = ImGui::GetIO();
    const int scancode = scancode_of_key(code);
    const bool mapped = scancode > 0 && scancode < IM_ARRAYSIZE(io.KeysDown);
    if (mapped && io.KeysDownDuration[scancode] >= 0) frame();  // the toolkit sees the last press let go first
    command_line_state(*app).frame_events.push_back(KeyEvent{code, 0, KeyRole::Other, true, false, m});
    if (mapped) io.KeysDown[scancode] = true;
    io.KeyCtrl = m.ctrl, io.KeyShift = m.shift, io.KeyAlt = m.alt, io.KeySuper = m.super;
    frame();
    if (mapped) io.KeysDown[scancode] = false;
    io.KeyCtrl = io.KeyShift = io.KeyAlt = io.KeySuper = false;
  }
  /// The centre of the control drawn last frame with this label and role.
  std::optional<ScreenPoint> control(std::string_view label, std::string_view role) {
    for (const ObservedElement& e : app->control.observed)
      if (e.label == label && e.role == role) return ScreenPoint{e.left + e.width / 2, e.top + e.height / 2};
    return std::nullopt;
  }
  /// The centre of the menu item or row drawn last frame with this label.
  std::optional<ScreenPoint> item(std::string_view label) { return control(label, "menuitem"); }
};

}  // namespace quodra::ui::testing
