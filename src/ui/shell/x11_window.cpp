#include "ui/shell/x11_window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>

#include <cmath>
#include <cstdlib>
#include <string_view>

namespace quodra::ui {

namespace {

Display* x11_display(SDL_Window* window, Window* xwindow) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  if (xwindow) *xwindow = info.info.x11.window;
  return info.info.x11.display;
}

}  // namespace

void set_window_class(SDL_Window* window, const char* instance, const char* class_name) {
  Window xwindow = 0;
  Display* display = x11_display(window, &xwindow);
  if (!display) return;
  XClassHint* hint = XAllocClassHint();
  if (!hint) return;
  hint->res_name = const_cast<char*>(instance);
  hint->res_class = const_cast<char*>(class_name);
  XSetClassHint(display, xwindow, hint);
  XFree(hint);
}

float desktop_content_scale(SDL_Window* window) {
  Display* display = x11_display(window, nullptr);
  if (!display) return 1;
  const char* resources = XResourceManagerString(display);
  if (!resources) return 1;
  XrmInitialize();
  XrmDatabase db = XrmGetStringDatabase(resources);
  if (!db) return 1;
  float scale = 1;
  char* type = nullptr;
  XrmValue value;
  if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && type && std::string_view(type) == "String" && value.addr) {
    const double dpi = std::strtod(value.addr, nullptr);
    if (std::isfinite(dpi) && dpi > 0) scale = float(dpi / 96.0);
  }
  XrmDestroyDatabase(db);
  return scale;
}

}  // namespace quodra::ui
