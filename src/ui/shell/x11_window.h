// What the window library leaves out on X11, done on the window's own display: the class
// a window is known by, and the desktop's font scale.
#pragma once

#include <optional>
#include <utility>

struct SDL_Window;

namespace quodra::ui {

/// Names the window's class (WM_CLASS) before it is first shown; nothing off X11.
void set_window_class(SDL_Window* window, const char* instance, const char* class_name);
/// Asks the window manager for the system's frame around the window or none, in the
/// hints window managers read (the window library writes them only where a window
/// manager already named them, so a window started first would go without).
void set_window_decorated(SDL_Window* window, bool decorated);
/// Shows the window and leaves the keyboard focus where it was: without a window manager
/// the window library hands the focus to every window it shows.
void show_window_keeping_focus(SDL_Window* window);
/// Asks the window manager to keep the window beneath other programs' windows, or no
/// longer (the window state hint window managers read); a display without a window
/// manager keeps the stacking it has. Nothing off X11.
void set_window_below(SDL_Window* window, bool below);
/// Asks for the window to stand in front of the others without giving it the focus (a
/// restack request, which window managers honour where they allow it). Nothing off X11.
void raise_window_keeping_focus(SDL_Window* window);
/// The window that owns the clipboard now, 0 without one and off X11; asked on the
/// window library's own display connection, so the answer follows the library's own
/// requests made before it.
unsigned long clipboard_owner(SDL_Window* window);
/// Whether the running window manager names the hint (an atom such as
/// "_NET_WM_MOVERESIZE") among those it supports; false without one and off X11.
bool window_manager_supports(SDL_Window* window, const char* hint);
/// Hands a resize drag with the first pointer button, from the edge or corner (the
/// window manager's move-resize direction, 0 top left clockwise to 7 left), to the window
/// manager, which follows the pointer until the button is let go; the window sees the
/// button let go at once. False off X11.
bool begin_window_manager_resize(SDL_Window* window, int direction);
/// Where the pointer is relative to the window's content, asked of the display now
/// (the window library knows only what its last events told it, and keeps it within
/// the window); none when the display cannot tell.
std::optional<std::pair<int, int>> pointer_in_window(SDL_Window* window);
/// The pointer on the screen and whether its first button is held, asked of the display
/// now; none when the display cannot tell.
struct ScreenPointer {
  int x = 0, y = 0;
  bool primary_down = false;
};
std::optional<ScreenPointer> pointer_on_screen(SDL_Window* window);
/// The desktop's content scale: its Xft.dpi setting over 96, 1 when it sets none.
float desktop_content_scale(SDL_Window* window);

}  // namespace quodra::ui
