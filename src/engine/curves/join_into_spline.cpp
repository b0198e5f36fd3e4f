// The spline join: pieces of every curve kind chained end to end and joined.
#include "engine/curves/join_into_spline.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/args/arg_helpers.h"
#include "engine/curves/elliptical_arc_union.h"
#include "engine/entities/current_space_edits.h"
#include "engine/modify/modify_helpers.h"
#include "engine/session/session.h"
#include "geom/bulge.h"
#include "geom/spline_edit.h"
#include "geom/spline_eval.h"
#include "geom/spline_join.h"

namespace quodra::engine {

namespace {

using geom::Vec2;

CommandError join_error(std::string_view m) { return CommandError::message(std::string(m)); }

// a and b are the curve's two axis vectors: a points to parameter 0 and b to a quarter turn. A
// circle of radius 5 passes {5, 0} and {0, 5}.
std::optional<geom::Spline> arc_spline(Vec2 c, Vec2 a, Vec2 b, double start, double end) {
  return geom::spline_from_elliptical_arc(c, a, b, start, geom::arc_sweep(start, end));
}

std::optional<geom::Spline> segment_spline(const geom::Segment& s) {
  if (const auto* l = std::get_if<geom::LineGeom>(&s)) return geom::spline_line(l->start, l->end, 1);
  const geom::ArcSegment& a = std::get<geom::ArcSegment>(s);
  std::optional<geom::Spline> sp = arc_spline(a.arc.center, {a.arc.radius, 0}, {0, a.arc.radius}, a.arc.start_angle,
                                              a.arc.end_angle);
  // The spline was built from start_angle to end_angle, which is counterclockwise; a clockwise
  // segment is turned round so that the piece runs the way the polyline does.
  if (sp && !a.ccw) return geom::spline_reverse(*sp);
  return sp;
}

std::pair<Vec2, Vec2> end_points(const geom::Spline& s) {
  const auto [lo, hi] = geom::spline_domain(s);
  return {geom::spline_point_at(s, lo), geom::spline_point_at(s, hi)};
}

// An absolute tolerance in drawing units, whatever the size of the objects. It decides both which
// pieces chain and whether the result closes.
bool touch(Vec2 a, Vec2 b) { return geom::length(a - b) <= 1e-6; }

// When b is a's curve: the offset that maps b's parameters onto a's. A circle's
// parameters turn with its major axis; otherwise the axes agree or are opposite.
std::optional<double> same_ellipse(const doc::Ellipse& a, const doc::Ellipse& b) {
  const Vec2 ma = a.major.xy(), mb = b.major.xy();
  // The length tolerance grows with the major axis but does not fall below 1e-6: a major axis 500
  // long lets centers differ by 5e-4.
  const double e = std::max(geom::length(ma), 1.0) * 1e-6;
  // An infinite tolerance would let the comparisons below accept unrelated curves, so a major axis
  // that overflows or is NaN matches nothing.
  if (!std::isfinite(e)) return std::nullopt;
  // The tests are written as negated "within" checks so that a NaN in either ellipse counts as a
  // mismatch.
  if (!(geom::length(a.center.xy() - b.center.xy()) <= e) || !(std::fabs(a.ratio - b.ratio) <= 1e-9) ||
      !(std::fabs(geom::length(ma) - geom::length(mb)) <= e))
    return std::nullopt;
  // With ratio 1 the major axis may point anywhere on the same circle, so its angle is the offset.
  // If a's axis points along 0 and b's along π/2, the result is π/2: b's parameter 0 is a's
  // parameter π/2.
  if (std::fabs(a.ratio - 1) <= 1e-9)
    return geom::normalize_angle(std::atan2(mb.y, mb.x)) - geom::normalize_angle(std::atan2(ma.y, ma.x));
  if (geom::length(ma - mb) <= e) return 0.0;
  // The minor axis is the major one turned a quarter, so opposite major axes flip both, and half a
  // turn maps every parameter.
  if (geom::length(ma + mb) <= e) return geom::kPi;
  return std::nullopt;
}

// Arcs of one ellipse join into one elliptical arc: the parameter ranges of all of them
// as (start, sweep) in the first one's measure; none when one lies on another curve.
std::optional<doc::Ellipse> joined_elliptical_arc(const std::vector<std::pair<doc::Handle, doc::EntityKind>>& found) {
  if (found.size() < 2) return std::nullopt;
  const doc::Ellipse* first = found.front().second.get_if<doc::Ellipse>();
  if (!first) return std::nullopt;
  std::vector<std::pair<double, double>> arcs;
  for (const auto& [h, g] : found) {
    const doc::Ellipse* el = g.get_if<doc::Ellipse>();
    const std::optional<double> offset = el ? same_ellipse(*first, *el) : std::nullopt;
    if (!offset) return std::nullopt;
    double sweep = geom::normalize_angle(el->end - el->start);
    // Equal start and end angles, or 0 to 2π, normalize to a sweep of 0; here that stands for the
    // whole ellipse, not for an empty arc.
    if (sweep <= 1e-14) sweep = geom::kTau;
    arcs.emplace_back(el->start + *offset, sweep);
  }
  doc::Ellipse joined = merge_elliptical_arcs(*first, arcs);
  // same_ellipse compared x and y alone, so arcs at different heights can match; the result is
  // laid flat at z 0.
  joined.center.z = 0;
  joined.major.z = 0;
  return joined;
}

}  // namespace

std::vector<geom::Spline> entity_spline_pieces(const doc::EntityKind& g) {
  std::vector<geom::Spline> out;
  // A conversion that yields no spline is dropped without an error, so an object may give fewer
  // pieces than it has segments.
  auto push = [&](std::optional<geom::Spline> s) {
    if (s) out.push_back(std::move(*s));
  };
  if (const auto* l = g.get_if<doc::Line>()) {
    if (geom::length(l->b.xy() - l->a.xy()) > 1e-12) push(geom::spline_line(l->a.xy(), l->b.xy(), 1));
  } else if (const auto* a = g.get_if<doc::Arc>()) {
    const double r = std::abs(a->radius);
    push(arc_spline(a->center.xy(), {r, 0}, {0, r}, geom::normalize_angle(a->start), geom::normalize_angle(a->end)));
  } else if (const auto* e = g.get_if<doc::Ellipse>()) {
    const double sweep = geom::normalize_angle(e->end - e->start);
    // A whole ellipse shows up as a sweep near 0 or near 2π. Either way it has no free ends to
    // chain, so it gives no piece.
    if (sweep > 1e-14 && std::abs(geom::kTau - sweep) >= 1e-9) {
      const Vec2 m = e->major.xy();
      // The minor axis is the major turned a quarter and scaled by the ratio: major (4, 0) with
      // ratio 0.5 gives (0, 2).
      push(geom::spline_from_elliptical_arc(e->center.xy(), m, Vec2{-m.y, m.x} * e->ratio, e->start, sweep));
    }
  } else if (const auto* pl = g.get_if<doc::LwPolyline>()) {
    // An open polyline gives one piece per converted segment, all with the same owner, which is
    // why the join later checks that none of them is left over.
    if (!pl->closed)
      for (const geom::Segment& s : geom::polyline_segments({pl->vertices, false})) push(segment_spline(s));
  } else if (const auto* s = g.get_if<doc::Spline>()) {
    if (!s->closed) push(geom::spline_clamp_ends(*s));
  }
  return out;
}

SplineJoin join_splines_and_ellipses(Session& session, const std::vector<doc::Handle>& listed) {
  std::vector<doc::Handle> handles;
  // A handle listed twice would put its pieces into the pool twice. The first occurrence keeps its
  // place, since order decides which object receives the result: 5, 7, 5 becomes 5, 7.
  for (doc::Handle h : listed)
    if (std::find(handles.begin(), handles.end(), h) == handles.end()) handles.push_back(h);
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return CommandError::no_active_document();
  std::vector<std::pair<doc::Handle, doc::EntityKind>> found;
  bool applies = false;
  for (doc::Handle h : handles)
    if (const doc::SharedEntity* e = doc::entity_by_handle(*slot->drawing, h); e && *e) {
      found.emplace_back(h, (*e)->kind);
      applies = applies || (*e)->kind.is<doc::Spline>() || (*e)->kind.is<doc::Ellipse>();
    }
  // This comes before the lock check, so a selection without a spline or ellipse is skipped even
  // when one of its objects is locked.
  if (!applies) return SplineJoinSkipped{};
  for (const auto& [h, g] : found)
    if (entity_is_locked(session, h)) return join_error("An object is on a locked layer.");
  // Tried before chaining, because arcs of one ellipse can stay an exact ellipse. A mixed
  // selection, or a single object, falls through to the spline chain.
  if (std::optional<doc::Ellipse> arc = joined_elliptical_arc(found)) {
    const doc::Handle first = found.front().first;
    // The first object is rewritten before the others are removed, so a failed write leaves them
    // all in the drawing.
    if (auto r = active_doc_set_entity_geometry(session, first, doc::EntityKind{std::move(*arc)}); !r) return r.error();
    doc::Drawing& d = doc::drawing_make_mut(session.current_document()->drawing);
    for (std::size_t i = 1; i < found.size(); ++i) doc::remove_entity_by_handle(d, found[i].first);
    set_selection(session, {});
    return first;
  }
  struct Piece {
    doc::Handle owner;
    geom::Spline spline;
  };
  std::vector<Piece> pool;
  for (const auto& [h, g] : found)
    for (geom::Spline& s : entity_spline_pieces(g)) pool.push_back({h, std::move(s)});
  if (pool.empty()) return join_error("Select at least two objects to join.");
  // A deque, because pieces are attached at both ends. The first piece is never turned, so it sets
  // the direction of the joined spline.
  std::deque<geom::Spline> chain{pool.front().spline};
  const doc::Handle seed = pool.front().owner;
  std::vector<doc::Handle> used{seed};
  auto [start, end] = end_points(pool.front().spline);
  pool.erase(pool.begin());
  // Attaching a piece moves one end of the chain, so the scan restarts from the first remaining
  // piece. It stops after a pass that attaches none.
  for (bool grew = true; grew;) {
    grew = false;
    for (std::size_t i = 0; i < pool.size(); ++i) {
      const auto [a, b] = end_points(pool[i].spline);
      // The end of the chain is tried before its start, and a piece is reversed where its
      // direction disagrees. With a chain from (0,0) to (1,0), a piece from (2,0) to (1,0) touches
      // with b, is appended reversed, and the end becomes (2,0).
      if (touch(a, end)) {
        chain.push_back(pool[i].spline);
        end = b;
      } else if (touch(b, end)) {
        chain.push_back(geom::spline_reverse(pool[i].spline));
        end = a;
      } else if (touch(b, start)) {
        chain.push_front(pool[i].spline);
        start = a;
      } else if (touch(a, start)) {
        chain.push_front(geom::spline_reverse(pool[i].spline));
        start = b;
      } else {
        continue;
      }
      if (std::find(used.begin(), used.end(), pool[i].owner) == used.end()) used.push_back(pool[i].owner);
      // Erasing shifts the later indices, so the scan must break off here instead of going on with
      // i.
      pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(i));
      grew = true;
      break;
    }
  }
  if (chain.size() < 2) return join_error("Objects are not connected end to end.");
  // An object with a chained piece is removed or overwritten below, so a leftover piece of it
  // would vanish. Leftover pieces of objects that gave nothing to the chain are no obstacle; those
  // objects stay as they are.
  for (const Piece& p : pool)
    if (std::find(used.begin(), used.end(), p.owner) != used.end())
      return join_error("Only part of a polyline connects; join it whole or explode it first.");
  geom::Spline joined = chain.front();
  for (std::size_t i = 1; i < chain.size(); ++i) {
    // All the joining happens on local copies before the drawing is written, so a failure here
    // changes nothing.
    std::optional<geom::Spline> next = geom::spline_join(joined, chain[i]);
    if (!next) return cannot_join_into_spline_error();
    joined = std::move(*next);
  }
  const auto [js, je] = end_points(joined);
  // The closed flag follows from the ends meeting within the touch tolerance; no point is moved to
  // close the gap.
  joined.closed = touch(js, je);
  if (auto r = active_doc_set_entity_geometry(session, seed, doc::EntityKind{std::move(joined)}); !r) return r.error();
  doc::Drawing& d = doc::drawing_make_mut(session.current_document()->drawing);
  for (doc::Handle h : used)
    if (h != seed) doc::remove_entity_by_handle(d, h);
  set_selection(session, {});
  return seed;
}

}  // namespace quodra::engine
