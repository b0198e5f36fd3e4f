// Snapping chain ends onto the nearest segment of another chain.
#include "geom/hatch/snap_chain_ends.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <tuple>

namespace quodra::geom {

namespace {
constexpr std::size_t kMaxSnapSegments = 60000;
constexpr std::uint64_t kVisitBudget = 5000000;
constexpr std::size_t kMaxGridEntries = 4000000;

struct Split {
  std::size_t chain, segment;
  double t;
  Vec2 point;
};

struct SegRef {
  std::uint32_t chain, segment;
};

// A uniform grid over the segments' boxes widened by the snap tolerance. Only the
// segments listed in an end's cell can hold it in their widened box, and each cell
// lists its segments in chain and segment order, the order of a full scan, so the
// nearest-candidate choice and its ties come out as a full scan would give them.
class SegmentGrid {
 public:
  bool build(const std::vector<std::vector<Vec2>>& chains, double tol) {
    Extents all;
    for (std::size_t c = 0; c < chains.size(); ++c)
      for (std::size_t s = 0; s + 1 < chains[c].size(); ++s) {
        Vec2 p = chains[c][s], q = chains[c][s + 1];
        if (!is_finite(p) || !is_finite(q)) continue;
        refs_.push_back({static_cast<std::uint32_t>(c), static_cast<std::uint32_t>(s)});
        boxes_.push_back(widened(p, q, tol));
        all = extents_union(all, boxes_.back());
      }
    if (refs_.empty() || !is_finite(all.min) || !is_finite(all.max)) return false;
    g_ = std::clamp<std::size_t>(static_cast<std::size_t>(std::ceil(std::sqrt(double(refs_.size())))), 1, 512);
    origin_ = all.min;
    cw_ = std::max(bbox_width(all) / double(g_), 1e-300);
    ch_ = std::max(bbox_height(all) / double(g_), 1e-300);
    cells_.assign(g_ * g_, {});
    std::size_t entries = 0;
    for (std::size_t i = 0; i < refs_.size(); ++i) {
      const Extents& b = boxes_[i];
      std::size_t x0 = col(b.min.x), x1 = col(b.max.x), y0 = row(b.min.y), y1 = row(b.max.y);
      entries += (x1 - x0 + 1) * (y1 - y0 + 1);
      if (entries > kMaxGridEntries) return false;
      for (std::size_t x = x0; x <= x1; ++x)
        for (std::size_t y = y0; y <= y1; ++y) cells_[x * g_ + y].push_back(static_cast<std::uint32_t>(i));
    }
    return true;
  }

  /// Segments whose widened box may hold e, in scan order; empty outside the grid.
  const std::vector<std::uint32_t>& near(Vec2 e) const {
    static const std::vector<std::uint32_t> none;
    if (!(e.x >= origin_.x && e.y >= origin_.y)) return none;
    return cells_[col(e.x) * g_ + row(e.y)];
  }
  const SegRef& ref(std::uint32_t i) const { return refs_[i]; }

 private:
  static Extents widened(Vec2 p, Vec2 q, double tol) {
    Extents b;
    b.min = {std::min(p.x, q.x) - tol, std::min(p.y, q.y) - tol};
    b.max = {std::max(p.x, q.x) + tol, std::max(p.y, q.y) + tol};
    return b;
  }
  std::size_t index_of(double v, double origin, double size) const {
    double f = std::floor((v - origin) / size);
    if (!(f > 0)) return 0;
    if (f >= double(g_ - 1)) return g_ - 1;
    return static_cast<std::size_t>(f);
  }
  std::size_t col(double x) const { return index_of(x, origin_.x, cw_); }
  std::size_t row(double y) const { return index_of(y, origin_.y, ch_); }

  std::vector<SegRef> refs_;
  std::vector<Extents> boxes_;
  std::vector<std::vector<std::uint32_t>> cells_;
  std::size_t g_ = 1;
  Vec2 origin_;
  double cw_ = 1, ch_ = 1;
};
}  // namespace

std::vector<std::vector<Vec2>> snap_chain_ends(const std::vector<std::vector<Vec2>>& chains, double snap_tolerance,
                                               double eps) {
  std::vector<std::vector<Vec2>> out = chains;
  if (!std::isfinite(snap_tolerance) || !(snap_tolerance > eps)) return out;
  std::size_t total = 0;
  for (const auto& c : chains) total += c.size() > 1 ? c.size() - 1 : 0;
  if (total > kMaxSnapSegments) return out;
  const bool eps_usable = std::isfinite(eps) && eps >= 0;
  SegmentGrid grid;
  const bool use_grid = grid.build(chains, snap_tolerance);

  std::vector<Split> splits;
  std::uint64_t budget = kVisitBudget;
  bool out_of_budget = false;
  for (std::size_t ci = 0; ci < chains.size() && !out_of_budget; ++ci) {
    const auto& chain = chains[ci];
    if (chain.size() < 2) continue;
    if (eps_usable && !(length(chain.front() - chain.back()) > eps)) continue;
    for (int which = 0; which < 2 && !out_of_budget; ++which) {
      const std::size_t end_pos = which == 0 ? 0 : chain.size() - 1;
      const Vec2 e = chain[end_pos];
      if (!is_finite(e)) continue;
      // The budget bounds the run by what a scan of every other chain's segments would
      // cost, whatever the grid leaves out, so where a large input stops snapping does not
      // hang on how its segments fall into cells. An end the budget cannot pay for in
      // full is left as it is, and so is every end after it.
      const std::uint64_t scan_cost = total - (chain.size() - 1);
      if (scan_cost > budget) {
        out_of_budget = true;
        break;
      }
      budget -= scan_cost;
      bool attached = false;
      std::optional<Split> cand;
      double cand_d = 0;
      // One segment of another chain, tested as the scan tests it.
      auto visit = [&](std::size_t cj, std::size_t s) {
        const auto& other = chains[cj];
        Vec2 p = other[s], q = other[s + 1];
        if (!is_finite(p) || !is_finite(q)) return;
        if (e.x < std::min(p.x, q.x) - snap_tolerance || e.x > std::max(p.x, q.x) + snap_tolerance ||
            e.y < std::min(p.y, q.y) - snap_tolerance || e.y > std::max(p.y, q.y) + snap_tolerance)
          return;
        Vec2 d = q - p;
        double dd = dot(d, d);
        double t = dd <= kLengthTolSq ? 0.0 : std::clamp(projection_ratio(e - p, d), 0.0, 1.0);
        Vec2 c = p + d * t;
        double dist = length(c - e);
        if (dist <= eps) {
          attached = true;
        } else if (dist <= snap_tolerance && (!cand || dist < cand_d)) {
          cand = Split{cj, s, t, c};
          cand_d = dist;
        }
      };
      if (use_grid) {
        for (std::uint32_t k : grid.near(e)) {
          const SegRef& r = grid.ref(k);
          if (r.chain != ci) visit(r.chain, r.segment);
        }
      } else {
        for (std::size_t cj = 0; cj < chains.size(); ++cj) {
          if (cj == ci || chains[cj].size() < 2) continue;
          for (std::size_t s = 0; s + 1 < chains[cj].size(); ++s) visit(cj, s);
        }
      }
      if (!cand || attached) continue;
      out[ci][end_pos] = cand->point;
      const auto& target = chains[cand->chain];
      Vec2 p = target[cand->segment], q = target[cand->segment + 1];
      if (eps_usable && (length(cand->point - p) <= eps || length(cand->point - q) <= eps)) continue;
      splits.push_back(*cand);
    }
  }

  std::sort(splits.begin(), splits.end(), [](const Split& a, const Split& b) {
    if (a.chain != b.chain) return a.chain > b.chain;
    if (a.segment != b.segment) return a.segment > b.segment;
    return total_less(b.t, a.t);
  });
  for (const Split& s : splits) {
    if (s.chain >= out.size() || s.segment + 1 >= out[s.chain].size()) continue;
    out[s.chain].insert(out[s.chain].begin() + static_cast<std::ptrdiff_t>(s.segment + 1), s.point);
  }
  return out;
}

}  // namespace quodra::geom
