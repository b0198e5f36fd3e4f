// The column pass of the dock frame: the column docks at the sides with a bar on every
// column (collapse button, drag area, context menu), the groups of expanded columns with
// draggable dividers between them, the icons of iconic columns with their grips, and the
// resize handles between columns. Like the rest of the frame it never changes the model:
// gestures queue changes or start drags, and the flyout of an iconic column is asked for
// here and drawn by the frame over everything else.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <imgui.h>

#include "dock/dock_model.h"
#include "dock/dock_style.h"
#include "dock/drop_target.h"
#include "dock/screen_rect.h"
#include "ui/docking/dock_frame.h"

namespace quodra::ui {

/// A release closer than this to the press is a click, not a drag.
inline constexpr float kDockDragThreshold = 2.0f;

/// The dock's colours are premultiplied; the toolkit blends straight colours.
ImU32 dock_color(dock::DockColor c);

/// While it lives, the dock's own colours and the toolkit's are drawn at this opacity
/// (a window being moved shows what lies under it).
class DockAlpha {
 public:
  explicit DockAlpha(float alpha);
  ~DockAlpha();
  DockAlpha(const DockAlpha&) = delete;
  DockAlpha& operator=(const DockAlpha&) = delete;

 private:
  float outer_;
  bool pushed_;
};

/// The group whose flyout is open, and where it opens.
struct FlyoutRequest {
  std::vector<dock::Panel> panels;
  std::size_t active = 0;
  bool minimized = false;
  dock::ScreenRect rect;
  dock::ScreenRect anchor;  ///< its group's run of icons, where a press keeps it open
};

struct ColumnPass {
  ImDrawList* draw = nullptr;
  const dock::DockStyle& style;
  const PanelCallbacks& panels;
  DockFrameState& state;
  DockFrameOutput& out;
  std::vector<dock::DropRegion>& regions;
  bool locked = false;
  bool interactive = true;
  dock::ScreenRect bounds;  ///< where a flyout may open
  /// Shows one tab group of a column in its rectangle (the frame's tab group view).
  std::function<void(const std::string& key, const std::vector<dock::Panel>& panels, std::size_t active,
                     bool minimized, const dock::ScreenRect& rect)>
      show_group;
  std::optional<FlyoutRequest> flyout;  ///< set when the open flyout's group was shown
};

/// One column dock in the rectangle the node view gave it.
void show_dock_columns(ColumnPass& pass, const dock::node::Dock& dock, const dock::ScreenRect& area);

/// Draws the requested flyout in a window of its own above the dock; closes it on Escape
/// or a press outside it and its icons while auto-closing is on.
void show_flyout(ColumnPass& pass);

/// The column menu's second entry: whether flyouts close by themselves; true when it
/// was chosen this frame.
bool auto_collapse_entry(const dock::DockStyle& style, DockFrameState& state);

}  // namespace quodra::ui
