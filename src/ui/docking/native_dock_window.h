// Floating dock groups in operating-system windows of their own. Each window has its own
// GL context, sharing the main window's objects so that the one renderer draws every
// window, and its own toolkit context, sharing the main window's font atlas and fed the
// input of its own window. The dock frame draws a window's group into it between
// `begin_body` and `end_body`; what the window system did to the window (moves, resizes,
// close requests) comes back as dock changes so that the model follows the window.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dock/dock_model.h"
#include "dock/dock_style.h"
#include "dock/drop_target.h"
#include "dock/edge_drops.h"
#include "dock/panel_host.h"
#include "dock/native_placement.h"
#include "dock/screen_rect.h"
#include "ui/docking/dock_widgets.h"
#include "ui/shell/window_drop.h"

struct SDL_Window;
union SDL_Event;
struct ImGuiContext;

namespace quodra::ui {

struct DockFrameOptions;
struct DockFrameState;
struct PanelCallbacks;

/// The window system's side: opens, moves and draws the windows. One per program.
class NativeDockHost {
 public:
  struct Window;

  /// The host of the running desktop interface; none when no window system window runs
  /// the interface (headless tests), so that floating groups stay in the main window.
  static NativeDockHost* running();
  /// Closes every window; called before the window system and the toolkit shut down.
  static void shut_down();

  /// The window for `key`, opened at `creation` when it is not open yet.
  Window* show(std::uint64_t key, const dock::DockRect& creation, const std::string& title);
  void send(Window& w, const dock::WindowCommand& c);
  /// Above other programs' windows, beneath them, or among them.
  void set_level(Window& w, dock::WindowLevel level);
  /// Brings the main window in front by lifting it to the top level and back.
  void raise_main_by_level();
  /// Brings the window in front of the others and gives it the focus.
  void raise(Window& w);
  /// The content rectangle on the screen, when the window system reports it.
  std::optional<dock::DockRect> content_rect(Window& w) const;
  dock::ScreenPoint decoration(Window& w) const;
  /// The pointer relative to the window's content and that content's origin, both as the
  /// window system has them now (the input events of a moving window lag behind it).
  std::pair<dock::ScreenPoint, dock::ScreenPoint> pointer_now(Window& w) const;
  bool take_close_request(Window& w);
  bool focused(const Window& w) const;
  bool any_focused() const;
  std::vector<std::string> take_dropped_files(Window& w);
  /// The main window's content origin on the screen, (0, 0) when unknown.
  dock::ScreenPoint main_origin() const;
  std::optional<dock::ScreenRect> main_rect() const;
  bool main_focused() const;
  /// Gives the main window the window system's focus.
  void focus_main();
  bool take_main_escape();
  /// The main window's loop saw Escape pressed.
  static void main_escape_pressed();

  enum class EventRoute { NotMine, Taken, AlsoMain };
  /// Takes a window system event that is for one of the panel windows; `AlsoMain` when
  /// the main window must have it too (a key none of the window's widgets takes).
  static EventRoute route_event(const SDL_Event& event);
  std::vector<dock::Monitor> monitors() const;
  std::optional<dock::MonitorSize> monitor_size(const Window& w) const;

  /// Switches to the window's toolkit context with its input and starts its frame; the
  /// window's display covers (0, 0) to its size.
  void begin_body(Window& w);
  /// Ends, draws and presents the window's frame and switches back to the main context.
  void end_body(Window& w);
  /// Closes the windows not shown since the last call.
  void end_frame();

  ~NativeDockHost();

 private:
  explicit NativeDockHost(SDL_Window* main);
  SDL_Window* main_ = nullptr;
  void* main_gl_ = nullptr;  ///< the main window's GL context
  ImGuiContext* main_context_ = nullptr;
  std::map<std::uint64_t, std::unique_ptr<Window>> windows_;
};

/// What the native window pass keeps between frames.
struct NativeDockState {
  std::map<std::uint64_t, dock::NativePlacement> placements;  ///< by window id
  std::set<std::uint64_t> seen;  ///< shown natively since the program started
  std::optional<dock::NativeWindowDrag> window_drag;
  bool escape = false;  ///< the running drag was cancelled with Escape
  /// Last frame's drop preview and ghost of a running tab drag, in main-window coordinates.
  std::optional<DropPreview> preview;
  std::optional<std::pair<dock::ScreenPoint, std::string>> ghost;
  dock::NativeFocusMemory focus;  ///< the program's focus, the away state and what is left to raise
  /// A window resized by one of its edges: which, and where pointer and window began.
  struct Resize {
    std::uint64_t window = 0;
    std::uint8_t dir = 0;
    dock::ScreenPoint start_pointer;  ///< on the screen
    dock::DockRect start;
  };
  std::optional<Resize> resize;
  dock::NativeOrder order;
  bool main_was_focused = false;
  bool release_held = false;  ///< a cancelled drag: the windows let go of what they hold
};

/// The part of the main window's coordinates a native window covers, and the drop
/// regions its body registered there.
struct NativeCover {
  std::uint64_t window = 0;
  dock::ScreenRect rect;
  std::size_t first_region = 0, end_region = 0;
};

/// The pointer of a running drag seen from a native window, in main-window coordinates.
struct NativeDragPointer {
  dock::ScreenPoint pointer;
  bool held = false;
  bool escape = false;
  bool command = false;  ///< the command modifier is held there
};

/// A whole window dragged by its only tab or group and let go: the frame may dock it.
struct NativeWindowRelease {
  std::uint64_t window = 0;
  dock::ScreenPoint pointer;  ///< main-window coordinates
};

/// Draws a floating window's tree into the current toolkit window: its index in the
/// model, the body rectangle and the shift from the window's coordinates to the main
/// window's. Gives the window's cover with the drop regions it registered.
using DrawNativeTree =
    std::function<NativeCover(std::size_t index, const dock::ScreenRect& body, dock::ScreenPoint offset)>;

struct NativePassOutput {
  std::vector<std::size_t> inside;  ///< floating windows left to the main window
  std::vector<dock::DockChange> changes;
  std::optional<NativeDragPointer> pointer;
  std::optional<NativeWindowRelease> release;
  std::set<std::uint64_t> native_ids;
  std::vector<NativeCover> covers;  ///< front first
  std::vector<WindowDrop> dropped_files;  ///< onto the windows, each where it landed
  bool main_escape = false;  ///< Escape was pressed in the main window
  std::optional<double> repaint_after;  ///< seconds until the pass wants another frame
};

/// The drop regions a pointer (main-window coordinates) may land in: those of the native
/// window over it, else those of the main window, never those of `skip`.
std::vector<dock::DropRegion> regions_under(const std::vector<dock::DropRegion>& regions,
                                            const std::vector<NativeCover>& covers, dock::ScreenPoint pointer,
                                            std::optional<std::uint64_t> skip = std::nullopt);

/// The native window pass of the dock frame: which floating windows live in windows of
/// their own, their placement, bars, bodies and window drags.
void show_native_windows(NativeDockHost& host, NativeDockState& st, DockFrameState& frame,
                         const DockFrameOptions& options, const dock::DockModel& model, const dock::DockStyle& style,
                         const PanelCallbacks& panels, const DrawNativeTree& draw_tree, NativePassOutput& out);

/// A whole window docked at the pointer: the change, tried on a copy of the model, and
/// what shows where it lands (in the coordinates of the regions).
struct WindowDockDrop {
  dock::DockChange change;
  DropPreview preview;
};

/// Where a whole window would dock at the pointer; none when no target lies there or the
/// model refuses it. A window moved by its own bar (`bar_drag`) joins a group of the main
/// area only as tabs on its tab bar: beside such a group or over its body the move only
/// moves the window. The groups of other floating windows take it anywhere. `bodies`
/// places the floating windows for the preview.
std::optional<WindowDockDrop> window_dock_drop(const dock::DockModel& model, std::uint64_t window,
                                               dock::ScreenPoint pointer, const std::vector<dock::DropRegion>& regions,
                                               const dock::DockStyle& style, const dock::PanelHost& host, bool locked,
                                               const dock::ScreenRect* area = nullptr, bool bar_drag = false,
                                               const dock::WindowBodies* bodies = nullptr);

}  // namespace quodra::ui
