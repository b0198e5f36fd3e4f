/*
 * Owns an SDL window that is not shown and its GL context. If the context can't be made, ok() is
 * false but window_ stays set, so the destructor still frees the window. It releases in reverse
 * order: context, window, then video.
 */
#include "ui/shell/hidden_gl_window.h"

#include <SDL.h>

namespace quodra::ui {

HiddenGlWindow::HiddenGlWindow(int width, int height, const char* title) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
  // SDL reads these attributes when it creates the window and context, so they must be set before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_Window* w = SDL_CreateWindow(title, 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!w) {
    // window_ is still null here, so the destructor would not give back the video subsystem.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return;
  }
  window_ = w;
  context_ = SDL_GL_CreateContext(w);  // and current
}

HiddenGlWindow::~HiddenGlWindow() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) {
    SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

void HiddenGlWindow::make_current() {
  if (context_) SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), context_);
}

HiddenGlWindow::Current::Current() : window_(SDL_GL_GetCurrentWindow()), context_(SDL_GL_GetCurrentContext()) {}

HiddenGlWindow::Current::~Current() { SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), context_); }

}  // namespace quodra::ui
