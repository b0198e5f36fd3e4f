// Shown entities and the laid-out boxes of texts.
#include "engine/spatial/shown.h"

#include "doc/anno_scales.h"
#include "doc/drawing.h"
#include "doc/drawing_copy.h"
#include "doc/drawing_lookup.h"
#include "render/near/block_margins.h"
#include "render/text_boxes.h"

namespace quodra::engine {

bool is_sheet_viewport(const doc::Entity& entity) {
  const auto* v = entity.kind.get_if<doc::Viewport>();
  return v && v->id == 1;
}

bool entity_is_selectable(const doc::Drawing& drawing, const doc::Entity& entity) {
  return entity_is_shown(drawing, entity) && !is_sheet_viewport(entity);
}

std::optional<std::array<geom::Vec2, 4>> text_box_corners(const doc::Drawing& drawing, const doc::Entity& entity,
                                                          const doc::AnnoVisibility& shown) {
  using Shown = doc::AnnoVisibility::Kind;
  if (shown.kind == Shown::Hidden) return std::nullopt;
  std::optional<doc::Entity> scaled;
  if (shown.kind == Shown::Scaled && shown.factor != 1.0) scaled = doc::entity_at_anno_ratio(entity, shown.factor);
  // A text that follows the paper's orientation is drawn unturned, so it is framed so.
  const std::optional<render::TextQuad> c = render::text_entity_box(drawing, scaled ? *scaled : entity);
  if (!c) return std::nullopt;
  // The layout lists them from the top left, clockwise.
  std::array<geom::Vec2, 4> out{(*c)[3], (*c)[2], (*c)[1], (*c)[0]};
  for (geom::Vec2 p : out)
    if (!geom::is_finite(p)) return std::nullopt;
  return out;
}

namespace {

bool is_text(const doc::Entity& entity) { return entity.kind.is<doc::Text>() || entity.kind.is<doc::MText>(); }

}  // namespace

std::optional<std::array<geom::Vec2, 4>> text_box_corners_at_scale(const doc::Drawing& drawing, const doc::Entity& entity) {
  if (!is_text(entity)) return std::nullopt;
  // The frame it is drawn with: a text of a space at the current annotation scale, a
  // block member (in no space) as stored.
  const doc::AnnoVisibility shown = !entity.common.anno_scales().empty() && doc::entity_by_handle(drawing, entity.handle)
                                        ? doc::shown_at_anno_scale(drawing, entity)
                                        : doc::AnnoVisibility::plain();
  return text_box_corners(drawing, entity, shown);
}

std::optional<std::array<geom::Vec2, 4>> text_box_corners_in_viewport(const doc::Drawing& drawing,
                                                                      const doc::Entity& entity, double scale) {
  if (!is_text(entity)) return std::nullopt;
  // Through a floating viewport annotation shows at the viewport's scale, whatever the
  // model's current one.
  const doc::AnnoVisibility shown = entity.common.anno_scales().empty()
                                        ? doc::AnnoVisibility::plain()
                                        : doc::shown_at_anno_factor(drawing, entity, 1.0 / scale);
  return text_box_corners(drawing, entity, shown);
}

}  // namespace quodra::engine
