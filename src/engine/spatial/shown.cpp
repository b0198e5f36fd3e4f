// Shown entities and the laid-out boxes of texts.
#include "engine/spatial/shown.h"

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "render/text_boxes.h"

namespace quodra::engine {

std::optional<std::array<geom::Vec2, 4>> text_box_corners(const doc::Drawing& drawing, const doc::Entity& entity) {
  std::optional<render::TextCorners> c;
  if (const auto* t = entity.kind.get_if<doc::Text>()) c = render::text_corners(drawing, *t);
  else if (const auto* m = entity.kind.get_if<doc::MText>()) c = render::mtext_corners(drawing, *m);
  if (!c) return std::nullopt;
  // The layout lists them from the top left, clockwise.
  std::array<geom::Vec2, 4> out{(*c)[3], (*c)[2], (*c)[1], (*c)[0]};
  for (geom::Vec2 p : out)
    if (!geom::is_finite(p)) return std::nullopt;
  return out;
}

}  // namespace quodra::engine
