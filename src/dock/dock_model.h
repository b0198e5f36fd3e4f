// The dock model: where each panel lives. A main tree of splits, tab groups, stacks and
// column docks fills the main window; floating dock windows carry trees of their own.
// The model never holds a panel's content, only its place. Every walk over it is bounded
// (8192 nodes per tree, 4096 panels, 4096 windows) so that a damaged model read from a
// file cannot make a query run away.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/box.h"
#include "dock/column_side.h"
#include "dock/dock_error.h"
#include "dock/panel.h"

namespace quodra::dock {

inline constexpr std::size_t MAX_WINDOWS = 4096;
inline constexpr std::size_t MAX_NODES = 8192;
inline constexpr std::size_t MAX_PANELS = 4096;
inline constexpr std::size_t MAX_DEPTH = 64;
inline constexpr float MAX_EXTENT = 1'000'000.0f;

/// A stored rectangle: top-left corner and size, in interface points.
struct DockRect {
  float x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const DockRect&, const DockRect&) = default;
};

/// The rectangle with the corners min x, min y, max x, max y, the form in which
/// rectangles are stored and sent. The extents are taken in double, so that the corners
/// written back come out the same.
inline DockRect dock_rect_from_corners(const std::array<float, 4>& c) {
  const auto extent = [](float lo, float hi) { return static_cast<float>(double(hi) - double(lo)); };
  return DockRect{c[0], c[1], extent(c[0], c[2]), extent(c[1], c[3])};
}

/// Child indices from a tree's root through splits: 0 the first child, 1 the second.
using NodePath = std::vector<std::uint8_t>;

enum class SplitAxis : std::uint8_t { Horizontal, Vertical };  ///< Horizontal: side by side
enum class SizeKind : std::uint8_t { Ratio, FixedFirst, FixedSecond };

struct SplitSize {
  SizeKind kind = SizeKind::Ratio;
  float value = 0.5f;  ///< share of the first child, or the fixed child's extent in points
  friend bool operator==(const SplitSize&, const SplitSize&) = default;
};

struct StackEntry {
  Panel panel = Panel::canvas;
  bool open = true;
  std::optional<float> height;
  friend bool operator==(const StackEntry&, const StackEntry&) = default;
};

/// One tab group inside a dock column.
struct DockGroup {
  std::vector<Panel> panels;
  std::size_t active = 0;
  bool minimized = false;
  std::optional<float> height;  ///< absent: share the column's height
  friend bool operator==(const DockGroup&, const DockGroup&) = default;
};

struct DockColumn {
  std::vector<DockGroup> groups;
  float width = 240.0f;
  bool iconic = false;
  std::optional<float> iconic_width;  ///< absent: the renderer's default
  friend bool operator==(const DockColumn&, const DockColumn&) = default;
};

struct DockNode;

namespace node {
/// Two subtrees sharing the node's rectangle.
struct Split {
  SplitAxis axis = SplitAxis::Horizontal;
  SplitSize size;
  base::Box<DockNode> first;
  base::Box<DockNode> second;
  friend bool operator==(const Split&, const Split&) = default;
};
/// A tab group: one panel shown at a time.
struct Tabs {
  std::vector<Panel> panels;
  std::size_t active = 0;
  friend bool operator==(const Tabs&, const Tabs&) = default;
};
/// Panels stacked one above the other, each opening or collapsing on its own.
struct Stack {
  std::vector<StackEntry> entries;
  friend bool operator==(const Stack&, const Stack&) = default;
};
/// Columns of tab groups at one side of the main area.
struct Dock {
  ColumnSide side = ColumnSide::Start;
  std::vector<DockColumn> columns;
  friend bool operator==(const Dock&, const Dock&) = default;
};
}  // namespace node

/// == compares everything, sizes included, numbers as 32-bit floats (NaN equals nothing).
struct DockNode {
  using Variant = std::variant<node::Split, node::Tabs, node::Stack, node::Dock>;
  Variant v;

  DockNode() : v(node::Tabs{}) {}
  template <class T>
    requires std::is_constructible_v<Variant, T&&> && (!std::is_same_v<std::remove_cvref_t<T>, DockNode>)
  DockNode(T&& alt) : v(std::forward<T>(alt)) {}  // NOLINT: implicit by design

  bool is_split() const { return std::holds_alternative<node::Split>(v); }
  bool is_dock() const { return std::holds_alternative<node::Dock>(v); }
  node::Split* split() { return std::get_if<node::Split>(&v); }
  const node::Split* split() const { return std::get_if<node::Split>(&v); }
  node::Tabs* tabs() { return std::get_if<node::Tabs>(&v); }
  const node::Tabs* tabs() const { return std::get_if<node::Tabs>(&v); }
  node::Stack* stack() { return std::get_if<node::Stack>(&v); }
  const node::Stack* stack() const { return std::get_if<node::Stack>(&v); }
  node::Dock* dock() { return std::get_if<node::Dock>(&v); }
  const node::Dock* dock() const { return std::get_if<node::Dock>(&v); }

  friend bool operator==(const DockNode&, const DockNode&) = default;
};

/// A split of two subtrees.
DockNode make_split(SplitAxis axis, SplitSize size, DockNode first, DockNode second);
/// A tab group of the panels, the first active.
DockNode make_tabs(std::vector<Panel> panels, std::size_t active = 0);

struct Monitor {
  std::optional<std::string> name;
  DockRect rect;
  float scale = 1.0f;
  friend bool operator==(const Monitor&, const Monitor&) = default;
};

using MonitorSize = std::pair<float, float>;

struct DockWindow {
  std::uint64_t id = 0;
  DockNode root;                     ///< never empty while the window exists
  DockRect rect;                     ///< where the window is drawn
  std::optional<DockRect> native;    ///< shown as an operating-system window of its own
  std::optional<Monitor> monitor;    ///< the monitor it was last shown on
  std::optional<MonitorSize> monitor_size;
  bool minimized = false;
  friend bool operator==(const DockWindow&, const DockWindow&) = default;
};

/// Copies are deep: a copy shares nothing with the original.
struct DockModel {
  std::optional<DockNode> root;     ///< the main tree; absent when nothing is docked
  std::vector<DockWindow> floating; ///< new windows are appended
  friend bool operator==(const DockModel&, const DockModel&) = default;
};

/// The next floating-window id. The process-wide counter starts at a random value below
/// 2^63, so ids differ from run to run; it is advanced atomically.
std::uint64_t next_dock_window_id();

namespace location {
struct Docked {
  NodePath path;  ///< to a column dock of the main tree
  std::size_t column = 0;
  std::size_t group = 0;
  friend bool operator==(const Docked&, const Docked&) = default;
};
struct Leaf {
  NodePath path;  ///< to a tab group or stack of the main tree
  friend bool operator==(const Leaf&, const Leaf&) = default;
};
struct Floating {
  std::size_t window = 0;
  NodePath path;  ///< to a tab group or stack of that window's tree
  friend bool operator==(const Floating&, const Floating&) = default;
};
}  // namespace location
using PanelLocation = std::variant<location::Docked, location::Leaf, location::Floating>;

const NodePath& path_of(const PanelLocation& loc);
/// The tree a location's path starts from: the window's, else the main tree; null when
/// that is gone.
const DockNode* location_tree(const DockModel& model, const PanelLocation& loc);
DockNode* location_tree(DockModel& model, const PanelLocation& loc);

enum class ContainerKind : std::uint8_t { Group, Column, Window };

/// Left and Right split side by side, Top and Bottom one above the other; Left and Top
/// put the new part first.
enum class DockZone : std::uint8_t { Center, Left, Right, Top, Bottom };
inline bool new_part_first(DockZone z) { return z == DockZone::Left || z == DockZone::Top; }

namespace placement {
/// Join the anchor's tab list (or stack), before `before`, else at the end.
struct Tab {
  std::optional<Panel> before;
  friend bool operator==(const Tab&, const Tab&) = default;
};
/// Split the anchor's node on that side (Center: join as a tab).
struct Split {
  DockZone zone = DockZone::Center;
  friend bool operator==(const Split&, const Split&) = default;
};
/// As Split, with the new split's size given and the enclosing split of the same axis
/// resized to `outer`.
struct SplitSized {
  DockZone zone = DockZone::Center;
  SplitSize size;
  SplitSize outer;
  friend bool operator==(const SplitSized&, const SplitSized&) = default;
};
/// A new group in the anchor's column, below or above the anchor's group.
struct Group {
  bool below = false;
  std::optional<float> height;
  friend bool operator==(const Group&, const Group&) = default;
};
/// A new column in the anchor's dock, after or before the anchor's column.
struct Column {
  bool after = false;
  friend bool operator==(const Column&, const Column&) = default;
};
/// At that side of the main area (between the docks), a quarter of its extent.
struct Edge {
  DockZone zone = DockZone::Right;
  friend bool operator==(const Edge&, const Edge&) = default;
};
}  // namespace placement
using DockPlacement = std::variant<placement::Tab, placement::Split, placement::SplitSized, placement::Group,
                                   placement::Column, placement::Edge>;

namespace target {
struct At {
  Panel anchor = Panel::canvas;
  DockPlacement placement;
  friend bool operator==(const At&, const At&) = default;
};
struct NewDock {
  ColumnSide side = ColumnSide::Start;
  friend bool operator==(const NewDock&, const NewDock&) = default;
};
struct Float {
  std::optional<DockRect> rect;
  friend bool operator==(const Float&, const Float&) = default;
};
}  // namespace target
using DockTarget = std::variant<target::At, target::NewDock, target::Float>;

struct ColumnLocation {
  ColumnSide side = ColumnSide::Start;
  float width = 0;
  bool iconic = false;
  std::optional<float> iconic_width;
  friend bool operator==(const ColumnLocation&, const ColumnLocation&) = default;
};

struct GroupLocation {
  bool minimized = false;
  std::optional<float> height;
  std::optional<ColumnLocation> column;
  friend bool operator==(const GroupLocation&, const GroupLocation&) = default;
};

struct StackLocation {
  bool open = true;
  std::optional<float> height;
  friend bool operator==(const StackLocation&, const StackLocation&) = default;
};

/// Where a closed panel last sat, so that it can be reopened there.
struct DockLocation {
  std::optional<DockRect> floating;  ///< the floating window it was in
  std::optional<Panel> anchor;       ///< the panel it was placed against
  DockPlacement placement;           ///< how, against the anchor
  std::optional<SplitSize> size;     ///< the size of its split
  std::optional<StackLocation> stack;
  std::vector<Panel> sibling;        ///< the panels of the other half of its split
  std::optional<GroupLocation> group;
  friend bool operator==(const DockLocation&, const DockLocation&) = default;
};

/// The 25 changes of a dock model, in their numbered order.
namespace change {
struct Move { Panel panel{}; Panel anchor{}; DockPlacement placement; friend bool operator==(const Move&, const Move&) = default; };
struct Float { Panel panel{}; DockRect rect; friend bool operator==(const Float&, const Float&) = default; };
struct Close { Panel panel{}; friend bool operator==(const Close&, const Close&) = default; };
struct Activate { Panel panel{}; friend bool operator==(const Activate&, const Activate&) = default; };
struct Open { Panel panel{}; std::optional<Panel> anchor; friend bool operator==(const Open&, const Open&) = default; };
struct OpenAt { Panel panel{}; Panel anchor{}; DockPlacement placement; friend bool operator==(const OpenAt&, const OpenAt&) = default; };
struct MoveFloating { Panel panel{}; DockRect rect; friend bool operator==(const MoveFloating&, const MoveFloating&) = default; };
struct ResizeSplit { NodePath path; SplitSize size; friend bool operator==(const ResizeSplit&, const ResizeSplit&) = default; };
struct ResizeWindowSplit { Panel panel{}; NodePath path; SplitSize size; friend bool operator==(const ResizeWindowSplit&, const ResizeWindowSplit&) = default; };
struct SetStackOpen { Panel panel{}; bool open = true; friend bool operator==(const SetStackOpen&, const SetStackOpen&) = default; };
struct ResizeStack { Panel panel{}; std::optional<float> height; friend bool operator==(const ResizeStack&, const ResizeStack&) = default; };
struct MoveGroup { Panel panel{}; DockTarget to; friend bool operator==(const MoveGroup&, const MoveGroup&) = default; };
struct MoveColumn { Panel panel{}; DockTarget to; friend bool operator==(const MoveColumn&, const MoveColumn&) = default; };
struct MoveWindow { Panel panel{}; DockTarget to; friend bool operator==(const MoveWindow&, const MoveWindow&) = default; };
struct CloseGroup { Panel panel{}; friend bool operator==(const CloseGroup&, const CloseGroup&) = default; };
struct CloseWindow { Panel panel{}; friend bool operator==(const CloseWindow&, const CloseWindow&) = default; };
struct CloseOthers { Panel panel{}; friend bool operator==(const CloseOthers&, const CloseOthers&) = default; };
struct SetMinimized { Panel panel{}; bool minimized = false; friend bool operator==(const SetMinimized&, const SetMinimized&) = default; };
struct SetIconic { Panel panel{}; bool iconic = false; friend bool operator==(const SetIconic&, const SetIconic&) = default; };
struct ResizeColumn { Panel panel{}; float width = 0; friend bool operator==(const ResizeColumn&, const ResizeColumn&) = default; };
struct ResizeGroup { Panel panel{}; std::optional<float> height; friend bool operator==(const ResizeGroup&, const ResizeGroup&) = default; };
struct ResizeIconic { Panel panel{}; std::optional<float> width; friend bool operator==(const ResizeIconic&, const ResizeIconic&) = default; };
struct SetNative { Panel panel{}; std::optional<DockRect> rect; friend bool operator==(const SetNative&, const SetNative&) = default; };
struct SetMonitor { Panel panel{}; std::optional<Monitor> monitor; std::optional<MonitorSize> monitor_size; friend bool operator==(const SetMonitor&, const SetMonitor&) = default; };
struct MovePanel { Panel panel{}; DockTarget to; friend bool operator==(const MovePanel&, const MovePanel&) = default; };
}  // namespace change

using DockChange =
    std::variant<change::Move, change::Float, change::Close, change::Activate, change::Open, change::OpenAt,
                 change::MoveFloating, change::ResizeSplit, change::ResizeWindowSplit, change::SetStackOpen,
                 change::ResizeStack, change::MoveGroup, change::MoveColumn, change::MoveWindow,
                 change::CloseGroup, change::CloseWindow, change::CloseOthers, change::SetMinimized,
                 change::SetIconic, change::ResizeColumn, change::ResizeGroup, change::ResizeIconic,
                 change::SetNative, change::SetMonitor, change::MovePanel>;

// ---- Queries. None changes the model except activate_in_tree and the removal pair. ----

/// The node a path leads to through splits; null when it leads nowhere.
const DockNode* node_at(const DockNode& tree, const NodePath& path);
DockNode* node_at(DockNode& tree, const NodePath& path);

/// The leaves (tab groups, stacks, column docks) of one tree with their paths, first
/// child before second; at most 8192 nodes are visited.
std::vector<std::pair<const DockNode*, NodePath>> tree_leaves(const DockNode& tree);
/// The panels of one tree, leaf by leaf, at most 4096.
std::vector<Panel> tree_panels(const DockNode& tree);
/// The panels of the main tree, then of each floating window, at most 4096.
std::vector<Panel> dock_panels(const DockModel& model);

/// Floating windows first (a floating occurrence hides a docked one), then the main tree.
std::optional<PanelLocation> locate_panel(const DockModel& model, Panel panel);
/// Every panel's location at once, as locate_panel would answer it.
std::map<Panel, PanelLocation> panel_locations(const DockModel& model);

/// The panels sharing the given container with the panel: NotFound when the panel or its
/// place is gone, WrongKind when it is not in such a container.
std::expected<std::vector<Panel>, DockError> container_panels(const DockModel& model, Panel panel,
                                                              ContainerKind kind);

const DockGroup* dock_group_at(const DockModel& model, const PanelLocation& loc);
DockGroup* dock_group_at(DockModel& model, const PanelLocation& loc);
const DockColumn* docked_column_of(const DockModel& model, const PanelLocation& loc);
DockColumn* docked_column_of(DockModel& model, const PanelLocation& loc);

bool same_container(const DockModel& model, Panel a, Panel b);
std::optional<std::size_t> position_in_container(const DockModel& model, const PanelLocation& loc, Panel panel);

/// Path of the first column dock of that side, depth first.
std::optional<NodePath> find_dock_path(const DockNode& tree, ColumnSide side);
/// The panel's entry in the first stack holding it (column docks are not searched).
StackEntry* stack_entry_of(DockNode& tree, Panel panel);
const StackEntry* stack_entry_of(const DockNode& tree, Panel panel);
/// Shows the panel in the first tab group holding it, or opens its stack entry.
bool activate_in_tree(DockNode& tree, Panel panel);

/// The first window at or after `cursor` whose tree holds the panel; the cursor is left
/// just behind it, or at the end when there is none.
DockWindow* next_window_with_panel(std::vector<DockWindow>& windows, std::size_t& cursor, Panel panel);
const DockWindow* next_window_with_panel(const std::vector<DockWindow>& windows, std::size_t& cursor, Panel panel);

/// The same arrangement: sizes, rectangles, ids and monitors are not compared, and splits
/// of one axis compare equal however they group their panes.
bool models_equal(const DockModel& a, const DockModel& b);
inline DockModel copy_model(const DockModel& m) { return m; }

/// Takes the panel out of what it is in and tidies the tree: empty containers go, a split
/// that loses a child gives way to the other, a window goes with its last panel. A panel
/// taken from a tab group comes back open with no height.
std::optional<StackEntry> take_panel(DockModel& model, Panel panel);
/// What is left of the tree without the panel; none when it emptied. The removed entry,
/// if any, is stored in `removed`.
std::optional<DockNode> remove_from_tree(DockNode tree, Panel panel, std::optional<StackEntry>& removed);

}  // namespace quodra::dock
