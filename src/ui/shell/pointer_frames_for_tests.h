// Frames of the interface toolkit without a window for tests of controls: each frame
// draws `body` into one window at the top left with the pointer where the test puts it,
// and the controls the frame listed are looked up by label and role.
#pragma once

#include <imgui.h>

#include <functional>
#include <string_view>
#include <vector>

#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"
#include "ui/shell/headless_frame_for_tests.h"

namespace quodra::ui::testing {

inline ImVec2 element_centre(const ObservedElement& e) { return {e.left + e.width / 2, e.top + e.height / 2}; }

struct PointerFrames {
  explicit PointerFrames(AppState& app, ImVec2 size = {1200, 800}) : app(app), size(size) {}
  AppState& app;
  ImVec2 size;
  std::function<void()> body;
  HeadlessFrame frame;

  void build(ImVec2 mouse = {-1, -1}, bool down = false) {
    frame.next(mouse, down);
    draw();
  }
  /// One frame in which `text` is typed into the control holding the keyboard focus: the
  /// characters are queued after the frame began, since ending a frame drops them.
  void type(std::string_view text) {
    frame.next();
    for (char c : text) ImGui::GetIO().AddInputCharacter(static_cast<unsigned char>(c));
    draw();
  }
  void draw() {
    observe_frame_start(app.control);
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize(size);
    // Like the program's own main window, the host never rises over the windows drawn in
    // it: a click on an empty spot must not bury the dialog under test.
    ImGui::Begin("pointer_frames", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBringToFrontOnFocus);
    if (body) body();
    ImGui::End();
  }
  /// The control listed last frame under `label` (and `role` unless empty).
  const ObservedElement* find(std::string_view label, std::string_view role = {}) const {
    for (const ObservedElement& e : app.control.observed)
      if (e.label == label && (role.empty() || e.role == role)) return &e;
    return nullptr;
  }
  std::vector<ObservedElement> listed(std::string_view role) const {
    std::vector<ObservedElement> out;
    for (const ObservedElement& e : app.control.observed)
      if (e.role == role) out.push_back(e);
    return out;
  }
  /// The pointer moved over `at`, pressed and let go, and one frame more, in which a
  /// pop-up closed by the click is gone.
  void click(ImVec2 at) {
    build(at);
    build(at, true);
    build(at);
    build(at);
  }
  /// The same with the secondary button, which opens a control's right-click menu.
  void right_click(ImVec2 at) {
    build(at);
    ImGui::GetIO().MouseDown[1] = true;
    build(at);
    ImGui::GetIO().MouseDown[1] = false;
    build(at);
    build(at);
  }
  /// A click at the right end of a text field, Ctrl+A to select what it holds and
  /// `typed` in its place; the field keeps the keyboard.
  void overwrite(const ObservedElement& field, std::string_view typed) {
    click({field.left + field.width - 3, field.top + field.height / 2});
    press(ImGuiKey_A, kA, true);
    type(typed);
  }
  /// The same, then Enter.
  void replace_text(const ObservedElement& field, std::string_view typed) {
    overwrite(field, typed);
    press(ImGuiKey_Enter, kEnter);
  }
  /// `key` pressed in one frame and let go in the next, under the toolkit's key `index`.
  void press(ImGuiKey key, int index, bool ctrl = false) {
    ImGuiIO& io = ImGui::GetIO();
    io.KeyMap[key] = index;
    io.KeyCtrl = ctrl;
    io.KeyMods = ctrl ? ImGuiKeyModFlags_Ctrl : ImGuiKeyModFlags_None;
    io.KeysDown[index] = true;
    build();
    io.KeysDown[index] = false;
    io.KeyCtrl = false;
    io.KeyMods = ImGuiKeyModFlags_None;
    build();
  }
  static constexpr int kEnter = 5, kA = 6, kTab = 7;
  /// Two quick clicks at `at`, which turn a drag value into a text field.
  void double_click(ImVec2 at) {
    build(at);
    build(at, true);
    build(at);
    build(at, true);
    build(at);
  }
};

}  // namespace quodra::ui::testing
