// Building the piece index by median splits, and the clearance test.
#include "geom/offset/piece_index.h"

#include <algorithm>
#include <bit>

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

constexpr std::size_t kLeafItems = 8;
constexpr std::size_t kMaxDepth = 60;

// Inner nodes of the tree over `count` items: its shape depends on the count alone, so
// the node list is sized once.
std::size_t inner_nodes(std::size_t count, std::size_t depth) {
  if (count <= kLeafItems || depth >= kMaxDepth) return 0;
  return 1 + inner_nodes(count / 2, depth + 1) + inner_nodes(count - count / 2, depth + 1);
}

// Builds the subtree over items [first, last) by median splits on the wider axis of the
// centres and returns its node. Nodes are laid out depth first, a node's left subtree
// right after it, so that a query walks the list mostly forwards.
std::size_t build_node(std::vector<IndexNode>& nodes, std::vector<IndexItem>& items, std::size_t first,
                       std::size_t last, std::size_t depth) {
  const std::size_t node = nodes.size();
  nodes.emplace_back();
  const std::size_t count = last - first;
  if (count <= kLeafItems || depth >= kMaxDepth) {
    Extents box;
    for (std::size_t i = first; i < last; ++i) union_skipping_inverted(box, items[i].box);
    nodes[node] = IndexNode{true, first, last, box};
    return node;
  }
  constexpr double inf = std::numeric_limits<double>::infinity();
  double lo_x = inf, lo_y = inf, hi_x = -inf, hi_y = -inf;  // the centres' extent, finite ones only
  for (std::size_t i = first; i < last; ++i) {
    Vec2 c = items[i].centre;
    if (!std::isfinite(c.x) || !std::isfinite(c.y)) continue;
    lo_x = c.x < lo_x ? c.x : lo_x;
    lo_y = c.y < lo_y ? c.y : lo_y;
    hi_x = c.x > hi_x ? c.x : hi_x;
    hi_y = c.y > hi_y ? c.y : hi_y;
  }
  bool split_x = !(hi_x >= lo_x) || !(span_of(lo_y, hi_y) > span_of(lo_x, hi_x));
  const std::size_t mid = first + count / 2;
  auto begin = items.begin();
  auto from = begin + static_cast<std::ptrdiff_t>(first), nth = begin + static_cast<std::ptrdiff_t>(mid),
       to = begin + static_cast<std::ptrdiff_t>(last);
  if (split_x)
    std::nth_element(from, nth, to, [](const IndexItem& a, const IndexItem& b) { return total_less(a.centre.x, b.centre.x); });
  else
    std::nth_element(from, nth, to, [](const IndexItem& a, const IndexItem& b) { return total_less(a.centre.y, b.centre.y); });
  const std::size_t left = build_node(nodes, items, first, mid, depth + 1);
  const std::size_t right = build_node(nodes, items, mid, last, depth + 1);
  Extents box;
  union_skipping_inverted(box, nodes[left].box);
  union_skipping_inverted(box, nodes[right].box);
  nodes[node] = IndexNode{false, left, right, box};
  return node;
}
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
  nodes_.reserve(1 + 2 * inner_nodes(items_.size(), 0));
  build_node(nodes_, items_, 0, items_.size(), 0);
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
  return points_clear_of_pieces(index, pieces, points, r, index.budget());
}

bool points_clear_of_pieces(const PieceIndex& index, const std::vector<OffsetPiece>& pieces,
                            const std::vector<Vec2>& points, double r, WorkBudget& budget) {
  Extents q;
  for (Vec2 p : points) {
    if (!is_finite(p)) continue;  // as Extents::add, without its calls to fmin and fmax
    q.min = {p.x < q.min.x ? p.x : q.min.x, p.y < q.min.y ? p.y : q.min.y};
    q.max = {p.x > q.max.x ? p.x : q.max.x, p.y > q.max.y ? p.y : q.max.y};
  }
  q = inflate(q, r);
  bool clear = true;
  QueryEnd end = index.query(q, [&](std::size_t k) {
    const OffsetSeg& seg = pieces[k].seg;
    if (const auto* arc = std::get_if<OffsetArc>(&seg)) {
      const std::array<Vec2, 2> ends{offset_seg_start_point(seg), offset_seg_end_point(seg)};
      for (Vec2 p : points)
        if (offset_arc_distance(seg, *arc, p, &ends) < r - 1e-14 * (fast_length(p - arc->center) + arc->radius))
          return clear = false;
    } else {
      const auto& line = std::get<OffsetLine>(seg);
      for (Vec2 p : points)
        if (offset_line_distance(line, p) < r) return clear = false;
    }
    return true;
  }, budget);
  return clear && end != QueryEnd::Exhausted;
}

}  // namespace quodra::geom
