// Drops at the edges: the strips along the outer sides of the main area, where a drop
// docks the dragged panel or group beside the whole area between the column docks; the
// floating windows drawn over the dock, which hide what lies beneath them from every
// drop search; and the sized edge drop, which gives a panel dropped beside a group a
// size of its own and moves the enclosing divider instead of halving a group too small
// to be halved. Pure computation over the model and the frame's layout.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "dock/dock_layout.h"
#include "dock/dock_transaction.h"
#include "dock/drop_target.h"

namespace quodra::dock {

inline constexpr float WINDOW_EDGE_BAND = 28.0f;

/// The region a window-edge strip borders on its side, and where it was laid out.
struct WindowEdgeStrip {
  DockZone zone = DockZone::Top;
  NodePath path;
  std::vector<Panel> panels;
  std::optional<ScreenRect> rect;  ///< filled by the renderer when it lays out the node
};

/// Top, bottom, left and right, in that order; empty without a main tree.
std::vector<WindowEdgeStrip> window_edge_strips(const DockModel& model);

/// A floating window drawn over the dock: its frame and its panels.
struct FloatingCover {
  ScreenRect frame;
  std::vector<Panel> panels;
};

struct EdgeSearch {
  const DockModel& model;
  const CapabilityPolicy& policy;
  std::span<const WindowEdgeStrip> strips;
  std::span<const FloatingCover> covers;   ///< bottom to top
  std::span<const DropRegion> regions;     ///< the groups as drawn
  bool top = false, bottom = false;        ///< the sides offered; left and right never are
  float band = WINDOW_EDGE_BAND;
  float strip_width = 4.0f;
};

enum class EdgeAnswer : std::uint8_t {
  None,     ///< search the groups as usual
  Covered,  ///< over a floating window's frame: nothing beneath it takes the drop
  Edge,     ///< dock beside the main area on `zone`
};

struct EdgeTarget {
  EdgeAnswer answer = EdgeAnswer::None;
  DockZone zone = DockZone::Top;
  Panel anchor{};
  ScreenRect preview;
};

/// The change an edge drop makes: Move for one dragged panel, MoveGroup for several.
DockChange edge_change(std::span<const Panel> dragged, Panel anchor, DockZone zone);
/// Whether, after the drop, the dragged panels lie beside exactly the strip's region.
bool edge_drop_fits(const EdgeSearch& search, std::span<const Panel> dragged, const WindowEdgeStrip& strip,
                    Panel anchor);
/// The first answer of every drop search. `whole_window`: the dragged thing is a whole
/// floating window, whose own frame is passed over.
EdgeTarget window_edge_target(const EdgeSearch& search, const LayoutContext& ctx, const ScreenRect& area,
                              std::span<const Panel> dragged, ScreenPoint pointer, bool whole_window);

/// The body of a floating window below its bar.
ScreenRect floating_body(const DockWindow& w, float bar_height);
/// False when the change would leave some group of the main tree or a floating window
/// smaller than it was and below its minimum size with no divider left to make room; a
/// refused change protects nothing and answers true.
bool keeps_leaf_sizes(const LayoutContext& ctx, const DockModel& model, const ScreenRect& area, const DockChange& change,
                      const CapabilityPolicy& policy, float bar_height);

/// The bodies of the floating windows as they are shown, in the coordinates of the main
/// area; none for a window that is not shown.
using WindowBodies = std::function<std::optional<ScreenRect>(const DockWindow&)>;

/// Where the dragged panels would lie once the change is made, laid out by the same pass
/// as the frame's: the smallest rectangle holding the groups of the changed layout that
/// hold them, the main tree in `area` and each floating window in its body. None when the
/// change is refused, or when they would land in a column dock, which the column pass
/// lays out, or in a window whose body is not known.
std::optional<ScreenRect> landing_rect_by_trial(const LayoutContext& ctx, const DockModel& model,
                                                const ScreenRect& area, const DockChange& change,
                                                std::span<const Panel> dragged, const CapabilityPolicy& policy,
                                                const WindowBodies& bodies);

/// The change a drop makes with a placement: Move, MoveGroup, MoveColumn or MoveWindow.
using DropChangeFor = std::function<DockChange(const DockPlacement&)>;

/// An edge drop beside the anchor that would squeeze a group made into a sized one: the
/// dropped panel gets its current size (or its smallest) and the nearest enclosing split
/// of the zone's axis moves its divider so that the anchor keeps its extent. None when
/// there is no such room. `dragged` is the dragged panel, or the lead of a dragged group.
std::optional<placement::SplitSized> sized_edge_placement(const LayoutContext& ctx, const DockModel& model,
                                                          const ScreenRect& area, Panel dragged, Panel anchor,
                                                          DockZone zone, const DropChangeFor& change_for,
                                                          const CapabilityPolicy& policy, float bar_height);

/// Where an edge drop (`Split` on a side) beside the anchor goes: as it is when it
/// squeezes no group, else sized, else into the anchor's group.
DockPlacement edge_drop_placement(const LayoutContext& ctx, const DockModel& model, const ScreenRect& area,
                                  Panel dragged, Panel anchor, DockZone zone, const DropChangeFor& change_for,
                                  const CapabilityPolicy& policy, float bar_height);

}  // namespace quodra::dock
