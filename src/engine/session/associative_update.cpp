// The after-change update of associative dimensions, and the hook of the hatch pass.
#include "engine/session/associative_update.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/drawing_lookup.h"
#include "doc/entity/transform.h"
#include "doc/entity_edits.h"
#include "doc/record_equality.h"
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

// The turns, mirrorings, uniform scalings and moves that take every point of `was` to
// the same point of `now`: one when the points fix it, the turned and the mirrored one
// when they all lie on one line, none when no such map fits (a stretch took some points
// and left others).
std::vector<geom::Affine2> dimension_motions(const doc::Dimension& was, const doc::Dimension& now) {
  const Vec2 from[] = {was.defpt.xy(), was.text_mid.xy(), was.p13.xy(), was.p14.xy(), was.p15.xy(), was.p16.xy()};
  const Vec2 to[] = {now.defpt.xy(), now.text_mid.xy(), now.p13.xy(), now.p14.xy(), now.p15.xy(), now.p16.xy()};
  constexpr std::size_t n = std::size(from);
  // The two points farthest apart fix the map best.
  std::size_t i0 = 0, j0 = 0;
  double far = 0;
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j)
      if (const double l = geom::length(from[j] - from[i]); l > far) far = l, i0 = i, j0 = j;
  std::vector<geom::Affine2> candidates;
  if (!(far > 0) || !std::isfinite(far)) {
    candidates.push_back(geom::Affine2::translation(to[0].x - from[0].x, to[0].y - from[0].y));
  } else {
    const Vec2 u = from[j0] - from[i0], v = to[j0] - to[i0];
    const double uu = u.x * u.x + u.y * u.y;
    // v = s·u with s a complex factor, or v = s·conj(u) for the mirrored map.
    const double tr = (v.x * u.x + v.y * u.y) / uu, ti = (v.y * u.x - v.x * u.y) / uu;
    const double mr = (v.x * u.x - v.y * u.y) / uu, mi = (v.y * u.x + v.x * u.y) / uu;
    for (geom::Affine2 t : {geom::Affine2{tr, ti, -ti, tr, 0, 0}, geom::Affine2{mr, mi, mi, -mr, 0, 0}}) {
      const Vec2 o = to[i0] - t.apply(from[i0]);
      t.e = o.x, t.f = o.y;
      candidates.push_back(t);
    }
  }
  std::vector<geom::Affine2> out;
  for (const geom::Affine2& t : candidates) {
    if (!(std::abs(t.det()) > 0)) continue;
    bool fits = true;
    for (std::size_t k = 0; k < n && fits; ++k) {
      const double scale = std::max(std::abs(to[k].x), std::abs(to[k].y)) + 1;
      fits = geom::length(t.apply(from[k]) - to[k]) <= scale * 1e-9;
    }
    if (fits) out.push_back(t);
  }
  return out;
}

// Whether the command gave the reference's object (and the second object of a crossing)
// the map `t` it gave the dimension: then the point the reference names on the object
// is where `t` took it.
bool carried_along(const doc::DimAssoc& reference, const geom::Affine2& t, const doc::Drawing& before,
                   const doc::Drawing& after) {
  const doc::EntityKind* was = kind_by_handle(before, reference.handle);
  const doc::EntityKind* now = kind_by_handle(after, reference.handle);
  if (!was || !now) return false;
  doc::EntityKind moved = *was;
  doc::transform_entity(moved, t);
  std::optional<doc::EntityKind> other_moved;
  const doc::EntityKind* other_now = nullptr;
  if (const doc::Handle* other = crossing_partner(reference)) {
    const doc::EntityKind* other_was = kind_by_handle(before, *other);
    other_now = kind_by_handle(after, *other);
    if (!other_was || !other_now) return false;
    other_moved = *other_was;
    doc::transform_entity(*other_moved, t);
  }
  const std::optional<Vec2> expected = assoc_snap_point(moved, reference.snap, other_moved ? &*other_moved : nullptr);
  const std::optional<Vec2> found = assoc_snap_point(*now, reference.snap, other_now);
  return expected && found && near_point(*found, *expected);
}

// Whether the command turned, mirrored, scaled or moved the dimension by one map
// together with every object its references name.
bool moved_rigidly_with_its_objects(const doc::Dimension& dimension, const doc::Dimension& old,
                                    const std::vector<doc::DimAssoc>& references, const doc::Drawing& before,
                                    const doc::Drawing& after) {
  if (references.empty() || doc::dimension_eq(old, dimension)) return false;
  for (const geom::Affine2& t : dimension_motions(old, dimension))
    if (std::all_of(references.begin(), references.end(),
                    [&](const doc::DimAssoc& a) { return carried_along(a, t, before, after); }))
      return true;
  return false;
}

// A reference carried along by a turn or a mirroring still names the moved point by what
// it named before: an angle on a circle that did not turn, the start of an arc whose
// ends a mirroring swapped. The snap is aimed again at `at`, where the command put the
// point, so that it resolves there and a later change of the object alone keeps it.
void aim_snap_at(doc::DimAssoc& reference, Vec2 at, const doc::Drawing& after) {
  const doc::EntityKind* k = kind_by_handle(after, reference.handle);
  if (!k) return;
  if (std::optional<Vec2> p = assoc_snap_point(*k, reference.snap, nullptr); p && near_point(*p, at)) return;
  using S = doc::DimSnap;
  auto& snap = reference.snap.v;
  if (auto* o = std::get_if<S::OnCircle>(&snap)) {
    const doc::Circle* c = k->get_if<doc::Circle>();
    const doc::Arc* a = k->get_if<doc::Arc>();
    if (!c && !a) return;
    const Vec2 ctr = c ? c->center.xy() : a->center.xy();
    if (geom::length(at - ctr) > 0) o->angle = geom::normalize_angle(std::atan2(at.y - ctr.y, at.x - ctr.x));
    return;
  }
  const bool start = std::holds_alternative<S::Start>(snap), end = std::holds_alternative<S::End>(snap);
  if (!start && !end) return;
  const doc::DimSnap other = start ? doc::DimSnap{S::End{}} : doc::DimSnap{S::Start{}};
  if (std::optional<Vec2> p = assoc_snap_point(*k, other, nullptr); p && near_point(*p, at)) reference.snap = other;
}

// Whether a reference may be followed: it names a point, leads somewhere after the
// change, and before it lay on the point of the dimension as it was.
bool keep_dimension_association(const doc::Dimension& base, const doc::Drawing& before, const doc::Dimension* old,
                                const doc::Drawing& after, const doc::DimAssoc& reference) {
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
    if (keep_dimension_association(base, before, old, after, a)) r.assoc.push_back(a);

  // Transformed by the command as one piece with all its objects, the dimension is
  // already that drawing transformed; following the references by the letter would
  // pull points off it (a circle's stored angle does not turn, a mirrored arc swaps its
  // ends), so its points stay and the references are aimed at them instead.
  if (old && moved_rigidly_with_its_objects(dimension, *old, r.assoc, before, after)) {
    for (doc::DimAssoc& a : r.assoc) aim_snap_at(a, named_point(dimension, a.point, true)->xy(), after);
    if (!doc::dimension_eq(r, dimension)) r.block.reset();
    return r;
  }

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
