/*
 * Picks the object at a plan point and asks it for its z there, returning the ELEVATION value
 * whenever a step yields nothing: no object picked, no entity behind the handle, or no height at
 * that point.
 */
#include "engine/inquiry/point_elevation.h"

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "engine/pick/entity_heights.h"
#include "engine/pick/picking.h"
#include "engine/session/session.h"
#include "engine/session/session_picks.h"

namespace quodra::engine {

double elevation_at_point(const Session& session, double x, double y) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return 0.0;
  const doc::Drawing& d = *slot->drawing;
  const double fallback = doc::header_real_or(d.header, "ELEVATION", 0.0);
  const std::optional<doc::Handle> h = pick_object_at_point(session, x, y);
  if (!h) return fallback;
  const doc::SharedEntity* e = doc::entity_by_handle(d, *h);
  if (!e || !*e) return fallback;
  return entity_z_at(**e, x, y).value_or(fallback);
}

}  // namespace quodra::engine
