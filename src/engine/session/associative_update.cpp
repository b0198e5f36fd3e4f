// The after-change update of associative dimensions, and the hook of the hatch pass.
#include "engine/session/associative_update.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/drawing_lookup.h"
#include "doc/entity_edits.h"
#include "engine/detail/numbers.h"
#include "engine/session/associative_index.h"
#include "engine/session/session.h"
#include "geom/arc.h"
#include "geom/intersect.h"

namespace quodra::engine {

namespace {

using geom::Vec2;

std::atomic<HatchFollowPass> g_hatch_pass{nullptr};

// The dimension point a reference drives; "text" is the text position.
template <class D>
auto* named_point(D& d, std::string_view name, bool with_text) {
  using P = decltype(&d.defpt);
  if (name == "defpt") return &d.defpt;
  if (name == "p13") return &d.p13;
  if (name == "p14") return &d.p14;
  if (name == "p15") return &d.p15;
  if (name == "p16") return &d.p16;
  if (with_text && name == "text") return &d.text_mid;
  return P{nullptr};
}

bool reference_changed(const doc::Drawing& before, const doc::Drawing& after, const doc::DimAssoc& a) {
  if (hatch_source_changed(before, after, a.handle)) return true;
  const auto* x = std::get_if<doc::DimSnap::Intersection>(&a.snap.v);
  return x && hatch_source_changed(before, after, x->other);
}

// Within (max(|x|, |y|) + 1) × 1e-6 of `point`, whose size scales the tolerance.
bool near_point(Vec2 p, Vec2 point) {
  const double ay = std::abs(point.y);
  const double t = (std::max(std::abs(point.x), std::isnan(ay) ? std::abs(point.x) : ay) + 1) * 1e-6;
  return geom::length(p - point) <= t;
}

// The associative dimensions and hatches of every space in draw order.
struct Followers {
  std::vector<doc::Handle> dimensions, hatches;
};

Followers find_followers(const doc::Drawing& d) {
  Followers out;
  for (const AssociativeObject& o : associative_objects(d))
    (o.hatch ? out.hatches : out.dimensions).push_back(o.handle);
  return out;
}

bool references_changed(const doc::Drawing& before, const doc::Drawing& after, const std::vector<doc::DimAssoc>& list) {
  for (const doc::DimAssoc& a : list)
    if (reference_changed(before, after, a)) return true;
  return false;
}

bool same_references(const std::vector<doc::DimAssoc>& a, const std::vector<doc::DimAssoc>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].point != b[i].point || a[i].handle != b[i].handle || a[i].snap != b[i].snap) return false;
  return true;
}

void update_associative_dimensions(DrawingPtr& drawing, const doc::Drawing& before,
                                   const std::vector<doc::Handle>& dimensions) {
  std::vector<std::pair<doc::Handle, doc::Dimension>> updates;
  for (doc::Handle h : dimensions) {
    const doc::SharedEntity* e = doc::entity_by_handle(*drawing, h);
    const auto* dim = e && *e ? (*e)->kind.get_if<doc::Dimension>() : nullptr;
    if (!dim || dim->assoc.empty()) continue;
    // A dimension the command changed itself (stretched, moved with its objects,
    // reattached) is followed too, with what it was before the command telling which
    // references held.
    const doc::SharedEntity* was = doc::entity_by_handle(before, h);
    const doc::Dimension* old = was && *was ? (*was)->kind.get_if<doc::Dimension>() : nullptr;
    bool changed = references_changed(before, *drawing, dim->assoc);
    if (!changed && old && !same_references(old->assoc, dim->assoc))
      changed = references_changed(before, *drawing, old->assoc);
    if (!changed) continue;
    if (was && *was == *e) old = nullptr;  // untouched by the command: itself is the base
    doc::Dimension followed = follow_dimension_assoc(*dim, old, before, *drawing);
    if (!doc::dimension_eq(followed, *dim)) updates.emplace_back(h, std::move(followed));
  }
  if (updates.empty()) return;
  doc::Drawing& d = doc::drawing_make_mut(drawing);
  for (auto& [h, dim] : updates) (void)doc::set_entity_geometry(d, h, doc::EntityKind(std::move(dim)));
}

}  // namespace

void install_hatch_follow_pass(HatchFollowPass pass) { g_hatch_pass.store(pass); }

bool hatch_source_changed(const doc::Drawing& before, const doc::Drawing& after, doc::Handle handle) {
  const doc::SharedEntity* old = doc::entity_by_handle(before, handle);
  if (!old || !*old) return false;
  const doc::SharedEntity* now = doc::entity_by_handle(after, handle);
  if (!now || !*now) return true;
  if (*old == *now) return false;
  return !doc::entity_geometry_eq((*old)->kind, (*now)->kind);
}

std::optional<Vec2> assoc_snap_point(const doc::EntityKind& k, const doc::DimSnap& reference_snap,
                                     const doc::EntityKind* other) {
  const auto& snap = reference_snap.v;
  using S = doc::DimSnap;
  if (const auto* l = k.get_if<doc::Line>()) {
    if (std::holds_alternative<S::Start>(snap)) return l->a.xy();
    if (std::holds_alternative<S::End>(snap)) return l->b.xy();
    if (std::holds_alternative<S::Mid>(snap)) return geom::point_midpoint(l->a.xy(), l->b.xy());
    if (std::holds_alternative<S::Intersection>(snap)) {
      const doc::Line* m = other ? other->get_if<doc::Line>() : nullptr;
      if (!m) return std::nullopt;
      const auto hit = geom::line_intersection(l->a.xy(), l->b.xy(), m->a.xy(), m->b.xy());
      return hit ? std::optional<Vec2>(hit->point) : std::nullopt;
    }
    return std::nullopt;
  }
  if (const auto* p = k.get_if<doc::Point>()) {
    if (std::holds_alternative<S::Start>(snap) || std::holds_alternative<S::Center>(snap)) return p->p.xy();
    return std::nullopt;
  }
  if (const auto* c = k.get_if<doc::Circle>()) {
    if (std::holds_alternative<S::Center>(snap)) return c->center.xy();
    if (const auto* o = std::get_if<S::OnCircle>(&snap)) return on_circle(c->center.xy(), c->radius, o->angle);
    return std::nullopt;
  }
  if (const auto* a = k.get_if<doc::Arc>()) {
    // A negative radius in a file means its size.
    const geom::ArcGeom arc{a->center.xy(), std::abs(a->radius), geom::normalize_angle(a->start),
                            geom::normalize_angle(a->end)};
    if (std::holds_alternative<S::Start>(snap)) return on_circle(arc.center, arc.radius, arc.start_angle);
    if (std::holds_alternative<S::End>(snap)) return on_circle(arc.center, arc.radius, arc.end_angle);
    if (std::holds_alternative<S::Mid>(snap)) return geom::arc_midpoint(arc);
    if (std::holds_alternative<S::Center>(snap)) return arc.center;
    if (const auto* o = std::get_if<S::OnCircle>(&snap)) return on_circle(arc.center, arc.radius, o->angle);
    return std::nullopt;
  }
  if (const auto* pl = k.get_if<doc::LwPolyline>()) {
    if (pl->vertices.empty()) return std::nullopt;
    if (std::holds_alternative<S::Start>(snap)) return pl->vertices.front().p;
    if (std::holds_alternative<S::End>(snap)) return pl->vertices.back().p;
    if (const auto* v = std::get_if<S::Vertex>(&snap))
      return v->index < pl->vertices.size() ? std::optional<Vec2>(pl->vertices[v->index].p) : std::nullopt;
  }
  return std::nullopt;
}

namespace {

const doc::EntityKind* kind_by_handle(const doc::Drawing& drawing, doc::Handle h) {
  const doc::SharedEntity* found = doc::entity_by_handle(drawing, h);
  return found && *found ? &(*found)->kind : nullptr;
}

const doc::Handle* crossing_partner(const doc::DimAssoc& reference) {
  const auto* x = std::get_if<doc::DimSnap::Intersection>(&reference.snap.v);
  return x ? &x->other : nullptr;
}

// Whether a reference may be followed: it names a point, leads somewhere after the
// change, and before it lay on the point of the dimension as it was.
bool assoc_ref_still_holds(const doc::DimAssoc& reference, const doc::Dimension& base, const doc::Dimension* old,
                           const doc::Drawing& before, const doc::Drawing& after) {
  const doc::Vec3* point = named_point(base, reference.point, true);
  if (!point) return false;
  // The tolerance scales with the referenced point, not with the dimension's own.
  if (std::optional<Vec2> was = resolve_assoc_point(before, reference); was && !near_point(point->xy(), *was)) {
    // Away from the point before the change: stale, unless the command gave the point
    // this reference in place of one that held (or led nowhere).
    bool replaced = false;
    if (old)
      for (const doc::DimAssoc& o : old->assoc) {
        if (o.point != reference.point) continue;
        const std::optional<Vec2> w = resolve_assoc_point(before, o);
        replaced = !w || near_point(point->xy(), *w);
        break;
      }
    if (!replaced) return false;
  }
  return resolve_assoc_point(after, reference).has_value();
}

}  // namespace

std::optional<Vec2> resolve_assoc_point(const doc::Drawing& drawing, const doc::DimAssoc& reference) {
  const doc::EntityKind* k = kind_by_handle(drawing, reference.handle);
  if (!k) return std::nullopt;
  const doc::Handle* other = crossing_partner(reference);
  return assoc_snap_point(*k, reference.snap, other ? kind_by_handle(drawing, *other) : nullptr);
}

doc::Dimension follow_dimension_assoc(const doc::Dimension& dimension, const doc::Dimension* old,
                                      const doc::Drawing& before, const doc::Drawing& after) {
  doc::Dimension r = dimension;
  const doc::Dimension& base = old ? *old : dimension;
  r.assoc.clear();
  for (const doc::DimAssoc& a : dimension.assoc)
    if (assoc_ref_still_holds(a, base, old, before, after)) r.assoc.push_back(a);

  std::vector<Vec2> moves;
  std::vector<std::string_view> driven;
  for (const doc::DimAssoc& a : r.assoc) {
    const std::optional<Vec2> p = resolve_assoc_point(after, a);
    if (!p) continue;
    moves.push_back(*p - named_point(dimension, a.point, true)->xy());
    driven.push_back(a.point);
    if (doc::Vec3* to = named_point(r, a.point, false)) to->x = p->x, to->y = p->y;
  }
  // All attached points moved by one translation: the whole dimension moves with them.
  bool one_move = !moves.empty() && geom::length(moves.front()) > 0;
  for (Vec2 m : moves) one_move = one_move && geom::length(m - moves.front()) <= (geom::length(moves.front()) + 1) * 1e-9;
  if (one_move) {
    const Vec2 d = moves.front();
    auto shift = [&](doc::Vec3& p, std::string_view name) {
      if (std::find(driven.begin(), driven.end(), name) == driven.end()) p.x += d.x, p.y += d.y;
    };
    const bool ordinate = std::holds_alternative<doc::DimKind::Ordinate>(r.kind.v);
    const bool linear = std::holds_alternative<doc::DimKind::Linear>(r.kind.v) ||
                        std::holds_alternative<doc::DimKind::Aligned>(r.kind.v);
    if (!ordinate) shift(r.defpt, "defpt");
    if (!linear) shift(r.p13, "p13"), shift(r.p14, "p14");
    shift(r.p15, "p15");
    shift(r.p16, "p16");
    r.text_mid.x += d.x, r.text_mid.y += d.y;
  }
  if (!doc::dimension_eq(r, dimension)) r.block.reset();  // its graphics are built again
  return r;
}

void update_associative_objects(Session& session, const DrawingPtr& before, std::optional<std::uint64_t> document_id) {
  DocumentSlot* doc = session.current_document();
  if (!before || !doc || !doc->drawing || doc->drawing == before) return;
  if (document_id && doc->id != *document_id) return;
  const Followers followers = find_followers(*doc->drawing);
  if (!followers.dimensions.empty()) update_associative_dimensions(doc->drawing, *before, followers.dimensions);
  if (HatchFollowPass pass = g_hatch_pass.load(); pass && !followers.hatches.empty()) pass(session, *before, followers.hatches);
}

}  // namespace quodra::engine
