#include "ui/shell/text_focus.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

namespace {

// Set while a panel's own window (a detached dock window with its own toolkit context)
// is drawn. Keys typed there reach that window alone while one of its fields holds
// them, so its fields never need to hold the command line off.
bool drawing_child_window = false;

void record_text_focus(const AppState& app, TextFocusMarker& marker) {
  marker.frame = app.frames_shown;
  marker.window_focused = !app.window.has_input_focus || app.window.has_input_focus();
}

}  // namespace

std::uint64_t text_focus_frame(const AppState& app) { return app.frames_shown; }

void mark_text_focus(const AppState& app, unsigned id, TextFocusMarker& marker) {
  if (drawing_child_window || id == 0 || ImGui::GetCurrentContext() == nullptr || ImGui::GetActiveID() != id) return;
  record_text_focus(app, marker);
}

void set_drawing_child_window(bool drawing) { drawing_child_window = drawing; }

void take_text_focus(const AppState& app, TextFocusMarker& marker) {
  ImGui::SetKeyboardFocusHere();
  record_text_focus(app, marker);
}

void keep_text_focus_under_new_id(unsigned from, unsigned to) {
  if (ImGui::GetCurrentContext() == nullptr || from == 0 || to == 0 || from == to || ImGui::GetActiveID() != from)
    return;
  ImGuiContext& g = *ImGui::GetCurrentContext();
  // The field recycles an editing state of its own id instead of starting afresh.
  if (g.InputTextState.ID == from) g.InputTextState.ID = to;
  // As the field does itself when it takes the focus; the old window, no longer drawn,
  // would otherwise pass the focus to another window in the next frame.
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  ImGui::SetActiveID(to, window);
  ImGui::SetFocusID(to, window);
  ImGui::FocusWindow(window);
}

bool text_focus_recent(const TextFocusMarker& marker, std::uint64_t frame) {
  const std::uint64_t next = marker.frame == UINT64_MAX ? UINT64_MAX : marker.frame + 1;
  return marker.window_focused && next >= frame;
}

void mark_menu_open(const AppState& app, MenuOpenMark& mark) { mark.frame = text_focus_frame(app); }

bool menu_open_recent(const MenuOpenMark& mark, std::uint64_t frame) {
  return mark.frame && (*mark.frame == UINT64_MAX || *mark.frame + 1 >= frame);
}

bool toolkit_text_edit_recent() {
  if (ImGui::GetCurrentContext() == nullptr) return false;
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  const ImGuiID edit = g.InputTextState.ID;
  return edit != 0 && (g.ActiveId == edit || g.ActiveIdPreviousFrame == edit);
}

bool toolkit_text_edit_active() {
  if (ImGui::GetCurrentContext() == nullptr) return false;
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  return g.IO.WantTextInput && g.ActiveId != 0 && g.ActiveId == g.InputTextState.ID;
}

bool widget_has_focus(unsigned id) {
  return id != 0 && ImGui::GetCurrentContext() != nullptr && ImGui::GetActiveID() == id;
}

bool toolkit_text_typed() {
  if (!toolkit_text_edit_active()) return false;
  const ImGuiInputTextState& state = ImGui::GetCurrentContext()->InputTextState;
  const std::string_view initial =
      state.InitialTextA.Size > 0 ? std::string_view(state.InitialTextA.Data) : std::string_view();
  if (state.TextW.Size <= 0) return !initial.empty();
  // The wide buffer is the one the toolkit keeps up to date while typing.
  std::string now(static_cast<std::size_t>(state.CurLenW) * 4 + 1, '\0');
  const int n = ImTextStrToUtf8(now.data(), static_cast<int>(now.size()), state.TextW.Data,
                                state.TextW.Data + state.CurLenW);
  now.resize(static_cast<std::size_t>(n));
  return now != initial;
}

bool keyboard_on_controls() {
  const ImGuiContext* g = ImGui::GetCurrentContext();
  return g && g->NavId != 0 && g->NavWindow && !(g->NavWindow->Flags & ImGuiWindowFlags_NoNavInputs);
}

void prepare_keyboard_navigation(bool keys_elsewhere, ObservedControls* controls) {
  if (ImGui::GetCurrentContext() == nullptr) return;
  ImGuiIO& io = ImGui::GetIO();
  // Escape is the program's: it closes the innermost menu or dialog, one a press, and
  // must not also cancel through the toolkit's navigation.
  const bool escape = ImGui::IsKeyDown(ImGui::GetKeyIndex(ImGuiKey_Escape));
  // A text field being typed in keeps every key: the navigation would take the keyboard
  // from it when Alt is let go (Alt alone, or after Alt+Enter), for its menu layer.
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  const bool typing = g.ActiveId != 0 && g.ActiveId == g.InputTextState.ID;
  const bool on = keyboard_on_controls() && !keys_elsewhere && !typing && !escape && !io.KeyCtrl && !io.KeySuper;
  if (on) io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  else io.ConfigFlags &= ~ImGuiConfigFlags_NavEnableKeyboard;
  if (!controls) return;
  // The toolkit presses with Space alone and keeps Enter for typing into a field; on a
  // button Enter presses too, as a screen reader's user expects. As with Space, only
  // while the keyboard shows where it is: a button just clicked leaves Enter to the
  // command line.
  bool enter_presses = false;
  if (on && !io.KeyAlt && !g.NavDisableHighlight) {
    const auto it = std::ranges::find(controls->observed, std::uint64_t{g.NavId}, &ObservedElement::id);
    enter_presses = it != controls->observed.end() && it->enabled && presses_like_button(it->role);
  }
  controls->enter_presses_focused = enter_presses;
  const auto down = [&](ImGuiKey_ key) {
    const int index = ImGui::GetKeyIndex(key);
    return index >= 0 && index < IM_ARRAYSIZE(io.KeysDown) && io.KeysDown[index];
  };
  if (enter_presses && (down(ImGuiKey_Enter) || down(ImGuiKey_KeyPadEnter)))
    io.NavInputs[ImGuiNavInput_Activate] = 1.0f;
}

void release_control_focus() {
  ImGuiContext* g = ImGui::GetCurrentContext();
  if (!g || g->NavId == 0) return;
  const ImGuiID id = g->NavId;
  g->NavId = 0;
  g->NavIdIsAlive = false;
  g->NavDisableHighlight = true;
  // Or the focus would come back to it when its window is focused again.
  if (g->NavWindow)
    for (ImGuiID& last : g->NavWindow->NavLastIds)
      if (last == id) last = 0;
}

void keep_escape_in_field(AppState& app, unsigned field_id) { mark_text_focus(app, field_id, app.dialog_field_edit); }

void keep_escape_in_dialog(AppState& app) {
  if (!drawing_child_window) record_text_focus(app, app.dialog_field_edit);
}

}  // namespace quodra::ui
