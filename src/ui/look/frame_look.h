// What the UI thread sets at the start of every frame, before the toolkit's new frame:
// the interface language of the thread, the theme with the user's colour options, and
// the fonts for that language (loaded at the first frame and when the language changes).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "ui/look/theme.h"

namespace quodra::ui {

struct LookSettings {
  std::uint8_t interface_language = 0;  // 0 "auto", else a row of LANGUAGES plus one
  Theme theme = Theme::System;
  ThemeOverrides overrides;
  std::optional<bool> system_is_light;  // none when the system tells nothing
  float font_raster_scale = 1.0f;        // device pixels a point the glyphs are made for
};

struct FrameLook {
  std::string language;         // the code now in force on this thread
  bool fonts_reloaded = false;  // the renderer must upload the font texture again
};

/// Sets the thread's language and theme and makes sure the fonts fit the language.
/// `locale_candidates` are the names "auto" follows (`interface_locale_candidates`,
/// made once when the application is made).
FrameLook begin_frame_look(const LookSettings& settings, std::span<const std::string> locale_candidates);

}  // namespace quodra::ui
