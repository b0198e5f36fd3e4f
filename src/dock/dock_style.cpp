/*
 * Builds the default style from theme colours and decides whether a style's sizes can be used for
 * layout. Colours are copied or scaled and are not validated; the checks concern numbers only.
 */
#include "dock/dock_style.h"

#include <algorithm>
#include <cmath>

namespace quodra::dock {

namespace {

constexpr float kMaxStyleSize = 4096.0f;

std::uint8_t scale_byte(std::uint8_t v, float f) {
  // Adding 0.5 makes the truncating cast round to nearest: 255 at 0.6 gives 153.5 and then 153.
  // The clamp comes before the cast because converting a float outside the byte's range is
  // undefined.
  float x = std::min(std::max(static_cast<float>(v) * f + 0.5f, 0.0f), 255.0f);
  return static_cast<std::uint8_t>(x);
}

// -0 passes as 0; NaN fails every comparison.
bool size_ok(float v) { return std::isfinite(v) && v >= 0.0f && v <= kMaxStyleSize; }
bool positive_size_ok(float v) { return size_ok(v) && v > 0.0f; }

}  // namespace

DockColor scale_color(DockColor c, float factor) {
  return {scale_byte(c.r, factor), scale_byte(c.g, factor), scale_byte(c.b, factor), scale_byte(c.a, factor)};
}

DockStyle default_dock_style(const DockThemeColors& theme) {
  DockStyle s;
  s.base = theme.base;
  s.native_window_fill = theme.native_window_fill;
  std::copy(std::begin(theme.further), std::end(theme.further), std::begin(s.further));
  std::copy(std::begin(theme.strokes), std::end(theme.strokes), std::begin(s.strokes));
  s.blocked_overlay = scale_color(theme.base, 0.6f);
  s.window_fill = theme.window_fill;
  s.window_stroke = theme.window_stroke;
  s.focus_outline = {1.0f, theme.further[0]};
  return s;
}

bool dock_style_valid(const DockStyle& s) {
  // These sizes must be above zero; the others may be zero. The loop over `metrics` below sees
  // `metrics[2]` again, with the weaker rule.
  if (!positive_size_ok(s.font.size) || !positive_size_ok(s.tab_bar_height) || !positive_size_ok(s.metrics[2]))
    return false;
  for (float v : {s.separator_thickness, s.min_panel_extent, s.tab_header_reserve, s.min_tab_width,
                  s.column_bar_height, s.iconic_min_width, s.iconic_max_width, s.strokes[0].width, s.strokes[1].width,
                  s.window_stroke.width})
    if (!size_ok(v)) return false;
  for (float v : s.metrics)
    if (!size_ok(v)) return false;
  if (!(std::isfinite(s.drop_fraction) && s.drop_fraction >= 0.0f && s.drop_fraction <= 0.5f)) return false;
  // Both widths are known to be finite by now, so a plain comparison is enough. Equal widths pass.
  return s.iconic_min_width <= s.iconic_max_width;
}

}  // namespace quodra::dock
