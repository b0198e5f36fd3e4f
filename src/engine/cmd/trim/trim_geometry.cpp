/*
 * Works out what is left of an object when the part around a pick is cut away.
 * trim_geometry_at_pick chooses a routine by kind; most of them express the crossings and the pick
 * as numbers on one scale, find the nearest cut on either side and build pieces from what lies
 * outside. Open shapes leave up to two pieces, while closed ones leave one that may run across the
 * point where the scale starts over. Several routines write a height of 0, which
 * keep_piece_elevation then replaces from the source. Nothing here changes the drawing.
 */
#include "engine/cmd/trim/trim_geometry.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>

#include "engine/cmd/trim/trim_curve_support.h"
#include "engine/cmd/trim/trim_hatch.h"
#include "engine/cmd/trim/trim_mline.h"
#include "engine/edges/cutting_edges.h"
#include "engine/edges/dimension_frame.h"
#include "engine/edges/search_region.h"
#include "engine/modify/modify_helpers.h"
#include "geom/arc.h"
#include "geom/bulge.h"
#include "geom/ellipse.h"
#include "geom/intersect.h"
#include "geom/spline_edit.h"
#include "geom/spline_eval.h"
#include "geom/spline_join.h"
#include "geom/spline_sampling.h"

namespace quodra::engine {

namespace {

using geom::ArcSegment;
using geom::LineGeom;
using geom::kTau;
using geom::Segment;
using geom::Vec2;

constexpr double kInf = std::numeric_limits<double>::infinity();

// A whole circle is given as an arc so that the crossing functions, which take segments, can be
// used on it.
Segment circle_piece(Vec2 c, double r) { return ArcSegment{{c, r, 0.0, kFullCircleEnd}, true}; }

// The stretch (lo, hi) around the pick between the nearest cuts, with the object's own
// ends where a side has none; none when neither side has a cut.
std::optional<std::pair<double, double>> stretch_around(const std::vector<double>& cuts, double p, double e0,
                                                        double e1) {
  // With cuts 0.2, 0.6 and 0.9 and a pick at 0.7 the stretch is (0.6, 0.9); at 0.95 it is (0.9,
  // e1). A cut exactly at the pick lies on neither side and is passed over.
  double lo = e0, hi = e1;
  bool lo_cut = false, hi_cut = false;
  for (double c : cuts) {
    if (std::isnan(c)) continue;
    if (c < p && (!lo_cut || c > lo)) lo = c, lo_cut = true;
    if (c > p && (!hi_cut || c < hi)) hi = c, hi_cut = true;
  }
  // Callers pass only cuts strictly between e0 and e1, so both ends unchanged means that no cut
  // was found.
  if (lo == e0 && hi == e1) return std::nullopt;
  return std::pair{lo, hi};
}

void sort_and_merge(std::vector<double>& cuts) {
  // NaN has no place in an ordering, so it must go before the sort. Each cut is then compared with
  // the last one kept, not with its direct neighbour.
  std::erase_if(cuts, [](double c) { return std::isnan(c); });
  std::ranges::sort(cuts);
  std::vector<double> kept;
  for (double c : cuts)
    if (kept.empty() || c - kept.back() >= 1e-9) kept.push_back(c);
  cuts = std::move(kept);
}

// On a closed curve the angles just below a full turn and just above 0 are the same
// point: a curve touched once must not count as cut twice.
void sort_and_merge_cyclic(std::vector<double>& cuts) {
  sort_and_merge(cuts);
  // Cuts at 1e-10 and at a full turn less 1e-10 are 2e-10 apart, so the upper one goes. Without
  // this a circle touched at angle 0 would pass the test for two cuts.
  if (cuts.size() >= 2 && cuts.front() + kTau - cuts.back() < 1e-9) cuts.pop_back();
}

doc::Vec3 flat(Vec2 p) { return {p.x, p.y, 0.0}; }

std::expected<TrimPieces, CommandError> trim_line(const doc::Line& line, const EdgeSegments& edges, Vec2 pick) {
  const Vec2 a = line.a.xy(), b = line.b.xy(), d = b - a;
  const double len2 = geom::dot(d, d);
  auto param = [&](Vec2 x) { return len2 <= 1e-18 ? 0.0 : geom::projection_ratio(x - a, d); };
  std::vector<double> cuts = line_cut_parameters(a, b, edges);
  std::ranges::sort(cuts);
  // The pick is projected on the line and clamped, so a pick beyond an end counts as that end. For
  // a line from x = 0 to 10 with cuts 0.2 and 0.6, a pick at x = 4 leaves 0 to 2 and 6 to 10.
  const auto s = stretch_around(cuts, std::clamp(param(pick), 0.0, 1.0), 0.0, 1.0);
  if (!s) return std::unexpected(no_cut_error());
  TrimPieces out;
  // A stretch that reaches the line's own end leaves no piece on that side. At least one side has
  // a cut here, so the result is never empty.
  if (s->first > 0) out.emplace_back(doc::Line{flat(a), flat(a + d * s->first)});
  if (s->second < 1) out.emplace_back(doc::Line{flat(a + d * s->second), flat(b)});
  return out;
}

double angle_about(Vec2 c, Vec2 p) { return geom::normalize_angle(std::atan2(p.y - c.y, p.x - c.x)); }

std::expected<TrimPieces, CommandError> trim_arc(const doc::Arc& arc, const EdgeSegments& edges, Vec2 pick) {
  const double a0 = geom::normalize_angle(arc.start), a1 = geom::normalize_angle(arc.end);
  const double r = std::fabs(arc.radius), s = geom::arc_sweep(a0, a1);
  const Vec2 c = arc.center.xy();
  const Segment own = ArcSegment{{c, r, a0, a1}, true};
  // The cuts, the pick and the sweep are all offsets from a0, so they compare correctly even when
  // the arc passes through angle 0. The offsets are turned back into angles only for the pieces.
  std::vector<double> cuts = arc_cut_angles(own, c, a0, s, edges);
  std::ranges::sort(cuts);
  // An offset past the sweep is cut down to s, so a pick whose angle is off the arc counts as its
  // end.
  const double p = std::min(geom::normalize_angle(angle_about(c, pick) - a0), s);
  const auto st = stretch_around(cuts, p, 0.0, s);
  if (!st) return std::unexpected(no_cut_error());
  TrimPieces out;
  if (st->first > 0) out.emplace_back(doc::Arc{flat(c), r, a0, geom::normalize_angle(a0 + st->first)});
  if (st->second < s) out.emplace_back(doc::Arc{flat(c), r, geom::normalize_angle(a0 + st->second), a1});
  return out;
}

// The cyclic span (from, to) of sorted angles that holds the pick angle; the last such
// span, or the first when `first_wins`.
std::optional<std::pair<double, double>> cyclic_span(const std::vector<double>& cuts, double a, bool first_wins) {
  std::optional<std::pair<double, double>> found;
  for (std::size_t i = 0; i < cuts.size(); ++i) {
    // The index wraps, so the last span runs through angle 0. With cuts at 10°, 100° and 200° and
    // a pick at 300°, the span is 200° to 10°: it is 170° wide and the pick lies 100° into it.
    const double from = cuts[i], to = cuts[(i + 1) % cuts.size()];
    const double span = geom::normalize_angle(to - from);
    const double off = geom::normalize_angle(a - from);
    // A span of nearly 0 is a cut paired with itself and stands for the full turn. The small
    // tolerances let a pick right on a cut belong to the spans on both sides, which is where
    // first_wins decides.
    const double limit = span <= 1e-14 ? kTau + 1e-12 : span + 1e-12;
    if (off <= limit || kTau - off < 1e-12) {
      found = std::pair{from, to};
      if (first_wins) break;
    }
  }
  return found;
}

std::expected<TrimPieces, CommandError> trim_circle(const doc::Circle& circle, const EdgeSegments& edges, Vec2 pick) {
  const Vec2 c = circle.center.xy();
  const double r = std::fabs(circle.radius);
  std::vector<double> cuts = circle_crossing_angles(circle_piece(c, r), c, edges);
  sort_and_merge_cyclic(cuts);
  // A single cut does not bound a part of a circle, so there would be nothing definite to remove.
  if (cuts.size() < 2) return std::unexpected(command_failed("Circle must intersect cutting edges at two or more points."));
  const auto span = cyclic_span(cuts, angle_about(c, pick), false);
  if (!span) return TrimPieces{};
  // The ends are swapped because the span is what goes. With cuts at 30° and 120° and a pick at
  // 90°, the arc kept runs from 120° round to 30°, which is 270°.
  return TrimPieces{doc::Arc{flat(c), r, geom::normalize_angle(span->second), geom::normalize_angle(span->first)}};
}

std::expected<TrimPieces, CommandError> trim_ellipse(const doc::Ellipse& el, const EdgeSegments& edges, Vec2 pick) {
  const geom::EllipseGeom g{el.center.xy(), el.major.xy(), el.ratio, el.start, el.end};
  double s = geom::normalize_angle(el.end - el.start);
  // Equal start and end parameters normalize to 0 but mean a whole ellipse.
  if (s <= 1e-14) s = kTau;
  // The 721 samples bound 720 chords, half a degree of parameter each on a whole ellipse. The
  // curve is searched chord by chord, and the cuts are then refined on the curve itself.
  std::vector<double> params(721);
  for (std::size_t i = 0; i <= 720; ++i) params[i] = el.start + static_cast<double>(i) * s / 720.0;
  std::vector<double> cuts = sampled_curve_cuts([&](double t) { return geom::ellipse_point(g, t); }, params, edges);
  for (double& t : cuts) t = geom::normalize_angle(t);
  const doc::Vec3 centre{el.center.x, el.center.y, 0.0}, major{el.major.x, el.major.y, 0.0};
  // Only an ellipse with real ends takes this branch; a sweep within 1e-9 of a full turn is
  // treated as closed below.
  if (s > 1e-14 && s < kTau && std::fabs(s - kTau) >= 1e-9) {
    std::vector<double> offs;
    // Offsets from el.start put cuts and pick on one scale from 0 to s, as for an arc. Crossings
    // at the ellipse's own ends are dropped, since they would cut off nothing.
    for (double t : cuts)
      if (const double o = geom::normalize_angle(t - el.start); o > 1e-9 && o < s - 1e-9) offs.push_back(o);
    std::ranges::sort(offs);
    const double a = geom::ellipse_parameter_at(g, pick);
    const auto st = stretch_around(offs, std::min(geom::normalize_angle(a - el.start), s), 0.0, s);
    if (!st) return std::unexpected(no_cut_error());
    TrimPieces out;
    if (st->first > 0)
      out.emplace_back(doc::Ellipse{centre, major, el.ratio, el.start, geom::normalize_angle(el.start + st->first)});
    if (st->second < s)
      out.emplace_back(doc::Ellipse{centre, major, el.ratio, geom::normalize_angle(el.start + st->second), el.end});
    return out;
  }
  sort_and_merge_cyclic(cuts);
  if (cuts.size() < 2) return std::unexpected(command_failed("Ellipse must intersect cutting edges at two or more points."));
  // The pick's parameter is sought over the full turn from 0, the same range to which the cuts
  // were normalized.
  geom::EllipseGeom whole = g;
  whole.start_param = 0.0;
  whole.end_param = kTau;
  const auto span = cyclic_span(cuts, geom::ellipse_parameter_at(whole, pick), true);
  if (!span) return std::unexpected(no_cut_error());
  // As for a circle, the kept part runs from the end of the removed span round to its start: cuts
  // at 1 and 2 with a pick at 1.5 leave 2 through the full turn to 1.
  return TrimPieces{doc::Ellipse{centre, major, el.ratio, span->second, span->first}};
}

// Expects the cuts sorted and merged, with a crossing at the seam given as u0. On a domain of 0 to
// 10 with cuts 2, 5 and 8, a pick at 6 keeps 8 to 10 joined to 0 to 5, and a pick at 9 keeps 2 to
// 8.
std::expected<TrimPieces, CommandError> trim_closed_spline(const geom::Spline& sp, const std::vector<double>& cuts,
                                                           double a) {
  if (cuts.size() < 2) return std::unexpected(command_failed("Spline must intersect cutting edges at two or more points."));
  const auto [u0, u1] = geom::spline_domain(sp);
  const double first = cuts.front(), last = cuts.back();
  std::optional<geom::Spline> out;
  // The parts are taken from the clamped copy with parameters from the domain of sp, so this
  // relies on clamping leaving the parameter range as it is.
  const std::optional<geom::Spline> clamped = geom::spline_clamp_ends(sp);
  if (!clamped) return std::unexpected(trim_spline_error());
  if (first < a && a < last) {
    double m = first, n = last;
    // The forward pass ends on the last cut below the pick, the backward pass on the first one
    // above it.
    for (double c : cuts)
      if (c < a) m = c;
    for (auto it = cuts.rbegin(); it != cuts.rend(); ++it)
      if (*it > a) n = *it;
    out = geom::spline_sub_curve(*clamped, n, u1);
    // If m is u0 the seam itself is a cut and the tail alone is the result. Otherwise the tail
    // comes first and the head is joined to it, so the piece runs through the seam; a head that
    // cannot be made fails the whole trim.
    if (out && u0 < m) {
      const std::optional<geom::Spline> head = geom::spline_sub_curve(*clamped, u0, m);
      out = head ? geom::spline_join(*out, *head) : std::nullopt;
    }
  } else {
    // Here the pick is not strictly between the outer cuts, so the removed part is the one that
    // holds the seam and the rest is one unbroken stretch.
    out = geom::spline_sub_curve(*clamped, first, last);
  }
  if (!out) return std::unexpected(trim_spline_error());
  // The remainder has two ends, whatever the flag carried over from the source.
  out->closed = false;
  return TrimPieces{std::move(*out)};
}

std::expected<TrimPieces, CommandError> trim_spline(const geom::Spline& sp, const EdgeSegments& edges, Vec2 pick) {
  if (!geom::spline_is_valid(sp) || sp.degree > 64) return std::unexpected(command_failed("Invalid spline."));
  const auto [u0, u1] = geom::spline_domain(sp);
  std::vector<double> params(513);
  for (std::size_t i = 0; i <= 512; ++i) params[i] = u0 + static_cast<double>(i) * (u1 - u0) / 512.0;
  std::vector<double> raw =
      sampled_curve_cuts([&](double t) { return geom::spline_point_at(sp, t, u0, u1); }, params, edges);
  // The margin scales with the domain, because the parameter range differs from spline to spline.
  const double window = 1e-9 * (u1 - u0);
  std::vector<double> cuts;
  for (double c : raw) {
    // A crossing at an end of an open spline cuts off nothing and is dropped. On a closed one it
    // is a real cut at the seam, and writing it as u0 from either side lets the merge see one
    // point.
    if (c > u0 + window && c < u1 - window)
      cuts.push_back(c);
    else if (sp.closed)
      cuts.push_back(u0);
  }
  sort_and_merge(cuts);
  const double a = geom::spline_closest_parameter(sp, pick);
  if (sp.closed) return trim_closed_spline(sp, cuts, a);
  const auto st = stretch_around(cuts, a, u0, u1);
  if (!st) return std::unexpected(no_cut_error());
  TrimPieces out;
  if (u0 < st->first)
    if (auto piece = geom::spline_sub_curve(sp, u0, st->first)) out.emplace_back(std::move(*piece));
  if (st->second < u1)
    if (auto piece = geom::spline_sub_curve(sp, st->second, u1)) out.emplace_back(std::move(*piece));
  return out;
}

// The distances along the polyline's chain at which the edges cross it. The boxed edges
// are sorted by their lower x, so each piece is crossed only with the run of edges
// whose lower x may lie within its box.
std::vector<double> chain_cuts(const std::vector<WidthSegment>& chain, const EdgeSegments& edges) {
  EdgesWithBoxes prepared = edges_with_boxes(edges);
  std::vector<BoxedEdge>& sorted = prepared.boxed;
  std::ranges::sort(sorted, [](const BoxedEdge& x, const BoxedEdge& y) { return x.min.x < y.min.x; });
  double window = 0;
  // The window is the width of the widest edge box. An edge that starts more than this left of a
  // piece must end before the piece begins: with a window of 5 and a piece from x = 20 to 30, only
  // edges starting at 15 to 30 are looked at.
  for (const BoxedEdge& e : sorted) window = std::max(window, e.max.x - e.min.x);
  std::vector<double> cuts;
  double before = 0;
  for (const WidthSegment& ws : chain) {
    const Segment& seg = ws.segment;
    const double len = geom::segment_length(seg);
    const geom::Extents box = padded_edge_box(seg);
    std::span<const BoxedEdge> near = sorted;
    // If the piece's box is not finite the binary search has no meaning, so the full list of boxed
    // edges is tried. Edges without a box are passed along in either case.
    if (geom::is_finite(box.min) && geom::is_finite(box.max) && box.max.x >= box.min.x) {
      auto from = std::ranges::lower_bound(sorted, box.min.x - window, {}, [](const BoxedEdge& e) { return e.min.x; });
      auto to = std::ranges::upper_bound(from, sorted.end(), box.max.x, {}, [](const BoxedEdge& e) { return e.min.x; });
      near = {from, to};
    }
    // The parameter on the piece becomes a distance along the whole chain, the scale that
    // chain_distance_at uses for the pick.
    for (Vec2 x : crossings_near_box(seg, box, near, prepared.unboxed))
      cuts.push_back(before + std::clamp(geom::segment_parameter_at_point(seg, x), 0.0, 1.0) * len);
    before += len;
  }
  return cuts;
}

std::expected<TrimPieces, CommandError> trim_polyline(const doc::LwPolyline& pl, const EdgeSegments& edges,
                                                      Vec2 pick) {
  const std::vector<WidthSegment> chain = polyline_chain(pl);
  double total = 0;
  for (const WidthSegment& w : chain) total += geom::segment_length(w.segment);
  std::vector<double> cuts = chain_cuts(chain, edges);
  const double p = chain_distance_at(chain, pick);
  if (pl.closed) {
    // On a closed polyline the distance total is the same point as 0, so a crossing there must not
    // be counted twice.
    for (double& c : cuts)
      if (c >= total - 1e-9) c = 0;
  } else {
    // Written as a negated test so that NaN, which fails every comparison, is removed as well.
    std::erase_if(cuts, [&](double c) { return !(c > 1e-9 && c < total - 1e-9); });
  }
  sort_and_merge(cuts);
  if (cuts.empty()) return std::unexpected(no_cut_error());
  double lo = -kInf, hi = kInf;
  // The cuts are sorted, so the last one below p and the first one above it are the neighbours of
  // the pick. An infinite bound means that there is no cut on that side.
  for (double c : cuts) {
    if (c < p) lo = c;
    if (c > p && hi == kInf) hi = c;
  }
  // The elevation is copied here because keep_piece_elevation does not deal with polylines.
  auto piece = [&](const std::vector<WidthSegment>& ch, double d0, double d1) {
    doc::LwPolyline out;
    out.vertices = sub_polyline_vertices(ch, d0, d1);
    out.closed = false;
    out.const_width = pl.const_width;
    out.elevation = pl.elevation;
    out.plinegen = pl.plinegen;
    return out;
  };
  std::vector<doc::LwPolyline> pieces;
  if (!pl.closed) {
    if (std::isfinite(lo)) pieces.push_back(piece(chain, 0, lo));
    if (std::isfinite(hi)) pieces.push_back(piece(chain, hi, total));
  } else {
    // Laying the chain twice end to end lets a piece run across the closing vertex as one plain
    // interval.
    std::vector<WidthSegment> doubled = chain;
    doubled.insert(doubled.end(), chain.begin(), chain.end());
    // A missing neighbour is found by going round. With a total of 40, cuts 5 and 25 and a pick at
    // 30, hi becomes 45, so the piece kept is 5 to 25.
    if (!std::isfinite(lo)) lo = cuts.back() - total;
    if (!std::isfinite(hi)) hi = cuts.front() + total;
    double from;
    if (hi > total) {
      from = hi - total;
    } else {
      // For the same cuts and a pick at 10, lo is 5 and hi is 25. Adding the total to lo gives a
      // piece from 25 to 45, which lies within the doubled chain.
      lo += total;
      from = hi;
    }
    const double to = lo > from + 1e-9 ? lo : lo + total;
    pieces.push_back(piece(doubled, from, to));
  }
  TrimPieces out;
  // A stretch too short to give two vertices is no polyline and is left out.
  for (doc::LwPolyline& p : pieces)
    if (p.vertices.size() >= 2) out.emplace_back(std::move(p));
  return out;
}

// Takes positions as vertex index plus fraction; `to` may pass n on a closed polyline. With 4
// vertices, 2.5 to 5.5 gives the point at 2.5, then v[3], v[0], v[1], then the point at 5.5. A
// negative or non-finite start is refused because it cannot become an index.
std::vector<doc::Vec3> polyline3d_between(const std::vector<doc::Vec3>& v, double from, double to) {
  std::vector<doc::Vec3> out;
  const std::size_t n = v.size();
  if (n == 0 || !std::isfinite(from) || from < 0 || !std::isfinite(to)) return out;
  auto at = [&](double t) {
    const auto i = static_cast<std::size_t>(std::floor(t));
    const double f = t - std::floor(t);
    const doc::Vec3& a = v[i % n];
    const doc::Vec3& b = v[(i + 1) % n];
    return doc::Vec3{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f};
  };
  auto add = [&](doc::Vec3 p) {
    if (!out.empty()) {
      const doc::Vec3& q = out.back();
      // When a cut falls on a vertex, the cut point and the vertex would otherwise both be stored.
      if (std::hypot(p.x - q.x, p.y - q.y, p.z - q.z) < 1e-12) return;
    }
    out.push_back(p);
  };
  add(at(from));
  // Only vertices strictly between the two positions are added, as the end points are placed on
  // their own. The count k bounds the loop to two rounds.
  const auto first = static_cast<std::size_t>(std::floor(from)) + 1;
  const auto end = static_cast<std::size_t>(std::ceil(to));
  for (std::size_t i = first, k = 0; i < end && k < 2 * n; ++i, ++k) add(v[i % n]);
  add(at(to));
  return out;
}

std::expected<TrimPieces, CommandError> trim_polyline3d(const doc::Polyline3d& pl, const EdgeSegments& edges,
                                                        Vec2 pick) {
  const auto& v = pl.points;
  for (const doc::Vec3& p : v)
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
      return std::unexpected(command_failed("Cannot trim that object."));
  const std::size_t n = v.size();
  const std::size_t segs = n < 2 ? 0 : (pl.closed ? n : n - 1);
  std::vector<double> cuts;
  double best = kInf, p = 0;
  // Cuts and pick are compared in plan, on edges flattened to x and y; the heights come back when
  // polyline3d_between interpolates the full points.
  for (const Polyline3dEdge& edge : polyline3d_edges(v, segs, n)) {
    const Vec2 d = edge.end - edge.start;
    const double len2 = geom::dot(d, d);
    const double f = len2 <= 1e-18 ? 0.0 : std::clamp(geom::projection_ratio(pick - edge.start, d), 0.0, 1.0);
    if (const double dist = geom::length(pick - (edge.start + d * f)); dist < best)
      best = dist, p = static_cast<double>(edge.index) + f;
    // An edge that is vertical in space has no length in plan. It can still be the one nearest the
    // pick, but it is given no cuts.
    if (std::sqrt(len2) > 1e-12) segment_cut_parameters(edge, edges, cuts);
  }
  const double m = static_cast<double>(segs);
  std::erase_if(cuts, [&](double c) { return !(c > 1e-9 && c < m - 1e-9); });
  sort_and_merge(cuts);
  if (cuts.empty()) return std::unexpected(no_cut_error());
  std::optional<double> below, above;
  for (double c : cuts) {
    if (c < p) below = c;
    if (c > p && !above) above = c;
  }
  std::vector<std::vector<doc::Vec3>> parts;
  if (!pl.closed) {
    if (below) parts.push_back(polyline3d_between(v, 0, *below));
    if (above) parts.push_back(polyline3d_between(v, *above, m));
  } else {
    // The kept part starts at the cut after the pick and ends at the one before it. With 4 edges,
    // cuts 0.5 and 2.5 and a pick at 1, it runs from 2.5 to 0.5, which becomes 4.5 by adding the 4
    // edges.
    const double start = above ? *above : cuts.front();
    double end = below ? *below : cuts.back();
    if (end <= start + 1e-9) end += m;
    parts.push_back(polyline3d_between(v, start, end));
  }
  TrimPieces out;
  for (auto& pts : parts)
    if (pts.size() >= 2) out.emplace_back(doc::Polyline3d{std::move(pts), false});
  return out;
}

std::expected<TrimPieces, CommandError> trim_ray_or_xline(const doc::RayLine& r, bool ray, const EdgeSegments& edges,
                                                          Vec2 pick) {
  // Distances are measured in plan, so a direction with no horizontal part has no scale to cut on
  // and is refused.
  const double plan = std::hypot(r.dir.x, r.dir.y);
  if (!std::isfinite(r.base.x) || !std::isfinite(r.base.y) || !std::isfinite(r.base.z) || !std::isfinite(r.dir.x) ||
      !std::isfinite(r.dir.y) || !std::isfinite(r.dir.z) || !geom::is_finite(pick) || plan <= 1e-12)
    return std::unexpected(command_failed("Cannot trim that object."));
  const Vec2 b = r.base.xy(), d{r.dir.x / plan, r.dir.y / plan};
  std::vector<double> cuts = ray_boundary_distances(b, d, edges);
  // A ray has nothing behind its base, and a cut at the base would leave a line of no length. A
  // construction line keeps its negative distances.
  if (ray) std::erase_if(cuts, [](double c) { return !(c > 1e-9); });
  std::ranges::sort(cuts);
  double p = geom::dot(pick - b, d);
  if (ray) p = std::max(p, 0.0);
  std::optional<double> below, above;
  for (double c : cuts) {
    if (c < p) below = c;
    if (c > p && !above) above = c;
  }
  if (!below && !above) return std::unexpected(no_cut_error());
  // The height follows the slope: for a direction (3, 4, 5) the plan length is 5, so a cut 10 away
  // in plan lies 10 higher than the base.
  auto at = [&](double s) { return doc::Vec3{b.x + d.x * s, b.y + d.y * s, r.base.z + s * r.dir.z / plan}; };
  TrimPieces out;
  if (below) {
    // Below the cut a ray is bounded by its base and becomes a line. A construction line has no
    // end there, so the rest is a ray from the cut in the reversed direction.
    if (ray) {
      out.emplace_back(doc::Line{r.base, at(*below)});
    } else {
      doc::Ray back;
      back.base = at(*below);
      back.dir = {-r.dir.x, -r.dir.y, -r.dir.z};
      out.emplace_back(back);
    }
  }
  if (above) {
    doc::Ray fwd;
    fwd.base = at(*above);
    fwd.dir = r.dir;
    out.emplace_back(fwd);
  }
  return out;
}

// The measured span shrinks to the crossing nearest the pick; only one end may go.
std::expected<TrimPieces, CommandError> trim_dimension(const doc::Dimension& dim, const EdgeSegments& edges,
                                                       Vec2 pick) {
  auto f = dimension_frame(dim);
  if (!f) return std::unexpected(f.error());
  const Vec2 d = f->direction, p13 = dim.p13.xy(), p14 = dim.p14.xy();
  const double m = f->measurement;
  std::vector<double> cuts = dimension_cut_distances(p13, p14, f->first_end, d, m, edges);
  std::ranges::sort(cuts);
  // The pick is measured from p13 along the dimension's direction and held within the measured
  // length, the scale of the cuts.
  const double p = std::clamp(geom::dot(pick - p13, d), 0.0, m);
  std::optional<double> below, above;
  for (double c : cuts) {
    if (c < p) below = c;
    if (c > p && !above) above = c;
  }
  // Cuts on both sides would leave two separate spans, which one dimension cannot show.
  if (below && above)
    return std::unexpected(
        command_failed("A dimension can only be trimmed at one of its ends: pick the part beyond the last cutting edge."));
  if (!below && !above) return std::unexpected(no_cut_error());
  doc::Dimension out = dim;
  const std::string moved = above ? "p13" : "p14";
  doc::Vec3& q = above ? out.p13 : out.p14;
  // With a measurement of 10 and a cut at 7, a pick at 9 moves p14 by 7 - 10 = -3, and a pick at 2
  // moves p13 forward by 7. The part that holds the pick is the one that goes.
  const double shift = above ? *above : *below - m;
  q.x += d.x * shift;
  q.y += d.y * shift;
  // The moved point no longer sits where its association placed it, so that link is dropped; the
  // links of the other points stay.
  std::erase_if(out.assoc, [&](const doc::DimAssoc& a) { return a.point == moved; });
  out.block.reset();  // drawn again with the new measurement
  return TrimPieces{std::move(out)};
}

}  // namespace

CommandError no_cut_error() { return CommandError::message("Object does not intersect a cutting edge."); }
CommandError no_edge_error() { return CommandError::message("Object does not intersect an edge."); }

// Cuts the chain down to the distances d0 to d1. It gives no vertices if the interval meets no
// piece, and pieces touched by 1e-12 or less are passed over so that they add no tiny segments.
std::vector<geom::PolyVertex> sub_polyline_vertices(const std::vector<WidthSegment>& chain, double d0, double d1) {
  std::vector<geom::PolyVertex> out;
  double u = 0;
  for (const WidthSegment& ws : chain) {
    const double len = geom::segment_length(ws.segment);
    if (len > 1e-15 && u < d1 - 1e-12 && u + len > d0 + 1e-12) {
      const double c0 = std::clamp((d0 - u) / len, 0.0, 1.0), c1 = std::clamp((d1 - u) / len, 0.0, 1.0);
      const Vec2 a = geom::segment_point_at(ws.segment, c0), b = geom::segment_point_at(ws.segment, c1);
      double bulge = 0;
      if (const auto* arc = std::get_if<ArcSegment>(&ws.segment)) {
        // A bulge is the tangent of a quarter of the sweep, so it must be worked out anew for a
        // shortened arc: half of a semicircle gives tan(22.5°), about 0.414, where the whole had
        // 1. Clockwise arcs carry a negative sign.
        bulge = std::tan((c1 - c0) * geom::arc_sweep(arc->arc.start_angle, arc->arc.end_angle) / 4);
        if (!arc->ccw) bulge = -bulge;
      }
      // Widths taper linearly along a piece: from 2 to 6, a cut a quarter of the way in starts at
      // 3.
      const double w0 = ws.start_width + c0 * (ws.end_width - ws.start_width);
      const double w1 = ws.start_width + c1 * (ws.end_width - ws.start_width);
      // Each piece adds its end as a vertex with no bulge or width. The next piece starts at that
      // point, so its values are written into the same vertex instead of adding a double one.
      if (!out.empty() && geom::length(a - out.back().p) <= 1e-9) {
        out.back().bulge = bulge;
        out.back().start_width = w0;
        out.back().end_width = w1;
      } else {
        out.push_back({a, bulge, w0, w1});
      }
      out.push_back({b, 0.0, 0.0, 0.0});
    }
    u += len;
  }
  return out;
}

// Restores heights by matching the piece's kind with the source's; a combination not handled here
// comes back unchanged.
doc::EntityKind keep_piece_elevation(doc::EntityKind piece, const doc::EntityKind& source) {
  if (auto* l = piece.get_if<doc::Line>()) {
    if (const auto* s = source.get_if<doc::Line>()) {
      const Vec2 a = s->a.xy(), d = s->b.xy() - a;
      const double len2 = geom::dot(d, d);
      auto z_at = [&](const doc::Vec3& p) {
        // A line that is vertical in plan has no position to interpolate by, so its first height
        // is used. Otherwise a point 30% along a line that rises from 0 to 10 gets 3, and a point
        // beyond an end continues the slope.
        if (std::sqrt(len2) <= 1e-12) return s->a.z;
        const double t = len2 <= 1e-18 ? 0.0 : geom::projection_ratio(p.xy() - a, d);
        return s->a.z + (s->b.z - s->a.z) * t;
      };
      l->a.z = z_at(l->a);
      l->b.z = z_at(l->b);
    }
  } else if (auto* arc = piece.get_if<doc::Arc>()) {
    // A trimmed circle comes back as an arc, so both kinds of source must be looked at.
    if (const auto* c = source.get_if<doc::Circle>()) arc->center.z = c->center.z;
    if (const auto* a = source.get_if<doc::Arc>()) arc->center.z = a->center.z;
  } else if (auto* e = piece.get_if<doc::Ellipse>()) {
    if (const auto* s = source.get_if<doc::Ellipse>()) {
      e->center.z = s->center.z;
      e->major.z = s->major.z;
    }
  }
  return piece;
}

std::expected<TrimPieces, CommandError> trim_geometry_at_pick(const doc::EntityKind& geometry,
                                                              const EdgeSegments& edges, Vec2 pick) {
  // Starting from the refusal means that a kind not named in the chain below is reported as
  // impossible to trim.
  std::expected<TrimPieces, CommandError> r = std::unexpected(command_failed("Cannot trim that object."));
  if (const auto* l = geometry.get_if<doc::Line>()) r = trim_line(*l, edges, pick);
  else if (const auto* c = geometry.get_if<doc::Circle>()) r = trim_circle(*c, edges, pick);
  else if (const auto* a = geometry.get_if<doc::Arc>()) r = trim_arc(*a, edges, pick);
  else if (const auto* e = geometry.get_if<doc::Ellipse>()) r = trim_ellipse(*e, edges, pick);
  else if (const auto* s = geometry.get_if<geom::Spline>()) r = trim_spline(*s, edges, pick);
  else if (const auto* p = geometry.get_if<doc::LwPolyline>()) r = trim_polyline(*p, edges, pick);
  else if (const auto* p3 = geometry.get_if<doc::Polyline3d>()) r = trim_polyline3d(*p3, edges, pick);
  else if (const auto* ray = geometry.get_if<doc::Ray>()) r = trim_ray_or_xline(*ray, true, edges, pick);
  else if (const auto* x = geometry.get_if<doc::XLine>()) r = trim_ray_or_xline(*x, false, edges, pick);
  else if (const auto* dim = geometry.get_if<doc::Dimension>()) r = trim_dimension(*dim, edges, pick);
  else if (const auto* h = geometry.get_if<doc::Hatch>()) r = trim_hatch_at_pick(*h, edges, pick);
  else if (const auto* ml = geometry.get_if<doc::MLine>()) r = trim_mline_at_pick(*ml, edges, pick);
  if (!r) return r;
  // This comes last, on the finished pieces, so the routines above can work in plan. It does not
  // alter the number of pieces or their order.
  for (doc::EntityKind& piece : *r) piece = keep_piece_elevation(std::move(piece), geometry);
  return r;
}

}  // namespace quodra::engine
