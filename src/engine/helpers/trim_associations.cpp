// Associative dimension records kept through a trim.
#include "engine/helpers/trim_associations.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/entity_edits.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

using geom::Vec2;

// Drops z, so all matching of association points here happens in plan.
Vec2 xy(const geom::Vec3& p) { return {p.x, p.y}; }

Vec2 on_circle(const geom::Vec3& c, double r, double angle) {
  return {c.x + r * std::cos(angle), c.y + r * std::sin(angle)};
}

// Adds half the sweep to the start instead of averaging the two angles, which would fail on an arc
// crossing zero: from 350 to 10 degrees, a 20 degree sweep puts the middle at 360, an average at
// 180.
double arc_mid_angle(const doc::Arc& a) {
  const double s = geom::normalize_angle(a.start);
  return s + geom::arc_sweep(s, geom::normalize_angle(a.end)) / 2;
}

// Two points are one place within a millionth of the reference point's size.
bool same_place(Vec2 a, Vec2 b, Vec2 reference) {
  // The + 1 keeps the tolerance from shrinking to nothing near the origin: it is 1e-6 at (0, 0)
  // and 0.001 at (999, 0).
  return geom::length(a - b) <= (std::max(std::abs(reference.x), std::abs(reference.y)) + 1) * 1e-6;
}


// Null when the handle finds no entity. The pointer leads into the drawing's own entity, so copy
// the kind if it must outlive an edit.
const doc::EntityKind* kind_of(const doc::Drawing& d, doc::Handle h) {
  const doc::SharedEntity* e = doc::entity_by_handle(d, h);
  return e && *e ? &(*e)->kind : nullptr;
}

template <class S>
bool is(const doc::DimSnap& s) {
  return std::holds_alternative<S>(s.v);
}

// The order in which a candidate point wins: the object's first point, then its other
// points, its centres after those and its midpoints last.
std::size_t preference(const AssocSnapPoint& p, std::size_t position) {
  // Position 0 is tested before the snap kinds, so a circle's only point, its centre, ranks 0. An
  // arc's start, end, centre and mid rank 0, 1, 52 and 103; polyline vertices after the first tie
  // at 1.
  if (position == 0) return 0;
  if (is<doc::DimSnap::Center>(p.snap)) return 50 + position;
  if (is<doc::DimSnap::Mid>(p.snap)) return 100 + position;
  return 1;
}

template <class F>
void for_each_space_entity(const doc::Drawing& d, F&& f) {
  // f is passed as an lvalue because it is used again for every layout; forwarding it could hand
  // on a moved-from callable.
  d.model.for_each(f);
  for (const doc::DrawingLayout& l : d.layouts) l.entities.for_each(f);
}

}  // namespace

// The order of the points matters: preference() favours position 0, and equal ranks go to the
// point listed earlier.
std::vector<AssocSnapPoint> entity_assoc_snap_points(const doc::EntityKind& k) {
  using S = doc::DimSnap;
  if (const auto* l = k.get_if<doc::Line>())
    return {{{S::Start{}}, xy(l->a)}, {{S::End{}}, xy(l->b)}, {{S::Mid{}}, (xy(l->a) + xy(l->b)) * 0.5}};
  if (const auto* p = k.get_if<doc::Point>()) return {{{S::Start{}}, xy(p->p)}};
  if (const auto* c = k.get_if<doc::Circle>()) return {{{S::Center{}}, xy(c->center)}};
  if (const auto* a = k.get_if<doc::Arc>())
    return {{{S::Start{}}, on_circle(a->center, a->radius, a->start)},
            {{S::End{}}, on_circle(a->center, a->radius, a->end)},
            {{S::Center{}}, xy(a->center)},
            {{S::Mid{}}, on_circle(a->center, a->radius, arc_mid_angle(*a))}};
  std::vector<AssocSnapPoint> out;
  if (const auto* pl = k.get_if<doc::LwPolyline>()) {
    // A vertex past the cap is never offered as a new place for a record.
    const std::size_t n = std::min<std::size_t>(pl->vertices.size(), 10000);
    for (std::size_t i = 0; i < n; ++i) out.push_back({{S::Vertex{i}}, pl->vertices[i].p});
  }
  return out;
}

// Has to run while the object is uncut, since the old places can't be resolved from its geometry
// afterwards.
TrimAssociations capture_trim_associations(const doc::Drawing& d, doc::Handle object) {
  TrimAssociations out;
  for_each_space_entity(d, [&](const doc::Entity& e) {
    const auto* dim = e.kind.get_if<doc::Dimension>();
    if (!dim) return;
    for (std::size_t i = 0; i < dim->assoc.size(); ++i) {
      const doc::DimAssoc& a = dim->assoc[i];
      if (a.handle != object || is<doc::DimSnap::Intersection>(a.snap)) continue;
      // The records of one dimension are pushed during a single visit and so stand next to each
      // other, which update_trim_associations relies on.
      if (std::optional<Vec2> at = resolve_assoc_point(d, a)) out.dimensions.push_back({e.handle, i, *at});
    }
  });
  return out;
}

std::expected<void, CommandError> update_trim_associations(const TrimAssociations& capture, Session& session,
                                                           const doc::EntityKind& before,
                                                           const std::vector<doc::Handle>& results) {
  if (results.empty()) return {};
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  const auto* was_polyline = before.get_if<doc::LwPolyline>();
  // Judged from the geometry before the trim, as the cut may have changed the object's kind: a
  // circle can become an arc.
  const bool open = before.get_if<doc::Line>() || before.get_if<doc::Arc>() || (was_polyline && !was_polyline->closed);

  std::optional<doc::Handle> previous;
  for (const TrimAssociations::DimensionRef& first : capture.dimensions) {
    // Comparing with the last handle alone is enough to handle each dimension once, because its
    // references are adjacent.
    if (previous == first.dimension) continue;
    previous = first.dimension;
    const doc::EntityKind* k = kind_of(*slot->drawing, first.dimension);
    const doc::Dimension* dim = k ? k->get_if<doc::Dimension>() : nullptr;
    if (!dim) continue;
    std::vector<doc::DimAssoc> assoc = dim->assoc;
    // Dropped records are only flagged here; erasing them at once would shift the positions that
    // later references hold.
    std::vector<bool> kept(assoc.size(), true);
    for (const TrimAssociations::DimensionRef& ref : capture.dimensions) {
      if (ref.dimension != first.dimension || ref.index >= assoc.size()) continue;
      doc::DimAssoc& record = assoc[ref.index];
      // A record whose point survived stays untouched. With a line from (0, 0) to (10, 0) cut back
      // to (6, 0), the start still resolves to its old place, while the end now gives (6, 0) and
      // goes on to the search.
      if (std::optional<Vec2> now = resolve_assoc_point(*slot->drawing, record); now && same_place(*now, ref.at, *now))
        continue;
      struct Best { doc::Handle handle; doc::DimSnap snap; bool same_kind; std::size_t preference, object; };
      std::optional<Best> best;
      for (std::size_t o = 0; o < results.size(); ++o) {
        const doc::EntityKind* piece = kind_of(*slot->drawing, results[o]);
        if (!piece) continue;
        const std::vector<AssocSnapPoint> points = entity_assoc_snap_points(*piece);
        for (std::size_t i = 0; i < points.size(); ++i) {
          if (!same_place(points[i].at, ref.at, ref.at)) continue;
          const Best c{results[o], points[i].snap, points[i].snap.v.index() == record.snap.v.index(),
                       preference(points[i], i), o};
          // False sorts before true, so a matching snap kind outweighs everything else: for an End
          // record, an End on the second piece ranks (false, 1, 1) and beats a Start on the first
          // at (true, 0, 0).
          const auto rank = [](const Best& b) { return std::tuple(!b.same_kind, b.preference, b.object); };
          if (!best || rank(c) < rank(*best)) best = c;
        }
      }
      if (best) {
        record.handle = best->handle;
        record.snap = best->snap;
      } else if (!(open && (is<doc::DimSnap::Start>(record.snap) || is<doc::DimSnap::End>(record.snap)))) {
        kept[ref.index] = false;
      }
    }
    std::vector<doc::DimAssoc> result;
    for (std::size_t i = 0; i < assoc.size(); ++i)
      if (kept[i]) result.push_back(std::move(assoc[i]));
    // Compared before asking for a mutable drawing, so a dimension whose records came through
    // unchanged causes no edit.
    if (result == dim->assoc) continue;
    (void)doc::set_dimension_assoc(doc::drawing_make_mut(slot->drawing), first.dimension, std::move(result));
  }
  return {};
}

std::expected<std::vector<doc::Handle>, CommandError> trim_keeping_associations(
    Session& session, doc::Handle object,
    const std::function<std::expected<std::vector<doc::Handle>, CommandError>()>& trim) {
  const DocumentSlot* slot = session.current_document();
  const doc::EntityKind* k = slot && slot->drawing ? kind_of(*slot->drawing, object) : nullptr;
  if (!k) return trim();
  // A copy, because the trim may alter or remove the entity that k points to.
  const doc::EntityKind before = *k;
  const TrimAssociations capture = capture_trim_associations(*slot->drawing, object);
  auto results = trim();
  if (!results || capture.dimensions.empty()) return results;
  if (auto r = update_trim_associations(capture, session, before, *results); !r) return std::unexpected(r.error());
  return results;
}

}  // namespace quodra::engine
