// How a dock window in an operating-system window of its own follows the model and the
// window system: the window system applies placement requests late and may adjust them,
// so each window remembers what it asked for, waits a short settle time after each
// request, corrects a known decoration offset once, then follows what the window system
// reports (the user moving or resizing the window). Also the changes the dock model gets
// from what happened to the window, and the window's own drag by its bar. Pure: the
// caller sends the commands and reads the reports.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "dock/dock_model.h"
#include "dock/screen_rect.h"

namespace quodra::dock {

inline constexpr double kNativeSettleTime = 0.5;
inline constexpr float kNativeTolerance = 0.5f;
inline constexpr float kNativeBarHeight = 18;
inline constexpr float kNativeUnlimited = 1000000;

/// A command for the window system, in the order to send.
struct WindowCommand {
  enum class Kind : std::uint8_t { OuterPosition, InnerSize, MinInnerSize, MaxInnerSize };
  Kind kind{};
  float x = 0, y = 0;  ///< for MaxInnerSize, x at kNativeUnlimited and y below 0: no limit
  friend bool operator==(const WindowCommand&, const WindowCommand&) = default;
};

struct NativePlacement {
  bool placing = true;  ///< commands went out and the window may not have caught up
  double deadline = 0;
  bool sized_minimized = false;
  float bar_height = 0;
  DockRect creation;  ///< the position and size the window was made with
  DockRect target;    ///< what the program last asked for or accepted; stored by SetNative
  bool corrected = false;
};

/// Where the window system's screen pixels meet the main window's coordinates: points from
/// the main window's content corner, a point `zoom` screen pixels (the interface zoom). A
/// panel window's own toolkit coordinates are points from its content corner alike.
struct MainWindowMap {
  ScreenPoint origin;  ///< the main window's content corner on the screen, pixels
  float zoom = 1;
  ScreenPoint to_main(ScreenPoint screen) const { return {(screen.x - origin.x) / zoom, (screen.y - origin.y) / zoom}; }
  DockRect to_main(const DockRect& screen) const {
    const ScreenPoint p = to_main(ScreenPoint{screen.x, screen.y});
    return {p.x, p.y, screen.width / zoom, screen.height / zoom};
  }
  DockRect to_screen(const DockRect& main) const {
    return {origin.x + main.x * zoom, origin.y + main.y * zoom, main.width * zoom, main.height * zoom};
  }
  /// A length in points as screen pixels.
  float pixels(float points) const { return points * zoom; }
};

/// The height of a minimised window: its bar, and the tab bar when its tree is one group.
float minimized_height(const DockNode& tree, float tab_bar_height);

/// The rectangle a window plans for: its stored native rectangle, else its rectangle in
/// the main window put on the screen, within the native limits.
DockRect planned_native_rect(const DockWindow& w, const MainWindowMap& main);

/// What the placement needs to know each frame, before the window is shown.
struct PlacementFrame {
  double now = 0;
  bool minimized = false;
  float bar_height = kNativeBarHeight;
  ScreenPoint decoration{};   ///< inner top-left less outer top-left, (0, 0) unknown
  bool dragging_self = false;  ///< the program is moving this window by its own drag
};

/// The first record for a window: restored windows (a stored native rectangle not seen
/// before in this run) go through place_native_window, others take the planned rectangle.
NativePlacement new_placement(const DockRect& rect, const PlacementFrame& f, std::vector<WindowCommand>& out);

/// Before the window is shown: a model that moved the window moves it, and a change of
/// minimised state or bar height resizes it.
void place_before_show(NativePlacement& p, const std::optional<DockRect>& stored_native,
                       const std::vector<Monitor>& monitors, const PlacementFrame& f,
                       std::vector<WindowCommand>& out);

/// After the window reported: a position its own drag asked for, or what the window
/// system did with the last request (accepted when it matches or the settle time passed,
/// corrected once when it placed the outer corner where the content was meant to go).
void track_after_report(NativePlacement& p, const std::optional<ScreenPoint>& requested_position,
                        const std::optional<DockRect>& reported, ScreenPoint reported_decoration,
                        const PlacementFrame& f, std::vector<WindowCommand>& out);

/// What the window system did to a native window, for the dock model.
struct NativeWindowReport {
  bool close_requested = false;
  std::optional<MonitorSize> monitor_size;  ///< as the window system reports it
};

struct NativeChangeRules {
  bool locked = false, input_blocked = false;
  bool all_movable = true, all_closable = true;
  bool dragging_self = false;
};

struct NativeWindowChanges {
  std::vector<DockChange> changes;
  bool cancel_close = false;  ///< a close request refused: the window stays
};

/// The changes that make the model follow the window: its close request, its target
/// rectangle (SetNative and MoveFloating in main-window coordinates) and its monitor.
NativeWindowChanges native_window_changes(const DockWindow& w, const NativePlacement& p, const MainWindowMap& main,
                                          const std::vector<Monitor>& monitors, const NativeWindowReport& report,
                                          const NativeChangeRules& rules);

/// A window moved by its own bar (or by its only tab or group), in screen pixels.
struct NativeWindowDrag {
  std::uint64_t window = 0;
  ScreenPoint grab;    ///< the pointer in the window's content when the drag began
  ScreenPoint target;  ///< the content position last asked for
  ScreenPoint start;   ///< the content position when the drag began
  std::uint8_t source = 0;  ///< 0 the bar, 1 the window's only tab or its whole group
};

/// The bar at the top of a panel window's content, `width` points wide: the part that
/// moves the window, and its close button's area and cross, at the right end, or at the
/// left one when mirrored.
struct NativeBarGeometry {
  ScreenRect bar, grip;
  std::optional<ScreenRect> close, cross;
};
NativeBarGeometry native_bar_geometry(float width, float height, bool close, bool mirrored);

/// The strips along a borderless window's edges by which it is resized: a direction of
/// north (1), south (2), west (4) and east (8) bits, four corners of two legs each, then
/// the four sides, with the window's own controls cut out of them.
struct ResizeStrip {
  ScreenRect rect;
  std::uint8_t dir = 0;
  friend bool operator==(const ResizeStrip&, const ResizeStrip&) = default;
};
inline constexpr std::uint8_t kResizeNorth = 1, kResizeSouth = 2, kResizeWest = 4, kResizeEast = 8;
std::vector<ResizeStrip> resize_strips(const ScreenRect& window, const std::vector<ScreenRect>& controls);

/// The window's rectangle after its `dir` edges followed the pointer by `delta`, no
/// smaller than the native minimum; the opposite edges stay.
DockRect resized_rect(const DockRect& start, std::uint8_t dir, ScreenPoint delta);

/// The stacking order of the program's windows, front first: the main window (no id) and
/// the panel windows, each at most once.
using NativeOrder = std::vector<std::optional<std::uint64_t>>;

/// This frame's order: windows no longer shown leave it, the main window comes to the
/// front when it was clicked or gained focus, and a focused or new panel window too.
void update_native_order(NativeOrder& order, const std::vector<std::uint64_t>& shown, bool main_forward,
                         const std::vector<std::uint64_t>& focused);

/// Where a window lies in the order, front 0; windows without an entry come first.
std::size_t order_rank(const NativeOrder& order, std::uint64_t window);

/// How long the program counts as still focused after its last window lost the focus:
/// moving between its own windows passes through a moment without focus.
inline constexpr double kNativeAwayDelay = 0.25;

/// What the native windows remember of the program's focus between frames.
struct NativeFocusMemory {
  std::optional<double> last_focused;  ///< when the program last had the focus, seconds
  bool was_focused = false;            ///< in the frame before
  bool away = false;                   ///< without the focus for the delay or longer
  NativeOrder raise;                   ///< windows still to bring to the front, one a frame
};

struct NativeFocusStep {
  bool recently_focused = false;  ///< focused now, or within the delay
  bool focus_lost = false;        ///< the first frame without the focus after one with it
  bool returns = false;           ///< focused again after having been away
  std::optional<double> repaint_after;  ///< the frame that may find the program away
};

/// One frame of the program's focus (any of its windows focused). While it is away the
/// windows still to raise are forgotten.
NativeFocusStep step_native_focus(NativeFocusMemory& m, bool focused, double now);

/// Where a panel window stands among other programs' windows: above them while the
/// program is in use, beneath them while it is away, and among them when it is an
/// ordinary window or a dialog of the program takes the input.
enum class WindowLevel : std::uint8_t { Normal, AlwaysOnTop, AlwaysOnBottom };
WindowLevel native_window_level(bool ordinary, bool input_blocked, bool recently_focused);

/// On the return from away: under a dialog the main window comes first; then the main
/// window and the ordinary windows, back to front, are to be raised one a frame. Kept
/// only under a dialog or when it names an ordinary window (the others stay above on
/// their own level).
void queue_raises_on_return(NativeFocusMemory& m, NativeOrder& order, const std::vector<std::uint64_t>& ordinary,
                            bool input_blocked);
/// The window to raise this frame (no id: the main window), after entries of windows no
/// longer shown as ordinary windows are dropped; none when nothing is left.
std::optional<std::optional<std::uint64_t>> next_raise(NativeFocusMemory& m, const std::vector<std::uint64_t>& ordinary);

/// A pointer move in the window's own coordinates: the content position it asks for.
/// Gives none when the pointer is not known or the target is unchanged.
std::optional<ScreenPoint> window_drag_move(NativeWindowDrag& d, ScreenPoint local_pointer, ScreenPoint content_origin);

}  // namespace quodra::dock
