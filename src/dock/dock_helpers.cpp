/*
 * Answers questions about a dock model and a host's panels, and works out the sizes and rectangles
 * at which panels float. The capability functions form a chain: a CapabilityPolicy holds a source
 * and a lock, effective_capability_query wraps it into a query for one panel, and the filters turn
 * that query into panel predicates. For sizes, measure_panel_body records how much of its body a
 * panel used, and the float functions read that record to fit short content. Only detach_node
 * rearranges the model it is given.
 */
#include "dock/dock_helpers.h"

#include <algorithm>
#include <cmath>

#include "dock/handle_geometry.h"

namespace quodra::dock {

bool dock_contains_panel(const DockModel& model, Panel panel) {
  const auto panels = dock_panels(model);
  return std::find(panels.begin(), panels.end(), panel) != panels.end();
}

std::expected<std::vector<Panel>, DockError> panels_affected_by(const DockModel& model, const DockChange& change) {
  if (auto* c = std::get_if<change::Close>(&change)) return std::vector<Panel>{c->panel};
  if (auto* c = std::get_if<change::CloseGroup>(&change)) return container_panels(model, c->panel, ContainerKind::Group);
  if (auto* c = std::get_if<change::CloseWindow>(&change)) return container_panels(model, c->panel, ContainerKind::Window);
  if (auto* c = std::get_if<change::CloseOthers>(&change)) {
    auto panels = container_panels(model, c->panel, ContainerKind::Group);
    if (panels) std::erase(*panels, c->panel);
    return panels;
  }
  return std::vector<Panel>{};
}

std::expected<DockColumn*, DockError> panel_column(DockModel& model, Panel panel) {
  const auto loc = locate_panel(model, panel);
  if (!loc) return std::unexpected(DockError::NotFound);
  DockColumn* c = docked_column_of(model, *loc);
  if (!c) return std::unexpected(DockError::WrongKind);
  return c;
}

bool floating_windows_equal(const std::vector<DockWindow>& a, const std::vector<DockWindow>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const DockWindow& x, const DockWindow& y) {
    // The window id is left out, so windows with the same content and place are equal under
    // different ids.
    return x.root == y.root && x.rect == y.rect && x.native == y.native && x.monitor == y.monitor &&
           x.monitor_size == y.monitor_size && x.minimized == y.minimized;
  });
}

DockWindow new_floating_window(std::vector<Panel> panels, const DockRect& rect) {
  DockWindow w;
  w.id = next_dock_window_id();
  w.root = make_tabs(std::move(panels));
  w.rect = rect;
  return w;
}

std::optional<DockNode> detach_node(DockModel& model, bool in_window, std::size_t window, const NodePath& path) {
  if (in_window && window >= model.floating.size()) return std::nullopt;
  if (path.empty()) {
    if (in_window) {
      DockNode tree = std::move(model.floating[window].root);
      // The erase moves later windows down one index, so indexes past this one no longer name the
      // same window.
      model.floating.erase(model.floating.begin() + static_cast<std::ptrdiff_t>(window));
      return tree;
    }
    auto tree = std::move(model.root);
    // Moving from an optional leaves it engaged, so without the reset the model would still claim
    // to have a root.
    model.root.reset();
    return tree;
  }
  if (!in_window && !model.root) return std::nullopt;
  DockNode& tree = in_window ? model.floating[window].root : *model.root;
  const NodePath parent_path(path.begin(), path.end() - 1);
  DockNode* parent = node_at(tree, parent_path);
  node::Split* s = parent ? parent->split() : nullptr;
  if (!s) return std::nullopt;
  DockNode taken = std::move(path.back() == 0 ? *s->first : *s->second);
  // Both children are moved out before the parent is overwritten, because the assignment destroys
  // the split that owns them. The sibling then takes the parent's place: detaching index 0 from a
  // split of canvas and layers leaves layers there.
  DockNode sibling = std::move(path.back() == 0 ? *s->second : *s->first);
  *parent = std::move(sibling);
  return taken;
}

std::optional<Panel> pick_docked_panel(const DockModel& model, bool value, const PanelTest& a, const PanelTest& b) {
  std::optional<Panel> first;
  for (Panel p : dock_panels(model)) {
    // Excluded panels are dropped before the fallback is chosen, so they are not returned even
    // when nothing matches.
    if (b(p)) continue;
    const auto loc = locate_panel(model, p);
    if (!loc || std::holds_alternative<location::Floating>(*loc)) continue;
    if (a(p) == value) return p;
    if (!first) first = p;
  }
  return first;
}

bool flag_test_with_override(const PanelFlags& f, bool override_flags) {
  // Flag 4 refuses whatever the override says; the override only sets aside flags 1 and 3.
  return ((!f[1] && !f[3]) || override_flags) && !f[4];
}

PanelFlags host_flags_with_override(const PanelHost& host, Panel panel, bool override_flags) {
  PanelFlags f = host.panel_flags(panel);
  if (override_flags) f.flag[0] = f.flag[1] = f.flag[2] = false;
  return f;
}

bool any_panel_without_flag1(const DockModel& model, const PanelHost& host, bool override_flags) {
  if (override_flags) return true;
  const auto panels = dock_panels(model);
  return std::any_of(panels.begin(), panels.end(), [&](Panel p) { return !host.panel_flags(p)[1]; });
}

bool model_holds_canvas(const DockModel& model) { return dock_contains_panel(model, Panel::canvas); }

bool canvas_or_captured(const DockModel& model, bool captured) { return captured || model_holds_canvas(model); }

bool nonempty_and_captured(const DockModel& model, bool captured) { return captured && !dock_panels(model).empty(); }

namespace {

Capabilities flags_to_capabilities(const PanelFlags& f) { return {f[1], f[2], f[3], f[4], f[5]}; }

}  // namespace

CapabilityPolicy CapabilityPolicy::lock_only(bool locked) { return CapabilityPolicy{{}, locked}; }

CapabilityPolicy CapabilityPolicy::from_host(const PanelHost& host, bool locked) {
  // The lambda holds the host by reference, so the host must outlive the policy and each query or
  // filter made from it.
  return CapabilityPolicy{[&host](Panel p) { return flags_to_capabilities(host.panel_flags(p)); }, locked};
}

Capabilities effective_capabilities(const CapabilityPolicy& policy, Panel panel) {
  Capabilities c = policy.source ? policy.source(panel) : Capabilities{};
  // Joining tabs survives the lock, so a panel that allows it still counts as capable in a locked
  // layout.
  if (policy.locked) c.movable = c.floatable = c.closable = false;
  return c;
}

bool panel_capable(const Capabilities& c) { return c.movable || c.closable || c.tabbable; }

bool tab_bar_shown(const PanelHost& host, const std::vector<Panel>& group) {
  // An empty group answers true through the size test, so front() runs only on a group of one.
  return group.size() != 1 || panel_capable(flags_to_capabilities(host.panel_flags(group.front())));
}

PanelTest fixed_panel_filter(std::uint32_t mode, CapabilityQuery query) {
  return [mode, query = std::move(query)](Panel p) { return mode == 1 && !panel_capable(query(p)); };
}

PanelTest capable_panel_filter(CapableFilter kind, CapabilityQuery query, PanelTest except) {
  return [kind, query = std::move(query), except = std::move(except)](Panel p) {
    if (kind == CapableFilter::None || !panel_capable(query(p))) return false;
    // Except without a predicate selects the same panels as All.
    return kind == CapableFilter::All || !except || !except(p);
  };
}

CapabilityQuery effective_capability_query(CapabilityPolicy policy) {
  return [policy = std::move(policy)](Panel p) { return effective_capabilities(policy, p); };
}

PanelTest pinned_panels(const CapabilityPolicy& policy) {
  return fixed_panel_filter(1, effective_capability_query(policy));
}

bool floating_paint_order_less(std::optional<std::size_t> a, std::optional<std::size_t> b) {
  // Two empty values answer false, as a strict ordering needs; an empty value sorts after any
  // index.
  return a && (!b || *a < *b);
}

MeasuredSize measure_panel_body(const std::optional<MeasuredSize>& before, float used, float body_height) {
  const float u = std::isfinite(used) && used > 0 ? used : 0.0f;
  // Short content stays short while the body is at most one point taller than the recorded height:
  // with 120 recorded, a body of 121 keeps the state and one of 122 does not by this rule. Without
  // it, a body shrunk to its content would read as filled at the next measurement.
  const bool was_short = before && before->kind == kMeasuredShort && before->value >= body_height - 1;
  return {u < body_height - 1 || was_short ? kMeasuredShort : 0u, u};
}

ScreenPoint panel_float_size(const PanelHost& host, Panel panel, ScreenPoint size, bool docked, float tab_bar_height,
                             const std::optional<MeasuredSize>& measured, float bar) {
  if (docked) {
    if (!measured)
      size.y = nan_min(size.y, kDockedFloatHeight);
    else if (measured->kind == kMeasuredShort)
      size.y = std::clamp(measured->value + bar, kShortFloatHeight, kDockedFloatHeight);
    else
      size.y = kDockedFloatHeight;
  }
  const SizeLimits limits = host.panel_size_limits(panel);
  size.x = nan_min(nan_max(size.x, limits.min_width), limits.max_width);
  // The panel's limits come last and can override the height chosen above: a short height of 120
  // becomes 126 under a minimum of 100 with a tab bar of 26.
  size.y = nan_min(nan_max(size.y, limits.min_height + tab_bar_height), limits.max_height + tab_bar_height);
  return size;
}

float column_group_float_height(float height, const std::optional<MeasuredSize>& active, float bar) {
  if (active && active->kind == kMeasuredShort)
    return nan_min(kDockedFloatHeight, nan_max(active->value + bar, kShortFloatHeight));
  return nan_min(height, kDockedFloatHeight);
}

float flyout_length(float length, const std::optional<MeasuredSize>& measured, float tab_bar_height) {
  if (!measured || measured->kind != kMeasuredShort) return length;
  // The minimum is applied last, so short content in a length of 100 still gives 120.
  return nan_max(nan_min(length, measured->value + tab_bar_height), kShortFloatHeight);
}

DockRect float_group_rect(const PanelHost& host, const std::vector<Panel>& group, const ScreenRect& rect, bool docked,
                          float tab_bar_height, const ScreenRect& bounds,
                          const std::function<std::optional<MeasuredSize>(Panel)>& measured, float bar) {
  constexpr float kOffset = 24.0f;
  ScreenPoint size{0, 0};
  for (Panel p : group) {
    const ScreenPoint s = panel_float_size(host, p, {rect.width(), rect.height()}, docked, tab_bar_height,
                                           measured ? measured(p) : std::nullopt, bar);
    // Width and height grow separately and may come from different panels: 300 by 200 and 220 by
    // 320 give 300 by 320.
    size = {std::max(size.x, s.x), std::max(size.y, s.y)};
  }
  const ScreenRect wanted{rect.min_x + kOffset, rect.min_y + kOffset, rect.min_x + kOffset + size.x,
                          rect.min_y + kOffset + size.y};
  const ScreenRect r = fit_rect_in_bounds(wanted, bounds);
  return DockRect{r.min_x, r.min_y, r.width(), r.height()};
}

}  // namespace quodra::dock
