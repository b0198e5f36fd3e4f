// The program's own window caption and edges, for a window made without the system's
// frame: a title row with the drawing's title that moves the window when dragged and
// maximizes it on a double click, the minimize, maximize and close buttons, and edges
// from which the window is resized. The window keeps the system frame in the tool-sets workspace
// and goes without it in the ribbon workspace. What the interface asks of the window
// is queued during the frame and sent, in order, at its end.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dock/screen_rect.h"
#include "ui/shell/ui_command_result.h"

namespace quodra::ui {

struct AppState;

/// The title of the title rows, of the program's own caption and of the system window: "Quodra", six blanks and the current drawing's name, with
/// ".dwg" when the name has no '.'; "Start" in place of the name on the start page or
/// without a drawing.
std::string window_title_text(const AppState& app);

/// A window's place on the screen: its inner area, in screen pixels.
struct WindowRect {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

/// The edge or corner a resize drag starts from.
enum class ResizeDirection : std::uint8_t { North, South, East, West, NorthEast, SouthEast, NorthWest, SouthWest };

/// What the frame asks of the window. Minimized and Maximized ask for the state in `on`
/// (Maximized false: restore, also out of full screen); BeginResize hands a resize drag
/// from the edge or corner to the system, which follows the pointer until the button is
/// let go; BeginMove starts a move once the title row is dragged from a press at
/// (rect.x, rect.y) on the screen: the shell makes the window ready to move (a maximized
/// or full-screen one comes back to its normal size under the press, see
/// `unmaximized_rect`), and the frame then moves it with Place, one a frame.
struct WindowCommand {
  enum class Kind : std::uint8_t { Decorations, Title, Minimized, Maximized, BeginResize, Place, BeginMove };
  Kind kind = Kind::Place;
  bool on = false;    ///< Decorations: the system frame on; Minimized, Maximized: the state asked for
  std::string text;   ///< Title
  WindowRect rect;    ///< Place: where the window goes; BeginMove: the pointer (x, y), no size
  ResizeDirection direction = ResizeDirection::South;  ///< BeginResize
  friend bool operator==(const WindowCommand&, const WindowCommand&) = default;
};

/// How the frame reaches the window; the program fills it.
struct WindowShell {
  std::function<void(const WindowCommand&)> send;
  std::function<std::optional<WindowRect>()> rect;
  /// Whether the window is maximized or full screen (by its window manager, a shortcut or
  /// the program's own request); unset: never.
  std::function<bool()> maximized;
  /// Whether the window has the keyboard focus; unset: always.
  std::function<bool()> focused;
  /// Set by a shell whose window state wants the ribbon's application strip 28 points
  /// high rather than 30; this desktop's shell leaves it clear.
  bool short_app_strip = false;
};

/// Bits of the edges a resize moves.
enum EdgeBits : std::uint8_t { kEdgeLeft = 1, kEdgeRight = 2, kEdgeTop = 4, kEdgeBottom = 8 };

struct WindowFrame {
  WindowShell shell;
  /// The system frame as last asked of the window; starts as the window was made.
  bool decorations = false;
  /// The workspace at the last frame (true: ribbon); none before the first frame.
  std::optional<bool> ribbon_workspace_seen;
  std::string title_sent;
  std::vector<WindowCommand> queue;

  /// The edges of a resize begun from them, for the pointer's shape while it is held.
  std::uint8_t resize_edges = 0;
  // A move by the title row under way, or a press on it that a drag would make one.
  bool moving = false;
  bool title_pressed = false;
  float press_x = 0, press_y = 0;  ///< the pointer on the screen at the press
  WindowRect press_rect;
  /// The title row's drag area and the controls on it as the last frame drew them; a
  /// press there still moves the window while held input waits.
  std::optional<dock::ScreenRect> drag_area;
  std::vector<dock::ScreenRect> drag_area_buttons;
};

inline constexpr float kCaptionHeight = 30.0f;

/// The height of the window's top row: in the ribbon workspace the application strip
/// "cc_ribbon_app" (the program's own caption, or a bar of its own under the system's),
/// 30 points or 28 while the shell asks for the short strip; elsewhere 30.
float top_row_height(const AppState& app);
inline constexpr float kWindowButtonsWidth = 138.0f;  ///< minimize, maximize, close: 46 each
inline constexpr float kEdgeThickness = 5.0f;
/// The smallest inner size the window may take (logical points).
inline constexpr int kMinWindowWidth = 640, kMinWindowHeight = 560;


/// The rectangle a resize gives: the press rectangle with the named edges moved by the
/// pointer's travel, never smaller than the minimum (a left or top edge then stops where
/// the minimum puts it, the opposite edge stays).
WindowRect resized_rect(const WindowRect& start, std::uint8_t edges, float dx, float dy);

/// Where a maximized window goes when a drag of its title row starts with the pointer at
/// (x, y): its normal size, placed so that the pointer keeps its place along the
/// window's width in proportion and its distance from the top (within the window).
WindowRect unmaximized_rect(const WindowRect& maximized, const WindowRect& normal, int x, int y);

/// The direction of a resize moving the edges (`EdgeBits`, not 0), and back.
ResizeDirection resize_direction(std::uint8_t edges);
std::uint8_t resize_edge_bits(ResizeDirection direction);

/// The edges under a pointer at (x, y) in a window of the size, within the edge
/// thickness (corners reach 12 points along each side); 0 when none.
std::uint8_t edges_at(float x, float y, float width, float height);

/// Makes the rectangle of the current window the part of a title row that moves the
/// window when dragged and maximizes or restores it on a double click; a press over one
/// of `buttons` is left to that button.
void title_bar_drag_area(AppState& app, const dock::ScreenRect& rect, std::span<const dock::ScreenRect> buttons);

/// What a caption carries besides the title and the window buttons, drawn into the
/// caption's window over the rectangle (x0, y0)–(x1, y1) left of the buttons.
using CaptionRow = std::function<void(float x0, float y0, float x1, float y1)>;

/// The title row at the top of the window, while the program draws its own caption;
/// true when it was drawn.
bool window_caption(AppState& app, const CaptionRow& row = {});
/// The resize edges, then the window commands: the system frame asked for when the
/// workspace changed (tool sets: on; ribbon: off), the title when it changed, then
/// the queue in order.
void window_edges_and_commands(AppState& app);

/// `ui.window.minimize` queues Minimized(true), `ui.window.maximize` Maximized(true) and
/// `ui.window.restore` Maximized(false), whatever the window's state; NotHandled for other ids.
UiCommandResult window_command(AppState& app, std::string_view id);

/// Whether the window is maximized or full screen, as the shell reports it.
bool window_maximized(const WindowFrame& frame);

}  // namespace quodra::ui
