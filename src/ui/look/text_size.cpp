#include "ui/look/text_size.h"

#include <imgui.h>
#include <imgui_internal.h>

namespace quodra::ui {

TextSizeScope::TextSizeScope(float size) : kept_(ImGui::GetCurrentWindow()->FontWindowScale) {
  // The window's scale turns the font's own size into the asked size.
  const ImFont* font = ImGui::GetFont();
  const float base = font->FontSize * font->Scale;
  ImGui::SetWindowFontScale(base > 0 ? size / base : 1.0f);
}

TextSizeScope::~TextSizeScope() { ImGui::SetWindowFontScale(kept_); }

}  // namespace quodra::ui
