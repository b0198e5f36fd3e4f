#include "main_window_shell.h"

#include <SDL.h>

#include "ui/shell/x11_window.h"

namespace quodra::app {

ui::WindowRect window_rect(SDL_Window* w) {
  ui::WindowRect r;
  SDL_GetWindowPosition(w, &r.x, &r.y);
  SDL_GetWindowSize(w, &r.width, &r.height);
  return r;
}

namespace {

// The pointer on the screen as the display has it now (the window library's global state
// may still be the one before the press).
ui::ScreenPointer screen_pointer(SDL_Window* w) {
  if (std::optional<ui::ScreenPointer> p = ui::pointer_on_screen(w)) return *p;
  ui::ScreenPointer p;
  p.primary_down = (SDL_GetGlobalMouseState(&p.x, &p.y) & SDL_BUTTON_LMASK) != 0;
  return p;
}

// The window manager's move-resize directions: top left, then clockwise.
int move_resize_direction(ui::ResizeDirection d) {
  using D = ui::ResizeDirection;
  switch (d) {
    case D::NorthWest: return 0;
    case D::North: return 1;
    case D::NorthEast: return 2;
    case D::East: return 3;
    case D::SouthEast: return 4;
    case D::South: return 5;
    case D::SouthWest: return 6;
    case D::West: return 7;
  }
  return 5;
}

}  // namespace

bool MainWindowShell::window_manager_maximizes() {
  if (!wm_maximizes_)
    wm_maximizes_ = ui::window_manager_supports(window_, "_NET_WM_STATE_MAXIMIZED_VERT") &&
                    ui::window_manager_supports(window_, "_NET_WM_STATE_MAXIMIZED_HORZ");
  return *wm_maximizes_;
}

bool MainWindowShell::window_manager_resizes() {
  if (!wm_resizes_) wm_resizes_ = ui::window_manager_supports(window_, "_NET_WM_MOVERESIZE");
  return *wm_resizes_;
}

void MainWindowShell::place(const ui::WindowRect& r) {
  SDL_SetWindowPosition(window_, r.x, r.y);
  SDL_SetWindowSize(window_, r.width, r.height);
}

bool MainWindowShell::maximized() const {
  return restore_rect_ || (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN)) != 0;
}

void MainWindowShell::send(const ui::WindowCommand& c) {
  using K = ui::WindowCommand::Kind;
  switch (c.kind) {
    case K::Decorations:
      SDL_SetWindowBordered(window_, c.on ? SDL_TRUE : SDL_FALSE);
      ui::set_window_decorated(window_, c.on);
      break;
    case K::Title:
      SDL_SetWindowTitle(window_, c.text.c_str());
      break;
    case K::Minimized:
      if (c.on) SDL_MinimizeWindow(window_);
      else SDL_RestoreWindow(window_);
      break;
    case K::Maximized:
      if (c.on) {
        if (maximized()) break;
        if (window_manager_maximizes()) {
          SDL_MaximizeWindow(window_);
        } else if (const std::optional<ui::WindowRect> area = work_area_ ? work_area_() : std::nullopt;
                   area && area->width > 0 && area->height > 0) {
          restore_rect_ = window_rect(window_);
          place(*area);
        }
      } else {
        if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) SDL_SetWindowFullscreen(window_, 0);
        if (restore_rect_) place(*std::exchange(restore_rect_, std::nullopt));
        else SDL_RestoreWindow(window_);
      }
      break;
    case K::BeginResize: {
      resize_.reset();
      if (window_manager_resizes() && ui::begin_window_manager_resize(window_, move_resize_direction(c.direction)))
        break;
      const ui::ScreenPointer p = screen_pointer(window_);
      Resize r;
      r.edges = ui::resize_edge_bits(c.direction);
      r.pointer_x = p.x, r.pointer_y = p.y;
      r.start = r.last = window_rect(window_);
      resize_ = r;
      break;
    }
    case K::Place:
      place(c.rect);
      break;
    case K::BeginMove: {
      if (!maximized()) break;
      // Out of the maximized state before the window moves, never a maximized window
      // somewhere else. Its normal size: the shell's own restore place, else the last
      // one seen before the system maximized it.
      const ui::WindowRect now = window_rect(window_);
      std::optional<ui::WindowRect> normal = std::exchange(restore_rect_, std::nullopt);
      if (!normal) normal = normal_rect_;
      if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) SDL_SetWindowFullscreen(window_, 0);
      if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) SDL_RestoreWindow(window_);
      if (normal && normal->width > 0 && normal->height > 0) {
        const ui::WindowRect r = ui::unmaximized_rect(now, *normal, c.rect.x, c.rect.y);
        // The size first: a window manager's own restore comes as a change of size,
        // which the window library waits for, so that the move after it lands as asked.
        SDL_SetWindowSize(window_, r.width, r.height);
        SDL_SetWindowPosition(window_, r.x, r.y);
      }
      break;
    }
  }
}

void MainWindowShell::each_frame() {
  if (!maximized() && !(SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)))
    normal_rect_ = window_rect(window_);
  if (!resize_) return;
  const ui::ScreenPointer p = screen_pointer(window_);
  if (!p.primary_down) {
    resize_.reset();
    return;
  }
  const ui::WindowRect r = ui::resized_rect(resize_->start, resize_->edges, float(p.x - resize_->pointer_x),
                                            float(p.y - resize_->pointer_y));
  if (r == resize_->last) return;
  resize_->last = r;
  place(r);
}

void MainWindowShell::open_maximized(const ui::WindowRect& restore, const ui::WindowRect& area) {
  if (window_manager_maximizes()) {
    // The window manager maximizes it as it first shows it.
    place(restore);
    normal_rect_ = restore;
    SDL_MaximizeWindow(window_);
    return;
  }
  restore_rect_ = restore;
  place(area);
}

}  // namespace quodra::app
