// Polyline offset: entry checks and tolerances, the side of a pick, candidates split at
// every intersection, validation against the input, and stitching into chains.
#include "geom/offset/offset_polyline.h"

#include <algorithm>
#include <atomic>
#include <limits>

#include <tbb/parallel_for.h>
#include <tbb/parallel_invoke.h>
#include <tbb/task_arena.h>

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

// Items per parallel task: large enough to amortise the task, small enough to balance.
constexpr std::size_t kTaskChunk = 1024;

std::size_t chunk_count(std::size_t n) { return (n + kTaskChunk - 1) / kTaskChunk; }

// Collects the split parameters of the candidates (the first n_cand of `all`) at every
// meeting of two pieces, each pair examined once from its lower position. The scan is
// one count over the pieces in order: it ends when its steps pass the limit or the split
// lists pass theirs, and `scan` then holds the count at that moment (the limit plus one
// in the first case). Workers take the pieces in order, a few at a time, and note for
// each its steps and the step of each find; once what they took passes a limit they take
// no more. What was taken is then a run from the first piece, every one scanned whole,
// in which the count is replayed in order: the answer and the count do not depend on
// the scheduling. False when a limit ended the scan.
bool find_splits(const std::vector<const OffsetSeg*>& all, std::size_t n_cand, const PieceIndex& all_index,
                 const Tolerances& tl, std::vector<std::vector<double>>& splits, WorkBudget& scan) {
  struct Found {
    std::size_t cand;
    double t;
    std::uint64_t at;  // the step of the piece's query that found it
  };
  struct Scanned {
    std::uint64_t steps = 0;
    std::size_t worker = 0, first = 0, last = 0;  // its finds in that worker's list
    bool whole = false;                           // its query was not cut short by the limit
  };
  constexpr std::size_t kTake = 64;
  std::vector<Scanned> pieces(all.size());
  const std::size_t workers =
      std::max<std::size_t>(1, std::min<std::size_t>(std::size_t(tbb::this_task_arena::max_concurrency()), chunk_count(all.size())));
  std::vector<std::vector<Found>> found(workers);
  std::atomic<std::size_t> next{0};
  std::atomic<std::uint64_t> steps_seen{0}, splits_seen{0};
  std::atomic<bool> overflow{false};
  tbb::parallel_for(std::size_t{0}, workers, [&](std::size_t w) {
    std::vector<Found>& list = found[w];
    std::uint64_t taken_steps = 0;
    std::size_t taken_finds = 0;
    while (!overflow.load(std::memory_order_relaxed)) {
      const std::size_t from = next.fetch_add(kTake);
      if (from >= all.size()) break;
      for (std::size_t a = from; a < std::min(all.size(), from + kTake); ++a) {
        const OffsetSeg& sa = *all[a];
        const double wa = param_tolerance(sa, tl.tol), ea = param_tolerance(sa, tl.eps);
        Scanned& piece = pieces[a];
        piece.worker = w;
        piece.first = list.size();
        WorkBudget own{0, scan.limit};
        const QueryEnd end = all_index.query(inflate(offset_seg_bounds(sa), tl.tol), [&](std::size_t b) {
          if (b <= a) return true;
          const OffsetSeg& sb = *all[b];
          const double wb = param_tolerance(sb, tl.tol), eb = param_tolerance(sb, tl.eps);
          for (Vec2 q : carrier_intersections(sa, sb)) {
            double ua = offset_seg_param(sa, q), ub = offset_seg_param(sb, q);
            if (!(ua >= -wa && ua <= 1 + wa && ub >= -wb && ub <= 1 + wb)) continue;
            if (a < n_cand && ea < ua && ua < 1 - ea) list.push_back({a, ua, own.count});
            if (b < n_cand && eb < ub && ub < 1 - eb) list.push_back({b, ub, own.count});
          }
          return true;
        }, own);
        piece.last = list.size();
        piece.steps = own.count;
        piece.whole = end != QueryEnd::Exhausted;
        if (!piece.whole) overflow = true;
        taken_steps = detail::saturating_add(taken_steps, own.count);
      }
      // The totals only grow: past a limit here, the count in order passes it within
      // the pieces taken so far.
      const std::uint64_t steps = steps_seen.fetch_add(taken_steps) + taken_steps;
      const std::uint64_t n = list.size() - taken_finds;
      if (steps > scan.limit || splits_seen.fetch_add(n) + n > kSplitLimit) overflow = true;
      taken_steps = 0;
      taken_finds = list.size();
    }
  });
  // The count in piece order.
  std::uint64_t steps = 0;
  std::size_t split_count = 0;
  for (const Scanned& piece : pieces) {
    const std::vector<Found>& list = found[piece.worker];
    if (split_count + (piece.last - piece.first) > kSplitLimit) {
      // The find that passed the limit ended the scan, unless the steps ran out first.
      scan.count = std::min(steps + list[piece.first + (kSplitLimit - split_count)].at, scan.limit + 1);
      return false;
    }
    if (!piece.whole || steps + piece.steps > scan.limit) {
      scan.count = scan.limit + 1;
      return false;
    }
    steps += piece.steps;
    split_count += piece.last - piece.first;
    for (std::size_t k = piece.first; k < piece.last; ++k) splits[list[k].cand].push_back(list[k].t);
  }
  scan.count = steps;
  return true;
}

// Cuts every candidate at its split parameters and keeps the parts whose probes stay
// clear of the input, in candidate order. The steps go to `budget`, which tells the
// caller when the tests ran out of work.
std::vector<OffsetPiece> clear_survivors(const std::vector<OffsetPiece>& cands, std::vector<std::vector<double>>& splits,
                                         const PieceIndex& input_index, const std::vector<OffsetPiece>& input,
                                         double abs_d, const Tolerances& tl, WorkBudget& budget) {
  struct Task {
    std::vector<OffsetPiece> kept;
    std::uint64_t steps = 0;
  };
  std::vector<Task> tasks(chunk_count(cands.size()));
  const std::uint64_t start = budget.count;
  tbb::parallel_for(std::size_t{0}, tasks.size(), [&](std::size_t c) {
    Task& task = tasks[c];
    WorkBudget local{start, budget.limit};
    std::vector<Vec2> probes(3);
    for (std::size_t i = c * kTaskChunk; i < std::min(cands.size(), (c + 1) * kTaskChunk); ++i) {
      const OffsetPiece& cand = cands[i];
      std::vector<double>& ts = splits[i];
      std::sort(ts.begin(), ts.end());
      ts.push_back(1.0);
      const double s = param_tolerance(cand.seg, tl.eps);
      double prev = 0.0;
      for (double t : ts) {
        if (!(t - prev > s)) continue;
        OffsetPiece sub = cand;
        sub.seg = offset_seg_cut(cand.seg, prev, t);
        sub.start_width = cand.start_width + prev * (cand.end_width - cand.start_width);
        sub.end_width = cand.start_width + t * (cand.end_width - cand.start_width);
        prev = t;
        if (!(offset_seg_size(sub.seg) > tl.eps)) continue;
        probes[0] = offset_seg_point(sub.seg, 0.25);
        probes[1] = offset_seg_point(sub.seg, 0.5);
        probes[2] = offset_seg_point(sub.seg, 0.75);
        if (points_clear_of_pieces(input_index, input, probes, abs_d - tl.slack, local))
          task.kept.push_back(std::move(sub));
      }
    }
    task.steps = local.count - start;
  });
  std::vector<OffsetPiece> survivors;
  for (Task& task : tasks) {
    budget.count = detail::saturating_add(budget.count, task.steps);
    survivors.insert(survivors.end(), std::make_move_iterator(task.kept.begin()), std::make_move_iterator(task.kept.end()));
  }
  return survivors;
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
std::vector<Chain> join_open_chains(const std::vector<Chain>& chains, const std::vector<OffsetPiece>& surv,
                                    bool input_closed, double eps, WorkBudget& budget) {
  const bool eps_usable = std::isfinite(eps) && eps >= 0;
  const std::size_t n = chains.size();
  std::vector<std::size_t> open_ids;
  std::vector<Vec2> open_starts;
  for (std::size_t i = 0; i < n; ++i)
    if (!chains[i].closed && !chains[i].pieces.empty()) {
      open_ids.push_back(i);
      open_starts.push_back(offset_seg_start_point(surv[chains[i].pieces.front()].seg));
    }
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
  std::optional<PieceIndex> input_index;
  RawOffset cands, cutters;
  tbb::parallel_invoke([&] { input_index.emplace(build_piece_index(input, budget)); },
                       [&] { cands = raw_offset_with_joins(input, polyline.closed, distance, tl.tol); },
                       [&] { cutters = raw_offset_with_joins(input, polyline.closed, -distance, tl.tol); });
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
  std::vector<IndexItem> items(all.size());
  tbb::parallel_for(std::size_t{0}, all.size(), [&](std::size_t i) {
    Extents box = inflate(offset_seg_bounds(*all[i]), tl.tol);
    items[i] = IndexItem{box, box_centre(box), i};
  });
  WorkBudget scan{0, kPairScanLimit};
  PieceIndex all_index(std::move(items), all.size(), scan);
  std::vector<std::vector<double>> splits(n_cand);
  if (!find_splits(all, n_cand, all_index, tl, splits, scan)) {
    result.work = scan.count;
    return result;
  }

  // Cut the candidates at their split parameters and keep what stays clear of the input.
  std::vector<OffsetPiece> survivors =
      clear_survivors(cands.pieces, splits, *input_index, input, abs_d, tl, budget);

  // Stitch the survivors into chains and finish each one.
  // Only the chaining counts steps on the budget while the survivor index is built.
  std::optional<PieceIndex> survivor_index;
  std::vector<Chain> chains;
  tbb::parallel_invoke([&] { survivor_index.emplace(build_piece_index(survivors, budget)); },
                       [&] {
                         chains = build_chains(survivors, polyline.closed, tl.eps, budget);
                         chains = join_open_chains(chains, survivors, polyline.closed, tl.eps, budget);
                       });

  const PolyVertex& last = polyline.vertices.back();
  FinishContext ctx{cands.corners, input, *input_index, survivors, *survivor_index,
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
