// The title band at the top of a docked panel (the Layers panel, the properties palette).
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

}  // namespace quodra::ui
