// What a drop at the pointer would do while a panel is dragged: insert it among a
// group's tabs (with a thin marker), join the group, split it on one side (with a
// preview), or nothing; and the placement that a zone beside an anchor means.
#pragma once

#include <functional>
#include <utility>

#include "dock/dock_style.h"
#include "dock/drop_zones.h"

namespace quodra::dock {

/// One place under the pointer that can take a drop, built by the renderer.
struct DropRegion {
  std::vector<std::pair<Panel, ScreenRect>> tabs;  ///< in tab order, as drawn
  ScreenRect rect;
  std::optional<ScreenRect> tab_bar;
  bool allows_split = true;
  bool allows_centre = true;  ///< the panel may join as a tab
  bool mirrored = false;      ///< tabs run from right to left
  Panel panel = Panel::canvas;
};

struct TargetStyle {
  enum class Mode : std::uint8_t { Fraction, Band };
  Mode mode = Mode::Fraction;
  float band = 1.0f / 3.0f;      ///< the fraction, or the band width in points
  float strip_thickness = 4.0f;  ///< of fraction-mode previews
};

/// The target style and allowed sides the renderer uses under a dock style.
std::pair<TargetStyle, AllowedSides> target_style_for(const DockStyle& style);

enum class DropKind : std::uint8_t { Preview = 0, Insert = 1, None = 2 };

struct DropTarget {
  DropKind kind = DropKind::None;
  ScreenRect marker;           ///< Insert: the insertion marker
  DockPlacement placement;     ///< Tab or Split
  ScreenRect preview;          ///< what to highlight
  bool no_op = false;          ///< the panel would stay exactly where it is
  Panel anchor = Panel::canvas;
};

/// The regions are ordered bottom to top; the topmost holding the pointer answers.
DropTarget resolve_drop_target(Panel dragged, ScreenPoint pointer, const std::vector<DropRegion>& regions,
                               const TargetStyle& style, AllowedSides sides);

/// A zone beside the anchor as the model's placement; a docked anchor takes new groups
/// above and below and new columns beside. Missing when the anchor is gone.
std::expected<DockPlacement, DockError> placement_for_zone(const DockModel& model, Panel anchor, DockZone zone,
                                                           bool mirror);

/// Whether a zone highlight should be drawn: a drop at the outline's centre must really
/// change the layout, in the way the zone shows.
bool zone_hint_applies(DockZone zone, const std::array<ScreenPoint, 4>& outline, const DockModel& model, Panel dragged,
                       const std::function<DropTarget(ScreenPoint)>& resolve, bool no_tab_drop);

}  // namespace quodra::dock
