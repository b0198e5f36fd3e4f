// The toolkit's widgets as the interface draws them: each is the toolkit's own widget,
// and each reports itself to the control channel's element listing (its role, shown
// label, rectangle, enabled and selected state), so that every control a user can see
// can also be found and pressed by a script or the assistant. Windows call these rather
// than the toolkit directly; a later explicit record of the same control (a label of its
// own, another role) replaces the one made here.
#pragma once

#include <cstddef>

// The toolkit's own names, declared as its header declares them, so that this header
// does not pull the toolkit into every file that includes it.
struct ImVec2;
struct ImVec4;
struct ImGuiInputTextCallbackData;
typedef int ImGuiDir;
typedef int ImGuiColorEditFlags;
typedef int ImGuiComboFlags;
typedef int ImGuiInputTextFlags;
typedef int ImGuiSelectableFlags;
typedef int ImGuiSliderFlags;
typedef int ImGuiTreeNodeFlags;
typedef int ImGuiWindowFlags;
typedef int (*ImGuiInputTextCallback)(ImGuiInputTextCallbackData* data);

namespace quodra::ui::gui {

// Where the toolkit gives a size the default (0, 0), the form without the size stands for it.

/// A window; one with a title bar is listed as a "dialog" under its shown title.
bool Begin(const char* name, bool* p_open = nullptr, ImGuiWindowFlags flags = 0);

bool Button(const char* label);
bool Button(const char* label, const ImVec2& size);
bool SmallButton(const char* label);
bool ArrowButton(const char* str_id, ImGuiDir dir);
bool ColorButton(const char* desc_id, const ImVec4& col, ImGuiColorEditFlags flags = 0);
bool ColorButton(const char* desc_id, const ImVec4& col, ImGuiColorEditFlags flags, const ImVec2& size);
bool Checkbox(const char* label, bool* v);
bool RadioButton(const char* label, bool active);
bool RadioButton(const char* label, int* v, int v_button);
bool Selectable(const char* label, bool selected = false, ImGuiSelectableFlags flags = 0);
bool Selectable(const char* label, bool selected, ImGuiSelectableFlags flags, const ImVec2& size);
bool Selectable(const char* label, bool* p_selected, ImGuiSelectableFlags flags = 0);
bool Selectable(const char* label, bool* p_selected, ImGuiSelectableFlags flags, const ImVec2& size);
bool MenuItem(const char* label, const char* shortcut = nullptr, bool selected = false, bool enabled = true);
bool MenuItem(const char* label, const char* shortcut, bool* p_selected, bool enabled = true);
/// Listed as a "menu", selected while open; the entry is listed also while its
/// sub-menu is shown.
bool BeginMenu(const char* label, bool enabled = true);
/// Listed as a "combobox" under its shown label, else its shown value; also while open.
bool BeginCombo(const char* label, const char* preview_value, ImGuiComboFlags flags = 0);
bool CollapsingHeader(const char* label, ImGuiTreeNodeFlags flags = 0);
/// The text fields are listed with their text, except those whose buffer grows through
/// the resize callback, which the caller tells (`observe_field_text_here`).
bool InputText(const char* label, char* buf, std::size_t buf_size, ImGuiInputTextFlags flags = 0,
               ImGuiInputTextCallback callback = nullptr, void* user_data = nullptr);
bool InputTextMultiline(const char* label, char* buf, std::size_t buf_size);
bool InputTextMultiline(const char* label, char* buf, std::size_t buf_size, const ImVec2& size,
                        ImGuiInputTextFlags flags = 0, ImGuiInputTextCallback callback = nullptr,
                        void* user_data = nullptr);
/// Listed under its shown label, else its hint.
bool InputTextWithHint(const char* label, const char* hint, char* buf, std::size_t buf_size, ImGuiInputTextFlags flags = 0,
                       ImGuiInputTextCallback callback = nullptr, void* user_data = nullptr);
bool SliderFloat(const char* label, float* v, float v_min, float v_max, const char* format = "%.3f",
                 ImGuiSliderFlags flags = 0);
bool SliderDouble(const char* label, double* v, double v_min, double v_max, const char* format = "%.3f",
                  ImGuiSliderFlags flags = 0);
bool SliderInt(const char* label, int* v, int v_min, int v_max, const char* format = "%d", ImGuiSliderFlags flags = 0);
bool DragFloat(const char* label, float* v, float v_speed = 1.0f, float v_min = 0.0f, float v_max = 0.0f,
               const char* format = "%.3f", ImGuiSliderFlags flags = 0);

}  // namespace quodra::ui::gui
