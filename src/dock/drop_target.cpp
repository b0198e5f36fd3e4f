/*
 * Turns a pointer position into a drop target, and a drop target back into a question about the
 * model. The resolver picks the topmost usable region, tries its tab bar first, then the side
 * zones of its body, then the centre, and the first of these that claims the pointer decides the
 * answer, even when that answer is no drop. The hint check runs a caller's resolver at the middle
 * of a highlight and tries the resulting move on a copy of the model. Zones travel as small
 * numbers in which 0 is the centre and NO_ZONE means no drop.
 */
#include "dock/drop_target.h"

#include <algorithm>
#include <cmath>

#include "dock/dock_changes.h"

namespace quodra::dock {
namespace {

DropTarget none() { return DropTarget{}; }

/// Whether moving the dragged panel before `before` (at the end when none) leaves the
/// tab order as it is.
bool move_is_no_op(const std::vector<Panel>& tabs, Panel dragged, std::optional<Panel> before) {
  // A panel coming from elsewhere always changes the order.
  if (std::find(tabs.begin(), tabs.end(), dragged) == tabs.end()) return false;
  std::vector<Panel> moved;
  for (Panel p : tabs)
    if (p != dragged) moved.push_back(p);
  // For tabs A, B with A dragged before B, the list without A is B, and putting A back before B
  // gives A, B again: no change. The dragged panel itself can't be found here, so a caller must
  // handle that case before asking.
  auto at = before ? std::find(moved.begin(), moved.end(), *before) : moved.end();
  moved.insert(at, dragged);
  return moved == tabs;
}

}  // namespace

std::pair<TargetStyle, AllowedSides> target_style_for(const DockStyle& s) {
  // Band mode never reads the allowed sides, so the defaults are enough.
  if (s.fixed_drop_bands) return {TargetStyle{TargetStyle::Mode::Band, 40.0f, s.metrics[2]}, AllowedSides{}};
  // With every side off, a region that also refuses the centre yields no zone at all; one that
  // accepts the centre ignores these flags.
  const AllowedSides sides = s.switch5 ? AllowedSides{false, false, false, false}
                                       : AllowedSides{s.drop_sides[0], s.drop_sides[1], s.drop_sides[2], s.drop_sides[3]};
  return {TargetStyle{TargetStyle::Mode::Fraction, s.drop_fraction, s.metrics[2]}, sides};
}

DropTarget resolve_drop_target(Panel dragged, ScreenPoint p, const std::vector<DropRegion>& regions,
                               const TargetStyle& style, AllowedSides sides) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || regions.empty() || regions.size() > MAX_PANELS) return none();
  const DropRegion* region = nullptr;
  // Walks from the top down. A region with an unusable rectangle is skipped, so it can't hide a
  // good one beneath it.
  for (auto it = regions.rbegin(); it != regions.rend(); ++it)
    if (usable_rect(it->rect) && contains_point(it->rect, p)) {
      region = &*it;
      break;
    }
  if (!region || region->tabs.size() > MAX_PANELS) return none();

  std::vector<Panel> tab_panels;
  for (const auto& [panel, rect] : region->tabs) tab_panels.push_back(panel);
  const bool dragged_in = std::find(tab_panels.begin(), tab_panels.end(), dragged) != tab_panels.end();

  // The anchor is the panel the drop lands against, so it should differ from the dragged one. If
  // the region's own panel is being dragged, its first other tab stands in. When there is none,
  // the anchor stays equal to the dragged panel, which later marks a group with nothing else in
  // it.
  Panel anchor = dragged;
  if (region->panel != dragged) {
    anchor = region->panel;
  } else {
    for (Panel t : tab_panels)
      if (t != region->panel) {
        anchor = t;
        break;
      }
  }

  float header = 0;
  if (region->tab_bar) {
    const ScreenRect& r = region->rect;
    // Clipped to the region, so a bar that sticks out neither takes the pointer nor draws a marker
    // outside it.
    const ScreenRect bar{std::max(region->tab_bar->min_x, r.min_x), std::max(region->tab_bar->min_y, r.min_y),
                         std::min(region->tab_bar->max_x, r.max_x), std::min(region->tab_bar->max_y, r.max_y)};
    if (usable_rect(bar) && contains_point(bar, p)) {
      // Returns at once instead of falling through, or the bar would offer side splits.
      if (!region->allows_centre) return none();
      const bool mirrored = region->mirrored;
      std::optional<Panel> before;
      std::size_t before_index = 0;
      for (std::size_t i = 0; i < region->tabs.size(); ++i) {
        const auto& [panel, rect] = region->tabs[i];
        const float cx = (rect.min_x + rect.max_x) * 0.5f;
        // The first tab whose middle lies beyond the pointer takes the drop before it. With tabs
        // at 0 to 80 and 80 to 160 and the pointer at 100, the middles are 40 and 120, so the
        // second is chosen. Mirrored bars compare the other way.
        if (usable_rect(rect) && (mirrored ? cx < p.x : cx > p.x)) {
          before = panel;
          before_index = i;
          break;
        }
      }
      float x;
      if (before) {
        // If a panel is listed twice, the marker goes to its first usable entry. The search ends
        // at before_index at the latest, because that tab's rectangle was already found usable.
        std::size_t first = before_index;
        for (std::size_t i = 0; i < region->tabs.size(); ++i)
          if (region->tabs[i].first == *before) {
            first = i;
            break;
          }
        while (first < region->tabs.size() && !usable_rect(region->tabs[first].second)) ++first;
        const ScreenRect& t = region->tabs[std::min(first, region->tabs.size() - 1)].second;
        x = mirrored ? t.max_x : t.min_x;
      } else if (!mirrored) {
        // At the end of the row the marker sits on the outermost tab edge, held inside the bar
        // when tabs overflow it, or at the bar's start when no tab is usable.
        x = bar.min_x;
        for (const auto& [panel, rect] : region->tabs)
          if (usable_rect(rect)) x = std::max(x, rect.max_x);
        x = std::min(x, bar.max_x);
      } else {
        x = bar.max_x;
        for (const auto& [panel, rect] : region->tabs)
          if (usable_rect(rect)) x = std::min(x, rect.min_x);
        x = std::max(x, bar.min_x);
      }
      const float m = std::min(bar.width(), 2.0f);
      // Centres the marker on x and keeps it inside the bar: x = 80 gives 79 to 81, while x = 0
      // gives 0 to 2. The inner max keeps the upper bound from falling below the lower one, which
      // clamp does not permit.
      const float left = std::clamp(x - 0.5f * m, bar.min_x, std::max(bar.max_x - m, bar.min_x));
      const float right = std::min(left + m, bar.max_x);
      DropTarget t;
      t.kind = DropKind::Insert;
      t.marker = {left, bar.min_y, right, bar.max_y};
      t.placement = placement::Tab{before};
      t.preview = region->rect;
      // Dropping a panel before its own tab is settled here, since move_is_no_op would put it at
      // the end and report a change.
      t.no_op = before == dragged ? dragged_in : move_is_no_op(tab_panels, dragged, before);
      t.anchor = anchor;
      return t;
    }
    // Measured from the region's top to the bar's bottom, so any gap above the bar counts as
    // header too.
    if (usable_rect(bar)) header = bar.max_y - region->rect.min_y;
  }

  if (region->allows_split) {
    const bool band = style.mode == TargetStyle::Mode::Band;
    const std::uint8_t z = band ? drop_zone_by_band(region->rect, header, style.band, p)
                                : drop_zone_by_fraction(region->rect, header, style.band, region->allows_centre, sides, p);
    if (z == NO_ZONE) return none();
    // Zone 0 is the centre and falls through to the join below.
    if (z != 0) {
      const auto zone = static_cast<DockZone>(z);
      // A panel alone in its group has nothing to be split from.
      if (anchor == dragged) return none();
      const auto preview = band ? zone_half_preview(region->rect, zone)
                                : zone_strip_preview(region->rect, zone, style.strip_thickness);
      if (!preview) return none();
      DropTarget t;
      t.kind = DropKind::Preview;
      t.placement = placement::Split{zone};
      t.preview = *preview;
      t.anchor = anchor;
      return t;
    }
  }

  if (!region->allows_centre) return none();
  DropTarget t;
  t.kind = DropKind::Preview;
  t.preview = region->rect;
  t.anchor = anchor;
  // Tested before the anchor, because a lone panel over its own body is a valid drop that changes
  // nothing, not a missing target.
  if (dragged_in) {
    t.placement = placement::Tab{dragged};
    t.no_op = true;
    return t;
  }
  // Reached when the region belongs to the dragged panel but lists no tabs.
  if (anchor == dragged) return none();
  t.placement = placement::Split{DockZone::Center};
  return t;
}

std::expected<DockPlacement, DockError> placement_for_zone(const DockModel& model, Panel anchor, DockZone zone,
                                                           bool mirror) {
  const auto loc = locate_panel(model, anchor);
  if (!loc) return std::unexpected(DockError::Missing);
  auto* d = std::get_if<location::Docked>(&*loc);
  // Outside a dock column the zone is already the placement.
  if (!d) return placement::Split{zone};
  switch (zone) {
    case DockZone::Top: return placement::Group{false, std::nullopt};
    case DockZone::Bottom: return placement::Group{true, std::nullopt};
    case DockZone::Center: return placement::Split{DockZone::Center};
    case DockZone::Left:
    case DockZone::Right: {
      const DockNode* n = model.root ? node_at(*model.root, d->path) : nullptr;
      if (!n || !n->dock()) return std::unexpected(DockError::Missing);
      // Each condition flips the order once. Right means after in a Start dock and before in an
      // End dock; mirroring swaps both.
      const bool after = mirror ^ (n->dock()->side == ColumnSide::End) ^ (zone == DockZone::Right);
      return placement::Column{after};
    }
  }
  return std::unexpected(DockError::Missing);
}

bool zone_hint_applies(DockZone zone, const std::array<ScreenPoint, 4>& outline, const DockModel& model, Panel dragged,
                       const std::function<DropTarget(ScreenPoint)>& resolve, bool no_tab_drop) {
  ScreenPoint c{0, 0};
  for (const auto& p : outline) {
    // The mean of the corners. The left outline (0,0), (40,40), (40,260), (0,300) gives (20,150),
    // which lies inside it.
    c.x += p.x / 4;
    c.y += p.y / 4;
  }
  const DropTarget t = resolve(c);
  if (t.kind == DropKind::None) return false;
  const auto* split = std::get_if<placement::Split>(&t.placement);
  // Joining has two forms, a Tab placement and a Split at the centre, and no_tab_drop must stop
  // both.
  const bool tab_like = std::holds_alternative<placement::Tab>(t.placement) || (split && split->zone == DockZone::Center);
  if (tab_like && no_tab_drop) return false;
  if (t.no_op) return false;
  // The move is tried on a copy, so asking for a hint never alters the layout, and a move the
  // model refuses draws no hint.
  DockModel preview = copy_model(model);
  if (!apply_dock_change(preview, change::Move{dragged, t.anchor, t.placement}, CapabilityPolicy{})) return false;
  // The drop must also match the highlight: a split to the left doesn't justify lighting the top
  // zone.
  if (std::holds_alternative<placement::Tab>(t.placement)) return zone == DockZone::Center;
  if (split) return split->zone == zone;
  // resolve_drop_target never gives a sized split, but the resolver is the caller's and may.
  if (auto* sized = std::get_if<placement::SplitSized>(&t.placement)) return sized->zone == zone;
  return false;
}

}  // namespace quodra::dock
