/*
 * Talks to the X server directly for windows that SDL created. Each entry point first gets SDL's
 * own display connection from x11_display and, off X11, settles for a neutral result: nothing
 * done, zero, false, none or a scale of 1; only showing a window still happens there. Frame,
 * stacking and resize changes are properties or messages for a window manager, so a finished call
 * means the request was sent, not that it was obeyed. Xlib buffers its requests, hence the flush
 * after those that wait for no reply.
 */
#include "ui/shell/x11_window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cmath>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace quodra::ui {

namespace {

// Gives the display and, if the caller wants it, the window's X number; null when there is no
// window or SDL runs on another system.
Display* x11_display(SDL_Window* window, Window* xwindow) {
  SDL_SysWMinfo info;
  // SDL reads the version from the structure and refuses the query if it is not filled in.
  SDL_VERSION(&info.version);
  // The subsystem is checked before the x11 member is read, because that member shares a union
  // with those of other systems.
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  if (xwindow) *xwindow = info.info.x11.window;
  return info.info.x11.display;
}

// The pointer as the display has it now: on the screen, in the window, and the buttons held.
struct PointerQuery {
  Window root = 0;
  int root_x = 0, root_y = 0, x = 0, y = 0;
  unsigned mask = 0;
};
std::optional<PointerQuery> query_pointer(Display* display, Window xwindow) {
  PointerQuery q;
  Window child = 0;
  // The query fails when the pointer is on another screen than the window, where a position within
  // the window would mean nothing. The child is asked for only because the call demands a place to
  // put it.
  if (!XQueryPointer(display, xwindow, &q.root, &child, &q.root_x, &q.root_y, &q.x, &q.y, &q.mask)) return std::nullopt;
  return q;
}

}  // namespace

void set_window_class(SDL_Window* window, const char* instance, const char* class_name) {
  Window xwindow = 0;
  Display* display = x11_display(window, &xwindow);
  if (!display) return;
  XClassHint* hint = XAllocClassHint();
  if (!hint) return;
  // The structure has no const members, but setting the hint only reads the strings. XFree later
  // releases the structure alone, so they remain the caller's.
  hint->res_name = const_cast<char*>(instance);
  hint->res_class = const_cast<char*>(class_name);
  XSetClassHint(display, xwindow, hint);
  XFree(hint);
}

void set_window_decorated(SDL_Window* window, bool decorated) {
  Window xwindow = 0;
  Display* display = x11_display(window, &xwindow);
  if (!display) return;
  // flags (decorations given), functions, decorations, input mode, status
  const long hints[5] = {1L << 1, 0, decorated ? 1 : 0, 0, 0};
  const Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  // Xlib takes data of format 32 as an array of long, even where long has 64 bits, and counts
  // elements: 5, not the size in bytes.
  XChangeProperty(display, xwindow, motif, motif, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(hints), 5);
  XFlush(display);
}

void show_window_keeping_focus(SDL_Window* window) {
  Window xwindow = 0;
  Display* display = x11_display(window, &xwindow);
  Window before = None;
  int revert = RevertToNone;
  // Has to be read before the window is shown, as showing it may already move the focus.
  if (display) XGetInputFocus(display, &before, &revert);
  SDL_ShowWindow(window);
  // Without X11 the window has been shown and that is all; a window that already had the focus has
  // nothing to give back.
  if (!display || before == xwindow) return;
  Window after = None;
  int after_revert = RevertToNone;
  XGetInputFocus(display, &after, &after_revert);
  // Only a focus the show itself moved here is given back; a window manager's own choice,
  // made later, stays.
  if (after != xwindow) return;
  // The window that had the focus may have gone in the meantime; the display's refusal
  // then is no error of the program's (the default handler would end it).
  XSync(display, False);
  // The handler is shared by the whole process. The sync before this line lets errors of earlier
  // requests reach the usual handler, so only the focus request is covered.
  XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  XSetInputFocus(display, before, revert, CurrentTime);
  // Errors arrive later than the request that caused them; without this wait one could come in
  // after the old handler is back.
  XSync(display, False);
  XSetErrorHandler(previous);
}

void set_window_below(SDL_Window* window, bool below) {
  Window xwindow = 0;
  Display* display = x11_display(window, &xwindow);
  if (!display) return;
  const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
  const Atom below_atom = XInternAtom(display, "_NET_WM_STATE_BELOW", False);
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, xwindow, &attributes) && attributes.map_state != IsUnmapped) {
    // A shown window's state belongs to the window manager: it is asked.
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = xwindow;
    e.xclient.message_type = state;
    e.xclient.format = 32;
    e.xclient.data.l[0] = below ? 1 : 0;  // add, remove
    e.xclient.data.l[1] = static_cast<long>(below_atom);
    e.xclient.data.l[3] = 1;  // from an application
    // Sent to the root window with these two masks, because that is where a window manager listens
    // for such messages.
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  } else {
    // A hidden one names its state itself, for the window manager to read when it shows.
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    std::vector<Atom> atoms;
    // The property is replaced as a whole further down, so the states it already holds are
    // collected first. Holding ABOVE and BELOW, it becomes ABOVE alone when below is false, and
    // keeps a single BELOW when it is true.
    if (XGetWindowProperty(display, xwindow, state, 0, 64, False, XA_ATOM, &type, &format, &count, &left, &data) ==
            Success &&
        data && format == 32) {
      const auto* held = reinterpret_cast<const Atom*>(data);
      for (unsigned long i = 0; i < count; ++i)
        if (held[i] != below_atom) atoms.push_back(held[i]);
    }
    // Xlib allocates the data, so it is released whether or not its format was the expected one.
    if (data) XFree(data);
    if (below) atoms.push_back(below_atom);
    // With no state left this writes a list of no elements, which clears the earlier one.
    XChangeProperty(display, xwindow, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
  }
  XFlush(display);
}

void raise_window_keeping_focus(SDL_Window* window) {
  Window xwindow = 0;
  Display* display = x11_display(window, &xwindow);
  if (!display) return;
  XRaiseWindow(display, xwindow);
  XFlush(display);
}

unsigned long clipboard_owner(SDL_Window* window) {
  Display* display = x11_display(window, nullptr);
  if (!display) return 0;
  // The call waits for the server's answer, and None, which is 0, stands for a clipboard without
  // an owner.
  return XGetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False));
}

bool window_manager_supports(SDL_Window* window, const char* hint) {
  Display* display = x11_display(window, nullptr);
  if (!display) return false;
  // The atom is created if the display does not know it yet, so an unknown hint is simply one that
  // matches nothing in the list.
  const Atom wanted = XInternAtom(display, hint, False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  bool found = false;
  // A root window without this property still gives Success, but with no data and format 0, so the
  // result stays false.
  if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_SUPPORTED", False), 0, 4096,
                         False, XA_ATOM, &type, &format, &count, &left, &data) == Success &&
      data && format == 32) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == wanted;
  }
  if (data) XFree(data);
  return found;
}

std::optional<ScreenPointer> pointer_on_screen(SDL_Window* window) {
  Window xwindow = 0;
  Display* display = x11_display(window, &xwindow);
  if (!display) return std::nullopt;
  const std::optional<PointerQuery> q = query_pointer(display, xwindow);
  if (!q) return std::nullopt;
  return ScreenPointer{q->root_x, q->root_y, (q->mask & Button1Mask) != 0};
}

bool begin_window_manager_resize(SDL_Window* window, int direction) {
  Window xwindow = 0;
  Display* display = x11_display(window, &xwindow);
  if (!display) return false;
  const std::optional<PointerQuery> q = query_pointer(display, xwindow);
  // Leaving here, before the grab is released, keeps the drag with the program when the pointer
  // cannot be found.
  if (!q) return false;
  // The press's implicit grab is the program's; the window manager needs the pointer.
  XUngrabPointer(display, CurrentTime);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = xwindow;
  e.xclient.message_type = XInternAtom(display, "_NET_WM_MOVERESIZE", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = q->root_x;
  e.xclient.data.l[1] = q->root_y;
  e.xclient.data.l[2] = direction;
  e.xclient.data.l[3] = Button1;
  e.xclient.data.l[4] = 1;  // from an application
  // Has to follow the release of the grab above: the window manager cannot take the pointer while
  // the program holds it.
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  // The release now goes to the window manager: the window is told of it here, or it
  // would count the button as held and take the next press for none.
  XEvent release{};
  release.xbutton.type = ButtonRelease;
  release.xbutton.display = display;
  release.xbutton.window = xwindow;
  release.xbutton.root = q->root;
  release.xbutton.time = CurrentTime;
  release.xbutton.x = q->x, release.xbutton.y = q->y;
  release.xbutton.x_root = q->root_x, release.xbutton.y_root = q->root_y;
  // In a release event the state describes the buttons just before it, so the first button still
  // counts as held here.
  release.xbutton.state = q->mask;
  release.xbutton.button = Button1;
  release.xbutton.same_screen = True;
  XSendEvent(display, xwindow, False, ButtonReleaseMask, &release);
  XFlush(display);
  // True says that both events were sent; whether the window manager knows the request is what
  // window_manager_supports tells.
  return true;
}

std::optional<std::pair<int, int>> pointer_in_window(SDL_Window* window) {
  Window xwindow = 0;
  Display* display = x11_display(window, &xwindow);
  if (!display) return std::nullopt;
  const std::optional<PointerQuery> q = query_pointer(display, xwindow);
  if (!q) return std::nullopt;
  // Not limited to the window: with its content at 100,100 and the pointer at 90,120 on the screen
  // this gives -10,20.
  return std::pair<int, int>{q->x, q->y};
}

float desktop_content_scale(SDL_Window* window) {
  Display* display = x11_display(window, nullptr);
  if (!display) return 1;
  // The string belongs to Xlib and is not freed here. It was read when the connection was opened,
  // so a later change of the desktop's setting does not show in it.
  const char* resources = XResourceManagerString(display);
  if (!resources) return 1;
  XrmInitialize();
  XrmDatabase db = XrmGetStringDatabase(resources);
  if (!db) return 1;
  float scale = 1;
  char* type = nullptr;
  XrmValue value;
  // The value points into the database, so it has to be parsed before the database is destroyed.
  if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && type && std::string_view(type) == "String" && value.addr) {
    const double dpi = std::strtod(value.addr, nullptr);
    // A setting of 144 gives 1.5. Text that is no number parses as 0 and, like a negative or
    // infinite value, leaves the scale at 1.
    if (std::isfinite(dpi) && dpi > 0) scale = float(dpi / 96.0);
  }
  XrmDestroyDatabase(db);
  return scale;
}

}  // namespace quodra::ui
