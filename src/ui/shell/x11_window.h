// What the window library leaves out on X11, done on the window's own display: the class
// a window is known by, and the desktop's font scale.
#pragma once

struct SDL_Window;

namespace quodra::ui {

/// Names the window's class (WM_CLASS) before it is first shown; nothing off X11.
void set_window_class(SDL_Window* window, const char* instance, const char* class_name);
/// The desktop's content scale: its Xft.dpi setting over 96, 1 when it sets none.
float desktop_content_scale(SDL_Window* window);

}  // namespace quodra::ui
