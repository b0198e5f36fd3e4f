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
#include "engine/session/associative_index.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

using geom::Vec2;

std::atomic<HatchFollowPass> g_hatch_pass{nullptr};

Vec2 on_circle(Vec2 c, double r, double a) { return {c.x + r * std::cos(a), c.y + r * std::sin(a)}; }

std::optional<Vec2> line_crossing(const doc::Line& l, const doc::Line& m) {
  const Vec2 p = l.a.xy(), r = l.b.xy() - p, q = m.a.xy(), s = m.b.xy() - q;
  const double den = r.x * s.y - r.y * s.x;
  if (!(std::abs(den) > 1e-12 * geom::length(r) * geom::length(s))) return std::nullopt;
  const double t = ((q.x - p.x) * s.y - (q.y - p.y) * s.x) / den;
  return p + r * t;
}

// The dimension point a reference drives; "text" is the text position.
doc::Vec3* named_point(doc::Dimension& d, std::string_view name, bool with_text) {
  if (name == "defpt") return &d.defpt;
  if (name == "p13") return &d.p13;
  if (name == "p14") return &d.p14;
  if (name == "p15") return &d.p15;
  if (name == "p16") return &d.p16;
  if (with_text && name == "text") return &d.text_mid;
  return nullptr;
}

bool reference_changed(const doc::Drawing& before, const doc::Drawing& after, const doc::DimAssoc& a) {
  if (hatch_source_changed(before, after, a.handle)) return true;
  const auto* x = std::get_if<doc::DimSnap::Intersection>(&a.snap.v);
  return x && hatch_source_changed(before, after, x->other);
}

// Within (max(|x|, |y|) + 1) × 1e-6 of the dimension's point.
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

void update_associative_dimensions(DrawingPtr& drawing, const doc::Drawing& before,
                                   const std::vector<doc::Handle>& dimensions) {
  std::vector<std::pair<doc::Handle, doc::Dimension>> updates;
  for (doc::Handle h : dimensions) {
    const doc::SharedEntity* e = doc::entity_by_handle(*drawing, h);
    const auto* dim = e && *e ? (*e)->kind.get_if<doc::Dimension>() : nullptr;
    if (!dim) continue;
    // A dimension the command changed itself (moved, turned or mirrored with its
    // objects, or edited) is left as the command made it.
    const doc::SharedEntity* old = doc::entity_by_handle(before, h);
    if (!old || *old != *e) continue;
    bool changed = false;
    for (const doc::DimAssoc& a : dim->assoc) changed = changed || reference_changed(before, *drawing, a);
    if (!changed) continue;
    doc::Dimension followed = follow_dimension_assoc(*dim, before, *drawing);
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

std::optional<Vec2> resolve_assoc_point(const doc::Drawing& drawing, const doc::DimAssoc& reference) {
  const doc::SharedEntity* found = doc::entity_by_handle(drawing, reference.handle);
  if (!found || !*found) return std::nullopt;
  const doc::EntityKind& k = (*found)->kind;
  const auto& snap = reference.snap.v;
  using S = doc::DimSnap;
  if (const auto* l = k.get_if<doc::Line>()) {
    if (std::holds_alternative<S::Start>(snap)) return l->a.xy();
    if (std::holds_alternative<S::End>(snap)) return l->b.xy();
    if (std::holds_alternative<S::Mid>(snap)) return geom::point_midpoint(l->a.xy(), l->b.xy());
    if (const auto* x = std::get_if<S::Intersection>(&snap)) {
      const doc::SharedEntity* other = doc::entity_by_handle(drawing, x->other);
      const doc::Line* m = other && *other ? (*other)->kind.get_if<doc::Line>() : nullptr;
      return m ? line_crossing(*l, *m) : std::nullopt;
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
    const Vec2 ctr = a->center.xy();
    const double r = std::abs(a->radius), s = geom::normalize_angle(a->start), e = geom::normalize_angle(a->end);
    if (std::holds_alternative<S::Start>(snap)) return on_circle(ctr, r, s);
    if (std::holds_alternative<S::End>(snap)) return on_circle(ctr, r, e);
    if (std::holds_alternative<S::Mid>(snap)) {
      const double sweep = geom::normalize_angle(e - s);
      return on_circle(ctr, r, sweep <= 1e-14 ? s + geom::kPi : s + sweep / 2);
    }
    if (std::holds_alternative<S::Center>(snap)) return ctr;
    if (const auto* o = std::get_if<S::OnCircle>(&snap)) return on_circle(ctr, r, o->angle);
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

doc::Dimension follow_dimension_assoc(const doc::Dimension& dimension, const doc::Drawing& before,
                                      const doc::Drawing& after) {
  doc::Dimension r = dimension;
  doc::Dimension base = dimension;
  r.assoc.clear();
  std::vector<Vec2> moves;
  std::vector<std::string_view> driven;
  for (const doc::DimAssoc& a : dimension.assoc) {
    doc::Vec3* from = named_point(base, a.point, true);
    std::optional<Vec2> p = from ? resolve_assoc_point(after, a) : std::nullopt;
    if (!p) continue;  // an unknown point, or an object that is gone: the reference ends
    // A reference that did not hold before the change is stale: following it would
    // throw the point onto an object it was never on.
    if (std::optional<Vec2> was = resolve_assoc_point(before, a); was && !near_point(*was, from->xy())) continue;
    r.assoc.push_back(a);
    moves.push_back(*p - from->xy());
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
