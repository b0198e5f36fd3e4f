// Dock layout solving: where every split's separator lies, which rectangle each leaf
// gets, how far a separator may be dragged, and which split sizes change when it is.
// Splits respect the panels' size limits while they can: minima are kept when they fit
// and shrunk in proportion when they do not, maxima only when they agree with the
// minima. A dragged separator first takes room from the child it moves into, then,
// nearest first, from the neighbours of enclosing splits of the same axis. Everything
// here is pure computation over a borrowed tree.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "dock/dock_model.h"
#include "dock/dock_style.h"
#include "dock/panel_host.h"
#include "dock/resize.h"
#include "dock/screen_rect.h"

namespace quodra::dock {

struct LayoutContext {
  const DockStyle& style;
  const PanelHost& host;
};

/// How small and large a subtree can be laid out, each value at most 1,000,000.
SizeLimits node_size_limits(const DockNode& node, const DockStyle& style, const PanelHost& host);

struct ColumnsBeside {
  ScreenRect columns, other;
  float limit = 0;  ///< the widest the columns may be: what the other child's minimum leaves
};

/// The columns' rectangle and the other child's, for a column dock beside a subtree in a
/// side-by-side split: the columns take their total width, cut to the limit, at the side
/// the style puts them. None for a negative or NaN width, which would turn both inside out.
std::optional<ColumnsBeside> dock_columns_beside(ColumnSide side, const std::vector<DockColumn>& columns,
                                                 const DockNode& other, const ScreenRect& rect, const LayoutContext& ctx);

struct SplitRects {
  ScreenRect first, separator, second;
  float first_length = 0;
  float available = 0;  ///< the length along the axis less the separator
};

std::optional<SplitRects> divide_rect(const ScreenRect& rect, SplitAxis axis, SizeKind kind, float value,
                                      float separator, float minimum);
std::optional<SplitRects> split_rects(const LayoutContext& ctx, SplitAxis axis, SplitSize size, const DockNode& first,
                                      const DockNode& second, const ScreenRect& rect);

struct ChildRects {
  const DockNode* first = nullptr;
  ScreenRect first_rect;
  const DockNode* second = nullptr;
  ScreenRect second_rect;
};

/// None when the node is not a split or cannot be divided. A column dock beside a split
/// is as wide as its columns, whatever the split's own size says.
std::optional<ChildRects> split_children_rects(const LayoutContext& ctx, const DockNode& node, const ScreenRect& rect);

struct DockLeaf {
  const DockNode* node = nullptr;
  ScreenRect rect;
  SizeLimits limits;
};

/// One entry per leaf, first child before second; a split that cannot be divided is one
/// leaf with its own limits.
void layout_dock_leaves(const LayoutContext& ctx, const DockNode& node, const ScreenRect& rect,
                        std::vector<DockLeaf>& leaves);

enum class MovingEnd : std::uint8_t { First, Second };  ///< left or top / right or bottom

struct Slack {
  float shrinkable = 0, growable = 0;
};
Slack node_slack(const LayoutContext& ctx, const DockNode& node, const ScreenRect& rect, SplitAxis axis, MovingEnd end);

struct ChainEntry {
  const DockNode* node = nullptr;
  ScreenRect rect;
};

/// The entries from the start along the path (path length + 1); none when a step fails.
std::optional<std::vector<ChainEntry>> split_chain(const LayoutContext& ctx, const ChainEntry& start, const NodePath& path);

struct AncestorEntry {
  const DockNode* node = nullptr;
  ChildRects children;
  std::size_t depth = 0;  ///< path bytes from the start to it
  std::uint8_t byte = 0;  ///< 0: the dragged split lies in its first child
};
/// The enclosing splits of the same axis, nearest first.
std::vector<AncestorEntry> same_axis_ancestors(const LayoutContext& ctx, const std::vector<ChainEntry>& chain,
                                               const NodePath& path, SplitAxis axis);

/// How far the separator of the split at the path can move: (lower <= 0, upper >= 0).
std::pair<float, float> split_drag_range(const LayoutContext& ctx, const ChainEntry& start, const NodePath& path);
/// The split size records of a separator drag by delta points (positive: towards the
/// second child); the dragged split first.
std::vector<SplitSizeRecord> resize_split(const LayoutContext& ctx, const ChainEntry& start, const NodePath& path,
                                          float delta);
/// Keeps a subtree consistent after its length changed by `change` at its moving end.
void distribute_resize(const LayoutContext& ctx, const ChainEntry& entry, SplitAxis axis, MovingEnd end, float change,
                       NodePath& path, std::vector<SplitSizeRecord>& records);
/// Whether the separators bounding the rectangle along the axis can each move by at
/// least one point either way.
bool edge_separators_movable(const LayoutContext& ctx, const ChainEntry& start, const ScreenRect& rect, SplitAxis axis);

}  // namespace quodra::dock
