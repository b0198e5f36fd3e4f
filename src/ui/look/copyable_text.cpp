/*
 * Draws a text under a Copy button, either at full height or in a scrolling child of limited
 * height. The two copyable_text overloads only settle the id and the limit; block then lays out
 * the button row and the text. The answer comes back the same way: true in the frame of the press,
 * with the text already on the clipboard.
 */
#include "ui/look/copyable_text.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <string>

#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"

namespace quodra::ui {

namespace {

// Serves as the scroll child's id when the caller gives only a height, and as the button's id for
// blocks that don't scroll.
constexpr const char* kFixedScrollId = "copyable-text";

void copyable_text_at(std::string_view text, float size, std::uint32_t colour, float wrap_width) {
  ImFont* font = ImGui::GetFont();
  const char* begin = text.data();
  const char* end = begin + text.size();
  const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, wrap_width, begin, end);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // The minimums give an empty text a place one point wide and one line high.
  ImGui::Dummy(ImVec2(std::max(extent.x, 1.0f), std::max(extent.y, size)));
  ImGui::GetWindowDrawList()->AddText(font, size, at, colour, begin, end, wrap_width);
}

}  // namespace

bool copy_button_row(std::string_view text, std::uint32_t colour, std::string_view id) {
  const float width = ImGui::GetContentRegionAvail().x;
  // The button row, right-aligned across the full width.
  const char* label = tr("Copy");
  ImFont* font = ImGui::GetFont();
  const ImVec2 label_size = font->CalcTextSizeA(kCopyButtonTextSize, FLT_MAX, 0.0f, label);
  const ImVec2 padding = ImGui::GetStyle().FramePadding;
  const ImVec2 button(label_size.x + 2 * padding.x, label_size.y + 2 * padding.y);
  const ImVec2 row = ImGui::GetCursorScreenPos();
  // In a region 300 wide, a button of 50 starts 250 in. One wider than the region starts at the
  // left edge, as the shift is never negative.
  ImGui::SetCursorScreenPos(ImVec2(row.x + std::max(0.0f, width - button.x), row.y));
  ImGui::PushID(std::string(id).c_str());
  const bool pressed = ImGui::InvisibleButton("copy", button);
  observe_item_here("Copy", "button");
  ImGui::PopID();
  const ImVec2 b = ImGui::GetItemRectMin();
  ImDrawList* draw = ImGui::GetWindowDrawList();
  // The invisible button only takes the click, so its look is painted here and the label can have
  // a text size of its own.
  draw->AddRectFilled(b, ImGui::GetItemRectMax(),
                      ImGui::GetColorU32(ImGui::IsItemHovered() ? ImGuiCol_ButtonHovered : ImGuiCol_Button),
                      ImGui::GetStyle().FrameRounding);
  draw->AddText(font, kCopyButtonTextSize, ImVec2(b.x + padding.x, b.y + padding.y), colour, label);
  ImGui::SetCursorScreenPos(ImVec2(row.x, ImGui::GetCursorScreenPos().y));
  ImGui::Dummy(ImVec2(width, 0.0f));  // the block is at least as wide as the region
  // A string_view needn't end in a null character, and the clipboard call expects one, hence the
  // copy.
  if (pressed) ImGui::SetClipboardText(std::string(text).c_str());
  return pressed;
}

namespace {

bool block(std::string_view text, std::uint32_t colour, const char* scroll_id, float max_height) {
  const float width = ImGui::GetContentRegionAvail().x;
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 2.0f));
  // The group makes the button row and the text a single item in the caller's layout.
  ImGui::BeginGroup();

  const bool pressed = copy_button_row(text, colour, scroll_id ? scroll_id : kFixedScrollId);
  ImFont* font = ImGui::GetFont();

  if (scroll_id) {
    // The scrollbar's width is left free even when no bar shows, so the text wraps the same either
    // way and the measured height holds.
    const float wrap = std::max(width - ImGui::GetStyle().ScrollbarSize, 1.0f);
    const float needed = font->CalcTextSizeA(kCopyableTextSize, FLT_MAX, wrap, text.data(), text.data() + text.size()).y;
    // With 100 needed and a padding of 8 the child wants 116, and a max_height of 80 cuts that to
    // 80. kCopyableMinScroll is applied last, so it wins over a smaller limit.
    const float height = std::max(std::min(needed + 2 * ImGui::GetStyle().WindowPadding.y, max_height),
                                  kCopyableMinScroll);
    ImGui::BeginChild(scroll_id, ImVec2(std::max(width, kCopyableMinScroll), height), false);
    copyable_text_at(text, kCopyableTextSize, colour, wrap);
    ImGui::EndChild();
  } else {
    copyable_text_at(text, kCopyableTextSize, colour, std::max(width, 1.0f));
  }
  ImGui::EndGroup();
  ImGui::PopStyleVar();
  return pressed;
}

}  // namespace

bool copyable_text(std::string_view text, std::uint32_t colour, std::optional<std::string_view> id, float max_height) {
  if (!id) return block(text, colour, nullptr, 0.0f);
  // This copy ends in a null character and outlives the call that uses its pointer.
  const std::string scroll_id(*id);
  return block(text, colour, scroll_id.c_str(), max_height);
}

bool copyable_text(std::optional<float> max_height, std::uint32_t colour, std::string_view text) {
  if (!max_height) return block(text, colour, nullptr, 0.0f);
  return block(text, colour, kFixedScrollId, *max_height);
}

}  // namespace quodra::ui
