/*
 * Moves end points, radii, insertion points and elevations of drawing objects, both for a single
 * call with JSON arguments and for the command-line dialogues. The edits of one object work on
 * plain entity data, while the session-level functions find the object by handle and make the
 * drawing writable before they touch it. change_handler checks its arguments first, sets locked
 * objects aside, applies the point and then the elevation, and reports counts. An elevation change
 * runs in two passes: a reading pass picks the objects that qualify, and a writing pass follows
 * only if there are some.
 */
#include "engine/cmd/props/change_call.h"

#include <cmath>
#include <set>

#include <nlohmann/json.hpp>

#include "doc/drawing_lookup.h"
#include "engine/args/arg_helpers.h"
#include "engine/args/call_args.h"
#include "engine/cmd/props/text_positions.h"
#include "engine/session/session.h"
#include "engine/snap/ortho_grid.h"
#include "engine/state/settings.h"

namespace quodra::engine {

namespace {

// The tolerance grows with the reference value: at z 0 it is 1e-9, at z 999 it is 1000 * 1e-9 =
// 1e-6. A NaN on either side compares false and so counts as a different z.
bool same_z(double ref, double z) { return std::fabs(z - ref) <= (std::fabs(ref) + 1.0) * 1e-9; }

void shift_z(geom::Vec3& p, double dz) { p.z += dz; }

// Shifts both points of the text by the same plan step, so their distance and direction from each
// other stay as they were. The comma joins the two additions into one statement, which is why both
// depend on the align_pt test. The z values are left alone.
void move_text(doc::Text& t, double dx, double dy) {
  t.insert.x += dx, t.insert.y += dy;
  if (t.align_pt) t.align_pt->x += dx, t.align_pt->y += dy;
}

// Looks in model space first and then in the layouts, and gives null when neither holds the
// handle. The pointer belongs to the drawing passed in, which must already be the writable one.
doc::Entity* writable_entity(doc::Drawing& d, doc::Handle h) {
  if (doc::Entity* e = d.model.edit(h)) return e;
  for (doc::DrawingLayout& l : d.layouts)
    if (doc::Entity* e = l.entities.edit(h)) return e;
  return nullptr;
}

}  // namespace

// Three results are possible, and callers treat them differently: a z, no z with differing set,
// and no z with differing clear. The last is for kinds that match no branch, so they are passed
// over without being counted as a conflict.
CommonZ common_elevation(const doc::EntityKind& kind) {
  // Compares the other values with the first one, not with each other, and returns the first as
  // the common z. For a line from z 5 to z 5.000000001 the tolerance is 6e-9, so the answer is 5.
  auto all = [](double ref, std::initializer_list<double> others) {
    for (double z : others)
      if (!same_z(ref, z)) return CommonZ{std::nullopt, true};
    return CommonZ{ref, false};
  };
  if (const auto* l = kind.get_if<doc::Line>()) return all(l->a.z, {l->b.z});
  if (const auto* p = kind.get_if<doc::Point>()) return {p->p.z};
  if (const auto* c = kind.get_if<doc::Circle>()) return {c->center.z};
  if (const auto* a = kind.get_if<doc::Arc>()) return {a->center.z};
  if (const auto* e = kind.get_if<doc::Ellipse>()) return {e->center.z};
  // A lightweight polyline stores one elevation for the whole object, so it cannot report
  // differing values.
  if (const auto* p = kind.get_if<doc::LwPolyline>()) return {p->elevation};
  if (const auto* p = kind.get_if<doc::Polyline3d>()) {
    // An empty polyline has no first point to read, so it reports 0 and still counts as an object
    // with an elevation.
    const double ref = p->points.empty() ? 0.0 : p->points.front().z;
    for (const geom::Vec3& v : p->points)
      if (!same_z(ref, v.z)) return {std::nullopt, true};
    return {ref};
  }
  if (const auto* t = kind.get_if<doc::Text>()) return {t->insert.z};
  if (const auto* a = kind.get_if<doc::AttDef>()) return {a->text.insert.z};
  if (const auto* m = kind.get_if<doc::MText>()) return {m->insert.z};
  if (const auto* i = kind.get_if<doc::Insert>()) return {i->insert.z};
  if (const auto* h = kind.get_if<doc::Hatch>()) return {h->elevation};
  auto corners = [&](const doc::Solid& s) {
    return all(s.corners[0].z, {s.corners[1].z, s.corners[2].z, s.corners[3].z});
  };
  if (const auto* s = kind.get_if<doc::Solid>()) return corners(*s);
  if (const auto* s = kind.get_if<doc::Trace>()) return corners(*s);
  return {};
}

// Writes without checking that the old values agreed; change_elevation makes that check with
// common_elevation beforehand. Kinds that match no branch are left unchanged.
void set_elevation_z(doc::EntityKind& kind, double z) {
  auto text_z = [&](doc::Text& t) {
    // The step must be taken before insert.z is overwritten, or it would come out as 0. With
    // insert at z 2, the alignment point at z 3 and a new z of 10, the step is 8 and the alignment
    // point ends at 11.
    const double dz = z - t.insert.z;
    t.insert.z = z;
    if (t.align_pt) shift_z(*t.align_pt, dz);
  };
  if (auto* l = kind.get_if<doc::Line>()) l->a.z = l->b.z = z;
  else if (auto* p = kind.get_if<doc::Point>()) p->p.z = z;
  else if (auto* c = kind.get_if<doc::Circle>()) c->center.z = z;
  else if (auto* a = kind.get_if<doc::Arc>()) a->center.z = z;
  else if (auto* e = kind.get_if<doc::Ellipse>()) e->center.z = z;
  else if (auto* pl = kind.get_if<doc::LwPolyline>()) pl->elevation = z;
  else if (auto* p3 = kind.get_if<doc::Polyline3d>()) {
    for (geom::Vec3& v : p3->points) v.z = z;
  } else if (auto* t = kind.get_if<doc::Text>()) text_z(*t);
  else if (auto* ad = kind.get_if<doc::AttDef>()) text_z(ad->text);
  else if (auto* m = kind.get_if<doc::MText>()) m->insert.z = z;
  else if (auto* i = kind.get_if<doc::Insert>()) {
    const double dz = z - i->insert.z;
    i->insert.z = z;
    // Attributes hold positions of their own rather than offsets from the block reference, so they
    // have to be shifted too. A multiline attribute carries a second insertion point in its mtext,
    // which must stay in step with the plain text.
    for (doc::Attrib& at : i->attribs) {
      shift_z(at.text.insert, dz);
      if (at.text.align_pt) shift_z(*at.text.align_pt, dz);
      if (at.multiline) shift_z(at.multiline->mtext.insert, dz);
    }
  } else if (auto* h = kind.get_if<doc::Hatch>()) {
    h->elevation = z;
    // The flag and the source lists are cleared together, so a hatch marked as not associative
    // keeps no loop sources behind.
    h->associative = false;
    for (doc::HatchLoop& loop : h->loops) loop.sources.clear();
  } else if (auto* s = kind.get_if<doc::Solid>()) {
    for (geom::Vec3& c : s->corners) c.z = z;
  } else if (auto* tr = kind.get_if<doc::Trace>()) {
    for (geom::Vec3& c : tr->corners) c.z = z;
  }
}

std::expected<ElevationChange, CommandError> change_elevation(Session& session, const std::vector<doc::Handle>& handles,
                                                              double z) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  ElevationChange out;
  // Only objects that change make the drawing writable: a call that changes nothing
  // leaves the drawing as the same object.
  std::vector<doc::Handle> targets;
  // This pass only reads and remembers handles, not entity pointers, because making the drawing
  // writable afterwards may put a different object behind the slot. Handles that match nothing are
  // skipped without an error.
  for (doc::Handle h : handles) {
    const doc::SharedEntity* e = doc::entity_by_handle(*slot->drawing, h);
    if (!e) continue;
    const CommonZ at = common_elevation((*e)->kind);
    if (at.differing) ++out.differing;
    // Skips both the objects whose points disagree, already counted above, and the kinds that have
    // no elevation.
    if (!at.z) continue;
    // The count has to be taken here, since set_elevation_z clears the associative flag in the
    // second pass.
    if (const auto* hatch = (*e)->kind.get_if<doc::Hatch>(); hatch && hatch->associative) ++out.detached_hatches;
    targets.push_back(h);
  }
  // The count of differing objects still reaches the caller when nothing can be changed.
  if (targets.empty()) return out;
  doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
  for (doc::Handle h : targets) {
    if (doc::Entity* e = writable_entity(d, h)) set_elevation_z(e->kind, z);
    out.changed.push_back(h);
  }
  return out;
}

std::expected<void, CommandError> change_elevation_reported(Session& session, const std::vector<doc::Handle>& handles,
                                                            double z) {
  std::expected<ElevationChange, CommandError> r = change_elevation(session, handles, z);
  if (!r) return std::unexpected(r.error());
  // Each message appears at most once, however many objects it concerns, and nothing is echoed
  // when the change failed.
  if (r->differing) session_echo(session, "Cannot change elevation of objects with differing Z coordinates.");
  if (r->detached_hatches) session_echo(session, "Hatch boundary associativity removed.");
  return {};
}

std::expected<void, CommandError> change_line_point(Session& session, doc::Handle line, geom::Vec2 point, bool ortho) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  const Settings settings = drafting_grid_settings(session);
  doc::Entity* e = writable_entity(doc::drawing_make_mut(slot->drawing), line);
  doc::Line* l = e ? e->kind.get_if<doc::Line>() : nullptr;
  if (!l) return std::unexpected(CommandError::message("no such entity " + doc::handle_hex(line)));
  // Distances are measured in plan, without z. For a line from (0,0) to (10,0) and the point (4,3)
  // they are 5 and about 6.7, so the start moves.
  const bool start = std::hypot(l->a.x - point.x, l->a.y - point.y) <= std::hypot(l->b.x - point.x, l->b.y - point.y);
  geom::Vec3& end = start ? l->a : l->b;
  const geom::Vec3& other = start ? l->b : l->a;
  // The ortho point is worked out from the end that stays, so that end must be picked first. Only
  // x and y are written below; the moved end keeps its z.
  const geom::Vec2 to = ortho ? ortho_point(settings, {other.x, other.y}, point) : point;
  end.x = to.x;
  end.y = to.y;
  return {};
}

bool move_to_change_point(doc::Entity& e, geom::Vec2 p) {
  if (auto* c = e.kind.get_if<doc::Circle>()) {
    const double r = std::hypot(p.x - c->center.x, p.y - c->center.y);
    // A point on the centre, or a distance that is not finite, leaves the old radius in place. The
    // function still returns true, because the result tells whether the kind is handled and not
    // whether a value changed. With centre (2,1) and point (5,5) the radius becomes 5.
    if (std::isfinite(r) && r > 0) c->radius = r;
    return true;
  }
  auto place_text = [&](doc::Text& t) {
    // The step is measured from the anchor that text_anchor picks, and then applied to both stored
    // points. Setting the insertion point directly would pull it away from the alignment point.
    const geom::Vec3 anchor = text_anchor(t);
    move_text(t, p.x - anchor.x, p.y - anchor.y);
  };
  if (auto* t = e.kind.get_if<doc::Text>()) return place_text(*t), true;
  if (auto* a = e.kind.get_if<doc::AttDef>()) return place_text(a->text), true;
  if (auto* i = e.kind.get_if<doc::Insert>()) {
    // The step is taken before the insertion point is overwritten, as the attributes below need it
    // to follow the block.
    const double dx = p.x - i->insert.x, dy = p.y - i->insert.y;
    i->insert.x = p.x, i->insert.y = p.y;
    for (doc::Attrib& at : i->attribs) {
      move_text(at.text, dx, dy);
      if (at.multiline) at.multiline->mtext.insert.x += dx, at.multiline->mtext.insert.y += dy;
    }
    return true;
  }
  return false;
}

HandlerResult change_handler(Session& session, const Json& args) {
  if (!args.is_object() || (!args.contains("point") && !args.contains("elevation")))
    return std::unexpected(invalid_params_str("change", "`point` or `elevation` is required"));
  // Point and elevation are both parsed before the first edit, so a bad elevation is refused while
  // the point has not yet been applied.
  std::optional<geom::Vec2> point;
  if (args.contains("point")) {
    std::expected<geom::Vec2, CommandError> p = require_point_arg(args, "point", "change");
    if (!p) return std::unexpected(p.error());
    point = *p;
  }
  std::optional<double> elevation;
  if (args.contains("elevation")) {
    std::expected<double, CommandError> z = require_number_arg(args, "elevation", "change");
    if (!z) return std::unexpected(z.error());
    elevation = *z;
  }
  std::expected<std::vector<doc::Handle>, CommandError> handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  // Handle values go into sets here and below, so an object listed twice, or changed by both point
  // and elevation, is counted once.
  std::set<std::uint64_t> locked;
  std::vector<doc::Handle> kept;
  for (doc::Handle h : *handles) {
    if (entity_is_locked(session, h)) locked.insert(h.value);
    else kept.push_back(h);
  }
  std::set<std::uint64_t> changed;
  std::uint64_t ignored = 0;
  if (point) {
    const bool ortho = drafting_grid_settings(session).orthomode;
    for (doc::Handle h : kept) {
      // The slot and entity are looked up again on every pass, because the edit of the previous
      // object may have replaced the drawing.
      DocumentSlot* slot = session.current_document();
      if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
      const doc::SharedEntity* e = doc::entity_by_handle(*slot->drawing, h);
      if (!e) continue;
      const doc::EntityKind& k = (*e)->kind;
      if (k.is<doc::Line>()) {
        if (std::expected<void, CommandError> r = change_line_point(session, h, *point, ortho); !r)
          return std::unexpected(r.error());
        changed.insert(h.value);
      } else if (k.is<doc::Circle>() || k.is<doc::Text>() || k.is<doc::AttDef>() || k.is<doc::Insert>()) {
        // The test counts the unlocked objects of every kind. Two circles of which one is locked
        // leave one, and its radius changes; a circle together with a line leaves two, so the line
        // moves and the circle is counted as ignored.
        if (kept.size() != 1) {
          ++ignored;
          continue;
        }
        (void)move_to_change_point(*writable_entity(doc::drawing_make_mut(slot->drawing), h), *point);
        changed.insert(h.value);
      }
    }
  }
  std::uint64_t differing = 0, detached = 0;
  if (elevation) {
    // Runs over the unlocked objects again, including those whose point was ignored, so an object
    // can count as ignored and as changed in one call.
    std::expected<ElevationChange, CommandError> r = change_elevation(session, kept, *elevation);
    if (!r) return std::unexpected(r.error());
    for (doc::Handle h : r->changed) changed.insert(h.value);
    differing = r->differing;
    detached = r->detached_hatches;
  }
  return Json{{"changed", changed.size()},
              {"ignored", ignored},
              {"differingZ", differing},
              {"detachedHatches", detached},
              {"locked", locked.size()}};
}

}  // namespace quodra::engine
