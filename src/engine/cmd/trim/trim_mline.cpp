// Trimming a multiline: every element line must be crossed on the side that goes; each
// element then ends at its own crossing (through a hidden stretch on its segment),
// while the vertex line ends where the cap angle puts it.
#include "engine/cmd/trim/trim_mline.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "doc/entity/mline_geometry.h"
#include "engine/cmd/trim/trim_curve_support.h"
#include "engine/curves/geometry_conversions.h"
#include "geom/intersect.h"

namespace quodra::engine {

namespace {

using geom::LineGeom;
using geom::Vec2;

// Cuts copied from the source vertex count toward this limit too, since push_gap looks at the
// whole list before adding to it.
constexpr std::size_t kMaxGapsPerVertex = 1000;

// Element i passes vertex k at p[k] + miter[k] * off[i], and the rest of the code rebuilds element
// geometry from that sum. p and miter run parallel to the vertex list; off has one entry per
// element.
struct View {
  std::vector<Vec2> p;
  std::vector<Vec2> miter;
  std::vector<double> off;
};

// One crossing of an element with a cutting edge. step is a position in the walked path, not a
// vertex index. distance runs along the vertex line from the step's first vertex, not along the
// element, so cuts of different elements and the pick share one scale.
struct Cut {
  Vec2 point;
  std::size_t step = 0;
  double distance = 0.0;
};

// Gives nothing for fewer than two vertices, no elements or a non-finite value, so callers may
// index and divide without checking again. It is also run on finished results, because moving an
// end vertex changes the miters there.
std::optional<View> trim_view(const doc::MLine& ml) {
  if (ml.vertices.size() < 2) return std::nullopt;
  View v;
  for (const doc::MLineVertex& x : ml.vertices) {
    if (!std::isfinite(x.p.x) || !std::isfinite(x.p.y)) return std::nullopt;
    v.p.push_back(x.p.xy());
  }
  v.miter = doc::mline_miter_directions(ml);
  v.off = doc::mline_element_offsets(ml);
  if (v.off.empty() || v.miter.size() != v.p.size()) return std::nullopt;
  if (std::ranges::any_of(v.off, [](double o) { return !std::isfinite(o); })) return std::nullopt;
  if (std::ranges::any_of(v.miter, [](Vec2 m) { return !geom::is_finite(m); })) return std::nullopt;
  return v;
}

// Visible stretches of each element from vertex a to vertex b, in element order. Hidden stretches
// are read from the cuts of a, so a must be the vertex that begins the segment. Elements shorter
// than 1e-12 there have no direction and give no pieces.
std::vector<LinePiece> element_pieces(const View& v, const doc::MLine& ml, std::size_t a, std::size_t b) {
  std::vector<LinePiece> out;
  if (a >= v.p.size() || b >= v.p.size()) return out;
  for (std::size_t i = 0; i < v.off.size(); ++i) {
    const Vec2 s = v.p[a] + v.miter[a] * v.off[i], t = v.p[b] + v.miter[b] * v.off[i];
    const double len = geom::length(t - s);
    if (len <= 1e-12) continue;
    const std::vector<LinePiece> stretches =
        line_pieces(doc::visible_stretches(ml.vertices[a].cuts, i, len), s, (t - s) / len, i);
    out.insert(out.end(), stretches.begin(), stretches.end());
  }
  return out;
}

// Unit direction and length of step k, from path[k] to path[k + 1]. A step past the end of the
// path or without length gives nothing.
std::optional<std::pair<Vec2, double>> step_direction(const View& v, const std::vector<std::size_t>& path,
                                                      std::size_t k) {
  if (k + 1 >= path.size() || path[k] >= v.p.size() || path[k + 1] >= v.p.size()) return std::nullopt;
  const Vec2 d = v.p[path[k + 1]] - v.p[path[k]];
  const double len = geom::length(d);
  if (len <= 1e-12) return std::nullopt;
  return std::pair{d / len, len};
}

// One list per element, ordered by step and then by distance. Only visible pieces are intersected,
// so an edge running through a hidden stretch makes no cut.
std::vector<std::vector<Cut>> element_cuts(const View& v, const doc::MLine& ml, const std::vector<std::size_t>& path,
                                           const EdgeSegments& edges) {
  std::vector<std::vector<Cut>> out(v.off.size());
  for (std::size_t k = 0; k + 1 < path.size(); ++k) {
    const auto dir = step_direction(v, path, k);
    if (!dir) continue;
    // The hit is projected onto the vertex line: with a step from (0,0) to (10,0), an element at y
    // = 2 hit at (4,2) records distance 4.
    for (const LinePiece& pc : element_pieces(v, ml, path[k], path[k + 1]))
      for (const geom::Segment& e : edges)
        for (Vec2 x : geom::segment_intersections(LineGeom{pc.a, pc.b}, e, false))
          out[pc.element].push_back({x, k, geom::dot(x - v.p[path[k]], dir->first)});
  }
  for (auto& list : out) {
    std::ranges::stable_sort(list, [](const Cut& a, const Cut& b) {
      return a.step != b.step ? a.step < b.step : geom::total_less(a.distance, b.distance);
    });
    std::vector<Cut> kept;
    // An edge through a vertex can hit the end of one step and the start of the next at the same
    // point; the earlier one stays. Steps further apart are left alone, because a closed path
    // walks its segments twice and needs both copies.
    for (const Cut& c : list)
      if (kept.empty() || !(kept.back().step + 1 >= c.step && geom::length(kept.back().point - c.point) <= 1e-9))
        kept.push_back(c);
    list = std::move(kept);
  }
  return out;
}

// Cotangent of an angle in radians, with 0 where the sine is near zero or not finite, so such a
// cap counts as square. At 45 degrees an offset of 2 shifts the end by 2 along the line.
double cot(double angle) {
  const double s = std::sin(angle);
  return std::isfinite(s) && std::fabs(s) >= 1e-6 ? std::cos(angle) / s : 0.0;
}

// Empty and reversed ranges are dropped here, so callers can pass a computed end that falls before
// the start.
void push_gap(doc::MLineVertex& v, std::size_t element, double from, double to) {
  if (to > from + 1e-9 && v.cuts.size() < kMaxGapsPerVertex) v.cuts.push_back({element, from, to});
}

// One remaining piece along the path, from its start (or the start cuts) to its end
// (or the end cuts).
std::optional<doc::MLine> build_piece(const View& v, const doc::MLine& src, const std::vector<std::size_t>& path,
                                      const std::vector<Cut>* start, const std::vector<Cut>* end) {
  const std::size_t h = path.size();
  if (h < 2) return std::nullopt;
  const std::size_t last = h - 1, E = v.off.size();
  std::size_t u = 0;
  Vec2 c, d;
  if (start) {
    // The piece begins on the earliest step where an element is cut. Elements cut on later steps
    // are hidden up to their own cut by the loop at the end.
    u = std::ranges::min_element(*start, {}, &Cut::step)->step;
    const auto dir = step_direction(v, path, u);
    if (!dir) return std::nullopt;
    d = dir->first;
    // Each cut on this step implies a vertex line start that puts the slanted cap through it, and
    // the smallest wins so that no cut is missed. With a cotangent of 1, cuts at 4 (offset 0) and
    // 5 (offset 2) give 4 and 3, so the line starts at 3 and the first element is hidden from 3 to
    // 4.
    double y = std::numeric_limits<double>::infinity();
    for (std::size_t j = 0; j < std::min(E, start->size()); ++j)
      if ((*start)[j].step == u) y = std::min(y, (*start)[j].distance - cot(src.def.start_caps.angle) * v.off[j]);
    // Stopping just short of the next vertex keeps the first segment from collapsing to zero
    // length.
    c = v.p[path[u]] + d * std::min(0.999999 * dir->second, y);
  }
  std::size_t w;
  Vec2 b;
  if (end) {
    // Mirror of the start: the latest step and the largest distance, held slightly past the step's
    // first vertex so the last segment keeps a length.
    w = std::ranges::max_element(*end, {}, &Cut::step)->step;
    const auto dir = step_direction(v, path, w);
    if (!dir) return std::nullopt;
    double z = -std::numeric_limits<double>::infinity();
    for (std::size_t j = 0; j < std::min(E, end->size()); ++j)
      if ((*end)[j].step == w) z = std::max(z, cot(src.def.end_caps.angle) * v.off[j] + (*end)[j].distance);
    if (!(u <= w && w < last)) return std::nullopt;
    b = v.p[path[w]] + dir->first * std::max(z, 1e-6 * dir->second);
    // With both ends on one step, the end must lie beyond the start along the line, or nothing
    // remains.
    if (start && w == u && !(geom::dot(b - c, d) > 1e-9)) return std::nullopt;
  } else {
    if (last < 1 || last - 1 < u) return std::nullopt;
    w = last - 1;
  }
  doc::MLine out = src;
  out.vertices.clear();
  if (start) {
    // The copy brings the source vertex's cuts along. They still describe this segment, but are
    // measured from the old start until they are shifted below.
    doc::MLineVertex first = src.vertices[path[u]];
    first.p.x = c.x;
    first.p.y = c.y;
    out.vertices.push_back(std::move(first));
  } else {
    out.vertices.push_back(src.vertices[path[0]]);
  }
  for (std::size_t k = u + 1; k <= w; ++k) out.vertices.push_back(src.vertices[path[k]]);
  if (end) {
    // The new last vertex carries no cuts, since cuts belong to the segment that follows a vertex.
    doc::MLineVertex tail;
    tail.p = {b.x, b.y, src.vertices[path[w]].p.z};
    out.vertices.push_back(std::move(tail));
  } else {
    out.vertices.push_back(src.vertices[path[last]]);
  }
  out.closed = false;
  // An end made by trimming gets no cap; an end that was not cut keeps the source's setting.
  out.no_start_caps = src.no_start_caps || start;
  out.no_end_caps = src.no_end_caps || end;
  const std::optional<View> pv = trim_view(out);
  if (!pv) return std::nullopt;
  if (start) {
    // Cuts are measured from each element's start, which has moved. With a shift of 3, a gap from
    // 5 to 7 becomes 2 to 4, while one from 1 to 2 falls before the start and is removed.
    auto& gaps = out.vertices[0].cuts;
    const std::vector<double> shifts =
        mline_element_shifts(0, E, d, {v.p[path[u]], v.miter[path[u]], v.off}, pv->p, pv->miter, pv->off);
    for (doc::MLineCut& g : gaps) {
      if (g.element >= E) continue;
      g.start -= shifts[g.element];
      g.end -= shifts[g.element];
    }
    std::erase_if(gaps, [](const doc::MLineCut& g) { return std::max(g.start, g.end) <= 1e-9; });
  }
  for (std::size_t i = 0; i + 1 < out.vertices.size(); ++i) {
    // Vertex 0 of the piece stands for path[u], so segment i of the piece is step i + u of the
    // path, the numbering the cuts use.
    const std::size_t g = i + u;
    for (std::size_t j = 0; j < E; ++j) {
      const Vec2 s = pv->p[i] + pv->miter[i] * pv->off[j], t = pv->p[i + 1] + pv->miter[i + 1] * pv->off[j];
      const double len = geom::length(t - s);
      if (len <= 1e-12) continue;
      const Vec2 dir = (t - s) / len;
      // Steps before the element's own cut are hidden whole, and the cut's step is hidden up to
      // the crossing. The end cuts below do the reverse.
      if (start && j < start->size()) {
        const Cut& k = (*start)[j];
        if (g < k.step) push_gap(out.vertices[i], j, 0, len);
        else if (g == k.step) push_gap(out.vertices[i], j, 0, std::min(len, geom::dot(dir, k.point - s)));
      }
      if (end && j < end->size()) {
        const Cut& k = (*end)[j];
        if (g > k.step) push_gap(out.vertices[i], j, 0, len);
        else if (g == k.step) push_gap(out.vertices[i], j, std::max(0.0, geom::dot(dir, k.point - s)), len);
      }
    }
  }
  if (out.vertices.size() < 2) return std::nullopt;
  return out;
}

CommandError every_line_error() {
  return CommandError::message("The cutting edges must cross every line of the multiline.");
}

}  // namespace

// How far along dir each element's start moves from cross-section a to the first one of b. Moving
// the point by 3 with unchanged vectors gives 3 for each element. If b has fewer than two points
// or vectors, or lacks the offset, the shift is 0. Entry 0 belongs to element from.
std::vector<double> mline_element_shifts(std::size_t from, std::size_t to, Vec2 dir, const MlineCrossSection& a,
                                         std::span<const Vec2> b_points, std::span<const Vec2> b_vectors,
                                         std::span<const double> b_offsets) {
  std::vector<double> out;
  const bool b_whole = b_points.size() >= 2 && b_vectors.size() >= 2;
  for (std::size_t i = from; i < to; ++i) {
    const double at_a = i < a.offsets.size() ? geom::dot(dir, a.vector * a.offsets[i]) : 0.0;
    const double at_b = b_whole && i < b_offsets.size()
                            ? geom::dot(dir, b_vectors[0] * b_offsets[i] + b_points[0] - a.point)
                            : at_a;
    out.push_back(at_b - at_a);
  }
  return out;
}

// Both s and e are included: f = 2, n = 4, s = 0, e = 8 gives 2, 3, 0, 1, 2, 3, 0, 1, 2.
std::vector<std::size_t> wrapped_index_run(std::size_t f, std::size_t n, std::size_t s, std::size_t e) {
  std::vector<std::size_t> out;
  if (e < s || n == 0) return out;
  out.reserve(e - s + 1);
  for (std::size_t i = s; i <= e; ++i) out.push_back((f + i) % n);
  return out;
}

// Finds the visible stretch nearest the pick, then cuts on both sides of it. An open multiline
// leaves up to two pieces, a closed one a single open piece. A piece that build_piece cannot form
// is left out of the result.
std::expected<std::vector<doc::EntityKind>, CommandError> trim_mline_at_pick(const doc::MLine& ml,
                                                                             const EdgeSegments& edges, Vec2 pick) {
  const std::optional<View> view = trim_view(ml);
  if (!view) return std::unexpected(CommandError::message("Cannot trim that object."));
  const View& v = *view;
  const std::size_t n = v.p.size(), segs = ml.closed ? n : n - 1, E = v.off.size();
  std::optional<std::size_t> s;
  double x = 0, best = std::numeric_limits<double>::infinity();
  for (std::size_t k = 0; k < segs; ++k) {
    const Vec2 dk = v.p[(k + 1) % n] - v.p[k];
    const double len = geom::length(dk);
    if (len <= 1e-12) continue;
    for (const LinePiece& pc : element_pieces(v, ml, k, (k + 1) % n)) {
      const Vec2 q = geom::line_closest_point({pc.a, pc.b}, pick);
      if (const double dist = geom::length(q - pick); !s || dist < best) {
        best = dist;
        s = k;
        // Measured along the vertex line like Cut::distance, so the two can be compared directly.
        x = geom::dot(q - v.p[k], dk / len);
      }
    }
  }
  if (!s) return std::unexpected(no_cut_error());
  std::vector<doc::EntityKind> out;
  if (!ml.closed) {
    std::vector<std::size_t> path(n);
    for (std::size_t i = 0; i < n; ++i) path[i] = i;
    std::vector<std::vector<Cut>> cuts = element_cuts(v, ml, path, edges);
    // An element's own ends are no crossings.
    for (std::size_t j = 0; j < E; ++j) {
      // The ends are those of the element's first and last visible pieces, which may lie inside
      // the multiline when its outer stretches are hidden. The tolerance below grows with the
      // distance from the origin, to about 1e-6 at 1000 units.
      std::optional<Vec2> first, last;
      for (std::size_t k = 0; k < segs && !first; ++k)
        for (const LinePiece& pc : element_pieces(v, ml, k, k + 1))
          if (pc.element == j) {
            first = pc.a;
            break;
          }
      for (std::size_t k = segs; k-- > 0 && !last;) {
        const std::vector<LinePiece> ps = element_pieces(v, ml, k, k + 1);
        for (auto it = ps.rbegin(); it != ps.rend(); ++it)
          if (it->element == j) {
            last = it->b;
            break;
          }
      }
      std::erase_if(cuts[j], [&](const Cut& c) {
        for (const std::optional<Vec2>& end : {first, last})
          if (end && geom::length(c.point - *end) <= (geom::length(*end) + 1) * 1e-9) return true;
        return false;
      });
    }
    std::vector<Cut> before, after;
    bool any = false;
    for (std::size_t j = 0; j < E; ++j) {
      any = any || !cuts[j].empty();
      // b ends as the last cut before the pick, a as the first one after it.
      std::optional<Cut> b, a;
      for (const Cut& c : cuts[j]) {
        if (c.step < *s || (c.step == *s && c.distance < x)) b = c;
        if (!a && (c.step > *s || (c.step == *s && c.distance > x))) a = c;
      }
      // The size test keeps position j equal to element j. Once an element has no cut on a side,
      // that list stops growing, so a full size proves that every element was cut there.
      if (b && before.size() == j) before.push_back(*b);
      if (a && after.size() == j) after.push_back(*a);
    }
    const bool has_before = before.size() == E, has_after = after.size() == E;
    // One fully crossed side is enough; the multiline then goes from there through the pick to its
    // other end.
    if (!has_before && !has_after) return std::unexpected(any ? every_line_error() : no_cut_error());
    if (has_before)
      if (auto p = build_piece(v, ml, path, nullptr, &before)) out.emplace_back(std::move(*p));
    if (has_after)
      if (auto p = build_piece(v, ml, path, &after, nullptr)) out.emplace_back(std::move(*p));
    return out;
  }
  // The path starts on the picked segment and goes round twice, so the pick lies on step 0 and
  // again on step n, and a piece running over the seam needs no wrapping of its own.
  const std::vector<std::size_t> path = wrapped_index_run(*s, n, 0, 2 * n);
  const std::vector<std::vector<Cut>> cuts = element_cuts(v, ml, path, edges);
  std::vector<Cut> starts, ends;
  for (std::size_t j = 0; j < E; ++j) {
    std::vector<Cut> q;
    // Keeps exactly one round, from just after the pick to just before it comes up again.
    for (const Cut& c : cuts[j])
      if ((c.step > 0 || c.distance > x) && (c.step < n || (c.step == n && c.distance < x))) q.push_back(c);
    if (q.empty()) return std::unexpected(starts.empty() ? no_cut_error() : every_line_error());
    Cut first = q.front(), last = q.back();
    // A lone crossing serves as both start and end, one full turn apart. With n = 4, a cut on step
    // 2 starts there and ends on step 6; one on step 4 starts on step 0 instead.
    if (q.size() == 1) {
      if (first.step == n)
        first.step = 0;
      else
        last.step += n;
    }
    starts.push_back(first);
    ends.push_back(last);
  }
  if (auto p = build_piece(v, ml, path, &starts, &ends)) out.emplace_back(std::move(*p));
  return out;
}

// Extends the end nearer the pick, or the start on a tie. Every element must meet an edge; the
// vertex line moves far enough for all of them, and what overshoots an element's own boundary is
// hidden.
std::expected<doc::EntityKind, CommandError> extend_mline_at_pick(const doc::MLine& ml, const EdgeSegments& edges,
                                                                  Vec2 pick) {
  if (ml.closed) return std::unexpected(CommandError::message("Cannot extend a closed multiline."));
  const std::optional<View> view = trim_view(ml);
  if (!view) return std::unexpected(CommandError::message("Cannot extend that object."));
  const View& vw = *view;
  const std::size_t n = vw.p.size(), E = vw.off.size();
  const bool at_last = geom::length(pick - vw.p[n - 1]) < geom::length(pick - vw.p[0]);
  const std::size_t a = at_last ? n - 2 : 0, b = a + 1;
  const double seg_len = geom::length(vw.p[b] - vw.p[a]);
  if (seg_len <= 1e-12) return std::unexpected(CommandError::message("The multiline's end segment has no length."));
  // v follows the vertex order, while g points outward from the end being extended.
  const Vec2 v = (vw.p[b] - vw.p[a]) / seg_len, g = at_last ? v : -v;
  doc::MLine out = ml;
  std::vector<Vec2> hits(E);
  double w = at_last ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < E; ++i) {
    const Vec2 S = vw.p[a] + vw.miter[a] * vw.off[i], T = vw.p[b] + vw.miter[b] * vw.off[i];
    const double len = geom::length(T - S);
    const Vec2 e = len > 1e-12 ? (T - S) / len : v;
    const auto shown = doc::visible_stretches(ml.vertices[a].cuts, i, len);
    // The outermost visible point of the element on this segment. If nothing is visible, the ray
    // starts from the inner end, so the whole segment is covered.
    const double c = at_last ? (shown.empty() ? 0.0 : shown.back().second) : (shown.empty() ? len : shown.front().first);
    const Vec2 from = S + e * c;
    std::optional<double> reach;
    // The nearest boundary wins, and one that the element already touches does not count.
    for (double d : ray_boundary_distances(from, g, edges))
      if (d > 1e-9 && (!reach || d < *reach)) reach = d;
    if (!reach) return std::unexpected(no_edge_error());
    hits[i] = from + g * *reach;
    const double h = geom::dot(v, hits[i] - vw.p[a]);
    // Gaps from the visible end outward would hide the new stretch. At the last end, a gap from 8
    // to 10 on a length of 10 puts c at 8 and is removed; gaps further in stay.
    std::erase_if(out.vertices[a].cuts, [&](const doc::MLineCut& gap) {
      return gap.element == i && (at_last ? std::min(gap.start, gap.end) >= c - 1e-9 : std::max(gap.start, gap.end) <= c + 1e-9);
    });
    w = at_last ? std::max(w, h + cot(ml.def.end_caps.angle) * vw.off[i]) : std::min(w, h - cot(ml.def.start_caps.angle) * vw.off[i]);
  }
  // The moved end must stay on its own side of the fixed vertex, or the segment would collapse or
  // turn round.
  if (!std::isfinite(w) || (at_last ? !(w > 1e-9) : !(w < seg_len - 1e-9))) return std::unexpected(no_edge_error());
  const Vec2 moved = vw.p[a] + v * w;
  doc::MLineVertex& grow = out.vertices[at_last ? b : a];
  grow.p.x = moved.x;
  grow.p.y = moved.y;
  const std::optional<View> nv = trim_view(out);
  if (!nv) return std::unexpected(no_edge_error());
  for (std::size_t i = 0; i < E; ++i) {
    const Vec2 S = nv->p[a] + nv->miter[a] * nv->off[i], T = nv->p[b] + nv->miter[b] * nv->off[i];
    const double len = geom::length(T - S);
    const Vec2 e = len > 1e-12 ? (T - S) / len : v;
    if (!at_last) {
      // Moving the start changes the origin of the remaining gaps: with the start 5 further back,
      // a gap from 2 to 3 becomes 7 to 8. This comes before the new gap is added, which is already
      // measured from the new start.
      const double shift = geom::dot(e, (vw.p[a] + vw.miter[a] * vw.off[i]) - S);
      for (doc::MLineCut& gap : out.vertices[a].cuts)
        if (gap.element == i) gap.start += shift, gap.end += shift;
    }
    if (len <= 1e-12) continue;
    if (at_last)
      push_gap(out.vertices[a], i, std::max(0.0, geom::dot(e, hits[i] - S)), len);
    else
      push_gap(out.vertices[a], i, 0, std::min(len, geom::dot(e, hits[i] - S)));
  }
  return doc::EntityKind(std::move(out));
}

}  // namespace quodra::engine
