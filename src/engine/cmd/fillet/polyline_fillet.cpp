// Fillets and chamfers of 2D polylines: every corner at once, two segments of one
// polyline, and an end segment with a line.
#include <algorithm>
#include <cmath>
#include <limits>

#include "doc/drawing_lookup.h"
#include "doc/entity_edits.h"
#include "engine/args/arg_helpers.h"
#include "engine/cmd/fillet/fillet_ops.h"
#include "engine/entities/current_space_edits.h"
#include "engine/modify/modify_helpers.h"
#include "engine/pick/nearest_candidate.h"
#include "engine/selection/object_lookup.h"
#include "engine/session/session.h"
#include "geom/arc.h"
#include "geom/bulge.h"
#include "geom/intersect.h"
#include "engine/state/command_messages.h"
#include "engine/curves/segment_checks.h"

namespace quodra::engine {

namespace {

using geom::PolyVertex;
using geom::Vec2;

// Cuts polyline corners by replacing a vertex with an entry and an exit point, joined by a bulge
// for a fillet or a straight segment for a chamfer. Whole-polyline calls collect a pair of
// cut-backs per vertex, drop those that do not fit and rewrite the vertex list in one go. Calls
// with two picks find the nearest segments, compute one cut in corner_cut and either splice it
// into the list or, with trim off, add it as a separate object. Work is done on copies, and the
// polyline changes only when store_polyline writes the finished list back.
const CommandError kPolylineOnly = CommandError::message("Select a 2D polyline.");

CommandError fail(std::string_view text) { return CommandError::message(std::string(text)); }

// Returns a copy, so the caller can rework the vertices freely; nothing reaches the drawing until
// the copy is stored.
std::expected<doc::LwPolyline, CommandError> editable_polyline(Session& session, doc::Handle handle) {
  if (entity_is_locked(session, handle)) return std::unexpected(locked_object_error());
  auto e = require_current_entity(session, handle);
  if (!e) return std::unexpected(e.error());
  const auto* pl = e->kind.get_if<doc::LwPolyline>();
  if (!pl) return std::unexpected(kPolylineOnly);
  return *pl;
}

std::expected<void, CommandError> store_polyline(Session& session, doc::Handle handle, doc::LwPolyline pl) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  if (auto r = doc::set_entity_polyline(doc::drawing_make_mut(slot->drawing), handle, std::move(pl)); !r)
    return std::unexpected(command_error_from_display(r.error()));
  return {};
}

// A corner between two straight pieces: the unit directions toward the neighbours.
struct Corner {
  // Unit vectors away from the vertex: u back to the previous vertex, w on to the next.
  Vec2 u, w;
};
std::optional<Corner> straight_corner(const std::vector<PolyVertex>& v, std::size_t i) {
  const std::size_t n = v.size();
  // Adding n before subtracting keeps the unsigned index from wrapping below zero. For an open
  // polyline the neighbours of an end vertex would wrap round to the other end, so callers take
  // their indices from corner_indices.
  const std::size_t prev = (i + n - 1) % n, next = (i + 1) % n;
  // A vertex's bulge belongs to the segment that starts there, so the previous vertex describes
  // the incoming segment and this one the outgoing.
  if (std::abs(v[prev].bulge) > 1e-12 || std::abs(v[i].bulge) > 1e-12) return std::nullopt;
  const Vec2 u = unit_direction(v[i].p, v[prev].p).unit, w = unit_direction(v[i].p, v[next].p).unit;
  // A neighbour on the same spot gives a zero direction, and no angle can be measured from it.
  if ((u.x == 0 && u.y == 0) || (w.x == 0 && w.y == 0)) return std::nullopt;
  return Corner{u, w};
}

std::vector<std::size_t> corner_indices(const doc::LwPolyline& pl) {
  std::vector<std::size_t> out;
  const std::size_t n = pl.vertices.size();
  // An open polyline has no corner at its ends: with 4 vertices the indices are 1 and 2, where a
  // closed one gives 0 to 3. The bound is written as an addition because n - 1 would wrap for an
  // empty list.
  for (std::size_t i = pl.closed ? 0 : 1; i + (pl.closed ? 0 : 1) < n; ++i) out.push_back(i);
  return out;
}

// Per vertex: the cut-back along the incoming and the outgoing segment.
using Cuts = std::vector<std::pair<double, double>>;

// Cuts that do not fit a segment are dropped at both its ends, in segment order.
void drop_misfits(const std::vector<PolyVertex>& v, bool closed, Cuts& cuts) {
  const std::size_t n = v.size();
  // One pass is enough, since dropping a cut only lowers the sums already checked. The order does
  // decide which corners survive: with segments 10, 5, 5, 10 and cut-backs of 3, the second
  // segment needs 6 and loses both its corners, after which the third needs only 0 + 3 and keeps
  // its far one.
  for (std::size_t j = 0; j < (closed ? n : n - 1); ++j) {
    const std::size_t k = (j + 1) % n;
    if (cuts[j].second + cuts[k].first > geom::length(v[k].p - v[j].p) + 1e-9) cuts[j] = cuts[k] = {0, 0};
  }
}

// Cuts that fit are made: each cut vertex becomes its entry and exit point (bulge_of
// gives the entry's bulge), and the polyline is written back even when nothing changed.
template <class Bulge>
std::expected<std::size_t, CommandError> rewrite_corners(Session& session, doc::Handle handle, doc::LwPolyline pl,
                                                         Cuts cuts, Bulge bulge_of) {
  // The old vertices move out and the new list is built in pl, so its other properties, such as
  // closed, carry over. Directions below are taken from the old list, because the new one already
  // holds cut points.
  const std::vector<PolyVertex> v = std::move(pl.vertices);
  pl.vertices.clear();
  drop_misfits(v, pl.closed, cuts);
  const std::size_t n = v.size();
  std::size_t count = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // A corner stays only if both cut-backs are zero. A chamfer of 3 and 0 still yields two
    // vertices, the second on the old corner, and is counted.
    if (cuts[i].first <= 1e-12 && cuts[i].second <= 1e-12) {
      pl.vertices.push_back(v[i]);
      continue;
    }
    const Vec2 u = unit_direction(v[i].p, v[(i + n - 1) % n].p).unit, w = unit_direction(v[i].p, v[(i + 1) % n].p).unit;
    // The entry point carries the bulge because the arc or bevel is the segment that starts there.
    // The exit point starts the rest of the outgoing segment, which straight_corner has already
    // found to be straight.
    pl.vertices.push_back({v[i].p + u * cuts[i].first, bulge_of(i), v[i].start_width, v[i].end_width});
    pl.vertices.push_back({v[i].p + w * cuts[i].second, 0.0, v[i].start_width, v[i].end_width});
    ++count;
  }
  if (auto r = store_polyline(session, handle, std::move(pl)); !r) return std::unexpected(r.error());
  return count;
}

// ---- two segments of one polyline, or an end segment and a line ----

struct Piece {
  geom::Segment seg;
  // Kept with the piece so that rebuilding the list does not depend on a piece's position being
  // its vertex number.
  std::size_t start = 0;  // the vertex it starts at
};

std::vector<Piece> pieces_of(const std::vector<PolyVertex>& v, bool closed) {
  std::vector<Piece> out;
  const std::size_t n = v.size();
  // A closed polyline has one more segment, from the last vertex back to the first; the n > 1 test
  // keeps a lone vertex from being joined to itself.
  for (std::size_t i = 0; i + 1 < n || (closed && i < n && n > 1); ++i) {
    PolyVertex a = v[i], b = v[(i + 1) % n];
    // The end vertex's bulge describes the next segment, not this one.
    b.bulge = 0;
    for (geom::Segment& s : geom::polyline_segments({{a, b}, false})) out.push_back({std::move(s), i});
  }
  return out;
}

std::optional<std::size_t> nearest_piece(const std::vector<Piece>& pieces, Vec2 p) {
  return least_cost_index(pieces.size(),
                          [&](std::size_t i) -> std::optional<double> { return segment_distance(pieces[i].seg, p); });
}

// The bulge holds for travel from t1 to t2. Whoever swaps the two points must also negate it, or
// the arc curves to the other side.
struct CornerCut {
  Vec2 t1, t2;
  double bulge = 0.0;
};

// Computes the cut from the corner, the unit directions along both sides and the lengths available
// on them. Chamfer distances follow the order of the arguments, so callers pass the side picked
// first as side 1. Radius 0 without a chamfer leaves both points on the corner, which gives a
// sharp join.
std::expected<CornerCut, CommandError> corner_cut(Vec2 corner, Vec2 d1, double l1, Vec2 d2, double l2, double radius,
                                                  const std::optional<ChamferSpec>& chamfer) {
  if ((d1.x == 0 && d1.y == 0) || (d2.x == 0 && d2.y == 0))
    return std::unexpected(fail("The segments meet at a kept end; nothing to cut."));
  double c1 = 0, c2 = 0, bulge = 0;
  if (chamfer) {
    auto d = chamfer_angle_distances(*chamfer, d1, d2);
    if (!d) return std::unexpected(d.error());
    std::tie(c1, c2) = *d;
  } else if (radius > 1e-12) {
    // Half the angle between the sides. Near 0 they fold back on each other, and near 90 degrees
    // they run in one line; neither leaves a corner to round.
    const double h = std::acos(std::clamp(geom::dot(d1, d2), -1.0, 1.0)) / 2;
    if (h < 1e-9 || std::abs(M_PI / 2 - h) < 1e-9)
      return std::unexpected(fail("The segments are parallel or in line."));
    c1 = c2 = radius / std::tan(h);
    // A bulge is the tangent of a quarter of the arc's angle, positive for a left turn. Sides
    // along (-1, 0) and (0, 1) turn left by 90 degrees, which gives tan 22.5° = 0.414.
    bulge = std::tan(std::atan2(d1.y * d2.x - d1.x * d2.y, -geom::dot(d1, d2)) / 4);
  }
  // Written as a negated comparison so that a NaN cut-back is refused too.
  if (!(c1 <= l1 + 1e-9) || !(c2 <= l2 + 1e-9) || !std::isfinite(c1) || !std::isfinite(c2))
    return std::unexpected(fail(chamfer ? "The chamfer distances are too large." : "Radius is too large."));
  return CornerCut{corner + d1 * c1, corner + d2 * c2, bulge};
}

// Points closer than 1e-12 become one vertex, which avoids a segment without length. The earlier
// point and widths stay, but the bulge comes from the later vertex, as it describes the segment
// that leaves the merged point. With radius 0 this turns t1 and t2 into a single corner.
void push_vertex_merged(std::vector<PolyVertex>& list, const PolyVertex& v) {
  if (!list.empty() && geom::length(list.back().p - v.p) <= 1e-12)
    list.back().bulge = v.bulge;
  else
    list.push_back(v);
}

// Reverses an open polyline. Bulge and widths sit on the vertex where a segment starts, so they
// move to its other end: with 4 vertices the new first segment takes its data from old vertex 2.
// The bulge changes sign and the widths swap, as the segment is now travelled backwards.
std::vector<PolyVertex> reversed_vertices(const std::vector<PolyVertex>& v) {
  const std::size_t n = v.size();
  std::vector<PolyVertex> out(n);
  for (std::size_t j = 0; j < n; ++j) {
    out[j].p = v[n - 1 - j].p;
    if (j + 1 < n) {
      const PolyVertex& seg = v[n - 2 - j];
      out[j].bulge = -seg.bulge;
      out[j].start_width = seg.end_width;
      out[j].end_width = seg.start_width;
    }
  }
  return out;
}

using PairResult = std::expected<std::optional<doc::Handle>, CommandError>;

// Adds the cut as an object of its own for trim off: an arc where the bulge gives one, otherwise a
// line. When both points coincide nothing is added, and that counts as success without a handle.
PairResult add_corner_piece(Session& session, doc::Handle source, const CornerCut& cut) {
  auto e = require_current_entity(session, source);
  if (!e) return std::unexpected(e.error());
  std::optional<doc::EntityKind> piece;
  if (auto arc = geom::arc_from_bulge(cut.t1, cut.t2, cut.bulge))
    piece =
        doc::Arc{{arc->arc.center.x, arc->arc.center.y, 0}, arc->arc.radius, arc->arc.start_angle, arc->arc.end_angle};
  else if (geom::length(cut.t1 - cut.t2) > 1e-12)
    piece = doc::Line{{cut.t1.x, cut.t1.y, 0}, {cut.t2.x, cut.t2.y, 0}};
  if (!piece) return std::optional<doc::Handle>{};
  auto h = add_piece_like(session, *e, std::move(*piece));
  if (!h) return std::unexpected(h.error());
  return std::optional<doc::Handle>{*h};
}

const geom::LineGeom* straight(const Piece& p) { return std::get_if<geom::LineGeom>(&p.seg); }

// Cuts the corner between two segments of one polyline, which must be neighbours or have a single
// segment between them; in the second case the middle segment is replaced by the cut.
PairResult fillet_polyline_segments(Session& session, doc::Handle handle, const doc::LwPolyline& pl, Vec2 p1, Vec2 p2,
                                    double radius, const std::optional<ChamferSpec>& chamfer, bool trim) {
  const std::vector<Piece> pieces = pieces_of(pl.vertices, pl.closed);
  const std::optional<std::size_t> i1 = nearest_piece(pieces, p1), i2 = nearest_piece(pieces, p2);
  if (!i1 || !i2) return std::unexpected(fail("Select two segments."));
  if (*i1 == *i2) return std::unexpected(fail("Select two different segments of the polyline."));
  const std::size_t m = pieces.size();
  // The piece k steps further on. A closed polyline wraps round, while an open one has none past
  // its end, and that never equals a picked index.
  auto ahead = [&](std::size_t i, std::size_t k) -> std::optional<std::size_t> {
    if (pl.closed) return (i + k) % m;
    return i + k < m ? std::optional<std::size_t>(i + k) : std::nullopt;
  };
  std::size_t first, second;
  bool adjacent = true;
  // Sorts the picks into polyline order, trying neighbours before pairs with a segment between. In
  // a closed polyline of four segments, opposite ones are two steps apart both ways; the first
  // pick then counts as the earlier, so the segment following it is the one replaced.
  if (ahead(*i1, 1) == i2)
    first = *i1, second = *i2;
  else if (ahead(*i2, 1) == i1)
    first = *i2, second = *i1;
  else if (ahead(*i1, 2) == i2)
    first = *i1, second = *i2, adjacent = false;
  else if (ahead(*i2, 2) == i1)
    first = *i2, second = *i1, adjacent = false;
  else
    return std::unexpected(fail("The segments must be adjacent or separated by one segment."));
  const geom::LineGeom* a = straight(pieces[first]);
  const geom::LineGeom* b = straight(pieces[second]);
  if (!a || !b) return std::unexpected(fail("Fillet and chamfer work on straight polyline segments."));
  // Neighbours share this point. Separated segments are extended to where their lines cross.
  Vec2 corner = a->end;
  if (!adjacent) {
    auto hit = geom::line_intersection(a->start, a->end, b->start, b->end);
    if (!hit) return std::unexpected(fail(segments_parallel()));
    corner = hit->point;
  }
  // Lengths are measured from the corner to the far end of each segment, so they include any
  // stretch gained by extending it.
  const auto [la, da] = unit_direction(corner, a->start);
  const auto [lb, db] = unit_direction(corner, b->end);
  // The cut is computed in pick order, so that d1 falls on the segment picked first, and is then
  // turned back into polyline order for the splice.
  const bool picked_first = first == *i1;
  auto cut = picked_first ? corner_cut(corner, da, la, db, lb, radius, chamfer)
                          : corner_cut(corner, db, lb, da, la, radius, chamfer);
  if (!cut) return std::unexpected(cut.error());
  if (!picked_first) *cut = CornerCut{cut->t2, cut->t1, -cut->bulge};
  if (!trim) return add_corner_piece(session, handle, *cut);

  std::vector<PolyVertex> v = pl.vertices;
  const std::size_t n = v.size();
  std::size_t s1 = pieces[first].start, s2 = pieces[second].start;
  // Starting the list at the first segment keeps the vertices to be replaced from straddling its
  // end. With 5 vertices, s1 = 4 and s2 = 0, the rotation gives s1 = 0 and s2 = 1. The shape stays
  // the same; only the starting vertex moves.
  if (pl.closed) {
    std::rotate(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(s1), v.end());
    s2 = (s2 + n - s1) % n;
    s1 = 0;
  }
  const PolyVertex& after = v[(s1 + 1) % n];
  std::vector<PolyVertex> out;
  // Everything after s1 up to and including s2 gives way to the two cut points. With 6 open
  // vertices and segments 1 and 3 picked, the result is v0, v1, t1, t2, v4, v5.
  for (std::size_t i = 0; i <= s1; ++i) push_vertex_merged(out, v[i]);
  push_vertex_merged(out, {cut->t1, cut->bulge, after.start_width, after.end_width});
  push_vertex_merged(out, {cut->t2, 0.0, after.start_width, after.end_width});
  for (std::size_t i = s2 + 1; i < n; ++i) push_vertex_merged(out, v[i]);
  doc::LwPolyline rebuilt = pl;
  rebuilt.vertices = std::move(out);
  if (auto r = store_polyline(session, handle, std::move(rebuilt)); !r) return std::unexpected(r.error());
  // The arc or bevel is now part of the polyline, so its own handle is returned.
  return std::optional<doc::Handle>{handle};
}

// Joins a line to an end of an open polyline. With trim on, the polyline takes in the cut and the
// kept part of the line, and the line object is removed.
PairResult fillet_polyline_line(Session& session, const doc::LwPolyline& pl, doc::Handle ph, Vec2 pp, Vec2 la, Vec2 lb,
                                doc::Handle lh, Vec2 lp, bool polyline_first, double radius,
                                const std::optional<ChamferSpec>& chamfer, bool trim) {
  const std::vector<Piece> pieces = pieces_of(pl.vertices, pl.closed);
  const std::optional<std::size_t> k = nearest_piece(pieces, pp);
  if (!k) return std::unexpected(fail("Select a polyline segment."));
  if (pl.closed || (*k != 0 && *k + 1 != pieces.size()))
    return std::unexpected(fail("A line fillets or chamfers with an end segment of an open polyline."));
  std::vector<PolyVertex> v = pl.vertices;
  // Coincident vertices at the worked end would leave its segment without a direction.
  auto trim_tail = [](std::vector<PolyVertex>& w) {
    while (w.size() >= 2 && geom::length(w.back().p - w[w.size() - 2].p) <= 1e-9) w.pop_back();
  };
  // The rest of the function works at the tail of the list, so a pick on the first segment
  // reverses it. A lone segment is both first and last; there the end nearer the crossing is the
  // one worked on. If the lines do not cross, the choice does not matter, as the call is refused
  // below.
  bool reversed = *k == 0 && pieces.size() > 1;
  if (pieces.size() == 1) {
    const geom::Segment& s = pieces[0].seg;
    const Vec2 s0 = geom::segment_point_at(s, 0), s1 = geom::segment_point_at(s, 1);
    if (auto hit = geom::line_intersection(s0, s1, la, lb)) reversed = !point_nearer_walk_end(s, hit->point).nearer_end;
  }
  if (reversed) v = reversed_vertices(v);
  trim_tail(v);
  if (v.size() < 2) return std::unexpected(fail("Select a polyline segment."));
  const std::size_t n = v.size();
  if (std::abs(v[n - 2].bulge) > 1e-12)
    return std::unexpected(fail("Fillet and chamfer work on straight polyline segments."));
  auto hit = geom::line_intersection(v[n - 2].p, v[n - 1].p, la, lb);
  if (!hit) return std::unexpected(lines_parallel_error());
  const Vec2 x = hit->point;
  // The end of the line on the pick's side of the crossing. With the crossing at (0, 0), ends (0,
  // 0) and (0, 10) and a pick at (0, 5), the products are 0 and 50, so (0, 10) is kept.
  const Vec2 kept = geom::dot(lb - x, lp - x) > geom::dot(la - x, lp - x) ? lb : la;
  // Measured to the vertex before the last, because the last one is replaced. The end segment may
  // therefore be shortened or lengthened to reach the cut.
  const auto [lp_len, dp] = unit_direction(x, v[n - 2].p);
  const auto [ll_len, dl] = unit_direction(x, kept);
  auto cut = polyline_first ? corner_cut(x, dp, lp_len, dl, ll_len, radius, chamfer)
                            : corner_cut(x, dl, ll_len, dp, lp_len, radius, chamfer);
  if (!cut) return std::unexpected(cut.error());
  // Back to t1 on the polyline and t2 on the line, the order in which they are appended.
  if (!polyline_first) *cut = CornerCut{cut->t2, cut->t1, -cut->bulge};
  if (!trim) return add_corner_piece(session, ph, *cut);
  // Copied before the pop, since its widths go to the new vertices.
  const PolyVertex last = v.back();
  v.pop_back();
  // A polyline (-10, 0), (0, 0) and a line from (0, 0) to (0, 10) with radius 1 become (-10, 0),
  // (-1, 0) with bulge 0.414, (0, 1), (0, 10).
  push_vertex_merged(v, {cut->t1, cut->bulge, last.start_width, last.end_width});
  push_vertex_merged(v, {cut->t2, 0.0, last.start_width, last.end_width});
  push_vertex_merged(v, {kept, 0.0, last.start_width, last.end_width});
  // Restores the direction the polyline had before it was turned for the work at its tail.
  if (reversed) v = reversed_vertices(v);
  doc::LwPolyline rebuilt = pl;
  rebuilt.vertices = std::move(v);
  if (auto r = store_polyline(session, ph, std::move(rebuilt)); !r) return std::unexpected(r.error());
  // The line goes only after the polyline holding its kept part is stored, so a failed store
  // leaves both objects in place.
  if (auto r = remove_current_entity(session, lh); !r) return std::unexpected(r.error());
  return std::optional<doc::Handle>{ph};
}

}  // namespace

std::expected<std::size_t, CommandError> fillet_polyline(Session& session, doc::Handle handle, double radius) {
  auto pl = editable_polyline(session, handle);
  if (!pl) return std::unexpected(pl.error());
  if (!std::isfinite(radius) || radius < 0) return std::unexpected(fail("The fillet radius must be zero or more."));
  const std::vector<PolyVertex>& v = pl->vertices;
  const std::size_t n = v.size();
  // Fewer than three vertices have no corner between two segments, and the polyline is not written
  // back.
  if (n < 3) return 0;
  Cuts cuts(n, {0.0, 0.0});
  std::vector<double> turn(n, 0.0);
  for (std::size_t i : corner_indices(*pl)) {
    const std::optional<Corner> c = straight_corner(v, i);
    if (!c) continue;
    const double h = std::acos(std::clamp(geom::dot(c->u, c->w), -1.0, 1.0)) / 2;
    // Folded and straight-through corners keep zero cut-backs and so stay as they are, where the
    // two-pick fillet reports an error.
    if (h < 1e-9 || std::abs(M_PI / 2 - h) < 1e-9) continue;
    const double s = radius <= 1e-12 ? 0.0 : radius / std::tan(h);
    cuts[i] = {s, s};
    // The signed angle by which the path turns, positive to the left. It equals the arc's angle,
    // so a quarter of it gives the bulge below.
    turn[i] = std::atan2(c->u.y * c->w.x - c->u.x * c->w.y, -geom::dot(c->u, c->w));
  }
  // v refers into *pl and must not be read once the polyline has been moved into the call.
  return rewrite_corners(session, handle, std::move(*pl), std::move(cuts),
                         [&](std::size_t i) { return std::tan(turn[i] / 4); });
}

std::expected<std::size_t, CommandError> chamfer_polyline(Session& session, doc::Handle handle,
                                                          const ChamferSpec& setting) {
  // Only the polyline's own layer can refuse it; an in-place reference edit does not.
  auto e = require_current_entity(session, handle);
  if (!e) return std::unexpected(e.error());
  if (const doc::Layer* layer = doc::layer_by_name(*session.current_document()->drawing, e->common.layer);
      layer && layer->locked)
    return std::unexpected(locked_object_error());
  const auto* pl = e->kind.get_if<doc::LwPolyline>();
  if (!pl) return std::unexpected(kPolylineOnly);
  const std::vector<PolyVertex>& v = pl->vertices;
  const std::size_t n = v.size();
  if (n < 3) return 0;
  Cuts cuts(n, {0.0, 0.0});
  for (std::size_t i : corner_indices(*pl)) {
    const std::optional<Corner> c = straight_corner(v, i);
    // Corners within about 0.003 degrees of a straight line are left out, as there is nothing to
    // bevel.
    if (!c || geom::dot(c->u, c->w) < -0.999999999) continue;
    // The first distance falls on the incoming segment, so the vertex order decides which side
    // gets d1. An angle that does not fit is no error here: the cut-backs stay zero and the corner
    // stays sharp.
    if (auto d = chamfer_angle_distances(setting, c->u, c->w)) cuts[i] = *d;
  }
  return rewrite_corners(session, handle, *pl, std::move(cuts), [](std::size_t) { return 0.0; });
}

// Decides by kind which routine takes the pair. It returns none only after both objects are found
// and neither is a polyline; locks and radius are then left to the caller.
std::optional<std::expected<std::optional<doc::Handle>, CommandError>> fillet_chamfer_polyline(
    Session& session, doc::Handle h1, Vec2 p1, doc::Handle h2, Vec2 p2, double radius,
    const std::optional<ChamferSpec>& chamfer, bool trim) {
  // An object that is not there is reported as such, before any kind is looked at.
  auto e1 = require_current_entity(session, h1);
  if (!e1) return std::unexpected(e1.error());
  auto e2 = require_current_entity(session, h2);
  if (!e2) return std::unexpected(e2.error());
  const auto* pl1 = e1->kind.get_if<doc::LwPolyline>();
  const auto* pl2 = e2->kind.get_if<doc::LwPolyline>();
  if (!pl1 && !pl2) return std::nullopt;
  if (entity_is_locked(session, h1) || entity_is_locked(session, h2)) return std::unexpected(locked_object_error());
  // Has to be tested here: corner_cut treats whatever is not above 1e-12 as radius 0, so a
  // negative or NaN radius would quietly make a sharp join.
  if (!chamfer && (!std::isfinite(radius) || radius < 0))
    return std::unexpected(fail("The fillet radius must be zero or more."));
  const CommandError pairing = fail("A polyline fillets or chamfers with a line, or with another segment of itself.");
  const auto* l1 = e1->kind.get_if<doc::Line>();
  const auto* l2 = e2->kind.get_if<doc::Line>();
  auto xy = [](const geom::Vec3& p) { return Vec2{p.x, p.y}; };
  if (pl1) {
    // One handle picked twice means two segments of that polyline, told apart by the pick points
    // alone.
    if (h1 == h2) return fillet_polyline_segments(session, h1, *pl1, p1, p2, radius, chamfer, trim);
    if (l2)
      return fillet_polyline_line(session, *pl1, h1, p1, xy(l2->a), xy(l2->b), h2, p2, true, radius, chamfer, trim);
    return std::unexpected(pairing);
  }
  // The line was picked first here, so the false passed on gives it the first chamfer distance.
  if (l1)
    return fillet_polyline_line(session, *pl2, h2, p2, xy(l1->a), xy(l1->b), h1, p1, false, radius, chamfer, trim);
  return std::unexpected(pairing);
}

}  // namespace quodra::engine
