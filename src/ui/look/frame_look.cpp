/*
 * Applies one frame's look settings in order: the language code is worked out first, because the
 * thread's language and the choice of fonts both depend on it.
 */
#include "ui/look/frame_look.h"

#include "ui/look/translation.h"
#include "ui/look/ui_fonts.h"

namespace quodra::ui {

FrameLook begin_frame_look(const LookSettings& settings, std::span<const std::string> locale_candidates) {
  FrameLook look;
  look.language = std::string(interface_language_code(settings.interface_language, locale_candidates));
  set_interface_language(look.language);
  select_frame_theme(settings.theme, settings.overrides, settings.system_is_light);
  look.fonts_reloaded = ensure_ui_fonts(look.language, settings.font_raster_scale);
  return look;
}

}  // namespace quodra::ui
