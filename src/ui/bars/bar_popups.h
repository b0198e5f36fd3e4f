// Helpers the bars share: the popup a button opens below itself and closes again, colour
// strengths, hover texts and the hover highlight.
// Include only in .cpp files that draw with the toolkit.
#pragma once

#include <imgui.h>

#include <string_view>

#include "ui/look/theme.h"

namespace quodra::ui {


/// The hover highlight of the bars' buttons: palette entry 13 at 60 %.
Rgba bar_hover_fill(const Palette& palette);

/// The hover text of the last item while it is hovered.
void item_hover_text(std::string_view text);

/// After the anchor button was drawn as the last item: a click opens the popup `id`
/// below the anchor, a click while it was open closes it (the press outside the popup
/// that closes it must not open it again). True while the popup is open; the caller
/// draws the content and calls ImGui::EndPopup.
bool begin_anchored_popup(const char* id, bool clicked);

}  // namespace quodra::ui
