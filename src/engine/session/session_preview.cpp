/*
 * Builds the temporary entities shown at the cursor, either as a full preview or as a drag
 * transform with extra entities. Both paths gather loose geometry first, add the tracking line
 * last, and then turn the whole list into entities with shared properties. A waiting LISP request
 * takes the place of the running command in the full preview and suppresses the drag.
 */
#include "engine/session/session_preview.h"

#include "engine/session/current_properties.h"
#include "engine/session/lisp_hooks.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"

namespace quodra::engine {

// Appends without clearing, so entities already in the output stay in front.
void preview_entities_from_geometries(const std::vector<doc::EntityKind>& geometries, const doc::Common& common,
                                      std::vector<doc::Entity>& out) {
  for (const doc::EntityKind& kind : geometries) {
    doc::Entity e;
    e.common = common;
    e.kind = doc::clone_entity_geometry(kind);
    out.push_back(std::move(e));
  }
}

namespace {

void add_line(std::vector<doc::EntityKind>& geometry, geom::Vec2 a, geom::Vec2 b) {
  geometry.push_back(doc::Line{{a.x, a.y, 0}, {b.x, b.y, 0}});
}

void add_tracking_line(const Session& session, geom::Vec2 cursor, std::vector<doc::EntityKind>& geometry) {
  if (session.point_modifiers.empty()) return;
  // Only the modifier on top counts: a tracking point beneath another modifier draws no line.
  const PointModifier& top = session.point_modifiers.back();
  if (top.kind == PointModifier::Kind::Tracking && top.stored) add_line(geometry, *top.stored, cursor);
}

// A point prompt with a base point shows a band from it to the cursor, unless the
// command's own preview already draws that line.
void add_base_point_band(Session& session, geom::Vec2 cursor, std::vector<doc::EntityKind>& geometry) {
  const std::optional<Prompt> prompt = active_prompt(session);
  if (!prompt || !prompt->point || !prompt->base_point || prompt->rectangle) return;
  const geom::Vec2 base = *prompt->base_point;
  const doc::Line band{{base.x, base.y, 0}, {cursor.x, cursor.y, 0}};
  // The match is exact and directional: for base (20, 2.5) and cursor (7, 9), a line drawn from
  // (7, 9) to (20, 2.5) does not suppress the band.
  for (const doc::EntityKind& k : geometry)
    if (const doc::Line* l = k.get_if<doc::Line>(); l && l->a.xy() == band.a.xy() && l->b.xy() == band.b.xy()) return;
  geometry.push_back(band);
}

bool lisp_waits(Session& session) {
  const LispWaitHooks& lisp = lisp_wait_hooks();
  return lisp.prompt && lisp.prompt(session);
}

}  // namespace

std::vector<doc::Entity> session_preview(Session& session, geom::Vec2 cursor) {
  std::vector<doc::EntityKind> geometry;
  std::vector<doc::Entity> out;
  if (lisp_waits(session)) {
    if (const LispWaitHooks& lisp = lisp_wait_hooks(); lisp.rubber_band)
      for (const auto& [a, b] : lisp.rubber_band(session, cursor)) add_line(geometry, a, b);
  } else if (session.running) {
    geometry = session.running->command->preview(session, cursor);
    out = session.running->command->preview_entities(session, cursor);
    // This must follow the command's preview, because the duplicate check looks through the
    // geometry collected so far.
    add_base_point_band(session, cursor, geometry);
  }
  add_tracking_line(session, cursor, geometry);
  if (geometry.empty()) return out;
  doc::Common properties = current_properties(session);
  // Beside the command's own objects, a band in the current colour could pass for one of
  // them: it is drawn in one blue of its own.
  if (!out.empty()) properties.color = doc::Color{doc::Color::True{{0x2F, 0x6B, 0xFF}}};
  preview_entities_from_geometries(geometry, properties, out);
  return out;
}

std::optional<DragPreview> drag_preview(Session& session, geom::Vec2 cursor) {
  if (!session.running || lisp_waits(session)) return std::nullopt;
  std::optional<DragTransform> drag = session.running->command->drag_transform(session);
  if (!drag) return std::nullopt;
  DragPreview out{std::move(*drag), {}};
  std::vector<doc::EntityKind> geometry = std::move(out.drag.extra);
  // The extra geometry is handed back as entities in the outer list, so the drag's own list is
  // left empty to keep it from appearing twice.
  out.drag.extra.clear();
  add_tracking_line(session, cursor, geometry);
  preview_entities_from_geometries(geometry, current_properties(session), out.extra);
  return out;
}

}  // namespace quodra::engine
