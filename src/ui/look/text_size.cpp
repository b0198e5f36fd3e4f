#include "ui/look/text_size.h"

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/look/paint_helpers.h"
#include "ui/look/theme.h"

namespace quodra::ui {

TextSizeScope::TextSizeScope(float size) : kept_(ImGui::GetCurrentWindow()->FontWindowScale) {
  // The window's scale turns the font's own size into the asked size.
  const ImFont* font = ImGui::GetFont();
  const float base = font->FontSize * font->Scale;
  ImGui::SetWindowFontScale(base > 0 ? size / base : 1.0f);
}

TextSizeScope::~TextSizeScope() { ImGui::SetWindowFontScale(kept_); }

void strong_text(std::string_view text, std::optional<Rgba> colour_asked, StrongWrap wrapping) {
  const ImU32 colour = packed(colour_asked.value_or(theme_palette()[palette_index::kText]));
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const bool wraps = wrapping == StrongWrap::AtWindowEdge;
  const float wrap = wraps ? ImGui::GetWindowPos().x + ImGui::GetContentRegionMax().x - at.x : 0.0f;
  const char* begin = text.data();
  const char* end = begin + text.size();
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  ImGui::PushTextWrapPos(wraps ? 0.0f : -1.0f);
  ImGui::TextUnformatted(begin, end);
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
  // The first copy stands where the toolkit put it, which after SameLine beside a taller
  // item is lower than the cursor was: the line's text baseline offset is added to it.
  const ImVec2 first = ImGui::GetItemRectMin();
  thicken_text(*ImGui::GetWindowDrawList(), first, colour, text, wrap);
}

void thicken_text(ImDrawList& dl, const ImVec2& first, unsigned colour, std::string_view text, float wrap) {
  dl.AddText(ImGui::GetFont(), ImGui::GetFontSize(), ImVec2(first.x + 1, first.y), colour, text.data(),
             text.data() + text.size(), wrap);
}

}  // namespace quodra::ui
