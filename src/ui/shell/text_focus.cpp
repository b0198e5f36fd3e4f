#include "ui/shell/text_focus.h"

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/shell/app_state.h"

namespace quodra::ui {

namespace {

void record_text_focus(const AppState& app, TextFocusMarker& marker) {
  marker.frame = app.frames_shown;
  marker.window_focused = !app.window.has_input_focus || app.window.has_input_focus();
}

}  // namespace

std::uint64_t text_focus_frame(const AppState& app) { return app.frames_shown; }

void mark_text_focus(const AppState& app, unsigned id, TextFocusMarker& marker) {
  if (id == 0 || ImGui::GetCurrentContext() == nullptr || ImGui::GetActiveID() != id) return;
  record_text_focus(app, marker);
}

void take_text_focus(const AppState& app, TextFocusMarker& marker) {
  ImGui::SetKeyboardFocusHere();
  record_text_focus(app, marker);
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

void keep_escape_in_field(AppState& app, unsigned field_id) { mark_text_focus(app, field_id, app.dialog_field_edit); }

}  // namespace quodra::ui
