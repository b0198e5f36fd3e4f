// The main window's side of the program's own frame: what the frame asks of the window,
// carried out through the window library and the window manager. Where no window manager
// takes a request (none runs, or it does not support it), the shell does the work itself:
// it places the window on its monitor's work area to maximize it, and makes the window
// follow the pointer through a resize drag. A drag of the title row takes a maximized
// window back to its normal size under the pointer, whoever maximized it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "ui/shell/window_frame.h"

struct SDL_Window;

namespace quodra::app {

/// The window's inner rectangle on the screen.
ui::WindowRect window_rect(SDL_Window* window);

class MainWindowShell {
 public:
  /// `work_area`: the work area of the monitor the window is on.
  MainWindowShell(SDL_Window* window, std::function<std::optional<ui::WindowRect>()> work_area)
      : window_(window), work_area_(std::move(work_area)) {}

  void send(const ui::WindowCommand& command);
  /// Maximized or full screen, by the system or by the shell's own placing.
  bool maximized() const;
  /// Each frame: the window's place is noted while it is neither maximized nor
  /// minimized (the size a drag brings it back to), and a resize drag the shell carries
  /// out follows the pointer until the first button is let go.
  void each_frame();
  /// A window that opens maximized onto `area`, restoring to `restore`; still hidden.
  void open_maximized(const ui::WindowRect& restore, const ui::WindowRect& area);
  /// Where the window goes back to from the shell's own maximize; none otherwise.
  const std::optional<ui::WindowRect>& own_restore_rect() const { return restore_rect_; }

 private:
  struct Resize {
    std::uint8_t edges = 0;
    int pointer_x = 0, pointer_y = 0;  ///< on the screen, at the start
    ui::WindowRect start, last;
  };
  bool window_manager_maximizes();
  bool window_manager_resizes();
  void place(const ui::WindowRect& r);

  SDL_Window* window_;
  std::function<std::optional<ui::WindowRect>()> work_area_;
  // What the window manager supports, asked once.
  std::optional<bool> wm_maximizes_, wm_resizes_;
  std::optional<ui::WindowRect> restore_rect_;
  std::optional<ui::WindowRect> normal_rect_;
  std::optional<Resize> resize_;
};

}  // namespace quodra::app
