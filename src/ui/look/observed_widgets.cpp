/*
 * Draws each control through the toolkit first and then records it for the element listing,
 * handing the toolkit's result back unchanged. Most wrappers go through one helper, which takes
 * the shown part of the label and reads the enabled state from the toolkit's last item. That makes
 * the order binding: the record must follow its own control before another item is drawn. Text
 * fields add their contents, and the combo box and the hinted field choose their own label. Forms
 * without a size forward to the sized ones, so a control is recorded once.
 */
#include "ui/look/observed_widgets.h"

#include <imgui_internal.h>

#include <string>

#include "ui/observe/observe_ui.h"

namespace quodra::ui::gui {

namespace {

// The part of a toolkit label that is shown: what stands before "##".
std::string shown(const char* label) {
  // A null label gives an empty string, so the combo box can pass a null preview through here.
  if (!label) return {};
  return std::string(label, ImGui::FindRenderedTextEnd(label));
}

// Reads the flags of the item submitted last, so it is valid only straight after the control; a
// widget within BeginDisabled carries the flag and gives false.
bool last_enabled() { return (GImGui->LastItemData.InFlags & ImGuiItemFlags_Disabled) == 0; }

// `result` passes through untouched. Callers put the toolkit call in that argument, or run it
// before, so the control is already the last item when the body runs. An empty `selected` means
// that no such state is reported, which differs from false.
bool listed(bool result, const char* label, const char* role, std::optional<bool> selected = std::nullopt) {
  observe_item_here(shown(label), role, last_enabled(), selected);
  return result;
}

// A field's record carries its text, which a screen reader reads. A buffer the field may
// have moved while it grew is the caller's to tell.
bool field_listed(bool result, const char* label, const char* buf, ImGuiInputTextFlags flags) {
  listed(result, label, "textbox");
  if (buf && !(flags & ImGuiInputTextFlags_CallbackResize)) observe_field_text_here(buf);
  return result;
}

}  // namespace

bool Begin(const char* name, bool* p_open, ImGuiWindowFlags flags) {
  const bool open = ImGui::Begin(name, p_open, flags);
  // Recorded also when the window is collapsed and `open` is false. A name such as "##bar" shows
  // no title and is left out.
  if (!(flags & ImGuiWindowFlags_NoTitleBar))
    if (std::string title = shown(name); !title.empty()) observe_current_window_here(std::move(title), "dialog");
  return open;
}

bool Button(const char* label) { return Button(label, ImVec2(0, 0)); }
bool Button(const char* label, const ImVec2& size) { return listed(ImGui::Button(label, size), label, "button"); }
bool SmallButton(const char* label) { return listed(ImGui::SmallButton(label), label, "button"); }
bool ArrowButton(const char* str_id, ImGuiDir dir) { return listed(ImGui::ArrowButton(str_id, dir), str_id, "button"); }

bool ColorButton(const char* desc_id, const ImVec4& col, ImGuiColorEditFlags flags) {
  return ColorButton(desc_id, col, flags, ImVec2(0, 0));
}

bool ColorButton(const char* desc_id, const ImVec4& col, ImGuiColorEditFlags flags, const ImVec2& size) {
  return listed(ImGui::ColorButton(desc_id, col, flags, size), desc_id, "button");
}

bool Checkbox(const char* label, bool* v) {
  // Kept as a statement of its own: inside the call below, `*v` could be read before the toggle,
  // as the order of arguments is unspecified.
  const bool changed = ImGui::Checkbox(label, v);
  return listed(changed, label, "checkbox", *v);
}

bool RadioButton(const char* label, bool active) {
  return listed(ImGui::RadioButton(label, active), label, "radio", active);
}

bool RadioButton(const char* label, int* v, int v_button) {
  const bool pressed = ImGui::RadioButton(label, v, v_button);
  return listed(pressed, label, "radio", *v == v_button);
}

bool Selectable(const char* label, bool selected, ImGuiSelectableFlags flags) {
  return Selectable(label, selected, flags, ImVec2(0, 0));
}

bool Selectable(const char* label, bool selected, ImGuiSelectableFlags flags, const ImVec2& size) {
  // `selected` is the caller's value from before the click; a new choice shows in the record once
  // the caller passes it.
  return listed(ImGui::Selectable(label, selected, flags, size), label, "listitem", selected);
}

bool Selectable(const char* label, bool* p_selected, ImGuiSelectableFlags flags) {
  return Selectable(label, p_selected, flags, ImVec2(0, 0));
}

bool Selectable(const char* label, bool* p_selected, ImGuiSelectableFlags flags, const ImVec2& size) {
  const bool pressed = ImGui::Selectable(label, p_selected, flags, size);
  return listed(pressed, label, "listitem", p_selected ? std::optional<bool>(*p_selected) : std::nullopt);
}

bool MenuItem(const char* label, const char* shortcut, bool selected, bool enabled) {
  const bool chosen = ImGui::MenuItem(label, shortcut, selected, enabled);
  // An unticked entry is recorded without a state, since a plain flag can't tell it from an entry
  // that is never ticked; the pointer form below can and gives false.
  return listed(chosen, label, "menuitem", selected ? std::optional<bool>(true) : std::nullopt);
}

bool MenuItem(const char* label, const char* shortcut, bool* p_selected, bool enabled) {
  const bool chosen = ImGui::MenuItem(label, shortcut, p_selected, enabled);
  return listed(chosen, label, "menuitem", p_selected ? std::optional<bool>(*p_selected) : std::nullopt);
}

bool BeginMenu(const char* label, bool enabled) {
  const bool open = ImGui::BeginMenu(label, enabled);
  return listed(open, label, "menu", open);
}

bool BeginCombo(const char* label, const char* preview_value, ImGuiComboFlags flags) {
  const bool open = ImGui::BeginCombo(label, preview_value, flags);
  std::string name = shown(label);
  // A "##size" combo showing "Large" is recorded as "Large". `name` is moved from only in the
  // branch where it is not empty.
  observe_item_here(name.empty() ? shown(preview_value) : std::move(name), "combobox", last_enabled(), open);
  return open;
}

bool CollapsingHeader(const char* label, ImGuiTreeNodeFlags flags) {
  const bool open = ImGui::CollapsingHeader(label, flags);
  return listed(open, label, "treeitem", open);
}

bool InputText(const char* label, char* buf, std::size_t buf_size, ImGuiInputTextFlags flags,
               ImGuiInputTextCallback callback, void* user_data) {
  // The toolkit call is evaluated before the helper runs, so the text recorded is the buffer as
  // this frame left it.
  return field_listed(ImGui::InputText(label, buf, buf_size, flags, callback, user_data), label, buf, flags);
}

bool InputTextMultiline(const char* label, char* buf, std::size_t buf_size) {
  return InputTextMultiline(label, buf, buf_size, ImVec2(0, 0));
}

bool InputTextMultiline(const char* label, char* buf, std::size_t buf_size, const ImVec2& size, ImGuiInputTextFlags flags,
                        ImGuiInputTextCallback callback, void* user_data) {
  return field_listed(ImGui::InputTextMultiline(label, buf, buf_size, size, flags, callback, user_data), label, buf,
                      flags);
}

bool InputTextWithHint(const char* label, const char* hint, char* buf, std::size_t buf_size, ImGuiInputTextFlags flags,
                       ImGuiInputTextCallback callback, void* user_data) {
  const bool changed = ImGui::InputTextWithHint(label, hint, buf, buf_size, flags, callback, user_data);
  std::string name = shown(label);
  // Goes round the shared helper, which knows no hint: "##search" with the hint "Search" is
  // recorded as "Search".
  observe_item_here(name.empty() ? shown(hint) : std::move(name), "textbox", last_enabled());
  if (buf && !(flags & ImGuiInputTextFlags_CallbackResize)) observe_field_text_here(buf);
  return changed;
}

bool SliderFloat(const char* label, float* v, float v_min, float v_max, const char* format, ImGuiSliderFlags flags) {
  return listed(ImGui::SliderFloat(label, v, v_min, v_max, format, flags), label, "slider");
}

bool SliderDouble(const char* label, double* v, double v_min, double v_max, const char* format, ImGuiSliderFlags flags) {
  return listed(ImGui::SliderScalar(label, ImGuiDataType_Double, v, &v_min, &v_max, format, flags), label, "slider");
}

bool SliderInt(const char* label, int* v, int v_min, int v_max, const char* format, ImGuiSliderFlags flags) {
  return listed(ImGui::SliderInt(label, v, v_min, v_max, format, flags), label, "slider");
}

// With the default limits of 0 and 0 the toolkit leaves the value unbounded.
bool DragFloat(const char* label, float* v, float v_speed, float v_min, float v_max, const char* format,
               ImGuiSliderFlags flags) {
  return listed(ImGui::DragFloat(label, v, v_speed, v_min, v_max, format, flags), label, "slider");
}

}  // namespace quodra::ui::gui
