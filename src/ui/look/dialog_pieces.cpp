#include "ui/look/dialog_pieces.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <fmt/format.h>

#include "ui/look/observed_widgets.h"
#include "ui/look/small_rows.h"
#include "ui/look/translation.h"

namespace quodra::ui {

namespace {

// The height of what `window` laid out in its last frame, scrolled or not.
float laid_height(const ImGuiWindow& window) {
  const ImGuiWindowTempData& laid = window.DC;
  return std::max(laid.CursorMaxPos.y, laid.IdealMaxPos.y) - laid.CursorStartPos.y;
}

}  // namespace

void grow_to_content(const char* label) {
  ImGuiWindow* known = ImGui::FindWindowByName(label);
  if (!known) return;
  // The height laid out in the frame before, kept with the window; 0 until a frame was
  // measured, so that a window coming back or still fitting takes no growth from old rows.
  const ImGuiID seen_key = ImHashStr("##laid_height");
  if (!known->WasActive || known->Collapsed || known->AutoFitFramesY > 0) {
    known->StateStorage.SetFloat(seen_key, 0);
    return;
  }
  const float content = laid_height(*known);
  const float seen = known->StateStorage.GetFloat(seen_key, 0);
  known->StateStorage.SetFloat(seen_key, content);
  // Only growth of the content moves the edge: a window the user made smaller than its
  // content keeps that size until a row is added.
  if (seen <= 0 || content <= seen + 0.5f) return;
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  const ImVec2 margin = ImGui::GetStyle().DisplaySafeAreaPadding;
  const float frame = known->WindowPadding.y * 2 + known->TitleBarHeight() + known->MenuBarHeight();
  const float height = std::min(std::ceil(content + frame), display.y - margin.y * 2);
  if (height <= known->SizeFull.y) return;
  ImGui::SetNextWindowSize({known->SizeFull.x, height});
  // Grown past the display's lower edge, the window moves up so that its buttons stay in sight.
  if (const float bottom = display.y - margin.y; known->Pos.y + height > bottom)
    ImGui::SetNextWindowPos({known->Pos.x, std::max(margin.y, bottom - height)});
}

bool translated_window(std::string_view title, bool* open, FirstWindowSize first) {
  const ImVec2 first_size(first.width, first.height);
  const std::string label = fmt::format("{}###{}", tr(title), title);
  // A fitted axis is measured from the previous frame's content. The toolkit's own fit takes
  // the window's first frame, laid out at the smallest size, where text wrapping at the
  // window's edge ran many lines tall; so the frame after it fits once more, to the content
  // laid out at its own width, rounded up so that no scroll bar comes for a fraction of a
  // point.
  ImGuiWindow* known = ImGui::FindWindowByName(label.c_str());
  // Whether the toolkit's fit ran; kept with the window, which stays known across frames.
  const ImGuiID refit = ImHashStr("##refit");
  if (known && known->WasActive && known->StateStorage.GetBool(refit) && known->AutoFitFramesX == 0 &&
      known->AutoFitFramesY == 0) {
    known->StateStorage.SetBool(refit, false);
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const ImVec2 margin = ImGui::GetStyle().DisplaySafeAreaPadding;
    const ImGuiWindowTempData& laid = known->DC;
    ImVec2 size = known->SizeFull;
    if (first_size.x <= 0) {
      const float content = std::max(laid.CursorMaxPos.x, laid.IdealMaxPos.x) - laid.CursorStartPos.x;
      size.x = std::min(std::ceil(content + known->WindowPadding.x * 2), display.x - margin.x * 2);
    }
    if (first_size.y <= 0) {
      const float content = laid_height(*known);
      const float frame = known->WindowPadding.y * 2 + known->TitleBarHeight() + known->MenuBarHeight();
      size.y = std::min(std::ceil(content + frame), display.y - margin.y * 2);
    }
    ImGui::SetNextWindowSize(size);
  } else {
    ImGui::SetNextWindowSize(first_size, ImGuiCond_FirstUseEver);
    // A fitted height follows rows added later; a height given keeps it.
    if (first_size.y <= 0) grow_to_content(label.c_str());
  }
  ImGui::SetNextWindowSizeConstraints({96, 32}, {FLT_MAX, FLT_MAX});
  const bool shown = gui::Begin(label.c_str(), open);
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if ((first_size.x <= 0 && window->AutoFitFramesX > 0) || (first_size.y <= 0 && window->AutoFitFramesY > 0))
    window->StateStorage.SetBool(refit, true);
  return shown;
}

std::string at_most_decimals_format(double value, int most) {
  // Past 1e15 a double has no decimals left to show and the digits would overrun the field.
  if (!std::isfinite(value) || std::fabs(value) >= 1e15) return fmt::format("%.{}g", most);
  const std::string shown = fmt::format("{:.{}f}", value, most);
  const std::size_t last = shown.find_last_not_of('0');
  const std::size_t point = shown.find('.');
  return fmt::format("%.{}f", last == point ? 0 : last - point);
}

bool screening_percent_field(std::uint8_t& value) {
  int shown = std::min<int>(value, 100);
  // Half a percent a point: the whole range over a short drag.
  const bool changed =
      ImGui::DragInt("##pstyle_screening", &shown, 0.5f, 0, 100, "%d %%", ImGuiSliderFlags_AlwaysClamp);
  value = static_cast<std::uint8_t>(std::clamp(shown, 0, 100));
  return changed;
}

bool parameter_search_field(std::string& text) {
  const char* hint = tr("Search for parameter");
  ImGui::SetNextItemWidth(170);
  const bool changed = edit_text_field("##parameter_search", text);
  if (text.empty()) {
    // The hint over the empty field, in the disabled text colour.
    const ImVec2 at(ImGui::GetItemRectMin().x + ImGui::GetStyle().FramePadding.x,
                    ImGui::GetItemRectMin().y + ImGui::GetStyle().FramePadding.y);
    ImGui::GetWindowDrawList()->AddText(at, ImGui::GetColorU32(ImGuiCol_TextDisabled), hint);
  }
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", hint);
  return changed;
}

bool pick_finished(PickKind kind, const std::optional<EndedCommand>& last) {
  const std::string_view expected = kind == PickKind::Objects ? "select" : "id";
  return last && last->name == expected && !last->flag;
}

}  // namespace quodra::ui
