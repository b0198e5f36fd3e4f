/*
 * Answers where an edge drop may go mostly by trial: the change is applied to a copy of the model,
 * the copy is laid out, and the result is measured, so the caller's model stays untouched. For
 * window edges, the floating covers answer first, then a top or bottom strip is chosen, then an
 * anchor whose trial passes both edge_drop_fits and keeps_leaf_sizes. For a side of a group,
 * edge_drop_placement tries the plain split, then sized_edge_placement, then the centre. Nothing
 * is remembered between calls, but the strips must come from the same model as the search and have
 * their rectangles filled in beforehand.
 */
#include "dock/edge_drops.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "dock/dock_helpers.h"
#include "dock/dock_place.h"

namespace quodra::dock {

namespace {

// How far, in points, the pointer may be from the preview strip and still beat a tab bar. With a
// preview 4 high at the top, the edge is offered down to y = 8.
constexpr float kTabBandReach = 4.0f;

bool listed(std::span<const Panel> list, Panel p) { return std::find(list.begin(), list.end(), p) != list.end(); }

// Centre falls through to Vertical too, so a caller has to rule it out first, as
// sized_edge_placement does.
SplitAxis zone_axis(DockZone z) {
  return z == DockZone::Left || z == DockZone::Right ? SplitAxis::Horizontal : SplitAxis::Vertical;
}
float extent(const ScreenRect& r, SplitAxis a) { return a == SplitAxis::Horizontal ? r.width() : r.height(); }

// The first panel serves as a leaf's identity when keeps_leaf_sizes matches the layouts before and
// after a change. Empty leaves and column docks have none.
std::optional<Panel> leaf_first_panel(const DockNode& n) {
  if (const auto* t = n.tabs(); t && !t->panels.empty()) return t->panels.front();
  if (const auto* s = n.stack(); s && !s->entries.empty()) return s->entries.front().panel;
  return std::nullopt;
}
// Answers false for a column dock even when the panel is in it; landing_rect_by_trial tests docks
// separately through tree_panels.
bool leaf_holds(const DockNode& n, Panel p) {
  if (const auto* t = n.tabs()) return listed(t->panels, p);
  if (const auto* s = n.stack())
    return std::any_of(s->entries.begin(), s->entries.end(), [&](const StackEntry& e) { return e.panel == p; });
  return false;
}

// Points into the model that was laid out, so that model must outlive it and keep its tree
// unchanged.
struct PlacedLeaf {
  DockLeaf leaf;
  ChainEntry tree;  // the tree it belongs to, for the divider test
};

// A window whose body `bodies` does not know is left out.
std::vector<PlacedLeaf> leaves_with_rects(const LayoutContext& ctx, const DockModel& model, const ScreenRect& area,
                                          float bar_height, const WindowBodies* bodies = nullptr) {
  std::vector<PlacedLeaf> out;
  const auto add = [&](const DockNode& root, const ScreenRect& r) {
    std::vector<DockLeaf> leaves;
    layout_dock_leaves(ctx, root, r, leaves);
    for (auto& l : leaves) out.push_back({l, {&root, r}});
  };
  if (model.root) add(*model.root, area);
  for (const DockWindow& w : model.floating) {
    // A minimized window adds no leaves, so its groups neither block a change nor count as a
    // landing place.
    if (w.minimized) continue;
    // bar_height matters only without `bodies`; with them, the callback's rectangle replaces the
    // window's own.
    if (!bodies) add(w.root, floating_body(w, bar_height));
    else if (const auto body = (*bodies)(w)) add(w.root, *body);
  }
  return out;
}

float distance_to(const ScreenRect& r, ScreenPoint p) {
  // Written as a negation so that NaN coordinates fail as well as inverted ones. Infinity then
  // lies beyond any finite reach.
  if (!(r.min_x <= r.max_x && r.min_y <= r.max_y)) return std::numeric_limits<float>::infinity();
  const float dx = std::max({r.min_x - p.x, 0.0f, p.x - r.max_x});
  const float dy = std::max({r.min_y - p.y, 0.0f, p.y - r.max_y});
  return std::hypot(dx, dy);
}

}  // namespace

std::vector<WindowEdgeStrip> window_edge_strips(const DockModel& model) {
  std::vector<WindowEdgeStrip> out;
  if (!model.root) return out;
  for (DockZone z : {DockZone::Top, DockZone::Bottom, DockZone::Left, DockZone::Right}) {
    // The rectangle starts empty, and window_edge_target skips a strip until it is filled.
    WindowEdgeStrip s{z, main_area_path(model, z, no_panel), {}, std::nullopt};
    if (const DockNode* n = node_at(*model.root, s.path)) s.panels = tree_panels(*n);
    out.push_back(std::move(s));
  }
  return out;
}

// `dragged` must not be empty, since front() is read in both branches; the callers here check that
// first.
DockChange edge_change(std::span<const Panel> dragged, Panel anchor, DockZone zone) {
  if (dragged.size() == 1) return change::Move{dragged.front(), anchor, placement::Edge{zone}};
  return change::MoveGroup{dragged.front(), target::At{anchor, placement::Edge{zone}}};
}

// Makes the change on a copy, finds the first dragged panel there and compares its sibling subtree
// with the strip's region, leaving dragged panels out of both. If layers lands above canvas and
// the strip borders canvas alone, both sides come to {canvas} and the drop fits.
bool edge_drop_fits(const EdgeSearch& search, std::span<const Panel> dragged, const WindowEdgeStrip& strip,
                    Panel anchor) {
  if (dragged.empty()) return false;
  DockModel copy = search.model;
  // A refused change counts as a fit, so true does not promise that the change will be accepted.
  if (!apply_checked_dock_change(copy, edge_change(dragged, anchor, strip.zone), search.policy)) return true;
  const auto loc = locate_panel(copy, dragged.front());
  const auto* leaf = loc ? std::get_if<location::Leaf>(&*loc) : nullptr;
  // The panel must end up in the main tree and below its root; an empty path means it is the root
  // and has no sibling.
  if (!leaf || leaf->path.empty() || !copy.root) return false;
  const DockNode* n = node_at(*copy.root, leaf->path);
  if (!n || !n->tabs()) return false;
  NodePath sibling = leaf->path;
  // The last step picks the first (0) or second (1) child of the parent, so flipping it leads to
  // the sibling.
  sibling.back() = sibling.back() ? 0 : 1;
  const DockNode* s = node_at(*copy.root, sibling);
  if (!s) return false;
  std::vector<Panel> p1, p2;
  for (Panel p : tree_panels(*s))
    if (!listed(dragged, p)) p1.push_back(p);
  for (Panel p : strip.panels)
    if (!listed(dragged, p)) p2.push_back(p);
  // Order does not matter here. Equal counts plus inclusion mean equal sets as long as no panel is
  // listed twice.
  return p1.size() == p2.size() && std::all_of(p1.begin(), p1.end(), [&](Panel p) { return listed(p2, p); });
}

EdgeTarget window_edge_target(const EdgeSearch& search, const LayoutContext& ctx, const ScreenRect& area,
                              std::span<const Panel> dragged, ScreenPoint p, bool whole_window) {
  const EdgeTarget none;
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return none;
  // Covers are stored bottom to top, so walking backwards lets the topmost window under the
  // pointer answer.
  for (std::size_t i = search.covers.size(); i-- > 0;) {
    const FloatingCover& c = search.covers[i];
    if (!contains_point(c.frame, p)) continue;
    if (whole_window && std::any_of(dragged.begin(), dragged.end(), [&](Panel d) { return listed(c.panels, d); }))
      continue;
    // Over one of the window's groups the group search answers; elsewhere on the window
    // nothing beneath it may take the drop.
    for (const DropRegion& r : search.regions)
      if (contains_point(r.rect, p) &&
          std::any_of(r.tabs.begin(), r.tabs.end(), [&](const auto& t) { return listed(c.panels, t.first); }))
        return none;
    // A Covered answer names the first dragged panel as its anchor, so without one there is
    // nothing to return.
    if (dragged.empty()) return none;
    return {EdgeAnswer::Covered, DockZone::Center, dragged.front(), {}};
  }

  const WindowEdgeStrip* best = nullptr;
  float best_distance = 0;
  for (const WindowEdgeStrip& s : search.strips) {
    const bool on = (s.zone == DockZone::Top && search.top) || (s.zone == DockZone::Bottom && search.bottom);
    if (!on || !s.rect || !contains_point(*s.rect, p)) continue;
    const ScreenRect& r = *s.rect;
    const float d = s.zone == DockZone::Top ? p.y - r.min_y : r.max_y - p.y;
    // The strict comparison keeps the earlier strip on a tie, which is Top in the order
    // window_edge_strips gives.
    if (!best || d < best_distance) best = &s, best_distance = d;
  }
  if (!best || !std::isfinite(search.band)) return none;
  const ScreenRect& r = *best->rect;
  // The cap keeps a small area from being all edge: a strip rectangle 60 high has a band of 15
  // instead of 28, leaving its middle to the group search.
  const float band = nan_min(nan_min(search.band, r.width() / 4), r.height() / 4);
  if (best_distance > band || !usable_rect(r)) return none;
  // The preview is at least one point thick but no thicker than the rectangle itself.
  const float t = std::min(std::max(search.strip_width, 1.0f), r.height());
  const ScreenRect preview = best->zone == DockZone::Top ? ScreenRect{r.min_x, r.min_y, r.max_x, r.min_y + t}
                                                         : ScreenRect{r.min_x, r.max_y - t, r.max_x, r.max_y};
  // Over a tab bar the tabs win unless the pointer is right at the strip.
  const bool on_tab_band = std::any_of(search.regions.begin(), search.regions.end(),
                                       [&](const DropRegion& g) { return g.tab_bar && contains_point(*g.tab_bar, p); });
  if (on_tab_band && distance_to(preview, p) > kTabBandReach) return none;
  if (dragged.empty()) return none;

  // The anchor is a docked panel that is not dragged: a pinned one first, whose region
  // the edge then follows, else the first that fits.
  const PanelTest pinned = pinned_panels(search.policy);
  const PanelTest is_dragged = [&](Panel q) { return listed(dragged, q); };
  std::optional<Panel> anchor = pick_docked_panel(search.model, true, pinned, is_dragged);
  if (!anchor) return none;
  if (!edge_drop_fits(search, dragged, *best, *anchor)) {
    // A second pick is worth trying only if it is a different, unpinned panel; the same anchor
    // would fail the same test again.
    const auto other = pick_docked_panel(search.model, false, pinned, is_dragged);
    if (!other || *other == *anchor || pinned(*other)) return none;
    if (!edge_drop_fits(search, dragged, *best, *other)) return none;
    anchor = other;
  }
  // Checked last because it lays out the model twice. metrics[0] is passed as the bar height of
  // floating windows.
  if (!keeps_leaf_sizes(ctx, search.model, area, edge_change(dragged, *anchor, best->zone), search.policy,
                        ctx.style.metrics[0]))
    return none;
  return {EdgeAnswer::Edge, best->zone, *anchor, preview};
}

ScreenRect floating_body(const DockWindow& w, float bar_height) {
  // The bar is held between zero and the window's height, so the body never turns inside out. A
  // window at y = 100, 300 high, with a bar of 26 has a body from 126 to 400; a bar of 400 leaves
  // a body of zero height.
  const float bar = std::min(std::max(bar_height, 0.0f), std::max(w.rect.height, 0.0f));
  return {w.rect.x, w.rect.y + bar, w.rect.x + w.rect.width, w.rect.y + w.rect.height};
}

// Lays out the model before and after the change and looks only at leaves that shrank or are new.
// A leaf is matched by its first panel, so a group whose first panel changed is treated as new and
// must meet its minimum.
bool keeps_leaf_sizes(const LayoutContext& ctx, const DockModel& model, const ScreenRect& area, const DockChange& change,
                      const CapabilityPolicy& policy, float bar_height) {
  DockModel copy = model;
  if (!apply_checked_dock_change(copy, change, policy)) return true;
  std::vector<std::pair<Panel, ScreenRect>> before;
  for (const PlacedLeaf& l : leaves_with_rects(ctx, model, area, bar_height))
    if (const auto p = leaf_first_panel(*l.leaf.node)) before.emplace_back(*p, l.leaf.rect);
  for (const PlacedLeaf& l : leaves_with_rects(ctx, copy, area, bar_height)) {
    const auto p = leaf_first_panel(*l.leaf.node);
    if (!p) continue;
    const ScreenRect& r = l.leaf.rect;
    const auto old = std::find_if(before.begin(), before.end(), [&](const auto& b) { return b.first == *p; });
    // Losing up to half a point counts as unchanged. This also lets a group that was already too
    // small pass when the change does not touch it.
    if (old != before.end() && r.width() >= old->second.width() - 0.5f && r.height() >= old->second.height() - 0.5f)
      continue;
    // Room to spare above the minimum on each axis, negative when the leaf is too small.
    const float sw = r.width() - l.leaf.limits.min_width;
    const float sh = r.height() - l.leaf.limits.min_height;
    const float worst = std::isnan(sh) ? sw : std::min(sw, sh);
    // With a minimum of 220, a width of 219 refuses the change at once, 220.5 goes on to the
    // separator test below, and 221 passes without it. That full point is why sized_edge_placement
    // works with min + 1.
    if (std::isnan(worst) || worst <= -0.01f) return false;
    if (sw < 1 && !edge_separators_movable(ctx, l.tree, r, SplitAxis::Horizontal)) return false;
    if (sh < 1 && !edge_separators_movable(ctx, l.tree, r, SplitAxis::Vertical)) return false;
  }
  return true;
}

std::optional<ScreenRect> landing_rect_by_trial(const LayoutContext& ctx, const DockModel& model,
                                                const ScreenRect& area, const DockChange& change,
                                                std::span<const Panel> dragged, const CapabilityPolicy& policy,
                                                const WindowBodies& bodies) {
  DockModel copy = model;
  if (!apply_checked_dock_change(copy, change, policy)) return std::nullopt;
  // Every dragged panel must be found: one in a window without a known body has no place.
  std::vector<Panel> placed;
  std::optional<ScreenRect> out;
  // The bar height of 0 is not used, because `bodies` supplies every window's rectangle.
  for (const PlacedLeaf& l : leaves_with_rects(ctx, copy, area, 0, &bodies)) {
    const DockNode& n = *l.leaf.node;
    const bool holds = std::any_of(dragged.begin(), dragged.end(), [&](Panel p) {
      return leaf_holds(n, p) || (n.is_dock() && listed(tree_panels(n), p));
    });
    if (!holds) continue;
    // One dragged panel in a column dock is enough to give up on the whole answer.
    if (n.is_dock()) return std::nullopt;
    // Panels are counted before the rectangle is checked, so a found panel with an unusable
    // rectangle adds nothing to the union but does not count as missing.
    for (Panel p : dragged)
      if (leaf_holds(n, p)) placed.push_back(p);
    if (!usable_rect(l.leaf.rect)) continue;
    const ScreenRect& r = l.leaf.rect;
    out = out ? ScreenRect{std::min(out->min_x, r.min_x), std::min(out->min_y, r.min_y), std::max(out->max_x, r.max_x),
                           std::max(out->max_y, r.max_y)}
              : r;
  }
  if (placed.size() < dragged.size()) return std::nullopt;
  return out;
}

// Tries the plain split first to learn the new tree's shape, then works out how far the enclosing
// divider must move for the new split to hold anchor, gap and dropped panel. The sibling across
// that divider gives up the space. Every step that finds no suitable node, room or finite number
// returns nothing.
std::optional<placement::SplitSized> sized_edge_placement(const LayoutContext& ctx, const DockModel& model,
                                                          const ScreenRect& area, Panel dragged, Panel anchor,
                                                          DockZone zone, const DropChangeFor& trial_change,
                                                          const CapabilityPolicy& policy, float bar_height) {
  if (zone == DockZone::Center) return std::nullopt;
  const SplitAxis axis = zone_axis(zone);
  const std::vector<PlacedLeaf> leaves = leaves_with_rects(ctx, model, area, bar_height);
  const auto anchor_leaf = std::find_if(leaves.begin(), leaves.end(),
                                        [&](const PlacedLeaf& l) { return leaf_holds(*l.leaf.node, anchor); });
  if (anchor_leaf == leaves.end()) return std::nullopt;
  // The anchor's extent before the drop, which the result has to preserve.
  const float ad = extent(anchor_leaf->leaf.rect, axis);

  DockModel copy = model;
  if (!apply_checked_dock_change(copy, trial_change(placement::Split{zone}), policy)) return std::nullopt;
  const auto loc = locate_panel(copy, anchor);
  if (!loc || std::holds_alternative<location::Docked>(*loc)) return std::nullopt;
  ChainEntry start;
  if (std::holds_alternative<location::Leaf>(*loc)) {
    if (!copy.root) return std::nullopt;
    start = {&*copy.root, area};
  } else {
    const auto& f = std::get<location::Floating>(*loc);
    if (f.window >= copy.floating.size()) return std::nullopt;
    start = {&copy.floating[f.window].root, floating_body(copy.floating[f.window], bar_height)};
  }
  const NodePath& path = path_of(*loc);
  if (path.empty()) return std::nullopt;
  // The anchor's path without its last step leads to the split the drop has just made. Entry j of
  // the chain is the node where step path[j] is taken, which the search below relies on.
  const NodePath above(path.begin(), path.end() - 1);
  const auto chain = split_chain(ctx, start, above);
  if (!chain) return std::nullopt;
  const ChainEntry& fresh = chain->back();
  const auto* fresh_split = fresh.node->split();
  if (!fresh_split) return std::nullopt;
  const float l = extent(fresh.rect, axis);

  // The enclosing split whose divider lies on the drop side, else on the other side.
  std::optional<std::size_t> at;
  // A step of 1 means the drop lies in the second child, with the divider before it. For a Left
  // drop on the second half of a horizontal split, that divider is on the drop side and is taken
  // first. Counting j down finds the nearest split.
  for (const std::uint8_t want : {std::uint8_t(new_part_first(zone) ? 1 : 0), std::uint8_t(new_part_first(zone) ? 0 : 1)}) {
    for (std::size_t j = above.size(); j-- > 0 && !at;) {
      const auto* s = (*chain)[j].node->split();
      if (s && s->axis == axis && path[j] == want) at = j;
    }
    if (at) break;
  }
  if (!at) return std::nullopt;
  const ChainEntry& a = (*chain)[*at];
  const auto* as = a.node->split();
  if (!as || as->first->is_dock() || as->second->is_dock()) return std::nullopt;
  const auto kids = split_children_rects(ctx, *a.node, a.rect);
  if (!kids) return std::nullopt;
  const std::uint8_t s = path[*at];
  const DockNode& sibling = s == 1 ? *kids->first : *kids->second;
  const ScreenRect& sibling_rect = s == 1 ? kids->first_rect : kids->second_rect;
  // Only the sibling's end at the divider moves: its second end when it is the first child, its
  // first end otherwise.
  const float slack = node_slack(ctx, sibling, sibling_rect, axis, s == 1 ? MovingEnd::Second : MovingEnd::First).shrinkable;
  const DockNode& dropped_side = new_part_first(zone) ? *fresh_split->first : *fresh_split->second;
  const SizeLimits lim = node_size_limits(dropped_side, ctx.style, ctx.host);
  const float min = axis == SplitAxis::Horizontal ? lim.min_width : lim.min_height;
  const float gap = ctx.style.separator_thickness;

  // The dragged panel keeps the size it has where it comes from, when that fits.
  std::optional<float> current;
  // A panel already in a leaf of the main tree gets no current size here and comes in at its
  // smallest. So does one in a minimized window, which has no entry in `leaves`.
  if (const auto from = locate_panel(model, dragged)) {
    if (std::holds_alternative<location::Docked>(*from)) {
      if (axis == SplitAxis::Vertical) {
        if (const DockGroup* g = dock_group_at(model, *from)) current = g->height;
      } else if (const DockColumn* c = docked_column_of(model, *from)) {
        current = c->width;
      }
    } else if (std::holds_alternative<location::Floating>(*from)) {
      const auto held = std::find_if(leaves.begin(), leaves.end(),
                                     [&](const PlacedLeaf& x) { return leaf_holds(*x.leaf.node, dragged); });
      if (held != leaves.end()) current = extent(held->leaf.rect, axis);
    }
  }
  // What the new part may take once the sibling has shrunk to one point above its limit. With
  // slack 278, l and ad both 498 and a gap of 4, this is 275: a panel 240 wide keeps its size, one
  // 400 wide gets min + 1.
  const float available = slack - 1 + l - ad - gap;
  if (!(min + 1 <= available)) return std::nullopt;
  const float desired = current && min + 1 <= *current && *current <= available ? *current : min + 1;
  // The growth the new split needs: 4 + 498 + 240 - 498 = 244. When the split is the second child,
  // the first child shrinks by that much, hence the sign change.
  float delta = gap + ad + desired - l;
  if (s == 1) delta = -delta;

  const float f1 = extent(kids->first_rect, axis), f2 = extent(kids->second_rect, axis);
  const float total = f1 + f2, first = f1 + delta;
  if (!std::isfinite(total) || !(total > 0) || !std::isfinite(first)) return std::nullopt;
  const float c = std::clamp(first, 0.0f, total);
  // The enclosing split keeps its kind of size and only the value changes. A first extent of 254
  // out of 996 becomes a ratio of about 0.255, a FixedFirst of 254 or a FixedSecond of 742.
  SplitSize outer{as->size.kind, 0};
  switch (as->size.kind) {
    case SizeKind::Ratio: outer.value = std::clamp(c / total, 0.0f, 1.0f); break;
    case SizeKind::FixedFirst: outer.value = c; break;
    case SizeKind::FixedSecond: outer.value = total - c; break;
  }
  const float first_new = new_part_first(zone) ? desired : ad;
  const float total_new = ad + desired;
  if (!std::isfinite(total_new) || !(total_new > 0) || !std::isfinite(first_new)) return std::nullopt;
  // The inner split shares out ad + desired: a new part of 240 beside an anchor of 498 gives 240 /
  // 738, about 0.325, when the new part comes first.
  const placement::SplitSized sized{zone, {SizeKind::Ratio, std::clamp(std::clamp(first_new, 0.0f, total_new) / total_new, 0.0f, 1.0f)},
                                    outer};
  // The arithmetic looked at one axis and one divider, so the finished placement is tried on the
  // whole layout as well.
  if (!keeps_leaf_sizes(ctx, model, area, trial_change(sized), policy, bar_height)) return std::nullopt;
  return sized;
}

// Always yields a placement. A plain split whose change is refused is returned as it is, since
// keeps_leaf_sizes answers true for it.
DockPlacement edge_drop_placement(const LayoutContext& ctx, const DockModel& model, const ScreenRect& area,
                                  Panel dragged, Panel anchor, DockZone zone, const DropChangeFor& change_for,
                                  const CapabilityPolicy& policy, float bar_height) {
  const DockPlacement plain = placement::Split{zone};
  if (zone == DockZone::Center || keeps_leaf_sizes(ctx, model, area, change_for(plain), policy, bar_height))
    return plain;
  if (const auto sized = sized_edge_placement(ctx, model, area, dragged, anchor, zone, change_for, policy, bar_height))
    return *sized;
  return placement::Split{DockZone::Center};
}

}  // namespace quodra::dock
