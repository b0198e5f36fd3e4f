// The body of a docked panel (Layers, Properties, External References) and the title
// band at its top.
#pragma once

#include <string_view>

#include "dock/screen_rect.h"

namespace quodra::ui {

/// The band's height in points.
inline constexpr float kPanelTitleHeight = 26;

/// A band as wide as the room left on the current line and 26 points high, taking no
/// clicks, with `title` translated, 14 points high, 10 points in and centred on the
/// band's height, in the theme's primary text colour. Returns the band in screen points.
dock::ScreenRect panel_title(std::string_view title);

/// The smallest side of a panel body's scroll area, in points: a panel squeezed smaller
/// still scrolls through a usable piece of its content rather than a sliver.
inline constexpr float kPanelBodyMinSide = 64;

/// Begins the scroll area `id` that holds a panel body at the top left of `region`, as
/// large as the region and at least 64 × 64 points, with no background of its own.
/// Gives whether its content is to be drawn; the caller ends it with ImGui::EndChild
/// either way.
bool begin_panel_body(const char* id, const dock::ScreenRect& region);

}  // namespace quodra::ui
