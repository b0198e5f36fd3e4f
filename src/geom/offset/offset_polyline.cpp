// Polyline offset: entry checks and tolerances, the side of a pick, candidates split at
// every intersection, validation against the input, and stitching into chains.
#include "geom/offset/offset_polyline.h"

#include <algorithm>
#include <limits>

#include "geom/detail/numeric.h"
#include "geom/offset/offset_finish.h"
#include "geom/offset/offset_piece.h"
#include "geom/offset/piece_index.h"
#include "geom/offset/raw_offset.h"

namespace quodra::geom {

namespace {
constexpr std::uint64_t kPairScanLimit = 50000000;
constexpr std::size_t kSplitLimit = 1048576;

// A box of half-size r about p; a point with a NaN coordinate gives the degenerate box.
Extents box_about(Vec2 p, double r) {
  Extents box;
  if (std::isnan(p.x) || std::isnan(p.y)) {
    box.min = p;
    box.max = p;
    return box;
  }
  box.min = {p.x - r, p.y - r};
  box.max = {p.x + r, p.y + r};
  return box;
}

struct Tolerances {
  double tol;    // length tolerance
  double eps;    // smallest useful piece, chaining distance
  double slack;  // slack of the clearance test
};

Tolerances tolerances_for(const BulgePolyline& pl, double abs_d) {
  double m = abs_d;
  for (const PolyVertex& v : pl.vertices) m = std::max({m, std::fabs(v.p.x), std::fabs(v.p.y)});
  Tolerances t;
  t.tol = std::max(m * 1e-11, 1e-13);
  t.eps = std::max(std::sqrt(abs_d * m) * 1e-6, t.tol);
  t.slack = std::max(m * 1e-13, 1e-15);
  return t;
}

// The split parameters of the candidates: those of candidate c are
// values[from[c]] to values[from[c + 1]], in the order they were found.
struct Splits {
  std::vector<std::size_t> from;
  std::vector<double> values;
};

// Collects the split parameters of the candidates (the first n_cand of `all`, whose
// inflated boxes are `boxes`) at every meeting of two pieces, each pair examined once
// from its lower position. The scan is
// one count over the pieces in order: it ends when its steps pass the limit or the split
// lists pass theirs, and `scan` then holds the count at that moment (the limit plus one
// in the first case). False when a limit ended the scan.
bool find_splits(const std::vector<const OffsetSeg*>& all, const std::vector<Extents>& boxes, std::size_t n_cand,
                 const PieceIndex& all_index, const Tolerances& tl, Splits& splits, WorkBudget& scan) {
  struct Found {
    std::size_t cand;
    double t;
  };
  // Each piece's parameter windows, by the length tolerance and by the smallest piece.
  struct Windows {
    double w, e;
  };
  std::vector<Windows> windows;
  windows.reserve(all.size());
  for (const OffsetSeg* seg : all) windows.push_back({param_tolerance(*seg, tl.tol), param_tolerance(*seg, tl.eps)});
  std::vector<Found> found;
  bool too_many = false;
  auto add = [&](std::size_t cand, double t) {
    found.push_back({cand, t});
    return !(too_many = found.size() > kSplitLimit);
  };
  for (std::size_t a = 0; a < all.size(); ++a) {
    const OffsetSeg& sa = *all[a];
    const double wa = windows[a].w, ea = windows[a].e;
    const QueryEnd end = all_index.query(boxes[a], [&](std::size_t b) {
      if (b <= a) return true;
      const OffsetSeg& sb = *all[b];
      const double wb = windows[b].w, eb = windows[b].e;
      for (Vec2 q : carrier_intersections(sa, sb)) {
        double ua = offset_seg_param(sa, q), ub = offset_seg_param(sb, q);
        if (!(ua >= -wa && ua <= 1 + wa && ub >= -wb && ub <= 1 + wb)) continue;
        if (a < n_cand && ea < ua && ua < 1 - ea && !add(a, ua)) return false;
        if (b < n_cand && eb < ub && ub < 1 - eb && !add(b, ub)) return false;
      }
      return true;
    }, scan);
    if (too_many || end == QueryEnd::Exhausted) return false;
  }
  // Grouped by candidate, each group in the order found.
  splits.from.assign(n_cand + 1, 0);
  for (const Found& f : found) ++splits.from[f.cand + 1];
  for (std::size_t c = 0; c < n_cand; ++c) splits.from[c + 1] += splits.from[c];
  splits.values.resize(found.size());
  std::vector<std::size_t> at(splits.from.begin(), splits.from.end() - 1);
  for (const Found& f : found) splits.values[at[f.cand]++] = f.t;
  return true;
}

// Cuts every candidate at its split parameters, in candidate order. A part no longer
// than the candidate's parameter tolerance is not made: its parameter is passed over, and
// a short tail is dropped.
std::vector<OffsetPiece> cut_at_splits(const std::vector<OffsetPiece>& cands, Splits& splits, double eps) {
  std::vector<OffsetPiece> parts;
  parts.reserve(cands.size() + splits.values.size());
  for (std::size_t i = 0; i < cands.size(); ++i) {
    const OffsetPiece& cand = cands[i];
    const auto first = splits.values.begin() + std::ptrdiff_t(splits.from[i]);
    const auto last = splits.values.begin() + std::ptrdiff_t(splits.from[i + 1]);
    std::sort(first, last);
    const double s = param_tolerance(cand.seg, eps);
    double prev = 0.0;
    for (auto it = first;; ++it) {
      const double t = it == last ? 1.0 : *it;
      if (t - prev > s) {
        OffsetPiece sub = cand;
        sub.seg = offset_seg_cut(cand.seg, prev, t);
        sub.start_width = cand.start_width + prev * (cand.end_width - cand.start_width);
        sub.end_width = cand.start_width + t * (cand.end_width - cand.start_width);
        prev = t;
        parts.push_back(std::move(sub));
      }
      if (it == last) break;
    }
  }
  return parts;
}

// Keeps, in order, the parts longer than eps whose points at 1/4, 1/2 and 3/4 keep
// their distance from the input. The steps go to `budget`, which tells the caller when
// the tests ran out of work.
std::vector<OffsetPiece> retain_clear_pieces(std::vector<OffsetPiece> parts, const PieceIndex& input_index,
                                             const std::vector<OffsetPiece>& input, double abs_d,
                                             const Tolerances& tl, WorkBudget& budget) {
  std::vector<Vec2> probes(3);
  std::size_t kept = 0;
  for (OffsetPiece& sub : parts) {
    if (!(offset_seg_size(sub.seg) > tl.eps)) continue;
    probes[0] = offset_seg_point(sub.seg, 0.25);
    probes[1] = offset_seg_point(sub.seg, 0.5);
    probes[2] = offset_seg_point(sub.seg, 0.75);
    if (!points_clear_of_pieces(input_index, input, probes, abs_d - tl.slack, budget)) continue;
    if (&parts[kept] != &sub) parts[kept] = std::move(sub);
    ++kept;
  }
  parts.resize(kept);
  return parts;
}

struct Chain {
  std::vector<std::size_t> pieces;
  bool closed = false;
};

// Joins the surviving pieces end to end (their order is the candidates' order). Most
// pieces are followed by the next one, so the index of start points is built only once
// a piece is not.
std::vector<Chain> build_chains(const std::vector<OffsetPiece>& surv, bool input_closed, double eps,
                                WorkBudget& budget) {
  const std::size_t count = surv.size();
  const bool eps_usable = std::isfinite(eps) && eps >= 0;
  std::vector<bool> used(count, false);
  std::vector<Vec2> start_pts(count);
  for (std::size_t i = 0; i < count; ++i) start_pts[i] = offset_seg_start_point(surv[i].seg);
  std::optional<PieceIndex> index;
  auto starts = [&]() -> const PieceIndex& {
    if (!index) index.emplace(build_point_index(start_pts, budget));
    return *index;
  };
  std::vector<Chain> chains;
  std::size_t lowest = 0;
  while (true) {
    while (lowest < count && used[lowest]) ++lowest;
    if (lowest >= count) break;
    Chain chain;
    chain.pieces.push_back(lowest);
    used[lowest] = true;
    const Vec2 s0 = start_pts[lowest];
    while (true) {
      std::size_t c = chain.pieces.back();
      Vec2 e = offset_seg_end_point(surv[c].seg);
      if (input_closed && eps_usable && fast_length(e - s0) <= eps) {
        chain.closed = true;
        break;
      }
      if (!eps_usable) break;
      std::size_t nx = (c + 1) % count;
      std::optional<std::size_t> found;
      if (!used[nx] && fast_length(start_pts[nx] - e) <= eps) {
        found = nx;
      } else {
        std::size_t best_rank = 0;
        starts().query(box_about(e, eps), [&](std::size_t k) {
          if (used[k] || !(fast_length(start_pts[k] - e) <= eps)) return true;
          std::size_t rank = (k + count - c) % count;
          if (!found || rank < best_rank) {
            found = k;
            best_rank = rank;
          }
          return true;
        });
      }
      if (!found) break;
      used[*found] = true;
      chain.pieces.push_back(*found);
    }
    chains.push_back(std::move(chain));
  }
  return chains;
}

// Links open chains whose ends meet and merges the linked runs.
// The open, non-empty chains in order, with the start point of each: the points that
// the end of another open chain may link to.
struct OpenChainStarts {
  std::vector<std::size_t> ids;
  std::vector<Vec2> starts;
};
OpenChainStarts open_chain_starts(const std::vector<Chain>& chains, const std::vector<OffsetPiece>& surv) {
  OpenChainStarts out;
  for (std::size_t i = 0; i < chains.size(); ++i)
    if (!chains[i].closed && !chains[i].pieces.empty()) {
      out.ids.push_back(i);
      out.starts.push_back(offset_seg_start_point(surv[chains[i].pieces.front()].seg));
    }
  return out;
}

std::vector<Chain> join_open_chains(const std::vector<Chain>& chains, const std::vector<OffsetPiece>& surv,
                                    bool input_closed, double eps, WorkBudget& budget) {
  const bool eps_usable = std::isfinite(eps) && eps >= 0;
  const std::size_t n = chains.size();
  const OpenChainStarts open = open_chain_starts(chains, surv);
  const std::vector<std::size_t>& open_ids = open.ids;
  const std::vector<Vec2>& open_starts = open.starts;
  std::vector<std::optional<std::size_t>> succ(n);
  std::vector<bool> has_pred(n, false);
  if (eps_usable && !open_ids.empty()) {
    PieceIndex index = build_point_index(open_starts, budget);
    for (std::size_t a : open_ids) {
      Vec2 e = offset_seg_end_point(surv[chains[a].pieces.back()].seg);
      index.query(box_about(e, eps), [&](std::size_t k) {
        std::size_t b = open_ids[k];
        if (b == a || has_pred[b] || !(fast_length(open_starts[k] - e) <= eps)) return true;
        succ[a] = b;
        has_pred[b] = true;
        return false;
      });
    }
  }
  std::vector<Chain> merged;
  std::vector<bool> visited(n, false);
  auto follow = [&](std::size_t first) {
    Chain m;
    std::size_t cur = first;
    while (true) {
      visited[cur] = true;
      m.pieces.insert(m.pieces.end(), chains[cur].pieces.begin(), chains[cur].pieces.end());
      if (!succ[cur] || visited[*succ[cur]]) break;
      cur = *succ[cur];
    }
    if (!input_closed) {
      m.closed = chains[first].closed;
    } else if (chains[first].closed) {
      m.closed = true;
    } else {
      Vec2 e = offset_seg_end_point(surv[m.pieces.back()].seg);
      Vec2 s = offset_seg_start_point(surv[m.pieces.front()].seg);
      m.closed = eps_usable && fast_length(e - s) <= eps;
    }
    merged.push_back(std::move(m));
  };
  for (std::size_t i = 0; i < n; ++i)
    if (!has_pred[i] && !visited[i]) follow(i);
  for (std::size_t i = 0; i < n; ++i)
    if (!visited[i]) follow(i);
  return merged;
}
}  // namespace

PickSide offset_pick_side(const BulgePolyline& polyline, Vec2 x) {
  std::vector<OffsetPiece> pieces = polyline_offset_pieces(polyline);
  if (pieces.empty()) return PickSide::Undecided;
  std::size_t best = 0;
  double best_d = offset_seg_distance(pieces[0].seg, x);
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    double d = offset_seg_distance(pieces[i].seg, x);
    if (total_less(d, best_d)) {
      best = i;
      best_d = d;
    }
  }
  const OffsetSeg& seg = pieces[best].seg;
  double t_param = std::clamp(offset_seg_param(seg, x), 0.0, 1.0);
  Vec2 q = offset_seg_point(seg, t_param);
  Vec2 t = offset_seg_tangent(seg, t_param);
  bool s = cross(t, x - q) >= 0;
  auto side = [](bool left) { return left ? PickSide::Left : PickSide::Right; };
  const std::size_t n = pieces.size();
  std::optional<std::size_t> other;
  double g = 0;
  bool s2 = s;
  if (t_param >= 0.999999999) {
    if (best + 1 < n) other = best + 1;
    else if (polyline.closed) other = 0;
    if (!other) return side(s);
    Vec2 nt = offset_seg_tangent(pieces[*other].seg, 0.0);
    g = cross(t, nt);
    s2 = cross(nt, x - q) >= 0;
  } else if (t_param <= 1e-9) {
    if (best > 0) other = best - 1;
    else if (polyline.closed) other = n - 1;
    if (!other) return side(s);
    Vec2 pt = offset_seg_tangent(pieces[*other].seg, 1.0);
    g = cross(pt, t);
    s2 = cross(pt, x - q) >= 0;
  } else {
    return side(s);
  }
  if (s == s2 || std::fabs(g) <= 1e-9) return side(s);
  return g < 0 ? PickSide::Left : PickSide::Right;
}

OffsetResult offset_polyline(const BulgePolyline& polyline, double distance, OffsetGapType gap) {
  OffsetResult result;
  if (!std::isfinite(distance)) return result;
  for (const PolyVertex& v : polyline.vertices)
    if (!is_finite(v.p)) return result;
  std::vector<OffsetPiece> input = polyline_offset_pieces(polyline);
  if (input.empty()) return result;
  const double abs_d = std::fabs(distance);
  const Tolerances tl = tolerances_for(polyline, abs_d);
  if (abs_d <= tl.tol) {
    BulgePolyline copy = polyline;
    for (PolyVertex& v : copy.vertices) {
      v.start_width = detail::finite_or_zero(v.start_width);
      v.end_width = detail::finite_or_zero(v.end_width);
    }
    result.polylines.push_back(std::move(copy));
    return result;
  }

  WorkBudget budget;
  const PieceIndex input_index = build_piece_index(input, budget);
  RawOffset cands = raw_offset_with_joins(input, polyline.closed, distance, tl.tol);
  RawOffset cutters = raw_offset_with_joins(input, polyline.closed, -distance, tl.tol);
  if (!polyline.closed) {
    Vec2 ends[2] = {offset_seg_start_point(input.front().seg), offset_seg_end_point(input.back().seg)};
    for (Vec2 c : ends) cutters.pieces.push_back(OffsetPiece{OffsetArc{abs_d, 0.0, kTau, c}, std::nullopt, std::nullopt, 0, 0});
  }

  // Split the candidates wherever any two candidates or cutters meet.
  const std::size_t n_cand = cands.pieces.size();
  std::vector<const OffsetSeg*> all;
  all.reserve(n_cand + cutters.pieces.size());
  for (const OffsetPiece& p : cands.pieces) all.push_back(&p.seg);
  for (const OffsetPiece& p : cutters.pieces) all.push_back(&p.seg);
  std::vector<Extents> boxes;
  std::vector<IndexItem> items;
  boxes.reserve(all.size());
  items.reserve(all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    boxes.push_back(inflate(offset_seg_bounds(*all[i]), tl.tol));
    items.push_back(IndexItem{boxes.back(), box_centre(boxes.back()), i});
  }
  WorkBudget scan{0, kPairScanLimit};
  PieceIndex all_index(std::move(items), all.size(), scan);
  Splits splits;
  if (!find_splits(all, boxes, n_cand, all_index, tl, splits, scan)) {
    result.work = scan.count;
    return result;
  }

  // Cut the candidates at their split parameters and keep what stays clear of the input.
  std::vector<OffsetPiece> survivors =
      retain_clear_pieces(cut_at_splits(cands.pieces, splits, tl.eps), input_index, input, abs_d, tl, budget);

  // Stitch the survivors into chains and finish each one.
  const PieceIndex survivor_index = build_piece_index(survivors, budget);
  std::vector<Chain> chains = build_chains(survivors, polyline.closed, tl.eps, budget);
  chains = join_open_chains(chains, survivors, polyline.closed, tl.eps, budget);

  const PolyVertex& last = polyline.vertices.back();
  FinishContext ctx{cands.corners, input, input_index, survivors, survivor_index,
                    abs_d, detail::finite_or_zero(last.start_width), detail::finite_or_zero(last.end_width),
                    tl.eps, tl.tol, gap, budget};
  std::vector<OffsetChain> pieced(chains.size());
  for (std::size_t i = 0; i < chains.size(); ++i) {
    pieced[i].closed = chains[i].closed;
    pieced[i].pieces.reserve(chains[i].pieces.size());
    for (std::size_t k : chains[i].pieces) pieced[i].pieces.push_back(survivors[k]);
  }
  std::vector<BulgePolyline> finished = finish_offset_chains(std::move(pieced), ctx);
  result.work = detail::saturating_add(scan.count, budget.count);
  if (!budget.exceeded()) result.polylines = std::move(finished);
  return result;
}

}  // namespace quodra::geom
