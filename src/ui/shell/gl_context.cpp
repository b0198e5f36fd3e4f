/*
 * Asks SDL about the calling thread's GL context, checking first that video is up, and tells
 * software renderers by how the text starts.
 */
#include "ui/shell/gl_context.h"

#include <SDL.h>

namespace quodra::ui {

bool gl_context_current() { return SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GL_GetCurrentContext() != nullptr; }

void* gl_proc_address(const char* name) { return gl_context_current() ? SDL_GL_GetProcAddress(name) : nullptr; }

bool software_gl_renderer(std::string_view renderer) {
  return renderer.starts_with("llvmpipe") || renderer.starts_with("softpipe");
}

}  // namespace quodra::ui
