/*
 * Computes where side columns, their bars, groups and icons lie, and turns handle drags into lists
 * of DockChange values without touching the model itself. place_columns gathers each column's
 * limits, has fit_column_widths squeeze the widths and lays the result out as slots; the same
 * placement then goes back into the column resize functions, which need its fitted widths and
 * limits. In the same way the heights from column_group_heights are what the divider functions
 * expect as the drawn heights. Nothing is kept between calls, so a drag has to be evaluated
 * against the placement or heights that were drawn.
 */
#include "dock/column_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "dock/column_heights.h"

namespace quodra::dock {

namespace {

constexpr float kCollapseWidth = 18.0f;
constexpr float kGroupGap = 7.0f;
// How far a group's grip reaches down into its first icon slot.
constexpr float kGripReach = 4.0f;
// Used by icon_group_size when a group stores no finite height.
constexpr float kDefaultFlyoutHeight = 320.0f;

// NaN also gives 0, since the comparison is then false.
float positive_part(float v) { return v > 0 ? v : 0; }

}  // namespace

// Only the first group counts: if it is empty the column has no key, even when later groups hold
// panels.
std::optional<Panel> column_key_panel(const DockColumn& column) {
  if (column.groups.empty() || column.groups.front().panels.empty()) return std::nullopt;
  return column.groups.front().panels.front();
}

// One pass is not enough, because a column stopped at its minimum gives less than its share and
// the others must make up for it. With two widths of 300, minimums 250 and 50, and 400 available,
// the first round gives 250 and 200, the second takes the latter down to 150. When all flexible
// columns are at their minimums the sum may still exceed the available width.
std::vector<float> fit_column_widths(std::span<const ColumnWidthRequest> requests, float available) {
  std::vector<float> w;
  w.reserve(requests.size());
  for (const auto& r : requests) w.push_back(std::isfinite(r.desired) ? std::max(r.desired, 0.0f) : 0.0f);
  if (!std::isfinite(available)) return w;
  // A round that leaves the total too large has stopped at least one more column at its minimum,
  // so apart from rounding one round per column is enough.
  for (std::size_t round = 0; round < requests.size(); ++round) {
    float total = 0, shrinkable = 0;
    for (std::size_t i = 0; i < w.size(); ++i) {
      total += w[i];
      if (requests[i].flexible && w[i] > requests[i].min_width) shrinkable += w[i];
    }
    if (total <= available || shrinkable <= 0) break;
    // The numerator is what remains after the widths that cannot shrink. It is negative when those
    // alone are too wide; the factor is then 0 and the shrinking columns drop to their minimums.
    const float factor = std::max((available - (total - shrinkable)) / shrinkable, 0.0f);
    for (std::size_t i = 0; i < w.size(); ++i)
      if (requests[i].flexible && w[i] > requests[i].min_width) w[i] = std::max(w[i] * factor, requests[i].min_width);
  }
  return w;
}

// The column's expanded width plays no part here. The style's smallest width must not exceed its
// largest, as std::clamp requires.
float iconic_column_width(const DockStyle& style, const DockColumn& column) {
  const float w = column.iconic_width && std::isfinite(*column.iconic_width) ? *column.iconic_width
                                                                              : style.iconic_min_width;
  return std::clamp(w, style.iconic_min_width, style.iconic_max_width);
}

ColumnPlacement place_columns(const DockStyle& style, const PanelHost& host, ColumnSide side, bool mirrored,
                              const std::vector<DockColumn>& columns, const ScreenRect& area) {
  ColumnPlacement out;
  for (const DockColumn& c : columns) {
    ColumnWidthLimits l{style.iconic_min_width, style.iconic_max_width};
    if (!c.iconic) {
      l = {style.min_panel_extent, std::numeric_limits<float>::infinity()};
      for (const DockGroup& g : c.groups)
        for (Panel p : g.panels) {
          const SizeLimits s = host.panel_size_limits(p);
          l.min_width = nan_max(l.min_width, s.min_width);
          l.max_width = nan_min(l.max_width, s.max_width);
        }
      // When the panels' limits contradict each other the minimum wins, so the range is never
      // inverted.
      l.max_width = nan_max(l.max_width, l.min_width);
    }
    out.limits.push_back(l);
    const float desired = c.iconic ? iconic_column_width(style, c) : c.width;
    out.requests.push_back({desired, !c.iconic, nan_max(l.min_width, 1.0f)});
  }
  out.widths = fit_column_widths(out.requests, area.width());
  for (std::size_t i = 0; i < out.widths.size(); ++i) {
    // Any difference from the request clears all_fit, which later tells column_resize_changes that
    // the stored widths are not the fitted ones.
    if (out.widths[i] != out.requests[i].desired) out.all_fit = false;
    out.total_width += out.widths[i];
  }
  const bool flip = columns_flipped(side, mirrored);
  const float sign = flip ? -1.0f : 1.0f;
  const float start = flip ? area.max_x : area.min_x;
  float cursor = start;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    // A column without a key panel gets no slot, so positions in slots and in columns can differ;
    // the slot's index leads back to the column.
    if (!column_key_panel(columns[i])) continue;
    float w = i < out.widths.size() ? out.widths[i] : 0.0f;
    // Minimums can add up to more than the area, so the last columns are cut at its edge. Three
    // columns held at 220 in an area of 600 are drawn 220, 220 and 160 wide.
    w = std::min(w, std::max(0.0f, area.width() - std::fabs(cursor - start)));
    const float next = cursor + sign * w;
    // In a flipped dock next lies left of cursor, so the two are sorted to keep min_x at or below
    // max_x.
    out.slots.push_back({i, w, {std::min(cursor, next), area.min_y, std::max(cursor, next), area.max_y}});
    cursor = next;
  }
  return out;
}

// A column shorter than the bar gives the whole height to the bar and leaves an empty body. A bar
// 12 wide becomes all collapse button, with a drag area of zero width.
ColumnBar column_bar(const DockStyle& style, const ScreenRect& column, bool flip) {
  ColumnBar b;
  const float bottom = std::min(column.min_y + style.column_bar_height, column.max_y);
  b.bar = {column.min_x, column.min_y, column.max_x, bottom};
  b.body = {column.min_x, bottom, column.max_x, column.max_y};
  const float w = std::min(b.bar.width(), kCollapseWidth);
  if (!flip) {
    b.collapse = {b.bar.min_x, b.bar.min_y, b.bar.min_x + w, bottom};
    b.drag = {b.collapse.max_x, b.bar.min_y, b.bar.max_x, bottom};
  } else {
    b.collapse = {b.bar.max_x - w, b.bar.min_y, b.bar.max_x, bottom};
    b.drag = {b.bar.min_x, b.bar.min_y, b.collapse.min_x, bottom};
  }
  return b;
}

// A flipped dock and an iconic column each reverse the arrow, so both together show the same glyph
// as neither.
const char* collapse_glyph(bool flip, bool iconic) { return flip != iconic ? "\xc2\xbb" : "\xc2\xab"; }

// The slot must exist, as at() throws otherwise. Room is what the other columns' fitted widths
// leave of the total: with two columns fitted to 200 each in 400 and a minimum of 150, the range
// is 150 to 200.
HandleRange column_resize_range(const ColumnPlacement& placement, std::size_t slot, float max_total_width) {
  const ColumnSlot& s = placement.slots.at(slot);
  const float fitted = s.index < placement.widths.size() ? placement.widths[s.index] : 0.0f;
  const ColumnWidthLimits lim = s.index < placement.limits.size() ? placement.limits[s.index] : ColumnWidthLimits{};
  const float room = max_total_width - (placement.total_width - fitted);
  // If the room is smaller than the column's minimum, both ends of the range fall to the room, but
  // not below 0.
  const float upper = nan_max(nan_min(lim.max_width, room), nan_max(nan_min(lim.min_width, room), 0.0f));
  return {s.width, nan_min(lim.min_width, upper), upper};
}

std::vector<DockChange> column_resize_changes(const ColumnPlacement& placement, const std::vector<DockColumn>& columns,
                                              std::size_t slot, float max_total_width, float delta, bool flip) {
  std::vector<DockChange> out;
  if (slot >= placement.slots.size() || !std::isfinite(delta) || delta == 0) return out;
  const ColumnSlot& s = placement.slots[slot];
  if (s.width < 1.0f || s.index >= columns.size()) return out;
  const auto key = column_key_panel(columns[s.index]);
  if (!key) return out;
  const HandleRange r = column_resize_range(placement, slot, max_total_width);
  // On a flipped dock the handle is on the column's left edge, so a negative delta widens it: 300
  // with a delta of -40 becomes 340.
  const float width = std::clamp(s.width + (flip ? -delta : delta), r.minimum, std::max(r.minimum, r.maximum));
  // A drag against a limit ends here, before the other columns' widths are written for no reason.
  if (!(width > 0) || width == s.width) return out;
  if (columns[s.index].iconic)
    out.push_back(change::ResizeIconic{*key, width});
  else
    out.push_back(change::ResizeColumn{*key, width});
  if (placement.all_fit) return out;
  // Squeezed columns keep what they show, so that only the dragged one changes.
  for (std::size_t j = 0; j < columns.size() && j < placement.widths.size(); ++j) {
    // Iconic columns are left out because fitting never shrinks them. For two columns stored at
    // 300 but drawn at 200 in 400, with minimums of 150, dragging one to 170 without storing 200
    // for the other would make the next fit produce 150 and 250.
    if (j == s.index || columns[j].iconic || !(placement.widths[j] > 0)) continue;
    if (const auto other = column_key_panel(columns[j])) out.push_back(change::ResizeColumn{*other, placement.widths[j]});
  }
  return out;
}

float group_min_height(const DockStyle& style, const PanelHost& host, const DockGroup& group) {
  float m = style.min_panel_extent;
  for (Panel p : group.panels) m = nan_max(m, host.panel_size_limits(p).min_height);
  return m + style.tab_bar_height;
}

// A hint with any value that is negative, not finite or above the bound is ignored whole; the rest
// are merged by the largest value in each position.
std::optional<GroupHeightLimits> group_height_hint(const DockStyle& style, const PanelHost& host,
                                                   const DockGroup& group) {
  constexpr float kMaxHint = 1'000'000.0f;
  const auto counts = [](float v) { return std::isfinite(v) && v >= 0.0f && v <= kMaxHint; };
  std::optional<std::array<float, 3>> most;
  for (Panel p : group.panels) {
    const auto h = host.panel_height_hint(p);
    if (!h || !counts((*h)[0]) || !counts((*h)[1]) || !counts((*h)[2])) continue;
    if (!most) most = *h;
    else
      for (std::size_t i = 0; i < 3; ++i) (*most)[i] = std::max((*most)[i], (*h)[i]);
  }
  if (!most) return std::nullopt;
  const float t = style.tab_bar_height;
  const auto [a, b, c] = *most;
  // The minimum is capped at the preferred height. A zero third value stays zero instead of
  // becoming the tab bar's height: 280, 280, 0 with a bar of 26 gives 306, 306, 0.
  return GroupHeightLimits{a + t, std::min(b, a) + t, c > 0.0f ? c + t : 0.0f};
}

// Minimised groups are passed on as well, so that the heights line up with column.groups, as
// open_groups expects.
std::vector<float> column_group_heights(const DockStyle& style, const PanelHost& host, const DockColumn& column,
                                        float body_height) {
  std::vector<GroupHeightInput> inputs;
  inputs.reserve(column.groups.size());
  for (const DockGroup& g : column.groups)
    inputs.push_back({g.height, group_height_hint(style, host, g), group_min_height(style, host, g), g.minimized});
  return share_column_heights(inputs, style.tab_bar_height, body_height);
}

// Only the two entries next to the divider grow, but every entry on the shrinking side may give.
// For heights 200, 130, 130 with minimums 100, 120, 120 and k = 0, 100 can be given above and 20
// below, hence 100 to 220. Without an entry below k the range is empty.
HandleRange group_divider_range(std::span<const DividerEntry> e, std::size_t k) {
  if (k + 1 >= e.size()) return {};
  float shrink_above = 0, shrink_below = 0;
  for (std::size_t i = 0; i < e.size(); ++i)
    (i <= k ? shrink_above : shrink_below) += positive_part(e[i].height - e[i].min_height);
  const float grow_above = positive_part(e[k].max_height - e[k].height);
  const float grow_below = positive_part(e[k + 1].max_height - e[k + 1].height);
  return {e[k].height, e[k].height - std::min(grow_below, shrink_above), e[k].height + std::min(grow_above, shrink_below)};
}

std::vector<float> spread_divider_drag(std::span<const DividerEntry> e, std::size_t k, float delta) {
  std::vector<float> h;
  for (const auto& x : e) h.push_back(x.height);
  if (k + 1 >= e.size() || std::isnan(delta)) return h;
  const HandleRange r = group_divider_range(e, k);
  // Clamping first means the giving side can cover the whole delta; in the example above a drag of
  // 30 becomes 20 and yields 220, 120, 120.
  delta = std::clamp(delta, r.minimum - r.value, r.maximum - r.value);
  if (delta > 0) {
    float left = delta;
    for (std::size_t i = k + 1; i < e.size() && left > 0; ++i) {
      const float give = std::min(left, positive_part(h[i] - e[i].min_height));
      h[i] -= give;
      left -= give;
    }
    h[k] += delta - left;
  } else if (delta < 0) {
    float left = -delta;
    // Runs from k down to 0; the decrement inside the condition keeps the unsigned index from
    // wrapping. The sum of the heights stays the same, since entry k + 1 receives exactly what was
    // given.
    for (std::size_t i = k + 1; i-- > 0 && left > 0;) {
      const float give = std::min(left, positive_part(h[i] - e[i].min_height));
      h[i] -= give;
      left -= give;
    }
    h[k + 1] += -delta - left;
  }
  return h;
}

namespace {

// The groups that are not minimised, and their dividers' entries.
struct OpenGroups {
  // Position in column.groups of each entry; the two vectors run in parallel.
  std::vector<std::size_t> order;
  std::vector<DividerEntry> entries;
};
// Dropping minimised groups makes the open ones on either side of them neighbours. With heights
// 300, 26, 300 and the middle group minimised, dragging divider 0 by 40 gives 340 and 260 to
// groups 0 and 2.
OpenGroups open_groups(const DockStyle& style, const PanelHost& host, const DockColumn& column,
                       std::span<const float> heights) {
  OpenGroups open;
  const std::size_t n = std::min(heights.size(), column.groups.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (column.groups[i].minimized) continue;
    open.order.push_back(i);
    open.entries.push_back({heights[i], group_min_height(style, host, column.groups[i]), MAX_EXTENT});
  }
  return open;
}

}  // namespace

HandleRange group_divider_range(const DockStyle& style, const PanelHost& host, const DockColumn& column,
                                std::span<const float> heights, std::size_t k) {
  return group_divider_range(open_groups(style, host, column, heights).entries, k);
}

std::vector<DockChange> group_divider_changes(const DockStyle& style, const PanelHost& host, const DockColumn& column,
                                              std::span<const float> heights, std::size_t k, float delta) {
  std::vector<DockChange> out;
  if (!std::isfinite(delta) || delta == 0) return out;
  const auto [order, entries] = open_groups(style, host, column, heights);
  if (k + 1 >= order.size()) return out;
  const std::vector<float> next = spread_divider_drag(entries, k, delta);
  for (std::size_t m = 0; m < order.size(); ++m) {
    const DockGroup& g = column.groups[order[m]];
    // Heights the drag did not touch are plain copies, so exact comparison finds the changed ones.
    // An empty group is skipped because the change names its group by the first panel.
    if (g.panels.empty() || next[m] == entries[m].height) continue;
    out.push_back(change::ResizeGroup{g.panels.front(), next[m]});
  }
  return out;
}

// Must count as layout_icon_column does: empty groups add neither slots nor a gap. Three icons in
// two groups, with slots 30 high, take 97.
float icon_column_height(const DockStyle& style, const DockColumn& column) {
  float h = 0;
  bool first = true;
  for (const DockGroup& g : column.groups) {
    if (g.panels.empty()) continue;
    if (!first) h += kGroupGap;
    first = false;
    h += static_cast<float>(g.panels.size()) * icon_slot_height(style);
  }
  return h;
}

std::vector<IconGroup> layout_icon_column(const DockStyle& style, const DockColumn& column, const ScreenRect& content) {
  std::vector<IconGroup> out;
  const float slot_h = icon_slot_height(style);
  // Padding comes from the smallest iconic width, so icons keep their distance from the left edge
  // when the column is wider.
  const float pad = std::max((style.iconic_min_width - icon_size(style)) / 2, 2.0f);
  float y = content.min_y;
  for (std::size_t gi = 0; gi < column.groups.size(); ++gi) {
    const DockGroup& g = column.groups[gi];
    if (g.panels.empty()) continue;
    IconGroup ig;
    ig.group = gi;
    const float grip_top = y;
    // Testing the output rather than gi keeps a leading empty group from causing a gap.
    if (!out.empty()) {
      ig.separator_y = y + kGroupGap / 2;
      y += kGroupGap;
    }
    ig.icons_top = y;
    for (Panel p : g.panels) {
      const ScreenRect slot{content.min_x, y, content.max_x, y + slot_h};
      const float iy = y + (slot_h - icon_size(style)) / 2;
      ig.icons.push_back({p, slot, {content.min_x + pad, iy, content.min_x + pad + icon_size(style), iy + icon_size(style)}});
      y += slot_h;
    }
    ig.icons_bottom = y;
    // The grip overlaps the first slot, and icon_at still reports the icon there. If a group's
    // icons end at 160, the next grip runs from 160 to 171, its icons starting at 167.
    ig.grip = {content.min_x, grip_top, content.max_x, std::min(ig.icons_top + kGripReach, ig.icons_bottom)};
    out.push_back(std::move(ig));
  }
  return out;
}

// The lower edge is excluded, so a point on the border of two slots belongs to the lower one.
std::optional<Panel> icon_at(std::span<const IconGroup> groups, ScreenPoint p) {
  for (const IconGroup& g : groups)
    for (const IconSlot& s : g.icons)
      if (p.x >= s.slot.min_x && p.x <= s.slot.max_x && p.y >= s.slot.min_y && p.y < s.slot.max_y) return s.panel;
  return std::nullopt;
}

// Takes the column's expanded width, not its iconic one.
ScreenPoint icon_group_size(const DockStyle& style, const DockColumn& column, const DockGroup& group) {
  const float w = nan_max(column.width, style.min_panel_extent);
  const float stored = group.height && std::isfinite(*group.height) ? *group.height : kDefaultFlyoutHeight;
  return {w, nan_max(stored, style.tab_bar_height)};
}

ScreenRect flyout_rect(const ScreenRect& anchor, const ScreenRect& column, ScreenPoint size, bool flip,
                       const ScreenRect& bounds) {
  const float w = std::clamp(size.x, 1.0f, std::max(bounds.width(), 1.0f));
  const float h = std::clamp(size.y, 1.0f, std::max(bounds.height(), 1.0f));
  float x = flip ? column.min_x - w : column.max_x;
  // Where there is no room beside the column, the flyout is pushed back over it rather than out of
  // the bounds. Likewise a flyout 320 high anchored at 400 in bounds 600 high moves up to 280.
  x = std::clamp(x, bounds.min_x, std::max(bounds.min_x, bounds.max_x - w));
  float y = std::clamp(anchor.min_y, bounds.min_y, std::max(bounds.min_y, bounds.max_y - h));
  return {x, y, x + w, y + h};
}

}  // namespace quodra::dock
