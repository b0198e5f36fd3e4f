// Associative dimension records kept through a trim.
#include "engine/dimensions/trim_associations.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <set>
#include <string>
#include <tuple>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/entity_edits.h"
#include "engine/detail/numbers.h"
#include "engine/session/constraint_upkeep.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

using geom::Vec2;

// Two points are one place within a millionth of the reference point's size.
bool same_place(Vec2 a, Vec2 b, Vec2 reference) {
  // The tolerance grows with the larger coordinate of `reference`: about 1e-6 near the origin,
  // about 0.001 at x = 1000. The added 1 keeps it above zero at the origin itself. The result
  // therefore depends on which point is passed as the reference.
  return geom::length(a - b) <= (std::max(std::abs(reference.x), std::abs(reference.y)) + 1) * 1e-6;
}


const doc::EntityKind* kind_of(const doc::Drawing& d, doc::Handle h) {
  const doc::SharedEntity* e = doc::entity_by_handle(d, h);
  // Null both when the lookup finds nothing and when it finds an empty entry. The pointer reaches
  // into the drawing's own entity, so it must not be held across an edit.
  return e && *e ? &(*e)->kind : nullptr;
}

template <class S>
bool is(const doc::DimSnap& s) {
  return std::holds_alternative<S>(s.v);
}

// The order in which a candidate point wins: the object's first point, then its other
// points, its centres after those and its midpoints last.
std::size_t preference(const AssocSnapPoint& p, std::size_t position) {
  // Lower wins. For an arc this gives start 0, end 1, centre 52 and mid 103. A circle's centre is
  // at position 0 and so ranks 0. Polyline vertices after the first share rank 1, which leaves the
  // first one found in front.
  if (position == 0) return 0;
  if (is<doc::DimSnap::Center>(p.snap)) return 50 + position;
  if (is<doc::DimSnap::Mid>(p.snap)) return 100 + position;
  return 1;
}

// Whether p lies on the chord a-b (its projection between the ends, with a little slack)
// at the place of that projection.
bool on_chord(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 d = b - a;
  const double dd = geom::dot(d, d);
  // A chord of no length has no direction to project onto. The negated comparison turns away NaN
  // as well.
  if (!(dd > 0)) return false;
  const double t = geom::projection_ratio(p - a, d);
  // The slack is a fraction of the chord's length, and NaN fails this test too.
  if (!(t >= -1e-9 && t <= 1.000000001)) return false;
  const Vec2 projection = a + d * t;
  return same_place(p, projection, projection);
}

// Compares grade first and piece second, so grade 0 in piece 3 beats grade 1 in piece 0. The
// comparison is strict: on a tie the match found earlier stays.
bool better_match(const RefMatch& c, const std::optional<RefMatch>& best) {
  return !best || std::tuple(c.grade, c.piece) < std::tuple(best->grade, best->piece);
}

// The constraint references to a part of the object, placed where the constraint model
// puts that part now; a reference whose part it does not list stays out.
void capture_constraint_refs(const doc::Drawing& d, doc::Handle object, TrimAssociations& out) {
  const ConstraintQueries q = constraint_queries();
  // Either query may be unset. Returning here leaves `constraints_involved` false, and the update
  // then skips constraints altogether.
  if (!q.ref_points || !q.violated) return;
  const bool named = std::ranges::any_of(d.constraints, [&](const doc::Constraint& c) {
    return std::ranges::any_of(c.refs, [&](const doc::GeomRef& r) { return r.handle == object; });
  });
  // Spares both queries when no constraint refers to the object. A reference to the whole object
  // counts as naming it, although it is not captured below.
  if (!named) return;
  const ConstraintRefPoints listed = q.ref_points(d, object);
  for (const doc::Constraint& c : d.constraints)
    for (std::size_t i = 0; i < c.refs.size(); ++i) {
      const doc::GeomRef& r = c.refs[i];
      // A reference to the whole object has no point or segment to find again, so it keeps its
      // handle. Its constraint can still be removed later if the trim newly breaks it.
      if (r.handle != object || std::holds_alternative<doc::Sub::Whole>(r.sub.v)) continue;
      if (const auto* seg = std::get_if<doc::Sub::Segment>(&r.sub.v)) {
        const auto it = std::ranges::find_if(listed.segments, [&](const auto& s) { return s.index == seg->index; });
        if (it != listed.segments.end()) out.constraints.push_back({r.sub, i, c.id, it->a, it->b});
        continue;
      }
      // A start, end, mid or centre is the first point of its kind; a vertex the one of its index.
      const auto it = std::ranges::find_if(listed.points, [&](const auto& p) { return p.sub == r.sub; });
      // A point fills both positions with the same value; only segments use the second.
      if (it != listed.points.end()) out.constraints.push_back({r.sub, i, c.id, it->at, it->at});
    }
  // Has to be taken before the trim. The update compares against this list to tell constraints the
  // trim broke from those that were already unsatisfied.
  out.violated_before = q.violated(d);
  out.constraints_involved = true;
}

// Re-attaches the captured constraint references to the results and removes the
// constraints that found no place or that the trim newly left unsatisfied.
void update_constraint_refs(const TrimAssociations& capture, Session& session, DocumentSlot& slot,
                            const std::vector<doc::Handle>& results) {
  const ConstraintQueries q = constraint_queries();
  if (!q.ref_points || !q.violated) return;
  // Kept in the order of `results`, because a piece's position decides ties between equally good
  // matches.
  std::vector<PieceParts> pieces;
  pieces.reserve(results.size());
  for (doc::Handle h : results) pieces.push_back({h, q.ref_points(*slot.drawing, h)});
  std::vector<std::pair<const TrimAssociations::ConstraintRef*, RefMatch>> attached;
  std::set<std::uint64_t> unattached;
  for (const TrimAssociations::ConstraintRef& ref : capture.constraints) {
    std::optional<RefMatch> best;
    if (std::holds_alternative<doc::Sub::Segment>(ref.sub.v)) {
      const ReferenceSegment segment{ref.at, ref.second};
      SegmentWalk walk{pieces};
      // Both calls share one walk: the first stops just after its hit and the second goes on from
      // there, so each segment is graded once per reference.
      if ((best = first_segment_match(segment, walk))) best = best_segment_match(segment, *best, walk);
    } else {
      best = best_point_match(ref.at, ref.sub, pieces);
    }
    // Recorded by constraint, not by reference: one lost reference removes the whole constraint,
    // even when its other references found a place.
    if (best) attached.emplace_back(&ref, *best);
    else unattached.insert(ref.constraint);
  }

  // The matches were all found before this first change to the drawing. `attached` points into the
  // capture, which stays unchanged, so its entries remain valid during the edit.
  doc::Drawing& d = doc::drawing_make_mut(slot.drawing);
  for (const auto& [ref, best] : attached) {
    // The capture dates from before the trim, so the constraint is looked up again by id and the
    // index checked; an entry that no longer fits is skipped.
    const auto c = std::ranges::find_if(d.constraints, [&](const doc::Constraint& k) { return k.id == ref->constraint; });
    if (c == d.constraints.end() || ref->index >= c->refs.size()) continue;
    c->refs[ref->index] = doc::GeomRef{best.handle, best.sub};
  }
  std::size_t removed = std::erase_if(d.constraints, [&](const doc::Constraint& c) { return unattached.contains(c.id); });

  // Evaluated only after the references are re-pointed and the unattached constraints are gone, so
  // each remaining constraint is judged on its new references.
  const std::vector<std::uint32_t> now = q.violated(d);
  const auto refers_to_result = [&](const doc::Constraint& c) {
    return std::ranges::any_of(c.refs, [&](const doc::GeomRef& r) { return std::ranges::find(results, r.handle) != results.end(); });
  };
  removed += std::erase_if(d.constraints, [&](const doc::Constraint& c) {
    const std::uint32_t id = c.id;
    // Both searches need ascending ids. A constraint with id 7 goes if it is unsatisfied now, was
    // not before and touches a result object. If 7 was already in the earlier list it stays, as
    // does a newly broken constraint between other objects only.
    return std::ranges::binary_search(now, id) && !std::ranges::binary_search(capture.violated_before, id) &&
           refers_to_result(c);
  });
  if (removed > 0) session_echo(session, std::to_string(removed) + " constraint(s) removed.");
}

template <class F>
void for_each_space_entity(const doc::Drawing& d, F&& f) {
  d.model.for_each(f);
  for (const doc::DrawingLayout& l : d.layouts) l.entities.for_each(f);
}

}  // namespace

std::optional<RefMatch> segment_match_grade(const ReferenceSegment& ref, const CandidateSegment& c) {
  const Vec2 p = ref.start, q = ref.end;
  std::optional<int> grade;
  // Take a reference from (0,0) to (10,0). The same segment gets grade 0, and a trimmed (4,0) to
  // (10,0) gets grade 1. Reversed, (10,0) to (4,0) lies on the chord too, but its dot product is
  // -60, so it does not match.
  if (same_place(c.a, p, c.a) && same_place(c.b, q, c.b)) grade = 0;
  else if (on_chord(c.a, p, q) && on_chord(c.b, p, q) && geom::dot(c.b - c.a, q - p) > 0) grade = 1;
  if (!grade) return std::nullopt;
  return RefMatch{*grade, c.piece, c.sub, c.handle};
}

namespace {

// The next candidate of the walk, which then stands after it.
std::optional<CandidateSegment> next_candidate(SegmentWalk& w) {
  // Pieces without segments are passed over. The segment position advances before the return, so
  // the next call resumes behind the candidate just given; once the pieces run out, further calls
  // keep returning none.
  while (w.piece < w.pieces.size()) {
    const PieceParts& piece = w.pieces[w.piece];
    if (w.segment < piece.parts.segments.size()) {
      const ConstraintRefPoints::Segment& s = piece.parts.segments[w.segment++];
      return CandidateSegment{{doc::Sub::Segment{s.index}}, piece.handle, w.piece, s.a, s.b};
    }
    ++w.piece;
    w.segment = 0;
  }
  return std::nullopt;
}

}  // namespace

std::optional<RefMatch> first_segment_match(const ReferenceSegment& ref, SegmentWalk& walk) {
  while (std::optional<CandidateSegment> c = next_candidate(walk))
    if (std::optional<RefMatch> m = segment_match_grade(ref, *c)) return m;
  return std::nullopt;
}

RefMatch best_segment_match(const ReferenceSegment& ref, RefMatch best, SegmentWalk& walk) {
  while (std::optional<CandidateSegment> c = next_candidate(walk))
    if (std::optional<RefMatch> m = segment_match_grade(ref, *c); m && better_match(*m, best)) best = *m;
  return best;
}

std::optional<RefMatch> best_point_match(Vec2 at, const doc::Sub& sub, const std::vector<PieceParts>& pieces) {
  std::optional<RefMatch> best;
  for (std::size_t o = 0; o < pieces.size(); ++o)
    for (const ConstraintRefPoints::Point& pt : pieces[o].parts.points)
      if (same_place(pt.at, at, at)) {
        // Compares which kind of part it is, not its value: a vertex at another index still gets
        // grade 0, since a trim can renumber vertices.
        const RefMatch c{pt.sub.v.index() == sub.v.index() ? 0 : 1, o, pt.sub, pieces[o].handle};
        if (better_match(c, best)) best = c;
      }
  return best;
}

std::vector<AssocSnapPoint> entity_assoc_snap_points(const doc::EntityKind& k) {
  using S = doc::DimSnap;
  // Placed where a reference with that snap resolves, so a new reference never lands
  // off the point it was found at.
  auto at = [&](std::initializer_list<S> snaps) {
    std::vector<AssocSnapPoint> out;
    // A snap that does not resolve is left out and the later ones move up, so a point's position
    // in the list, which `preference` ranks by, is not tied to its snap.
    for (const S& s : snaps)
      if (std::optional<Vec2> p = assoc_snap_point(k, s)) out.push_back({s, *p});
    return out;
  };
  if (k.get_if<doc::Line>()) return at({S{S::Start{}}, S{S::End{}}, S{S::Mid{}}});
  if (k.get_if<doc::Point>()) return at({S{S::Start{}}});
  if (k.get_if<doc::Circle>()) return at({S{S::Center{}}});
  if (k.get_if<doc::Arc>()) return at({S{S::Start{}}, S{S::End{}}, S{S::Center{}}, S{S::Mid{}}});
  std::vector<AssocSnapPoint> out;
  if (const auto* pl = k.get_if<doc::LwPolyline>()) {
    // Vertices past the first 10000 are not offered as candidates for re-attachment.
    const std::size_t n = std::min<std::size_t>(pl->vertices.size(), 10000);
    for (std::size_t i = 0; i < n; ++i) out.push_back({{S::Vertex{i}}, pl->vertices[i].p});
  }
  return out;
}

TrimAssociations capture_trim_associations(const doc::Drawing& d, doc::Handle object) {
  TrimAssociations out;
  for_each_space_entity(d, [&](const doc::Entity& e) {
    const auto* dim = e.kind.get_if<doc::Dimension>();
    if (!dim) return;
    // A dimension's records are captured one after another; `update_trim_associations` relies on
    // this grouping to handle each dimension once.
    for (std::size_t i = 0; i < dim->assoc.size(); ++i) {
      const doc::DimAssoc& a = dim->assoc[i];
      // Intersection records, and those that do not resolve, are not captured and so stay exactly
      // as they are.
      if (a.handle != object || is<doc::DimSnap::Intersection>(a.snap)) continue;
      if (std::optional<Vec2> at = resolve_assoc_point(d, a)) out.dimensions.push_back({e.handle, i, *at});
    }
  });
  capture_constraint_refs(d, object, out);
  return out;
}

std::expected<void, CommandError> update_trim_associations(const TrimAssociations& capture, Session& session,
                                                           const doc::EntityKind& before,
                                                           const std::vector<doc::Handle>& results) {
  if (results.empty()) return {};
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  const auto* was_polyline = before.get_if<doc::LwPolyline>();
  const bool open = before.get_if<doc::Line>() || before.get_if<doc::Arc>() || (was_polyline && !was_polyline->closed);

  std::optional<doc::Handle> previous;
  for (const TrimAssociations::DimensionRef& first : capture.dimensions) {
    // Records of one dimension are adjacent, so comparing with the last handle is enough to skip
    // repeats.
    if (previous == first.dimension) continue;
    previous = first.dimension;
    const doc::EntityKind* k = kind_of(*slot->drawing, first.dimension);
    const doc::Dimension* dim = k ? k->get_if<doc::Dimension>() : nullptr;
    if (!dim) continue;
    // Works on a copy and marks dropped records instead of erasing them, so the captured indexes
    // stay right until the end.
    std::vector<doc::DimAssoc> assoc = dim->assoc;
    std::vector<bool> kept(assoc.size(), true);
    for (const TrimAssociations::DimensionRef& ref : capture.dimensions) {
      if (ref.dimension != first.dimension || ref.index >= assoc.size()) continue;
      doc::DimAssoc& record = assoc[ref.index];
      // Suppose a line from (0,0) to (10,0) is cut to (0,0)-(4,0), with a new piece (6,0)-(10,0).
      // The start record still resolves to (0,0) and is kept. The end record now resolves to
      // (4,0), so the search below moves it to the end of the new piece.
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
          // False sorts before true, so the same snap kind outweighs the rest: an end at rank 1
          // beats another object's start at rank 0 when the record was an end.
          const auto rank = [](const Best& b) { return std::tuple(!b.same_kind, b.preference, b.object); };
          if (!best || rank(c) < rank(*best)) best = c;
        }
      }
      if (best) {
        record.handle = best->handle;
        record.snap = best->snap;
      } else if (!(open && (is<doc::DimSnap::Start>(record.snap) || is<doc::DimSnap::End>(record.snap)))) {
        // Reached without a candidate by any other snap, and by any record of an object that was
        // not open. A start or end of an open one keeps its handle and snap instead.
        kept[ref.index] = false;
      }
    }
    std::vector<doc::DimAssoc> result;
    for (std::size_t i = 0; i < assoc.size(); ++i)
      if (kept[i]) result.push_back(std::move(assoc[i]));
    // An unchanged list is not written back. After a write, pointers into the drawing may be
    // stale, which is why each round looks its dimension up afresh.
    if (result == dim->assoc) continue;
    (void)doc::set_dimension_assoc(doc::drawing_make_mut(slot->drawing), first.dimension, std::move(result));
  }
  if (capture.constraints_involved) update_constraint_refs(capture, session, *slot, results);
  return {};
}

std::expected<std::vector<doc::Handle>, CommandError> trim_keeping_associations(
    Session& session, doc::Handle object,
    const std::function<std::expected<std::vector<doc::Handle>, CommandError>()>& trim) {
  const DocumentSlot* slot = session.current_document();
  const doc::EntityKind* k = slot && slot->drawing ? kind_of(*slot->drawing, object) : nullptr;
  // Without a drawing or the object there is nothing to capture; the trim still runs and gives its
  // own answer.
  if (!k) return trim();
  // Copied because the trim may change or replace the entity `k` points to; the update needs the
  // old geometry to know whether the curve was open.
  const doc::EntityKind before = *k;
  const TrimAssociations capture = capture_trim_associations(*slot->drawing, object);
  auto results = trim();
  // A failed trim is handed back before any association is touched.
  if (!results || (capture.dimensions.empty() && !capture.constraints_involved)) return results;
  if (auto r = update_trim_associations(capture, session, before, *results); !r) return std::unexpected(r.error());
  return results;
}

}  // namespace quodra::engine
