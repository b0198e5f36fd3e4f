// Building the canvas of one icon and choosing its construction by id.
#include "ui/icons/command_icon.h"

#include "ui/icons/icon_catalogue.h"
#include "ui/icons/survey_icons.h"

namespace quodra::ui {

// Builds the canvas from palette and rectangle, then offers the id to each catalogue in turn until
// one accepts it. Composed pictures enter below this function. They reuse the canvas colours, so
// fading happens once, here.
void paint_command_icon(IconPainter& painter, IconRect rect, std::uint16_t id, bool disabled,
                        const Palette& palette) {
  if (id > kLastCommandIcon) return;
  IconCanvas c;
  c.painter = &painter;
  c.rect = rect;
  c.stroke_width = icon_stroke_width(rect.max_x - rect.min_x);
  c.stroke = palette[23];
  c.accent = palette[24];
  c.accent2 = palette[25];
  c.paper = palette[8];
  c.disabled = disabled;
  c.light_ink = palette[23].r >= 128;
  // An opaque colour ends at alpha 102. Paper is left whole so that it still covers shapes
  // beneath.
  if (disabled) {
    c.stroke = icon_tint(c.stroke, 0.4f);
    c.accent = icon_tint(c.accent, 0.4f);
    c.accent2 = icon_tint(c.accent2, 0.4f);
  }
  draw_command_icon(c, id);
}

void draw_command_icon(const IconCanvas& c, std::uint16_t id) {
  const int i = id;
  if (draw_file_to_layer_icons(c, i) || draw_status_to_application_icons(c, i) ||
      draw_constraint_to_view_icons(c, i) || draw_layer_state_to_zoom_icons(c, i))
    return;
  paint_survey_icon(c, id);
}

void draw_command_icon_at(const IconCanvas& c, std::uint16_t id, float x, float y, float width) {
  IconCanvas sub = c;
  const IconPoint min = icon_map(c.rect, x, y);
  const float w = width * icon_unit(c.rect);
  sub.rect = {min.x, min.y, min.x + w, min.y + w};
  // A 20-unit picture in a 24-point icon is stroked at 1.25 points, not the parent's 1.5.
  sub.stroke_width = icon_stroke_width(w);
  draw_command_icon(sub, id);
}

}  // namespace quodra::ui
