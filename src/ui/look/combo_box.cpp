/*
 * Draws a button and, while its popup is open, places the popup above or below it and leaves it
 * current for the caller's list. The side, the popup's last size and the frame it was last shown
 * in pass from one frame to the next through the window's storage. Each call hands them to
 * choose_popup_side, keeps the answer, positions the popup and records its new size. When
 * begin_combo_box gives true, the popup and an ID are still pushed and end_combo_box must undo
 * both; when it gives false, the ID is already popped.
 */
#include "ui/look/combo_box.h"

#include <algorithm>
#include <cfloat>

#include <imgui.h>
#include <imgui_internal.h>

#include "dock/combo_popup.h"
#include "ui/observe/observe_ui.h"

namespace quodra::ui {

namespace {

constexpr float kDefaultPopupHeight = 200.0f;

// The side kept while the popup is open lives in the toolkit's storage as one small
// integer (0: none), beside the popup's size and the frame it was last shown in.
int side_code(const dock::PopupSide& s) {
  if (s == dock::kAboveStart) return 2;
  if (s == dock::kAboveEnd) return 3;
  // Any other side becomes 1, which side_of turns into below-start, so a decided side is never
  // stored as the 0 that means none.
  return 1;
}
dock::PopupSide side_of(int code) { return code == 2 ? dock::kAboveStart : code == 3 ? dock::kAboveEnd : dock::kBelowStart; }

ImVec2 anchor_point(const dock::PopupSide& s, const ImVec2& min, const ImVec2& max) {
  return {s.button_x == dock::Anchor::End ? max.x : min.x, s.button_y == dock::Anchor::End ? max.y : min.y};
}

// The pivot names the popup corner that is laid on anchor_point's button corner. With y = 1 the
// popup's bottom edge sits there and a taller list grows upward; with y = 0 it grows downward.
ImVec2 pivot(const dock::PopupSide& s) {
  return {s.popup_x == dock::Anchor::End ? 1.0f : 0.0f, s.popup_y == dock::Anchor::End ? 1.0f : 0.0f};
}

// A triangle pointing down, 0.7 of the square wide and 0.45 high, in the text colour.
void paint_combo_arrow(ImDrawList* draw, const ImVec2& min, const ImVec2& max) {
  // A square of 20 by 20 gives a triangle 14 wide and 9 high around its centre.
  const float w = (max.x - min.x) * 0.7f, h = (max.y - min.y) * 0.45f;
  const ImVec2 c{(min.x + max.x) / 2, (min.y + max.y) / 2};
  draw->AddTriangleFilled({c.x - w / 2, c.y - h / 2}, {c.x + w / 2, c.y - h / 2}, {c.x, c.y + h / 2},
                          ImGui::GetColorU32(ImGuiCol_Text));
}

}  // namespace

bool begin_combo_box(const char* id_text, const char* selected, const ComboBoxOptions& options) {
  ImGui::PushID(id_text);
  const ImGuiID popup_id = ImGui::GetID("popup");
  // Fetched while the host window is current. The pointer is used again after BeginPopupEx, when
  // the popup has become the current window with a storage of its own.
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID side_key = ImGui::GetID("velder-side"), width_key = ImGui::GetID("size-x"),
                height_key = ImGui::GetID("size-y"), shown_key = ImGui::GetID("shown");
  // The state before the click. Keeping it in a variable makes the colour push and pop around the
  // button match even when the click opens the popup.
  const bool open = ImGui::IsPopupOpen(popup_id, ImGuiPopupFlags_None);

  const ImGuiStyle& style = ImGui::GetStyle();
  const float width = options.width.value_or(ImGui::GetContentRegionAvail().x);
  const float height = ImGui::GetFrameHeight();
  if (open) ImGui::PushStyleColor(ImGuiCol_Button, style.Colors[ImGuiCol_ButtonActive]);
  ImGui::PushStyleVar(ImGuiStyleVar_ButtonTextAlign, {0.0f, 0.5f});
  // The button is at least as wide as it is high, so the arrow's square at its right end fits
  // inside it.
  const bool clicked = ImGui::Button(selected, {std::max(width, height), height});
  ImGui::PopStyleVar();
  if (open) ImGui::PopStyleColor();
  // Listed by the choice it shows: its id names it for the toolkit only.
  observe_item_here(std::string(selected, ImGui::FindRenderedTextEnd(selected)), "combobox",
                    (GImGui->LastItemData.InFlags & ImGuiItemFlags_Disabled) == 0, open);
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  paint_combo_arrow(ImGui::GetWindowDrawList(), {max.x - height, min.y}, max);
  if (clicked && !open) ImGui::OpenPopup(popup_id);

  dock::PopupFrame frame;
  // Asked again because the click above may have opened the popup in this very frame.
  frame.open = ImGui::IsPopupOpen(popup_id, ImGuiPopupFlags_None);
  // The default of -2 can't match: frame counts aren't negative, so the right-hand side is at
  // least -1.
  frame.shown_last_frame = storage->GetInt(shown_key, -2) == ImGui::GetFrameCount() - 1;
  if (int code = storage->GetInt(side_key, 0)) frame.stored = side_of(code);
  const float last_w = storage->GetFloat(width_key, -1), last_h = storage->GetFloat(height_key, -1);
  // -1 stands for a size not yet recorded; last_size then stays unset.
  if (last_w >= 0 && last_h >= 0) frame.last_size = dock::ScreenPoint{last_w, last_h};
  frame.button = dock::ScreenRect{min.x, min.y, max.x, max.y};
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  frame.screen = {viewport->WorkPos.x, viewport->WorkPos.y, viewport->WorkPos.x + viewport->WorkSize.x,
                  viewport->WorkPos.y + viewport->WorkSize.y};
  const dock::SideChoice side = dock::choose_popup_side(frame);
  // An undecided side still places the popup in this frame but is stored as none, so the next
  // frame chooses again.
  storage->SetInt(side_key, side.decided ? side_code(side.side) : 0);

  // The height limit is for the list alone, while the window constraint includes padding and
  // borders. With a padding of 8 and a border of 1 the overhead is 18, so a limit of 200 allows a
  // window of 218.
  const float overhead = 2 * style.WindowPadding.y + 2 * style.PopupBorderSize;
  const float limit =
      dock::popup_height_limit(options.popup_height.value_or(kDefaultPopupHeight), side, frame, overhead);
  ImGui::SetNextWindowPos(anchor_point(side.side, min, max), ImGuiCond_Always, pivot(side.side));
  ImGui::SetNextWindowSizeConstraints({max.x - min.x, 0.0f}, {FLT_MAX, limit + overhead});
  if (!ImGui::BeginPopupEx(popup_id, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar |
                                         ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings)) {
    // The popup is closed, so the side is forgotten and the next opening chooses afresh.
    storage->SetInt(side_key, 0);
    ImGui::PopID();
    return false;
  }
  // A popup's first frame only measures its content, hidden: it counts as shown from
  // the frame in which it has its real size.
  const ImGuiWindow* popup = ImGui::GetCurrentWindow();
  if (popup->HiddenFramesCannotSkipItems == 0 && popup->HiddenFramesCanSkipItems == 0) {
    const ImVec2 size = ImGui::GetWindowSize();
    storage->SetFloat(width_key, size.x);
    storage->SetFloat(height_key, size.y);
    storage->SetInt(shown_key, ImGui::GetFrameCount());
  }
  return true;
}

void end_combo_box() {
  // The popup ends first because the ID was pushed on the host window's stack, which is current
  // again only after EndPopup.
  ImGui::EndPopup();
  ImGui::PopID();
}

std::string_view labelled_value_text(std::int64_t value, std::span<const LabelledValue> options) {
  // The returned view points into the caller's list and lasts no longer than the string there.
  auto it = std::ranges::find(options, value, &LabelledValue::first);
  return it == options.end() ? std::string_view() : std::string_view(it->second);
}

}  // namespace quodra::ui
