// Pieces for the curve-edit commands, and the endpoint-grid chaining that joins them.
#include "engine/curves/piece_gathering.h"

#include <cmath>
#include <unordered_map>

#include "doc/drawing_lookup.h"
#include "engine/args/arg_helpers.h"
#include "engine/curves/join_into_spline.h"
#include "engine/grips/transform_entities.h"
#include "geom/bulge.h"
#include "geom/ellipse.h"
#include "geom/spline_eval.h"
#include "geom/spline_sampling.h"

namespace quodra::engine {

namespace {

using geom::Vec2;

std::vector<geom::Segment> lines_through(const std::vector<Vec2>& points) {
  std::vector<geom::Segment> out;
  for (std::size_t i = 1; i < points.size(); ++i) out.emplace_back(geom::LineGeom{points[i - 1], points[i]});
  return out;
}

// Integer division in C++ rounds toward zero, so −1 / 4 is 0; this gives −1, which keeps the
// remainder in periodic_knot_values from going negative. b must not be zero.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

// Handles without an entity are passed over, so the result can be shorter than the list and
// positions in the two need not correspond.
std::vector<doc::Entity> entities_by_handles(const doc::Drawing& drawing, const std::vector<doc::Handle>& handles) {
  std::vector<doc::Entity> out;
  for (doc::Handle h : handles)
    if (std::optional<doc::Entity> e = entity_copy_by_handle(drawing, h)) out.push_back(std::move(*e));
  return out;
}

std::vector<doc::Entity> entities_by_handles_except(const doc::Drawing& drawing, const std::vector<doc::Handle>& handles,
                                                    doc::Handle excluded) {
  std::vector<doc::Entity> out;
  for (doc::Handle h : handles)
    if (h != excluded)
      if (std::optional<doc::Entity> e = entity_copy_by_handle(drawing, h)) out.push_back(std::move(*e));
  return out;
}

// Pieces stay in entity order, and an open polyline contributes several with the same handle, so a
// handle does not identify a single piece.
std::vector<LabelledPiece> join_pieces_with_handles(const std::vector<doc::Entity>& entities) {
  std::vector<LabelledPiece> out;
  for (const doc::Entity& e : entities)
    for (geom::Spline& s : entity_spline_pieces(e.kind)) out.push_back({e.handle, std::move(s)});
  return out;
}

// Samples i0 to i1, both included, of the range u0 to u1 cut into h equal steps: with u0 = 0, u1 =
// 2 and h = 4, sample 1 lies at 0.5. With h = 0 there is no step, and the samples all lie at u0.
std::vector<geom::PolyVertex> spline_sample_vertices(const geom::Spline& spline, std::uint64_t i0, std::uint64_t i1,
                                                    double u0, double u1, std::uint64_t h) {
  std::vector<geom::PolyVertex> out;
  if (i1 < i0) return out;
  // An invalid spline is not evaluated. Its first control point, or the origin, is repeated
  // instead, so the number of vertices stays the same.
  const bool usable = geom::spline_is_valid(spline);
  const Vec2 fallback = spline.control.empty() ? Vec2{0, 0} : spline.control.front();
  out.reserve(static_cast<std::size_t>(i1 - i0 + 1));
  for (std::uint64_t i = i0; i <= i1; ++i) {
    const double u = h == 0 ? u0 : u0 + static_cast<double>(i) * (u1 - u0) / static_cast<double>(h);
    out.push_back({usable ? geom::spline_point_at(spline, u) : fallback, 0, 0, 0});
    if (i == i1) break;  // i1 may be the largest value
  }
  return out;
}

// Extends n base values periodically over the indices first to last, last excluded; index o falls
// on base[0]. With n = 3, o = 2, period 6 and base {0, 1, 4}, index 1 gives b = −1, q = −1, r = 2
// and so −6 + 4 = −2.
std::vector<double> periodic_knot_values(std::int64_t first, std::int64_t last, std::int64_t o, std::int64_t n,
                                         double period, const std::vector<double>& base) {
  std::vector<double> out;
  if (n < 1) return out;
  for (std::int64_t i = first; i < last; ++i) {
    const std::int64_t b = i - o, q = floor_div(b, n), r = b - q * n;
    // A base shorter than n is read as 0 where its values run out.
    const double base_value = static_cast<std::size_t>(r) < base.size() ? base[static_cast<std::size_t>(r)] : 0.0;
    out.push_back(static_cast<double>(q) * period + base_value);
  }
  return out;
}

// Builds vertices first to last, last excluded, of the reversed polyline, so a caller can ask for
// a part of it. Points run backwards, but bulge and widths belong to the segment leaving a vertex
// and need an index of their own.
std::vector<geom::PolyVertex> reversed_polyline_vertices(const std::vector<geom::PolyVertex>& vertices, bool closed,
                                                        std::size_t first, std::size_t last) {
  std::vector<geom::PolyVertex> out;
  const std::size_t d = vertices.size();
  if (d == 0) return out;
  for (std::size_t k = first; k < last; ++k) {
    geom::PolyVertex v;
    if (k < d) v.p = vertices[d - 1 - k].p;
    // The segment leaving new vertex k was stored at old vertex d − 2 − k; adding d first keeps
    // the unsigned value from wrapping. With d = 4, k = 0 reads vertex 2 and k = 3 reads vertex 3,
    // the closing segment.
    const std::size_t f = (2 * d - 2 - k % d) % d;
    // The last vertex of an open polyline has no segment leaving it, so it takes no bulge or
    // widths.
    if ((closed || k + 1 < d) && f < d) {
      // Walked backwards, a left turn becomes a right turn and the widths trade places.
      v.bulge = -vertices[f].bulge;
      v.start_width = vertices[f].end_width;
      v.end_width = vertices[f].start_width;
    }
    out.push_back(v);
  }
  return out;
}

std::vector<geom::PolyVertex> reverse_polyline_vertices(const std::vector<geom::PolyVertex>& vertices, bool closed) {
  if (vertices.size() <= 1) return vertices;
  return reversed_polyline_vertices(vertices, closed, 0, vertices.size());
}

bool handle_is_editable(const Session& session, doc::Handle handle) { return !entity_is_locked(session, handle); }

// Lines, circles, arcs and polyline segments keep their exact shape, while ellipses and splines
// become chains of short lines. A 3D polyline loses its heights.
std::optional<SegmentChain> entity_to_segments(const doc::EntityKind& g) {
  SegmentChain out;
  if (const auto* l = g.get_if<doc::Line>()) {
    out.segments.emplace_back(geom::LineGeom{l->a.xy(), l->b.xy()});
  } else if (const auto* c = g.get_if<doc::Circle>()) {
    const double r = std::abs(c->radius);
    // Two half circles, because a single arc would start and end at the same angle. It could not
    // be written as a polyline bulge either: the tangent of a quarter of a full turn has no finite
    // value, while each half gives 1.
    out.segments.emplace_back(geom::ArcSegment{{c->center.xy(), r, 0, geom::kTau / 2}, true});
    out.segments.emplace_back(geom::ArcSegment{{c->center.xy(), r, geom::kTau / 2, 0}, true});
    out.closed = true;
  } else if (const auto* a = g.get_if<doc::Arc>()) {
    out.segments.emplace_back(geom::ArcSegment{
        {a->center.xy(), std::abs(a->radius), geom::normalize_angle(a->start), geom::normalize_angle(a->end)}, true});
  } else if (const auto* e = g.get_if<doc::Ellipse>()) {
    const geom::EllipseGeom eg{e->center.xy(), e->major.xy(), e->ratio, e->start, e->end};
    out.segments = lines_through(geom::ellipse_points(eg, geom::length(e->major.xy()) * 1e-4));
    const double sweep = geom::normalize_angle(e->end - e->start);
    // Equal angles and a full turn both mean the whole ellipse, as in the joining code.
    out.closed = sweep <= 1e-14 || std::abs(sweep - geom::kTau) <= 1e-9;
  } else if (const auto* pl = g.get_if<doc::LwPolyline>()) {
    out.segments = geom::polyline_segments({pl->vertices, pl->closed});
    out.closed = pl->closed;
  } else if (const auto* p3 = g.get_if<doc::Polyline3d>()) {
    std::vector<Vec2> pts;
    for (const geom::Vec3& p : p3->points) pts.push_back(p.xy());
    // The first point is repeated so that lines_through also makes the closing line.
    if (p3->closed && !pts.empty()) pts.push_back(pts.front());
    out.segments = lines_through(pts);
    out.closed = p3->closed;
  } else if (const auto* s = g.get_if<doc::Spline>()) {
    out.segments = lines_through(geom::spline_to_points(*s, 1e-4));
    out.closed = s->closed;
  }
  // Reached by kinds that are not listed as well as by those that left no segment, such as a 3D
  // polyline with one point.
  if (out.segments.empty()) return std::nullopt;
  return out;
}


// An arc keeps its angles, which describe the counterclockwise extent; the ccw flag alone tells
// which way it is traveled.
geom::Segment reversed_segment(geom::Segment s) {
  if (auto* l = std::get_if<geom::LineGeom>(&s)) std::swap(l->start, l->end);
  else std::get<geom::ArcSegment>(s).ccw = !std::get<geom::ArcSegment>(s).ccw;
  return s;
}

// Only start points are stored, so the segments must follow on from one another: an end that
// misses the next start is lost. Three segments give four vertices when open and three when
// closed, where the last one leads back to the first.
std::vector<geom::PolyVertex> segments_to_polyline(const std::vector<geom::Segment>& segments, bool closed) {
  std::vector<geom::PolyVertex> out;
  out.reserve(segments.size() + 1);
  for (const geom::Segment& s : segments) {
    double bulge = 0;
    if (const auto* a = std::get_if<geom::ArcSegment>(&s)) {
      // A semicircle has a quarter angle of π/4, so its bulge is 1, or −1 when clockwise.
      const double quarter = geom::arc_sweep(a->arc.start_angle, a->arc.end_angle) / 4;
      bulge = std::tan(a->ccw ? quarter : -quarter);
    }
    out.push_back({geom::path_segment_start_point(s), bulge, 0, 0});
  }
  if (!closed && !segments.empty()) out.push_back({geom::path_segment_end_point(segments.back()), 0, 0, 0});
  return out;
}

std::optional<doc::LwPolyline> entity_as_polyline(const doc::EntityKind& g) {
  if (const auto* pl = g.get_if<doc::LwPolyline>()) return *pl;
  if (!g.is<doc::Line>() && !g.is<doc::Arc>()) return std::nullopt;
  // The result can be dereferenced unchecked, because entity_to_segments adds exactly one segment
  // for a line or an arc.
  return doc::LwPolyline{segments_to_polyline(entity_to_segments(g)->segments, false), false, 0, 0, false};
}

// Runs that are absent or have fewer than two vertices are dropped, so the result may be shorter
// than runs. Width, elevation and line type generation come from templ, but its closed state does
// not.
std::vector<doc::LwPolyline> open_polyline_pieces(const std::vector<std::optional<std::vector<geom::PolyVertex>>>& runs,
                                                  const doc::LwPolyline& templ) {
  std::vector<doc::LwPolyline> out;
  for (const auto& run : runs) {
    if (!run || run->size() < 2) continue;
    doc::LwPolyline pl{*run, false, templ.const_width, templ.elevation, templ.plinegen};
    // These values describe a segment leaving the vertex. The last vertex of an open piece has
    // none, so what was copied from the run is cleared.
    pl.vertices.back().bulge = 0;
    pl.vertices.back().start_width = 0;
    pl.vertices.back().end_width = 0;
    out.push_back(std::move(pl));
  }
  return out;
}

namespace {

// Ends of the pieces bucketed by cells twice as wide as the tolerance: every end within
// the tolerance of a point lies in one of the (at most) two by two cells that the
// point's tolerance square touches.
class EndGrid {
 public:
  // A zero tolerance would give cells of no width and a division by zero in coord, so width 1 is
  // used then.
  EndGrid(double tolerance, std::size_t ends) : tol_(tolerance), cell_(tolerance > 0 ? 2 * tolerance : 1.0) {
    cells_.reserve(ends);
  }

  // Each piece is entered once per end, so a short one can stand twice in a cell; the search for
  // the lowest index is not affected.
  void add(Vec2 p, std::size_t piece) { cells_[key(coord(p.x), coord(p.y))].push_back(piece); }

  // The lowest live piece with an end within the tolerance of p: `live` answers 0 for a
  // piece already taken (dropped from the cell), 1 for one too far, 2 for one near.
  template <class Live>
  std::optional<std::size_t> first_near(Vec2 p, Live&& live) {
    std::optional<std::size_t> best;
    // The square around p spans at most two cells each way: tolerance 0.5 gives cells 1 wide, and
    // p.x = 2.2 covers 1.7 to 2.7, cells 1 and 2.
    const std::int64_t x0 = coord(p.x - tol_), x1 = coord(p.x + tol_);
    const std::int64_t y0 = coord(p.y - tol_), y1 = coord(p.y + tol_);
    for (std::int64_t x = x0; x <= x1; ++x)
      for (std::int64_t y = y0; y <= y1; ++y) {
        auto it = cells_.find(key(x, y));
        if (it == cells_.end()) continue;
        std::vector<std::size_t>& items = it->second;
        for (std::size_t i = 0; i < items.size();) {
          const int state = live(items[i], p);
          if (state == 0) {
            // The last entry takes the place of the removed one and i stays put, so that entry is
            // examined next. This disturbs the order in the cell, which is why the lowest index is
            // found by comparing.
            items[i] = items.back();
            items.pop_back();
            continue;
          }
          if (state == 2 && (!best || items[i] < *best)) best = items[i];
          ++i;
        }
      }
    return best;
  }

 private:
  std::int64_t coord(double v) const {
    double c = std::floor(v / cell_);
    // Converting a double outside the integer range is undefined, so far coordinates share the
    // outermost cells. The negated test also sends NaN to the lower limit.
    if (!(c > -4e18)) c = -4e18;
    if (!(c < 4e18)) c = 4e18;
    return static_cast<std::int64_t>(c);
  }
  // Distinct cells may share a key: the distance test sorts them out.
  static std::uint64_t key(std::int64_t x, std::int64_t y) {
    return static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull ^ (static_cast<std::uint64_t>(y) + 0x632BE59BD9B4E019ull);
  }

  double tol_;
  double cell_;
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> cells_;
};

}  // namespace

// Grows a chain from its two given ends, taking the lowest-numbered unused piece that reaches
// either one, until none does. Pieces that never connect are absent from the steps. A negative or
// non-finite tolerance gives no steps.
std::vector<ChainStep> chain_pieces(const std::vector<PieceEnds>& pieces, Vec2 chain_start, Vec2 chain_end,
                                    double tolerance, StartSideOrder order) {
  std::vector<ChainStep> steps;
  if (!std::isfinite(tolerance) || tolerance < 0 || pieces.empty()) return steps;
  EndGrid grid(tolerance, 2 * pieces.size());
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    grid.add(pieces[i].start, i);
    grid.add(pieces[i].end, i);
  }
  std::vector<bool> used(pieces.size(), false);
  auto near = [&](Vec2 a, Vec2 b) { return geom::length(a - b) <= tolerance; };
  auto live = [&](std::size_t i, Vec2 p) {
    // Taken pieces are not deleted from the grid at once; answering 0 lets first_near drop them
    // when it next meets them.
    if (used[i]) return 0;
    return near(pieces[i].start, p) || near(pieces[i].end, p) ? 2 : 1;
  };
  for (;;) {
    std::optional<std::size_t> at_end = grid.first_near(chain_end, live);
    std::optional<std::size_t> at_start = grid.first_near(chain_start, live);
    if (!at_end && !at_start) break;
    // The lower index wins whichever end it touches, and a piece that reaches both ends goes to
    // the chain's end. With 5 at the end and 3 at the start, 3 is taken.
    const std::size_t i = at_end && (!at_start || *at_end <= *at_start) ? *at_end : *at_start;
    const PieceEnds& p = pieces[i];
    Attach how;
    if (near(p.start, chain_end)) how = Attach::Append;
    else if (near(p.end, chain_end)) how = Attach::AppendReversed;
    else if (order == StartSideOrder::StartFirst) how = near(p.start, chain_start) ? Attach::PrependReversed : Attach::Prepend;
    else how = near(p.end, chain_start) ? Attach::Prepend : Attach::PrependReversed;
    // The chain's end moves to the far end of the piece just attached, so the next gap is measured
    // from that piece's own point.
    switch (how) {
      case Attach::Append: chain_end = p.end; break;
      case Attach::AppendReversed: chain_end = p.start; break;
      case Attach::Prepend: chain_start = p.start; break;
      case Attach::PrependReversed: chain_start = p.end; break;
    }
    used[i] = true;
    // Steps are listed in the order of attachment, not along the chain: a prepended piece belongs
    // in front of those before it.
    steps.push_back({i, how});
  }
  return steps;
}

}  // namespace quodra::engine
