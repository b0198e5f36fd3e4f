// Snapping chain ends onto the nearest segment of another chain.
#include "geom/hatch/snap_chain_ends.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <tuple>

namespace quodra::geom {

namespace {
constexpr std::size_t kMaxSegments = 60000;
constexpr std::uint64_t kVisitBudget = 5000000;

struct Split {
  std::size_t chain, segment;
  double t;
  Vec2 point;
};
}  // namespace

std::vector<std::vector<Vec2>> snap_chain_ends(const std::vector<std::vector<Vec2>>& chains, double snap_tolerance,
                                               double eps) {
  std::vector<std::vector<Vec2>> out = chains;
  if (!std::isfinite(snap_tolerance) || !(snap_tolerance > eps)) return out;
  std::size_t total = 0;
  for (const auto& c : chains) total += c.size() > 1 ? c.size() - 1 : 0;
  if (total > kMaxSegments) return out;
  const bool eps_usable = std::isfinite(eps) && eps >= 0;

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
      bool attached = false;
      std::optional<Split> cand;
      double cand_d = 0;
      for (std::size_t cj = 0; cj < chains.size() && !out_of_budget; ++cj) {
        if (cj == ci || chains[cj].size() < 2) continue;
        const auto& other = chains[cj];
        for (std::size_t s = 0; s + 1 < other.size(); ++s) {
          if (budget == 0) {
            out_of_budget = true;
            break;
          }
          --budget;
          Vec2 p = other[s], q = other[s + 1];
          if (!is_finite(p) || !is_finite(q)) continue;
          if (e.x < std::min(p.x, q.x) - snap_tolerance || e.x > std::max(p.x, q.x) + snap_tolerance ||
              e.y < std::min(p.y, q.y) - snap_tolerance || e.y > std::max(p.y, q.y) + snap_tolerance)
            continue;
          Vec2 d = q - p;
          double dd = dot(d, d);
          double t = dd <= kLengthTolSq ? 0.0 : std::clamp(dot(e - p, d) / dd, 0.0, 1.0);
          Vec2 c = p + d * t;
          double dist = length(c - e);
          if (dist <= eps) {
            attached = true;
          } else if (dist <= snap_tolerance && (!cand || dist < cand_d)) {
            cand = Split{cj, s, t, c};
            cand_d = dist;
          }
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
