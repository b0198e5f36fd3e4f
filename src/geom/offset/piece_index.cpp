// Building the piece index by median splits, and the clearance test.
#include "geom/offset/piece_index.h"

#include <algorithm>

namespace quodra::geom {

namespace {
double mid_of(double lo, double hi) {
  if ((lo < 0) != (hi < 0)) return lo / 2 + hi / 2;
  return lo + (hi - lo) / 2;
}

double span_of(double lo, double hi) {
  double w = hi - lo;
  if (std::isinf(w) && std::isfinite(lo) && std::isfinite(hi)) return std::numeric_limits<double>::max();
  return w;
}

// Grows acc by b, skipping boxes inverted on an axis; a NaN box side falls to the
// finite one as extents_union would have it. Plain comparisons keep this inlined.
void union_skipping_inverted(Extents& acc, const Extents& b) {
  if (b.min.x > b.max.x || b.min.y > b.max.y) return;
  if (b.is_empty()) return;
  acc.min.x = b.min.x < acc.min.x ? b.min.x : acc.min.x;
  acc.min.y = b.min.y < acc.min.y ? b.min.y : acc.min.y;
  acc.max.x = b.max.x > acc.max.x ? b.max.x : acc.max.x;
  acc.max.y = b.max.y > acc.max.y ? b.max.y : acc.max.y;
}

struct Task {
  std::size_t node, first, last, depth;
};
}  // namespace

Vec2 box_centre(const Extents& box) {
  if (box.is_empty()) return {0.0, 0.0};
  return {mid_of(box.min.x, box.max.x), mid_of(box.min.y, box.max.y)};
}

Extents inflate(const Extents& box, double r) {
  if (box.is_empty()) return box;
  Extents out = box;
  out.min = {box.min.x - r, box.min.y - r};
  out.max = {box.max.x + r, box.max.y + r};
  return out;
}

PieceIndex::PieceIndex(std::vector<IndexItem> items, std::size_t piece_count, WorkBudget& budget)
    : items_(std::move(items)), piece_count_(piece_count), budget_(&budget) {
  nodes_.push_back(IndexNode{true, 0, items_.size(), Extents{}});
  std::vector<Task> tasks{{0, 0, items_.size(), 0}};
  while (!tasks.empty()) {
    Task t = tasks.back();
    tasks.pop_back();
    nodes_[t.node].leaf = true;
    nodes_[t.node].first = t.first;
    nodes_[t.node].second = t.last;
    std::size_t count = t.last - t.first;
    if (count <= 8 || t.depth >= 60) continue;
    Extents centres;
    for (std::size_t i = t.first; i < t.last; ++i) centres.add(items_[i].centre);
    bool split_x = centres.is_empty() ||
                   !(span_of(centres.min.y, centres.max.y) > span_of(centres.min.x, centres.max.x));
    std::size_t mid = t.first + count / 2;
    auto first = items_.begin() + static_cast<std::ptrdiff_t>(t.first);
    auto last = items_.begin() + static_cast<std::ptrdiff_t>(t.last);
    auto nth = items_.begin() + static_cast<std::ptrdiff_t>(mid);
    if (split_x)
      std::nth_element(first, nth, last, [](const IndexItem& a, const IndexItem& b) { return total_less(a.centre.x, b.centre.x); });
    else
      std::nth_element(first, nth, last, [](const IndexItem& a, const IndexItem& b) { return total_less(a.centre.y, b.centre.y); });
    std::size_t left = nodes_.size();
    nodes_.push_back(IndexNode{});
    nodes_.push_back(IndexNode{});
    nodes_[t.node].leaf = false;
    nodes_[t.node].first = left;
    nodes_[t.node].second = left + 1;
    tasks.push_back({left, t.first, mid, t.depth + 1});
    tasks.push_back({left + 1, mid, t.last, t.depth + 1});
  }
  // Children come after their parent, so one backward pass forms every box from the
  // boxes below it: the same union as over the node's whole range, in linear time.
  for (std::size_t k = nodes_.size(); k-- > 0;) {
    IndexNode& node = nodes_[k];
    Extents box;
    if (node.leaf) {
      for (std::size_t i = node.first; i < node.second; ++i) union_skipping_inverted(box, items_[i].box);
    } else {
      union_skipping_inverted(box, nodes_[node.first].box);
      union_skipping_inverted(box, nodes_[node.second].box);
    }
    node.box = box;
  }
}

namespace {
template <class Range, class BoxOf>
PieceIndex index_over(const Range& pieces, BoxOf box_of, WorkBudget& budget) {
  std::vector<IndexItem> items;
  items.reserve(pieces.size());
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    Extents box = box_of(pieces[i]);
    items.push_back(IndexItem{box, box_centre(box), i});
  }
  return PieceIndex(std::move(items), pieces.size(), budget);
}
}  // namespace

PieceIndex build_piece_index(const std::vector<OffsetPiece>& pieces, WorkBudget& budget) {
  return index_over(pieces, [](const OffsetPiece& p) { return offset_seg_bounds(p.seg); }, budget);
}

PieceIndex build_piece_index(const std::vector<OffsetSeg>& segs, WorkBudget& budget) {
  return index_over(segs, [](const OffsetSeg& s) { return offset_seg_bounds(s); }, budget);
}

PieceIndex build_point_index(const std::vector<Vec2>& points, WorkBudget& budget) {
  std::vector<IndexItem> items;
  items.reserve(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    Vec2 p = points[i];
    Extents box;
    box.min = p;
    box.max = p;
    Vec2 centre = (std::isnan(p.x) || std::isnan(p.y)) ? Vec2{0.0, 0.0} : p;
    items.push_back(IndexItem{box, centre, i});
  }
  return PieceIndex(std::move(items), points.size(), budget);
}

bool points_clear_of_pieces(const PieceIndex& index, const std::vector<OffsetPiece>& pieces,
                            const std::vector<Vec2>& points, double r) {
  Extents q;
  for (Vec2 p : points) q.add(p);
  q = inflate(q, r);
  bool clear = true;
  QueryEnd end = index.query(q, [&](std::size_t k) {
    const OffsetSeg& seg = pieces[k].seg;
    for (Vec2 p : points) {
      double d = offset_seg_distance(seg, p);
      if (const auto* arc = std::get_if<OffsetArc>(&seg)) {
        if (d < r - 1e-14 * (length(p - arc->center) + arc->radius)) clear = false;
      } else if (d < r) {
        clear = false;
      }
      if (!clear) return false;
    }
    return true;
  });
  return clear && end != QueryEnd::Exhausted;
}

}  // namespace quodra::geom
