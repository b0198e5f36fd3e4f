/*
 * Works out the lengths and angles to show beside the grip that the active prompt names. The entry
 * point resolves the settings, prompt, drawing, entity and grip position in turn, and answers with
 * an empty list at the first one missing. A full list is then built from the entity's reference
 * points, lengths before angles, and trimmed last by the session's settings. The order of that
 * list matters, because two of the trimming cases simply keep its front.
 */
#include "engine/grips/grip_dimensions.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "doc/drawing_lookup.h"
#include "doc/entity/entity.h"
#include "doc/entity/grips.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

constexpr double kCoincident = 1e-12;  // a reference this close to the grip measures nothing

// The points a grip's dimensions run from: a line's other end, a polyline vertex's
// neighbours across straight segments. None for the other grips and kinds.
std::vector<geom::Vec2> grip_reference_points(const doc::EntityKind& kind, std::size_t index) {
  std::vector<geom::Vec2> refs;
  if (const auto* l = kind.get_if<doc::Line>()) {
    if (index == 0) refs.push_back({l->b.x, l->b.y});
    if (index == 2) refs.push_back({l->a.x, l->a.y});
  } else if (const auto* pl = kind.get_if<doc::LwPolyline>()) {
    const std::size_t n = pl->vertices.size();
    const std::size_t i = index / 2;
    if (index % 2 != 0 || i >= n) return refs;
    // Round the corner only where the polyline closes over more than two vertices.
    const bool wraps = pl->closed && n > 2;
    // A segment's bulge sits on the vertex it starts from, so the segment before vertex i is
    // tested at prev and the one after it at i.
    auto straight = [&](std::size_t from) { return std::abs(pl->vertices[from].bulge) < kCoincident; };
    if (i > 0 || wraps) {
      const std::size_t prev = i > 0 ? i - 1 : n - 1;
      if (straight(prev)) refs.push_back(pl->vertices[prev].p);
    }
    if (i + 1 < n || wraps) {
      const std::size_t next = i + 1 < n ? i + 1 : 0;
      if (straight(i)) refs.push_back(pl->vertices[next].p);
    }
  }
  return refs;
}

// fmod keeps the sign of its input, so a negative angle gains a turn: -pi/2 becomes 3pi/2. Adding
// a turn to a tiny negative angle can round to the full turn, which the last line folds to 0.
double angle_in_full_turn(double a) {
  double r = std::fmod(a, geom::kTau);
  if (r < 0) r += geom::kTau;
  return r >= geom::kTau ? 0.0 : r;
}

std::vector<DynamicDimension> all_grip_dimensions(const doc::EntityKind& kind, std::size_t index, geom::Vec2 g) {
  if (const auto* c = kind.get_if<doc::Circle>()) {
    if (index == 0) return {};
    const geom::Vec2 centre{c->center.x, c->center.y};
    const double r = geom::length(g - centre);
    return {{centre, r, 4}, {centre, r, 1}};
  }
  std::vector<geom::Vec2> refs;
  // A reference lying on the grip has no direction, so it must go before the angles are taken.
  for (geom::Vec2 p : grip_reference_points(kind, index))
    if (std::isfinite(p.x) && std::isfinite(p.y) && geom::length(p - g) > kCoincident) refs.push_back(p);
  std::vector<DynamicDimension> out;
  // With two neighbours this gives four lengths, kind 0 to each and then kind 1 to each. The two
  // angles that follow are measured from the first neighbour alone.
  for (std::uint8_t k : {0, 1})
    for (geom::Vec2 p : refs) out.push_back({p, geom::length(g - p), k});
  if (!refs.empty()) {
    const geom::Vec2 p = refs.front();
    const double a = angle_in_full_turn(std::atan2(g.y - p.y, g.x - p.x));
    out.push_back({p, a, 2});
    out.push_back({p, a, 3});
  }
  return out;
}

}  // namespace

std::vector<DynamicDimension> grip_dynamic_dimensions(Session& session) {
  if (!session.settings.dynmode) return {};
  const std::optional<Prompt> prompt = active_prompt(session);
  if (!prompt || !prompt->grip) return {};
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return {};
  const auto [handle, index] = *prompt->grip;
  const doc::SharedEntity* e = doc::entity_by_handle(*slot->drawing, handle);
  if (!e || !*e) return {};
  const std::vector<geom::Vec2> grips = doc::entity_grip_points((*e)->kind);
  if (index >= grips.size()) return {};
  std::vector<DynamicDimension> dims = all_grip_dimensions((*e)->kind, index, grips[index]);
  switch (session.settings.dyndivis) {
    case 0:
      dims.resize(std::min<std::size_t>(dims.size(), 1));
      break;
    case 1:
      dims.resize(std::min<std::size_t>(dims.size(), 2));
      break;
    default:
      // A mask of 5 keeps kinds 0 and 2.
      std::erase_if(dims, [&](const DynamicDimension& d) { return (session.settings.dyndigrip & (1u << d.kind)) == 0; });
  }
  return dims;
}

}  // namespace quodra::engine
