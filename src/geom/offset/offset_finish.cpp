// Chain finishing of a polyline offset: gap filling, merging, closure and the final
// length and area tests.
#include "geom/offset/offset_finish.h"

#include <limits>

#include "geom/bulge.h"

namespace quodra::geom {

namespace {
// The piece ending at parameter u (kept start).
OffsetSeg end_at(const OffsetSeg& seg, double u) {
  // The parameter may exceed 1, which prolongs the piece past its old end: u = 1.25 turns a sweep
  // of 0.8 into 1.0 with the centre, radius and start angle unchanged.
  if (const auto* a = std::get_if<OffsetArc>(&seg)) return OffsetArc{a->radius, a->start_angle, a->sweep * u, a->center};
  const auto& l = std::get<OffsetLine>(seg);
  return OffsetLine{l.start, l.start + (l.end - l.start) * u};
}

// The piece starting at parameter u (kept end).
OffsetSeg start_at(const OffsetSeg& seg, double u) {
  // A negative u prolongs the piece backwards. For u = -0.25 and a sweep of 0.8, the start angle
  // moves back by 0.2 and the sweep becomes 1.0, so the end angle stays where it was.
  if (const auto* a = std::get_if<OffsetArc>(&seg))
    return OffsetArc{a->radius, a->start_angle + u * a->sweep, (1 - u) * a->sweep, a->center};
  const auto& l = std::get<OffsetLine>(seg);
  return OffsetLine{l.start + (l.end - l.start) * u, l.end};
}

// The nearest carrier intersection to a reference point among those the filter accepts.
template <class Accept>
std::optional<Vec2> nearest_carrier_point(const OffsetSeg& a, const OffsetSeg& b, Vec2 reference, Accept accept) {
  std::optional<Vec2> best;
  double best_d = 0;
  for (Vec2 q : carrier_intersections(a, b)) {
    if (!accept(q)) continue;
    double d = fast_length(q - reference);
    // The first accepted point is taken whatever its distance, so the initial best_d is never
    // compared. At equal distances the earlier point stays.
    if (!best || total_less(d, best_d)) {
      best = q;
      best_d = d;
    }
  }
  return best;
}

// One group of pieces that stand for one outer corner: the pieces g0 to g1.
struct CornerGroup {
  std::size_t g0 = 0, g1 = 0, corner = 0;
};

// Joins neighbouring list entries with the same corner number into one group. Corners (none, 3, 3,
// none, 5) give the groups 1 to 2 for corner 3 and 4 to 4 for corner 5. Pieces without a corner
// belong to no group.
std::vector<CornerGroup> corner_groups(const std::vector<OffsetPiece>& pieces) {
  std::vector<CornerGroup> out;
  const std::size_t n = pieces.size();
  std::size_t idx = 0;
  while (idx < n) {
    if (!pieces[idx].corner) {
      ++idx;
      continue;
    }
    std::size_t g1 = idx;
    while (g1 + 1 < n && pieces[g1 + 1].corner == pieces[idx].corner) ++g1;
    out.push_back({idx, g1, *pieces[idx].corner});
    idx = g1 + 1;
  }
  return out;
}

// Fills one corner group by the context's gap type, unless its pieces cannot be found
// or made, cross one another, or `rejected` refuses them; `accept` takes the gap pieces
// of a filled corner. Reads and changes the nearest pieces not removed on either side.
template <class Rejected, class Accept>
void fill_group(std::vector<OffsetPiece>& pieces, std::vector<char>& removed, const CornerGroup& group, bool closed,
                const FinishContext& ctx, Rejected&& rejected, Accept&& accept) {
  const std::size_t n = pieces.size();
  const double tol = ctx.tol;
  const std::size_t c = group.corner, g0 = group.g0, g1 = group.g1;

  // Neighbours in the list as it stands now.
  std::optional<std::size_t> prev, next;
  // Filled pieces are only flagged, so indexes stay valid through all groups and the search has to
  // step over the flagged ones. The test k-- > 0 lets the unsigned counter run down to 0 without
  // wrapping.
  for (std::size_t k = g0; k-- > 0;)
    if (!removed[k]) {
      prev = k;
      break;
    }
  // On a closed chain the search goes on from the other end of the list. It can come back to the
  // group itself, which the range test further down catches.
  if (!prev && closed)
    for (std::size_t k = n; k-- > 0;)
      if (!removed[k]) {
        prev = k;
        break;
      }
  for (std::size_t k = g1 + 1; k < n; ++k)
    if (!removed[k]) {
      next = k;
      break;
    }
  if (!next && closed)
    for (std::size_t k = 0; k < n; ++k)
      if (!removed[k]) {
        next = k;
        break;
      }
  // A corner at the free end of an open chain has a neighbour on one side only, and keeps its join
  // pieces.
  if (!prev || !next) return;
  if ((*prev >= g0 && *prev <= g1) || (*next >= g0 && *next <= g1)) return;  // the group is the whole list
  if (c >= ctx.corners.size()) return;
  OffsetPiece& pp = pieces[*prev];
  OffsetPiece& np = pieces[*next];
  // A chamfer piece put in for an earlier corner has no source, so it is never cut or prolonged
  // for the next corner.
  if (!pp.source || !np.source) return;
  const OffsetCorner& k = ctx.corners[c];
  // The point on the bisector at the offset distance from the vertex. Extend takes the carrier
  // intersection nearest to it, and the chamfer line runs through it.
  const Vec2 q_mid = k.vertex + k.bisector * ctx.abs_distance;
  const double ep = param_tolerance(pp.seg, tol), en = param_tolerance(np.seg, tol);

  std::optional<double> up, un;
  std::optional<OffsetLine> chamfer_line;
  if (ctx.gap == OffsetGapType::Extend) {
    // The meeting point must leave some of both pieces: it lies after the start of the previous
    // one and before the end of the next one. Neither has a limit on the corner side, so up > 1 or
    // un < 0 means prolonging.
    auto q = nearest_carrier_point(pp.seg, np.seg, q_mid, [&](Vec2 p) {
      return offset_seg_param(pp.seg, p) > ep && offset_seg_param(np.seg, p) < 1 - en;
    });
    if (q) {
      up = offset_seg_param(pp.seg, *q);
      un = offset_seg_param(np.seg, *q);
    }
  } else {
    Vec2 b = k.bisector;
    // Perpendicular to the bisector. Only the position and direction of this line count, since it
    // is intersected by its carrier; the real chamfer ends come later from the cut pieces.
    OffsetLine line{q_mid + Vec2{b.y, -b.x}, q_mid - Vec2{b.y, -b.x}};
    up = chamfer_param(tol, line, pp.seg, offset_seg_start_point(pieces[g0].seg), true);
    un = chamfer_param(tol, line, np.seg, offset_seg_end_point(pieces[g1].seg), false);
    chamfer_line = line;
  }
  if (!up || !un) return;

  const double near = 10 * tol;
  // Tells whether the join still begins and ends where the corner's neighbours did before
  // trimming. An untrimmed join may only be replaced by prolonging its neighbours, within the
  // slack. A trimmed one may also shorten them, but a neighbour is prolonged only if it comes from
  // the source that first met this corner.
  bool intact = std::isfinite(near) && near >= 0 &&
                fast_length(offset_seg_start_point(pieces[g0].seg) - k.prev_end) <= near &&
                fast_length(offset_seg_end_point(pieces[g1].seg) - k.next_start) <= near;
  if (intact) {
    // Written as negated comparisons so that a NaN parameter also leaves the corner as it is.
    if (!(*up >= 1 - ep) || !(*un <= en)) return;
  } else {
    if (*up > 1 && !(k.prev_source && pp.source == k.prev_source)) return;
    if (*un < 0 && !(k.next_source && np.source == k.next_source)) return;
  }

  OffsetSeg new_prev = end_at(pp.seg, *up);
  OffsetSeg new_next = start_at(np.seg, *un);
  // A chain of one piece and one join has the same piece on both sides: it is then
  // prolonged at both ends at once.
  if (*prev == *next) new_prev = new_next = offset_seg_cut(pp.seg, *un, *up);
  // Holds only geometry that the chain did not have before: the prolonged stretches and the
  // chamfer. Shortened neighbours add nothing, so for Extend the list can be empty.
  std::vector<OffsetSeg> gap_pieces;
  // With up = 1.25 and a sweep of 0.8, the added arc starts at the old end angle and sweeps 0.2.
  if (*up > 1) {
    if (const auto* a = std::get_if<OffsetArc>(&pp.seg))
      gap_pieces.push_back(OffsetArc{a->radius, a->start_angle + a->sweep, a->sweep * (*up - 1), a->center});
    else
      gap_pieces.push_back(OffsetLine{offset_seg_end_point(pp.seg), offset_seg_end_point(new_prev)});
  }
  // With un = -0.25 and a sweep of 0.8, the added arc starts 0.2 before the old start angle and
  // sweeps 0.2, ending exactly at the old start.
  if (*un < 0) {
    if (const auto* a = std::get_if<OffsetArc>(&np.seg))
      gap_pieces.push_back(OffsetArc{a->radius, a->start_angle + *un * a->sweep, a->sweep * -*un, a->center});
    else
      gap_pieces.push_back(OffsetLine{offset_seg_start_point(new_next), offset_seg_start_point(np.seg)});
  }
  std::optional<OffsetPiece> chamfer_piece;
  if (chamfer_line) {
    OffsetLine cl{offset_seg_end_point(new_prev), offset_seg_start_point(new_next)};
    gap_pieces.push_back(cl);
    chamfer_piece = OffsetPiece{cl, std::nullopt, std::nullopt, pp.end_width, np.start_width};
  }

  bool crossing = false;
  for (std::size_t a = 0; a < gap_pieces.size() && !crossing; ++a)
    for (std::size_t b = a + 1; b < gap_pieces.size() && !crossing; ++b)
      crossing = offset_segs_cross(gap_pieces[a], gap_pieces[b], tol);
  // Nothing in the chain has been changed up to here, so every earlier return leaves the corner
  // with its original join.
  if (crossing || rejected(gap_pieces, c)) return;

  // When both neighbours are one piece, pp and np refer to the same element and the two
  // assignments store the same value.
  pp.seg = new_prev;
  np.seg = new_next;
  auto kept = keep_if_longer(chamfer_piece, tol);
  // The whole join is flagged first, then its first slot is reused for the chamfer. That keeps the
  // chamfer between its two neighbours without moving an index.
  for (std::size_t g = g0; g <= g1; ++g) removed[g] = true;
  if (kept) {
    pieces[g0] = *kept;
    removed[g0] = false;
  }
  accept(std::move(gap_pieces), c);
}

// Closes the gaps in place and keeps the order. The write position never passes the read position,
// so no unread piece is overwritten.
void drop_removed(std::vector<OffsetPiece>& pieces, const std::vector<char>& removed) {
  std::size_t w = 0;
  for (std::size_t r = 0; r < pieces.size(); ++r)
    if (!removed[r]) pieces[w++] = std::move(pieces[r]);
  pieces.resize(w);
}

// Fills the outer-corner groups of the chain, one after another. `rejected` tells
// whether the gap pieces of a corner may not be used; `accept` takes them once the
// corner is filled.
template <class Rejected, class Accept>
void fill_gaps(std::vector<OffsetPiece>& pieces, bool closed, const FinishContext& ctx, Rejected&& rejected,
               Accept&& accept) {
  std::vector<char> removed(pieces.size(), 0);
  // The groups are collected once, before any filling. Their indexes stay right because fill_group
  // never changes the length of the list; the flagged pieces go only after the last group.
  for (const CornerGroup& group : corner_groups(pieces)) fill_group(pieces, removed, group, closed, ctx, rejected, accept);
  drop_removed(pieces, removed);
}
}  // namespace

void add_gap_batch(std::vector<GapIndex>& gaps, std::vector<OffsetSeg> batch, WorkBudget& budget) {
  // Keeps the sizes strictly falling. Sizes 8, 3, 2 and a new batch of 2 give 2 + 2 = 4, then 4 +
  // 3 = 7, and stop at 8, leaving 8, 7. An absorbed piece lands in a batch at least twice as large
  // as its old one, so it is indexed again only a logarithmic number of times.
  while (!gaps.empty() && gaps.back().segs.size() <= batch.size()) {
    auto& last = gaps.back().segs;
    batch.insert(batch.end(), last.begin(), last.end());
    gaps.pop_back();
  }
  // The index has to be built before the batch is moved into the list.
  PieceIndex index = build_piece_index(batch, budget);
  gaps.push_back(GapIndex{std::move(batch), std::move(index)});
}

std::optional<double> chamfer_param(double tol, const OffsetSeg& chamfer, const OffsetSeg& piece, Vec2 reference,
                                    bool after_start) {
  double e = param_tolerance(piece, tol);
  auto q = nearest_carrier_point(piece, chamfer, reference, [&](Vec2 p) {
    // The limit is on one side only: with after_start the result may exceed 1, without it the
    // result may be negative. The caller then prolongs the piece.
    double u = offset_seg_param(piece, p);
    return after_start ? u > e : u < 1 - e;
  });
  if (!q) return std::nullopt;
  return offset_seg_param(piece, *q);
}

bool gap_pieces_rejected(const std::vector<OffsetSeg>& gap_pieces, std::size_t corner, const FinishContext& ctx,
                         const std::vector<GapIndex>& gaps) {
  // Seventeen samples at steps of 1/16 include both ends of the piece. The buffer is reused for
  // each one.
  std::vector<Vec2> samples(17);
  for (const OffsetSeg& g : gap_pieces) {
    for (int k = 0; k <= 16; ++k) samples[static_cast<std::size_t>(k)] = offset_seg_point(g, k / 16.0);
    // The tolerance is taken off the distance because a proper gap piece may touch the offset
    // distance exactly.
    if (!points_clear_of_pieces(ctx.input_index, ctx.input, samples, ctx.abs_distance - ctx.tol)) return true;
    Extents box = inflate(offset_seg_bounds(g), ctx.tol);
    bool crossed = false;
    QueryEnd end = ctx.survivor_index.query(box, [&](std::size_t i) {
      const OffsetPiece& p = ctx.survivors[i];
      // The corner's own join is about to be replaced, so meeting it does not count. Returning
      // true lets the query go on; false ends it at the first crossing.
      if (p.corner && *p.corner == corner) return true;
      crossed = offset_segs_cross(g, p.seg, ctx.tol);
      return !crossed;
    });
    // A query that ran out has not looked at everything, so it counts as a rejection.
    if (crossed || end == QueryEnd::Exhausted) return true;
    // These are the pieces of corners filled earlier, in this chain or a previous one. The
    // survivor index does not have them.
    for (const GapIndex& gi : gaps) {
      end = gi.index.query(box, [&](std::size_t i) {
        crossed = offset_segs_cross(g, gi.segs[i], ctx.tol);
        return !crossed;
      }, ctx.budget);
      if (crossed || end == QueryEnd::Exhausted) return true;
    }
  }
  return false;
}

namespace {

// Merges the pieces of one source and makes the polyline, or nothing when it is too
// short or a closed one encloses no area.
std::optional<BulgePolyline> polyline_of_filled_chain(std::vector<OffsetPiece> pieces, bool closed,
                                                      const FinishContext& ctx) {
  std::vector<OffsetPiece> merged;
  merged.reserve(pieces.size());
  for (OffsetPiece& p : pieces) {
    // Each piece is tried against the last merged result, so a run of several pieces from one
    // source shrinks to one.
    if (!merged.empty())
      if (auto m = merge_offset_pieces(merged.back(), p, ctx.tol)) {
        merged.back() = *m;
        continue;
      }
    merged.push_back(std::move(p));
  }
  // Joins the pieces across the seam of a closed chain, the last one coming first in direction.
  // With only two pieces this is skipped, as a single remaining piece could not form a closed
  // polyline.
  if (closed && merged.size() > 2)
    if (auto m = merge_offset_pieces(merged.back(), merged.front(), ctx.tol)) {
      merged.front() = *m;
      merged.pop_back();
    }

  if (merged.empty()) return std::nullopt;
  bool is_closed = closed && merged.size() >= 2;
  double total = -0.0;
  for (const OffsetPiece& p : merged) total += offset_seg_size(p.seg);
  // NaN needs its own test, because NaN <= eps is false.
  if (std::isnan(total) || total <= ctx.eps) return std::nullopt;

  BulgePolyline out;
  out.closed = is_closed;
  out.vertices = offset_pieces_to_vertices(merged);
  // An open polyline also needs the end point of its last piece. No segment follows it, so its
  // bulge is 0.
  if (!is_closed)
    out.vertices.push_back(PolyVertex{offset_seg_end_point(merged.back().seg), 0.0, ctx.last_start_width, ctx.last_end_width});
  // The area carries a sign from the direction of travel, hence fabs. With a tolerance of 0.001
  // and a length of 40, a loop of area 0.04 or less is dropped as a sliver.
  if (is_closed && std::fabs(polyline_area(out)) <= ctx.tol * total) return std::nullopt;
  return out;
}

}  // namespace

std::optional<BulgePolyline> finish_offset_chain(std::vector<OffsetPiece> pieces, bool closed, const FinishContext& ctx,
                                                 std::vector<GapIndex>& gaps) {
  // Rounded joins are already in the chain and stay as they are. For the other types the first
  // callback sees gaps as the second one leaves it, so each corner is tested against those filled
  // before it.
  if (ctx.gap != OffsetGapType::Rounded)
    fill_gaps(pieces, closed, ctx,
              [&](const std::vector<OffsetSeg>& g, std::size_t corner) { return gap_pieces_rejected(g, corner, ctx, gaps); },
              [&](std::vector<OffsetSeg> g, std::size_t) {
                if (!g.empty()) add_gap_batch(gaps, std::move(g), ctx.budget);
              });
  return polyline_of_filled_chain(std::move(pieces), closed, ctx);
}

std::vector<BulgePolyline> finish_offset_chains(std::vector<OffsetChain> chains, const FinishContext& ctx) {
  std::vector<BulgePolyline> out;
  // Shared by all chains, so gap pieces of a later chain cannot cross those accepted for an
  // earlier one. The order of the chains can therefore affect which corners are filled.
  std::vector<GapIndex> gaps;
  for (OffsetChain& chain : chains)
    if (auto pl = finish_offset_chain(std::move(chain.pieces), chain.closed, ctx, gaps)) out.push_back(std::move(*pl));
  return out;
}

}  // namespace quodra::geom
