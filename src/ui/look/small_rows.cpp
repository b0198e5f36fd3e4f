/*
 * Draws small widgets and places them in a row, keeping no state of its own: edited text and
 * outcomes belong to the caller, focus and clock to the toolkit. The expression field goes through
 * edit_text_field, whose callback resizes the caller's string while the toolkit writes into it,
 * and dimcon_apply_params trims the expression only when the parameters are built. The placement
 * helpers measure from the last item or line, so they must be called right after it is drawn.
 */
#include "ui/look/small_rows.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "base/utf8.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/scroll_area.h"
#include "ui/observe/observe_ui.h"

namespace quodra::ui {

namespace {

// The text field grows its std::string as the user types.
int grow_edited_text(ImGuiInputTextCallbackData* data) {
  if (data->EventFlag != ImGuiInputTextFlags_CallbackResize) return 0;
  auto* text = static_cast<std::string*>(data->UserData);
  // BufTextLen leaves out the terminating null, which std::string keeps by itself.
  text->resize(static_cast<std::size_t>(data->BufTextLen));
  // The resize may have moved the characters, so the toolkit must be given the new address or it
  // would write to the old one.
  data->Buf = text->data();
  return 0;
}

}  // namespace

bool same_line_if_fits(float width) {
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  // An exact fit counts as fitting: a last item ending at 500 with a spacing of 8 and a width of
  // 84 reaches 592, which still fits a right edge of 592.
  if (ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x + width > right) return false;
  ImGui::SameLine();
  return true;
}

void vertical_gap(float height) {
  const ImGuiWindow* window = ImGui::GetCurrentWindow();
  // Measured from the previous line's bottom because the cursor already stands an item spacing
  // below it.
  const float bottom = window->DC.CursorPosPrevLine.y + window->DC.PrevLineSize.y;
  ImGui::SetCursorScreenPos({ImGui::GetCursorScreenPos().x, bottom + height});
}

bool edit_text_field(const char* id, std::string& text, int flags, const char* hint) {
  flags |= ImGuiInputTextFlags_CallbackResize;
  // The buffer size handed over counts the terminating null, hence one more than the capacity.
  // Typing beyond it calls the callback, which grows the string.
  const bool changed =
      hint ? gui::InputTextWithHint(id, hint, text.data(), text.capacity() + 1, flags, grow_edited_text, &text)
           : gui::InputText(id, text.data(), text.capacity() + 1, flags, grow_edited_text, &text);
  observe_field_text_here(text);
  return changed;
}

void dimcon_expression_field(DimconEdit& edit) {
  const std::string label = edit.name + " =";
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(label.c_str());
  ImGui::SameLine();
  constexpr const char* field_id = "##dimcon_edit_te";
  const ImGuiID id = ImGui::GetID(field_id);
  const ImGuiContext& g = *GImGui;
  // Asked again each frame until the field has it, but not in the frame it was lost in:
  // a click elsewhere ends the edit rather than being undone.
  if (g.ActiveId != id && g.ActiveIdPreviousFrame != id) ImGui::SetKeyboardFocusHere();
  ImGui::SetNextItemWidth(140);
  edit_text_field(field_id, edit.expr);
  // Enter itself ends the toolkit's edit, so the key press is still visible in the frame the field
  // is deactivated.
  if (ImGui::IsItemDeactivated())
    edit.outcome = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                           ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false)
                       ? kDimconApply
                       : kDimconCancel;
  // Comes last so that Escape overrules whatever the deactivation chose.
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) edit.outcome = kDimconCancel;
}

nlohmann::json dimcon_apply_params(const DimconEdit& edit) {
  return {{"name", edit.name}, {"expr", std::string(base::trim_unicode(edit.expr))}};
}

void spinner_mark(float size, Rgba colour) {
  // Clamping passes NaN through, so sizes that are not finite are turned into 0 first; infinity
  // becomes 0 too, not 256.
  const float side = std::isfinite(size) ? std::clamp(size, 0.0f, 256.0f) : 0.0f;
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy({side, side});
  // Small sizes take their room but draw nothing, which keeps the arc's radius, half the side less
  // 1.5, above 0.5.
  if (side > 4) {
    // Six radians a second is nearly one turn a second; the arc spans 4.5 radians, about 258
    // degrees.
    const float r = side / 2, start = static_cast<float>(ImGui::GetTime()) * 6.0f;
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->PathArcTo({at.x + r, at.y + r}, r - 1.5f, start, start + 4.5f, 20);
    list->PathStroke(packed(colour), 0, 2.0f);
  }
}

void saving_notice_row(std::string_view text, Rgba colour, float spinner_size) {
  spinner_mark(spinner_size, colour);
  ImGui::SameLine();
  ImGui::PushStyleColor(ImGuiCol_Text, packed(colour));
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopStyleColor();
}

void value_suggestion_scroll(const std::function<void()>& list) {
  scroll_area("value_suggestions", 240, [&] {
    // Calling an empty std::function throws, so a missing list draws an empty area.
    if (list) list();
  });
}

}  // namespace quodra::ui
