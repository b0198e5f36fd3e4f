/*
 * Solves the geometry in two directions: size limits are gathered from the panels up to the root,
 * and rectangles are cut from the root down to the leaves. Layout, slack measuring and path
 * walking divide a split through the same function, so a separator drag is judged on the
 * rectangles that are laid out. A drag first finds how far the separator may go, then shares the
 * clamped change among the subtrees and enclosing splits. The tree is only read and no state is
 * kept between calls; the new sizes leave as records.
 */
#include "dock/dock_layout.h"

#include <algorithm>
#include <cmath>

#include "dock/dock_helpers.h"

namespace quodra::dock {
namespace {

// Stands for "no limit" but is finite, so that sums and differences of limits, such as the
// available length less a maximum, stay ordinary numbers.
constexpr float UNBOUNDED = 1'000'000.0f;

float cap(float v) { return nan_min(v, UNBOUNDED); }

// Puts the limits in order as well as capping them: a maximum below its minimum is raised to it,
// so minimum 300 with maximum 200 becomes 300 and 300. The minima are capped first because the
// maxima are compared with them.
SizeLimits capped(SizeLimits l) {
  l.min_width = cap(l.min_width);
  l.min_height = cap(l.min_height);
  l.max_width = cap(nan_max(l.max_width, l.min_width));
  l.max_height = cap(nan_max(l.max_height, l.min_height));
  return l;
}

// Open columns count with their stored width as it is; iconic ones are held between the style's
// two bounds, the lower bound standing in when no width is stored. Nothing is added for gaps
// between columns.
float columns_width(const std::vector<DockColumn>& columns, const DockStyle& style) {
  float sum = 0;
  for (const auto& c : columns) {
    if (c.iconic)
      sum += std::clamp(c.iconic_width.value_or(style.iconic_min_width), style.iconic_min_width, style.iconic_max_width);
    else
      sum += c.width;
  }
  return sum;
}

float length(const ScreenRect& r, SplitAxis axis) { return axis == SplitAxis::Horizontal ? r.width() : r.height(); }
float start_of(const ScreenRect& r, SplitAxis axis) { return axis == SplitAxis::Horizontal ? r.min_x : r.min_y; }
float end_of(const ScreenRect& r, SplitAxis axis) { return axis == SplitAxis::Horizontal ? r.max_x : r.max_y; }

std::pair<float, float> along(const SizeLimits& l, SplitAxis axis) {
  return axis == SplitAxis::Horizontal ? std::pair{l.min_width, l.max_width} : std::pair{l.min_height, l.max_height};
}

bool finite_rect(const ScreenRect& r) {
  return std::isfinite(r.min_x) && std::isfinite(r.min_y) && std::isfinite(r.max_x) && std::isfinite(r.max_y);
}

bool inside(const ScreenRect& r, float x, float y) { return x >= r.min_x && x <= r.max_x && y >= r.min_y && y <= r.max_y; }

// A split with a column dock is treated apart when a length change is passed on: the columns keep
// their width, so the other child takes the whole change.
bool has_dock_child(const node::Split& s) { return s.first->is_dock() || s.second->is_dock(); }

}  // namespace

// Works recursively from the leaves. The minimum of a subtree can exceed the room it is given, so
// callers must be ready to shrink it.
SizeLimits node_size_limits(const DockNode& n, const DockStyle& style, const PanelHost& host) {
  const float extent = style.min_panel_extent;
  const float bar = style.tab_bar_height;
  if (auto* s = n.split()) {
    const SizeLimits a = node_size_limits(*s->first, style, host);
    const SizeLimits b = node_size_limits(*s->second, style, host);
    const float sep = style.separator_thickness;
    SizeLimits l;
    if (s->axis == SplitAxis::Horizontal) {
      // Along the split's axis the children's limits add up, with the separator between them:
      // minimum widths 100 and 150 with a separator of 4 give 254. Across the axis both share one
      // length, so the larger minimum and the smaller maximum count.
      l = {a.min_width + b.min_width + sep, nan_max(a.min_height, b.min_height), a.max_width + b.max_width + sep,
           nan_min(a.max_height, b.max_height)};
    } else {
      l = {nan_max(a.min_width, b.min_width), a.min_height + b.min_height + sep, nan_min(a.max_width, b.max_width),
           a.max_height + b.max_height + sep};
    }
    // Across the axis one child's minimum may exceed the other's maximum; capping then lets the
    // minimum win.
    return capped(l);
  }
  if (auto* t = n.tabs()) {
    if (t->panels.empty()) return capped({0, bar, UNBOUNDED, UNBOUNDED});
    // The maxima start at 0 so that the loop finds the largest: a group may grow as far as its
    // most generous panel allows, while its minimum must suit every panel in it.
    SizeLimits l{extent, extent, 0, 0};
    for (Panel p : t->panels) {
      const SizeLimits pl = host.panel_size_limits(p);
      l.min_width = nan_max(l.min_width, pl.min_width);
      l.min_height = nan_max(l.min_height, pl.min_height);
      l.max_width = nan_max(l.max_width, pl.max_width);
      l.max_height = nan_max(l.max_height, pl.max_height);
    }
    // A fixed panel alone in its group (the canvas) shows no tab bar.
    if (tab_bar_shown(host, t->panels)) {
      l.min_height += bar;
      l.max_height += bar;
    }
    return capped(l);
  }
  if (auto* st = n.stack()) {
    // An empty stack asks for nothing, like an empty tab group.
    if (st->entries.empty()) return {0, 0, UNBOUNDED, UNBOUNDED};
    // Each entry costs one bar, and an open one also its body, no lower than the style's extent.
    // With a bar of 24, three entries of which one is open with a minimum of 80 need 3 * 24 + 80 =
    // 152.
    SizeLimits l{extent, 0, 0, UNBOUNDED};
    for (const auto& e : st->entries) {
      const SizeLimits pl = host.panel_size_limits(e.panel);
      l.min_height += bar + (e.open ? nan_max(pl.min_height, extent) : 0.0f);
      l.min_width = nan_max(l.min_width, pl.min_width);
      l.max_width = nan_max(l.max_width, pl.max_width);
    }
    return capped(l);
  }
  // The column dock is the kind left over, so the pointer is used without a test; a new kind of
  // node needs its own branch above this line.
  const auto& d = *n.dock();
  return capped({nan_max(extent, columns_width(d.columns, style)), extent, UNBOUNDED, UNBOUNDED});
}

std::optional<ColumnsBeside> dock_columns_beside(ColumnSide side, const std::vector<DockColumn>& columns,
                                                 const DockNode& other, const ScreenRect& rect, const LayoutContext& ctx) {
  const float w = rect.width();
  // Written as a negated comparison so that a NaN width fails it too.
  if (!(w >= 0)) return std::nullopt;
  const float sep = ctx.style.separator_thickness;
  const float other_min = node_size_limits(other, ctx.style, ctx.host).min_width;
  // The other child's minimum is served before the columns. In a width of 1000 with a separator of
  // 4 and a minimum of 300 the limit is 696, so columns wanting 800 get 696 and the other child
  // runs from 700 to 1000.
  const float limit = nan_min(w, nan_max(0.0f, w - sep - other_min));
  // A width that is not a number asks for nothing rather than for the whole limit.
  const float cols = nan_min(limit, nan_max(0.0f, columns_width(columns, ctx.style)));
  ScreenRect c = rect, o = rect;
  // In a row narrower than the separator the other child is left empty, never inside out.
  if (side == ctx.style.left_column_side) {
    c.max_x = rect.min_x + cols;
    o.min_x = std::min(c.max_x + sep, rect.max_x);
  } else {
    c.min_x = rect.max_x - cols;
    o.max_x = std::max(c.min_x - sep, rect.min_x);
  }
  return ColumnsBeside{c, o, limit};
}

// Ratio and fixed sizes refer to the length without the separator. A width of 404 with a separator
// of 4 and ratio 0.25 leaves 400: the first child gets 0 to 100, the second 104 to 404. A size
// fixed at 120 for the second child would give the first 280.
std::optional<SplitRects> divide_rect(const ScreenRect& r, SplitAxis axis, SizeKind kind, float value, float s, float m) {
  // The width and height are tested as well as the corners, since two finite corners far enough
  // apart can overflow to an infinite length.
  if (!finite_rect(r) || !(r.max_x >= r.min_x) || !(r.max_y >= r.min_y) || !std::isfinite(r.width()) ||
      !std::isfinite(r.height()))
    return std::nullopt;
  if (!(std::isfinite(s) && s >= 0) || !std::isfinite(value) || !(std::isfinite(m) && m >= 0)) return std::nullopt;
  const float L = length(r, axis);
  const float t = std::min(s, L);
  const float A = L - t;
  const double a = A;
  const double wanted = kind == SizeKind::Ratio ? double{value} * a : kind == SizeKind::FixedFirst ? double{value} : a - value;
  // A minimum that both children cannot have is cut to half: 250 asked of 400 gives 200 each. This
  // also keeps the lower bound from passing the upper one, which std::clamp requires.
  const double lower = std::min(double{m}, a / 2);
  const double upper = a - lower;
  const float first = static_cast<float>(std::clamp(wanted, lower, upper));

  const float S = start_of(r, axis), E = end_of(r, axis);
  // Adding to a large start coordinate can round past the end, so both cuts are held inside the
  // rectangle.
  const float cut = std::min(S + first, E);
  const float second_start = std::min(cut + t, E);
  SplitRects out{r, r, r, first, A};
  if (axis == SplitAxis::Horizontal) {
    out.first.max_x = cut;
    out.separator.min_x = cut;
    out.separator.max_x = second_start;
    out.second.min_x = second_start;
  } else {
    out.first.max_y = cut;
    out.separator.min_y = cut;
    out.separator.max_y = second_start;
    out.second.min_y = second_start;
  }
  return out;
}

// Divides twice: the first pass turns the stored size into a wanted length, the second cuts at
// that length after the children's limits have moved it.
std::optional<SplitRects> split_rects(const LayoutContext& ctx, SplitAxis axis, SplitSize size, const DockNode& first,
                                      const DockNode& second, const ScreenRect& rect) {
  const float sep = ctx.style.separator_thickness;
  const auto d = divide_rect(rect, axis, size.kind, size.value, sep, 0);
  if (!d) return std::nullopt;
  const float wanted = d->first_length, A = d->available;
  const auto [min_a, max_a] = along(node_size_limits(first, ctx.style, ctx.host), axis);
  const auto [min_b, max_b] = along(node_size_limits(second, ctx.style, ctx.host), axis);
  float scale = 1;
  // Minima that do not fit shrink by one factor: 300 and 100 in an available 200 become 150 and
  // 50. The divisor is kept at 1 or more so that tiny minima do not blow up the quotient.
  if (min_a + min_b > A) scale = A / nan_max(min_a + min_b, 1.0f);
  const float low0 = nan_min(min_a * scale, A);
  const float high_b = nan_min(nan_max(A - min_b * scale, low0), A);
  // The second child's maximum acts as a lower bound on the first, which must take what the second
  // may not.
  const float low_a = nan_max(low0, A - max_b);
  const float high_a = nan_min(high_b, max_a);
  // When the maxima cannot both hold, both are dropped and the minima alone bound the length. With
  // 1000 available and maxima 300 and 400, the first child would have to be at least 600 and at
  // most 300.
  const auto [lo, hi] = low_a <= high_a ? std::pair{low_a, high_a} : std::pair{low0, high_b};
  const float chosen = nan_min(nan_max(wanted, lo), hi);
  return divide_rect(rect, axis, SizeKind::FixedFirst, chosen, sep, 0);
}

std::optional<ChildRects> split_children_rects(const LayoutContext& ctx, const DockNode& n, const ScreenRect& rect) {
  const auto* s = n.split();
  if (!s) return std::nullopt;
  // The columns set the division only in a side-by-side split; a column dock in a stacked one is
  // divided by the split's stored size. The dock's side, not the child order, decides where the
  // columns lie, so the first child's rectangle may be to the right of the second's.
  if (s->axis == SplitAxis::Horizontal) {
    if (auto* d = s->first->dock()) {
      auto r = dock_columns_beside(d->side, d->columns, *s->second, rect, ctx);
      if (!r) return std::nullopt;
      return ChildRects{s->first.get(), r->columns, s->second.get(), r->other};
    }
    if (auto* d = s->second->dock()) {
      auto r = dock_columns_beside(d->side, d->columns, *s->first, rect, ctx);
      if (!r) return std::nullopt;
      return ChildRects{s->first.get(), r->other, s->second.get(), r->columns};
    }
  }
  auto r = split_rects(ctx, s->axis, s->size, *s->first, *s->second, rect);
  if (!r) return std::nullopt;
  return ChildRects{s->first.get(), r->first, s->second.get(), r->second};
}

// Appends to the given list without clearing it. The entries point into the tree, so they hold
// only while its nodes stay in place.
void layout_dock_leaves(const LayoutContext& ctx, const DockNode& n, const ScreenRect& rect, std::vector<DockLeaf>& leaves) {
  if (auto c = split_children_rects(ctx, n, rect)) {
    layout_dock_leaves(ctx, *c->first, c->first_rect, leaves);
    layout_dock_leaves(ctx, *c->second, c->second_rect, leaves);
    return;
  }
  leaves.push_back({&n, rect, node_size_limits(n, ctx.style, ctx.host)});
}

// How much the subtree's length can change by moving one of its ends, measured against its present
// rectangle. It must follow the same sharing rules as distribute_resize, or a drag would be
// allowed that cannot be carried out.
Slack node_slack(const LayoutContext& ctx, const DockNode& n, const ScreenRect& rect, SplitAxis axis, MovingEnd end) {
  if (const auto* s = n.split()) {
    if (auto c = split_children_rects(ctx, n, rect)) {
      if (s->first->is_dock()) return node_slack(ctx, *c->second, c->second_rect, axis, end);
      if (s->second->is_dock()) return node_slack(ctx, *c->first, c->first_rect, axis, end);
      const Slack a = node_slack(ctx, *c->first, c->first_rect, axis, end);
      const Slack b = node_slack(ctx, *c->second, c->second_rect, axis, end);
      // Across the split's axis both children change together, so the tighter one decides.
      if (s->axis != axis) return {nan_min(a.shrinkable, b.shrinkable), nan_min(a.growable, b.growable)};
      // Shrinking can spread to both children, so 50 and 30 give 80. Growth goes only to the child
      // at the moving end, so only that child's room counts.
      return {a.shrinkable + b.shrinkable, end == MovingEnd::Second ? b.growable : a.growable};
    }
  }
  // Leaves come here, and so do splits that could not be divided. A node already outside its
  // limits has slack 0 in that direction, not a negative one.
  const SizeLimits l = node_size_limits(n, ctx.style, ctx.host);
  const auto [lo, hi] = along(l, axis);
  const float len = length(rect, axis);
  return {nan_max(len - lo, 0.0f), nan_max(hi - len, 0.0f)};
}

// Entry i is the node reached after i steps of the path, which same_axis_ancestors relies on to
// pair each node with its step. Any step other than 0 means the second child.
std::optional<std::vector<ChainEntry>> split_chain(const LayoutContext& ctx, const ChainEntry& start, const NodePath& path) {
  std::vector<ChainEntry> chain{start};
  for (std::uint8_t step : path) {
    auto c = split_children_rects(ctx, *chain.back().node, chain.back().rect);
    if (!c) return std::nullopt;
    chain.push_back(step == 0 ? ChainEntry{c->first, c->first_rect} : ChainEntry{c->second, c->second_rect});
  }
  return chain;
}

std::vector<AncestorEntry> same_axis_ancestors(const LayoutContext& ctx, const std::vector<ChainEntry>& chain,
                                               const NodePath& path, SplitAxis axis) {
  std::vector<AncestorEntry> out;
  if (path.empty()) return out;
  // Starts at the parent of the split the path leads to and stops at the first split that does not
  // fit, rather than skipping it: room beyond a split of the other axis could only be taken by
  // moving that split's other child as well.
  for (std::size_t i = path.size(); i-- > 0;) {
    if (i >= chain.size()) break;
    const auto* s = chain[i].node->split();
    if (!s || s->axis != axis || has_dock_child(*s)) break;
    auto c = split_children_rects(ctx, *chain[i].node, chain[i].rect);
    if (!c) break;
    out.push_back({chain[i].node, *c, i, path[i]});
  }
  return out;
}

namespace {

// The split a path ends at, its present rectangles, and the chain that led there, kept because the
// search for enclosing splits needs it. The split pointer leads into the tree, not the chain, so
// moving the chain leaves it valid.
struct DraggedSplit {
  std::vector<ChainEntry> chain;
  const node::Split* split = nullptr;
  SplitRects rects;
};

std::optional<DraggedSplit> dragged_split(const LayoutContext& ctx, const ChainEntry& start, const NodePath& path) {
  auto chain = split_chain(ctx, start, path);
  if (!chain || chain->empty()) return std::nullopt;
  const auto& last = chain->back();
  const auto* s = last.node->split();
  if (!s) return std::nullopt;
  auto r = split_rects(ctx, s->axis, s->size, *s->first, *s->second, last.rect);
  if (!r) return std::nullopt;
  return DraggedSplit{std::move(*chain), s, *r};
}

NodePath extended(NodePath p, std::uint8_t step) {
  p.push_back(step);
  return p;
}

}  // namespace

// Both bounds are 0 when the path does not end at a split that can be divided.
std::pair<float, float> split_drag_range(const LayoutContext& ctx, const ChainEntry& start, const NodePath& path) {
  const auto d = dragged_split(ctx, start, path);
  if (!d) return {0.0f, 0.0f};
  const auto axis = d->split->axis;
  const Slack a = node_slack(ctx, *d->split->first, d->rects.first, axis, MovingEnd::Second);
  const Slack b = node_slack(ctx, *d->split->second, d->rects.second, axis, MovingEnd::First);
  float shrink_a = a.shrinkable, shrink_b = b.shrinkable;
  // A neighbour adds room only on its own side: when the dragged split lies in the second child,
  // the first child can give way to a move towards the start, otherwise the second child to a move
  // towards the end.
  for (const auto& q : same_axis_ancestors(ctx, d->chain, path, axis)) {
    if (q.byte != 0)
      shrink_a += node_slack(ctx, *q.children.first, q.children.first_rect, axis, MovingEnd::Second).shrinkable;
    else
      shrink_b += node_slack(ctx, *q.children.second, q.children.second_rect, axis, MovingEnd::First).shrinkable;
  }
  // Each way, the side that gives room and the side that grows both limit the move. If the first
  // side can shrink by 50 and an outer neighbour by 30 while the second child can grow by 200, the
  // lower bound is -80.
  return {-nan_min(shrink_a, b.growable), nan_min(a.growable, shrink_b)};
}

// The path is a shared scratch buffer naming the entry's node; each descent adds a step and
// removes it again, so the caller gets it back unchanged. A split is recorded before the splits
// inside it.
void distribute_resize(const LayoutContext& ctx, const ChainEntry& entry, SplitAxis axis, MovingEnd end, float x,
                       NodePath& path, std::vector<SplitSizeRecord>& records) {
  const auto* s = entry.node->split();
  if (!s) return;
  const auto c = split_children_rects(ctx, *entry.node, entry.rect);
  if (!c) return;
  auto into = [&](std::uint8_t index, float change) {
    path.push_back(index);
    distribute_resize(ctx, index == 0 ? ChainEntry{c->first, c->first_rect} : ChainEntry{c->second, c->second_rect},
                      axis, end, change, path, records);
    path.pop_back();
  };
  // No record is made for such a split, whose change goes wholly to the child beside the columns.
  if (has_dock_child(*s)) {
    into(s->first->is_dock() ? 1 : 0, x);
    return;
  }
  // Both children span the full length across this split's axis, so each takes the whole change
  // and the split's own size stays as it is.
  if (s->axis != axis) {
    into(0, x);
    into(1, x);
    return;
  }
  const std::uint8_t near = end == MovingEnd::Second ? 1 : 0;
  const ChainEntry near_entry = near == 0 ? ChainEntry{c->first, c->first_rect} : ChainEntry{c->second, c->second_rect};
  float near_change = x;
  // The child at the moving end shrinks first and the other takes what is left: a change of -70
  // with 50 to give becomes -50 and -20. Growth is not shared and stays with the near child.
  if (x < 0) near_change = nan_max(x, -node_slack(ctx, *near_entry.node, near_entry.rect, axis, end).shrinkable);
  const float far_change = x - near_change;
  const float change_first = near == 0 ? near_change : far_change;
  const float change_second = near == 0 ? far_change : near_change;
  const float new_first = length(c->first_rect, axis) + change_first;
  const float new_second = length(c->second_rect, axis) + change_second;
  record_split_size(path, s->size.kind, new_first, new_first + new_second, records);
  into(near, near_change);
  if (far_change != 0) into(static_cast<std::uint8_t>(1 - near), far_change);
}

// All slack is measured on the layout before the drag, since the tree does not change while the
// records are gathered.
std::vector<SplitSizeRecord> resize_split(const LayoutContext& ctx, const ChainEntry& start, const NodePath& path,
                                          float delta) {
  std::vector<SplitSizeRecord> records;
  const auto d = dragged_split(ctx, start, path);
  if (!d) return records;
  const SplitAxis axis = d->split->axis;
  const float a = d->rects.first_length, A = d->rects.available;
  const auto [lower, upper] = split_drag_range(ctx, start, path);
  const float dd = nan_min(nan_max(delta, lower), upper);
  // The delta is tested itself because clamping can turn a NaN into one of the bounds, which would
  // look like a real drag.
  if (!(A > 0) || dd == 0 || !std::isfinite(dd) || !std::isfinite(delta)) return records;

  const float D = std::fabs(dd);
  float change_a, change_b, c;
  if (dd > 0) {
    // The growing child gets the full distance, while the shrinking one gives only what it has. A
    // drag of 80 against a child with 50 to spare changes them by 80 and -50, so the split as a
    // whole grows by 30, to be found further out.
    c = nan_min(D, node_slack(ctx, *d->split->second, d->rects.second, axis, MovingEnd::First).shrinkable);
    change_a = D;
    change_b = -c;
  } else {
    c = nan_min(D, node_slack(ctx, *d->split->first, d->rects.first, axis, MovingEnd::Second).shrinkable);
    change_a = -c;
    change_b = D;
  }
  const float new_first = a + change_a;
  const float second_len = length(d->rects.second, axis);
  record_split_size(path, d->split->size.kind, new_first, (second_len + new_first) + change_b, records);

  NodePath buffer = path;
  // One buffer serves both children: distribute_resize hands it back as it was, so only the last
  // step has to be changed.
  buffer.push_back(0);
  distribute_resize(ctx, {d->split->first.get(), d->rects.first}, axis, MovingEnd::Second, change_a, buffer, records);
  buffer.back() = 1;
  distribute_resize(ctx, {d->split->second.get(), d->rects.second}, axis, MovingEnd::First, change_b, buffer, records);

  // The distance the direct child could not give, still to be taken from enclosing splits, nearest
  // first.
  float rest = D - c;
  for (const auto& q : same_axis_ancestors(ctx, d->chain, path, axis)) {
    if (!(rest > 0)) break;
    NodePath qpath(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(q.depth));
    float f = length(q.children.first_rect, axis), g = length(q.children.second_rect, axis);
    // The neighbour lies ahead of the separator and can give room. With 30 still missing and 20 to
    // spare, the first child grows by 30, the second shrinks by 20, and 10 goes on to the next
    // split out.
    if (dd > 0 && q.byte == 0) {
      const float c2 = nan_min(rest, node_slack(ctx, *q.children.second, q.children.second_rect, axis, MovingEnd::First).shrinkable);
      NodePath p = extended(qpath, 1);
      distribute_resize(ctx, {q.children.second, q.children.second_rect}, axis, MovingEnd::First, -c2, p, records);
      f += rest;
      g -= c2;
      rest -= c2;
    } else if (dd > 0) {
      g += rest;
    } else if (q.byte != 0) {
      const float c2 = nan_min(rest, node_slack(ctx, *q.children.first, q.children.first_rect, axis, MovingEnd::Second).shrinkable);
      NodePath p = extended(qpath, 0);
      distribute_resize(ctx, {q.children.first, q.children.first_rect}, axis, MovingEnd::Second, -c2, p, records);
      f -= c2;
      g += rest;
      rest -= c2;
    } else {
      f += rest;
    }
    record_split_size(qpath, q.node->split()->size.kind, f, f + g, records);
  }
  return records;
}

// Walks the whole subtree with its own stack, keeping each node's path because the drag range is
// asked for from the start. A rectangle with no separator at its ends along the axis passes.
bool edge_separators_movable(const LayoutContext& ctx, const ChainEntry& start, const ScreenRect& q, SplitAxis axis) {
  const float cx = (q.min_x + q.max_x) * 0.5f, cy = (q.min_y + q.max_y) * 0.5f;
  struct Item {
    const DockNode* node;
    ScreenRect rect;
    NodePath path;
  };
  std::vector<Item> stack{{start.node, start.rect, {}}};
  std::size_t visited = 0;
  while (!stack.empty() && visited++ < MAX_NODES) {
    Item it = std::move(stack.back());
    stack.pop_back();
    const auto* s = it.node->split();
    if (!s) continue;
    const auto c = split_children_rects(ctx, *it.node, it.rect);
    if (!c) continue;
    if (s->axis == axis) {
      // A separator bounds the rectangle when the child holding the rectangle's centre ends, or
      // begins, at the same edge to within half a point. For a first child from 0 to 300 and a
      // rectangle from 100 to 300, the centre 200 is inside and the ends meet, so that separator
      // is tested.
      const bool borders =
          (inside(c->first_rect, cx, cy) && std::fabs(end_of(c->first_rect, axis) - end_of(q, axis)) < 0.5f) ||
          (inside(c->second_rect, cx, cy) && std::fabs(start_of(c->second_rect, axis) - start_of(q, axis)) < 0.5f);
      if (borders) {
        const auto [lower, upper] = split_drag_range(ctx, start, it.path);
        if (lower > -1 || upper < 1) return false;
      }
    }
    stack.push_back({c->first, c->first_rect, extended(it.path, 0)});
    stack.push_back({c->second, c->second_rect, extended(it.path, 1)});
  }
  return true;
}

}  // namespace quodra::dock
