#include "engine/session/session_preview.h"

#include "engine/session/current_properties.h"
#include "engine/session/lisp_hooks.h"
#include "engine/session/session.h"

namespace quodra::engine {

void preview_entities_from_geometries(const std::vector<doc::EntityKind>& geometries, const doc::Common& common,
                                      std::vector<doc::Entity>& out) {
  for (const doc::EntityKind& kind : geometries) {
    doc::Entity e;
    e.common = common;
    e.kind = doc::clone_entity_geometry(kind);
    out.push_back(std::move(e));
  }
}

std::vector<doc::Entity> session_preview(Session& session, geom::Vec2 cursor) {
  std::vector<doc::EntityKind> geometry;
  std::vector<doc::Entity> out;
  auto line = [&](geom::Vec2 a, geom::Vec2 b) { geometry.push_back(doc::Line{{a.x, a.y, 0}, {b.x, b.y, 0}}); };
  const LispWaitHooks& lisp = lisp_wait_hooks();
  if (lisp.prompt && lisp.prompt(session)) {
    if (lisp.rubber_band)
      for (const auto& [a, b] : lisp.rubber_band(session, cursor)) line(a, b);
  } else if (session.running) {
    geometry = session.running->command->preview(session, cursor);
    out = session.running->command->preview_entities(session, cursor);
  }
  if (!session.point_modifiers.empty()) {
    const PointModifier& top = session.point_modifiers.back();
    if (top.kind == PointModifier::Kind::Tracking && top.stored) line(*top.stored, cursor);
  }
  if (!geometry.empty()) preview_entities_from_geometries(geometry, current_properties(session), out);
  return out;
}

}  // namespace quodra::engine
