// A static bounding-volume hierarchy over offset pieces, queried under a work budget
// shared by one offset operation, and the clearance test built on it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "geom/offset/offset_piece.h"
#include "geom/types.h"

namespace quodra::geom {

/// Steps of index work for one operation; once `count` passes `limit` every query
/// stops at once, so a pathological input ends instead of running for hours.
struct WorkBudget {
  std::uint64_t count = 0;
  std::uint64_t limit = 200000000;
  /// Counts one step; false once the budget is exceeded.
  bool step() {
    if (count != std::numeric_limits<std::uint64_t>::max()) ++count;
    return count <= limit;
  }
  bool exceeded() const { return count > limit; }
};

struct IndexItem {
  Extents box;
  Vec2 centre;
  std::size_t piece = 0;
};

struct IndexNode {
  bool leaf = true;
  std::size_t first = 0;   ///< leaf: first item; inner: left child
  std::size_t second = 0;  ///< leaf: one past the last item; inner: right child
  Extents box;
};

enum class QueryEnd { Done, Stopped, Exhausted };

/// Leaves hold at most 8 items and the tree is at most 60 levels deep, so the query
/// stack of 62 entries cannot overflow. The index refers to its pieces by position
/// only; the caller keeps the list.
class PieceIndex {
 public:
  PieceIndex(std::vector<IndexItem> items, std::size_t piece_count, WorkBudget& budget);

  /// Visits the position of every piece whose box meets the query box (edges touching
  /// count). The visitor returns false to stop. Exhausted when the budget ran out.
  template <class Visit>
  QueryEnd query(const Extents& q, Visit&& visit) const {
    return query(q, visit, *budget_);
  }
  /// The same, counting on another budget (the pair scan keeps a count of its own).
  template <class Visit>
  QueryEnd query(const Extents& q, Visit&& visit, WorkBudget& budget) const;

  const std::vector<IndexNode>& nodes() const { return nodes_; }
  const std::vector<IndexItem>& items() const { return items_; }
  std::size_t piece_count() const { return piece_count_; }
  WorkBudget& budget() const { return *budget_; }

 private:
  std::vector<IndexNode> nodes_;
  std::vector<IndexItem> items_;
  std::size_t piece_count_ = 0;
  WorkBudget* budget_;
};

/// The middle of a box computed without overflow; (0, 0) for an empty box.
Vec2 box_centre(const Extents& box);
/// Boxes meet when each min is at most the other's max on both axes.
inline bool boxes_meet(const Extents& a, const Extents& b) {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
}
/// The box grown by r on every side; an empty box stays empty.
Extents inflate(const Extents& box, double r);

/// Index over the pieces' bounds, not inflated.
PieceIndex build_piece_index(const std::vector<OffsetPiece>& pieces, WorkBudget& budget);
PieceIndex build_piece_index(const std::vector<OffsetSeg>& segs, WorkBudget& budget);
/// Index whose item boxes are single points (the pieces' start points, chain starts).
PieceIndex build_point_index(const std::vector<Vec2>& points, WorkBudget& budget);

/// True when every point keeps at least r from every indexed piece (arcs with a
/// relative slack of 1e-14); false too when the budget runs out.
bool points_clear_of_pieces(const PieceIndex& index, const std::vector<OffsetPiece>& pieces,
                            const std::vector<Vec2>& points, double r);
bool points_clear_of_pieces(const PieceIndex& index, const std::vector<OffsetPiece>& pieces,
                            const std::vector<Vec2>& points, double r, WorkBudget& budget);

template <class Visit>
QueryEnd PieceIndex::query(const Extents& q, Visit&& visit, WorkBudget& budget) const {
  if (nodes_.empty()) return QueryEnd::Done;
  std::array<std::size_t, 62> stack;
  std::size_t top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const IndexNode& node = nodes_[stack[--top]];
    if (!budget.step()) return QueryEnd::Exhausted;
    if (node.box.is_empty() || !boxes_meet(node.box, q)) continue;
    if (!node.leaf) {
      if (top < stack.size()) stack[top++] = node.second;
      if (top < stack.size()) stack[top++] = node.first;
      continue;
    }
    for (std::size_t i = node.first; i < node.second; ++i) {
      if (!budget.step()) return QueryEnd::Exhausted;
      const IndexItem& item = items_[i];
      if (item.box.is_empty() || !boxes_meet(item.box, q) || item.piece >= piece_count_) continue;
      if (!visit(item.piece)) return QueryEnd::Stopped;
    }
  }
  return QueryEnd::Done;
}

}  // namespace quodra::geom
