// The creation steps the radial, angular and arc dimensions share with every other
// dimension command: current style and overrides in, measurement and text position
// worked out, the new dimension added to the current space.
#include "engine/cmd/dim/dim_radial_commit.h"

#include <cmath>
#include <variant>

#include "doc/dim_header_vars.h"
#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/helpers/current_space_edits.h"
#include "engine/session/session.h"
#include "render/dimension_graphics.h"

namespace quodra::engine {

namespace {

geom::Vec3 flat(geom::Vec2 p) { return {p.x, p.y, 0.0}; }

}  // namespace

doc::Dimension radial_new_dimension(const Session& session, doc::DimKind kind, geom::Vec2 defpt, geom::Vec2 p13,
                                    geom::Vec2 p14, geom::Vec2 p15, std::string text) {
  doc::Dimension d;
  d.kind = kind;
  d.defpt = flat(defpt);
  d.p13 = flat(p13);
  d.p14 = flat(p14);
  d.p15 = flat(p15);
  d.text = std::move(text);
  d.style = "Standard";
  if (const DocumentSlot* slot = session.current_document(); slot && slot->drawing) {
    if (const doc::HeaderValue* v = doc::header_var(slot->drawing->header, "DIMSTYLE"))
      if (const auto* name = std::get_if<std::string>(v)) d.style = *name;
    doc::DimOverrides o = doc::effective_dim_style(*slot->drawing);
    if (!o.empty()) d.overrides = std::move(o);
  }
  return d;
}

std::expected<doc::Handle, CommandError> radial_add_dimension(Session& session, doc::Dimension dimension) {
  if (const DocumentSlot* slot = session.current_document(); slot && slot->drawing) {
    const doc::Drawing& drawing = *slot->drawing;
    double scale = doc::header_real_or(drawing.header, "DIMSCALE", 1.0);
    if (!std::isfinite(scale)) scale = 1.0;
    const render::DimGraphics g =
        render::build_dimension_graphics(dimension, render::named_dim_style(drawing, dimension), scale, {});
    dimension.measurement = g.measurement;
    if (!dimension.user_text_pos) dimension.text_mid = flat(g.text_position);
  }
  return add_entity_to_current_space(session, doc::EntityKind{std::move(dimension)});
}

}  // namespace quodra::engine
