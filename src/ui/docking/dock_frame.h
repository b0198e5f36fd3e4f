// The dock frame: once a frame it shows the dock model in the area the interface gives
// it (splits with draggable dividers, tab groups with their tab bars, stacks, the column
// docks at the sides and the floating groups inside the main window) and turns what the
// user does with the pointer into dock changes. It never changes the model: the changes
// come back in the output, in the order asked for, and the caller applies them after the
// frame. A drop is tried on a copy of the model first and queued only when it applies.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dock/dock_helpers.h"
#include "dock/dock_model.h"
#include "dock/dock_style.h"
#include "dock/drop_target.h"
#include "dock/panel_host.h"
#include "dock/screen_rect.h"
#include "dock/tab_focus.h"
#include "ui/docking/dock_widgets.h"
#include "ui/shell/window_drop.h"

namespace quodra::ui {

/// What the frame asks the application about its panels.
struct PanelCallbacks {
  const dock::PanelHost* host = nullptr;  ///< size limits and capabilities; required
  std::function<std::string(dock::Panel)> tab_text;
  /// Paints the panel's icon into `icon` (screen points) on the window's draw list; false
  /// when the panel has none, and the frame shows its initial instead.
  std::function<bool(dock::Panel, const dock::ScreenRect& icon)> draw_icon;
  /// Draws the panel's content into its body (the frame has painted the background).
  std::function<void(dock::Panel, const dock::ScreenRect& body)> show_content;
  /// True for a panel that draws its body in a window of its own (the canvas): the frame
  /// opens no region over its body and measures nothing there.
  std::function<bool(dock::Panel)> own_window;
  /// The outline the panel's tab shows under the keyboard focus in place of the style's;
  /// none (or no function) keeps the style's.
  std::function<std::optional<dock::DockStroke>(dock::Panel)> focus_outline;
};

struct DockFrameOptions {
  bool locked = false;         ///< nothing may be dragged, moved, floated or closed
  bool input_blocked = false;  ///< a modal dialog or prompt is up: the dock takes no input
  std::vector<dock::ScreenRect> blocked_rects;  ///< a drag over these finds no target
  /// Floating groups open in windows of their own when the window system allows it.
  bool native_windows = false;
  /// A panel just opened or activated: the floating window holding it is raised (a window
  /// of its own is given the focus), and in an icon column its flyout opens.
  std::optional<dock::Panel> reveal_panel;
};

/// A tab or a panel body as shown this frame, for the caller to place what it draws
/// itself (the canvas) and to report the controls to remote control.
struct ShownPanel {
  dock::Panel panel{};
  dock::ScreenRect rect;
  bool active = false;
};

inline constexpr std::uint8_t kDockFrameRan = 255;

struct DockFrameOutput {
  std::vector<dock::DockChange> changes;
  std::vector<ShownPanel> tabs;
  std::vector<ShownPanel> bodies;  ///< the bodies of the panels shown
  std::optional<dock::Panel> changed_panel;    ///< of the last drop queued
  std::optional<dock::Panel> previewed_panel;  ///< whose drop preview shows
  std::optional<std::pair<dock::Panel, dock::ScreenPoint>> floated_panel;
  std::vector<WindowDrop> dropped_files;  ///< onto the windows of floating groups
  /// Notices for the application, (kind, panel or 255): the open flyout changed (2), the
  /// column menu switched flyouts closing by themselves (1).
  std::vector<dock::DockEvent> events;
  /// The frame wants to run again this many seconds from now although nothing happens.
  std::optional<double> repaint_after;
  /// kDockFrameRan, else why nothing was drawn: the model's check code, or 5 for a
  /// style, area or panel size limit out of range.
  std::uint8_t status = kDockFrameRan;
};

/// A running tab drag: the panel (the lead panel of a dragged group), where its press
/// began, and the size it floats with.
struct TabDrag {
  dock::Panel panel{};
  dock::ScreenPoint start;
  dock::ScreenPoint float_size{320, 240};
  bool group = false;  ///< the whole tab group moves, dragged by its bar
  bool column = false;  ///< the whole dock column moves, dragged by its bar
  /// Of a group or column: where it stood and its panels, for the ghost that follows the pointer.
  dock::ScreenRect from{};
  std::vector<dock::Panel> panels{};
  dock::ScreenPoint grab{20, 10};  ///< where the pointer took the group, from its corner: floated, the panel is held there
};

/// A floating window being moved by its bar.
struct WindowMove {
  std::uint64_t window = 0;
  dock::ScreenPoint grab;  ///< the pointer's offset from the window's corner
  bool over_target = false;  ///< the last frame showed where it would dock
};

struct NativeDockState;

/// What outlives a frame: the running interaction and the model it expects next.
struct DockFrameState {
  std::shared_ptr<NativeDockState> native;  ///< the windows of floating groups
  std::optional<TabDrag> drag;
  std::optional<WindowMove> window_move;
  std::optional<WindowResizeDrag> window_resize;  ///< a floating group resized by an edge
  /// The models the next frame may receive while an interaction runs: this frame's
  /// model with its own queued changes applied, or (when the changes were not applied
  /// yet) the model as it was. Any other model ends the interaction.
  std::optional<dock::DockModel> expected;
  std::optional<dock::DockModel> expected_unchanged;
  bool was_blocked = false;
  std::optional<double> blocked_since;  ///< when the running block of input began
  /// The tab that held the keyboard focus at the end of the last frame, under its toolkit id.
  std::optional<dock::TabFocus> tab_focus;
  std::uint32_t tab_focus_id = 0;
  std::optional<dock::Panel> flyout_reported;  ///< the open flyout last told in `events`
  std::optional<dock::Panel> flyout;  ///< the panel of an iconic column shown beside it
  bool flyout_auto_close = true;      ///< Escape or a press elsewhere closes the flyout
  std::map<dock::Panel, float> column_scroll;  ///< columns taller than their body, by key panel
  /// What each panel's content took of its body when it was last shown: the height it
  /// floats or opens as a flyout with.
  std::map<dock::Panel, dock::MeasuredSize> float_space;
  std::optional<dock::MeasuredSize> measured(dock::Panel p) const {
    const auto it = float_space.find(p);
    return it == float_space.end() ? std::nullopt : std::optional(it->second);
  }
};

/// One frame: draws into its own toolkit window covering `area` (screen points).
void run_dock_frame(DockFrameOutput& out, DockFrameState& state, const DockFrameOptions& options,
                    const dock::ScreenRect& area, const dock::DockModel& model, const dock::DockStyle& style,
                    const PanelCallbacks& panels);

/// Ends any running interaction.
void end_dock_interactions(DockFrameState& state);

/// Puts the frame's window behind every other, so that what the caller draws into a
/// panel's body in a window of its own (the canvas) takes the pointer there.
void dock_window_to_back();

/// True when some panel's size limits are not finite, have a minimum above the maximum
/// or a maximum above 1,000,000.
bool panel_size_limits_bad(const std::vector<dock::Panel>& panels, const dock::PanelHost& host);

/// The change a tab drag released at `pointer` asks for, tried on a copy of the model:
/// the move onto the target under the pointer, else floating the panel (or its group)
/// there; none when the pointer barely moved, the drop would change nothing or the change
/// is refused. Given the area the main tree is laid out in, a drop beside a group that
/// would squeeze some group below its smallest size is sized instead, or joins the group.
/// A floated panel hangs where its tab was taken and stays inside the area, unless it
/// gets a window of its own (`own_windows`), which may open anywhere on the screen.
std::optional<dock::DockChange> tab_drop_change(const dock::DockModel& model, const TabDrag& drag,
                                                dock::ScreenPoint pointer, const std::vector<dock::DropRegion>& regions,
                                                const dock::DockStyle& style, const dock::PanelHost& host, bool locked,
                                                const dock::ScreenRect* area = nullptr, bool own_windows = false);

}  // namespace quodra::ui
