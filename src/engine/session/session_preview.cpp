#include "engine/session/session_preview.h"

#include "engine/session/current_properties.h"
#include "engine/session/lisp_hooks.h"
#include "engine/session/session.h"

namespace quodra::engine {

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
  if (geometry.empty()) return out;
  doc::Common common = current_properties(session);
  if (!out.empty()) common.color = doc::Color{doc::Color::True{doc::Rgb{0x2F, 0x6B, 0xFF}}};
  for (doc::EntityKind& kind : geometry) {
    doc::Entity e;
    e.common = common;
    e.kind = std::move(kind);
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace quodra::engine
