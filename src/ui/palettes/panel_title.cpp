/*
 * Paints a panel's title band and opens the scrolling child window that holds a panel's content,
 * both placed in screen points.
 */
#include "ui/palettes/panel_title.h"

#include <imgui.h>

#include <algorithm>
#include <string>

#include "ui/look/paint_helpers.h"
#include "ui/look/theme.h"
#include "ui/look/translation.h"

namespace quodra::ui {

dock::ScreenRect panel_title(std::string_view title) {
  constexpr float kTitleSize = 14;
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float width = std::max(1.0f, ImGui::GetContentRegionAvail().x);
  // Reserves the band and moves the cursor below it, so the start position has to be read first.
  // The text is painted separately and takes no part in layout.
  ImGui::Dummy(ImVec2(width, kPanelTitleHeight));
  const std::string_view shown = tr(title);
  // Leaves (26 - 14) / 2 = 6 points above and below the text.
  const float y = at.y + (kPanelTitleHeight - kTitleSize) / 2;
  ImGui::GetWindowDrawList()->AddText(ImGui::GetFont(), kTitleSize, v2(at.x + 10, y),
                                      packed(theme_palette()[palette_index::kText]), shown.data(),
                                      shown.data() + shown.size());
  return {at.x, at.y, at.x + width, at.y + kPanelTitleHeight};
}

bool begin_panel_body(const char* id, const dock::ScreenRect& region) {
  ImGui::SetCursorScreenPos({region.min_x, region.min_y});
  const ImVec2 size{std::max(region.width(), kPanelBodyMinSide), std::max(region.height(), kPanelBodyMinSide)};
  return ImGui::BeginChild(id, size, false, ImGuiWindowFlags_NoBackground);
}

}  // namespace quodra::ui
