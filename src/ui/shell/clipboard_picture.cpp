// The clipboard picture and text read through the X selection protocol, large transfers
// (INCR) included.
#include "ui/shell/clipboard_picture.h"

#include <poll.h>

#include <memory>
#include <string>
#include <string_view>

#include <imgui.h>

#include "assistant/pictures.h"
#include "ui/shell/x11_window.h"

// Last: the X headers define macros (None, Bool, Status) that clash with other headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace quodra::ui {

namespace {

using Clock = std::chrono::steady_clock;

struct DisplayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};

struct Selection {
  Display* dpy;
  Window window;
  Atom property;
  Clock::time_point deadline;

  // The next event of the window of the given type, or none when the time is up.
  std::optional<XEvent> wait_for(int type) {
    for (;;) {
      while (XPending(dpy) > 0) {
        XEvent e;
        XNextEvent(dpy, &e);
        if (e.type == type && e.xany.window == window) return e;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return std::nullopt;
      pollfd p{ConnectionNumber(dpy), POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left)) < 0) return std::nullopt;
    }
  }

  // Reads and deletes the property: its type and bytes (8-bit data only, or the 32-bit
  // items of an atom list), none when it is missing or too large.
  std::optional<std::pair<Atom, std::string>> take_property(std::size_t limit) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, window, property, 0, static_cast<long>(limit / 4 + 1), True, AnyPropertyType, &type,
                           &format, &items, &after, &data) != Success)
      return std::nullopt;
    std::unique_ptr<unsigned char, int (*)(void*)> owned(data, XFree);
    if (type == None || after > 0) return std::nullopt;
    const std::size_t unit = format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
    if (items > limit / unit) return std::nullopt;
    return std::pair{type, std::string(reinterpret_cast<const char*>(data), items * unit)};
  }

  // The selection converted to `target`: its bytes, following a transfer in pieces.
  std::optional<std::string> convert(Atom clipboard, Atom target, std::size_t limit) {
    XConvertSelection(dpy, clipboard, target, property, window, CurrentTime);
    XFlush(dpy);
    const std::optional<XEvent> notify = wait_for(SelectionNotify);
    if (!notify || notify->xselection.property == None) return std::nullopt;
    const Atom incr = XInternAtom(dpy, "INCR", False);
    // Watch the property before deleting it: the owner's first piece follows the delete.
    XSelectInput(dpy, window, PropertyChangeMask);
    auto first = take_property(limit);
    if (!first) return std::nullopt;
    if (first->first != incr) return std::move(first->second);
    std::string all;
    for (;;) {
      const std::optional<XEvent> e = wait_for(PropertyNotify);
      if (!e) return std::nullopt;
      if (e->xproperty.atom != property || e->xproperty.state != PropertyNewValue) continue;
      auto piece = take_property(limit - all.size());
      if (!piece) return std::nullopt;
      if (piece->second.empty()) return all;
      all += piece->second;
    }
  }
};

std::optional<ClipboardPicture> decoded(std::string_view bytes) {
  std::expected<assistant::DecodedPicture, assistant::PictureError> d = assistant::decode_picture_rgba(bytes);
  if (!d || d->width == 0 || d->height == 0) return std::nullopt;
  return ClipboardPicture{d->width, d->height, std::move(d->pixels)};
}

// Latin-1 bytes as UTF-8.
std::string latin1_to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += ch;
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

struct TextReader {
  const char* (*previous_get)(void*) = nullptr;
  void (*previous_set)(void*, const char*) = nullptr;
  void* previous_data = nullptr;
  SDL_Window* window = nullptr;
  unsigned long own_owner = 0;  // the library's window that took the clipboard for our last copy
  std::string text;             // what the last fallback read, alive until the next one
};
TextReader& text_reader() {
  static TextReader reader;
  return reader;
}

void clipboard_text_set(void*, const char* text) {
  TextReader& r = text_reader();
  if (r.previous_set) r.previous_set(r.previous_data, text);
  r.own_owner = clipboard_owner(r.window);
}

const char* clipboard_text_read_whole(void*) {
  TextReader& r = text_reader();
  const char* text = r.previous_get ? r.previous_get(r.previous_data) : nullptr;
  if (text && *text) return text;
  // Our own copy the library reads itself, and asking its window here would wait for an
  // answer its event loop cannot give while this frame runs.
  const unsigned long owner = clipboard_owner(r.window);
  if (owner == 0 || owner == r.own_owner) return text;
  std::optional<std::string> read = read_clipboard_text();
  if (!read) return text;
  r.text = std::move(*read);
  return r.text.c_str();
}

}  // namespace

std::optional<std::string> read_clipboard_text(std::chrono::milliseconds wait) {
  std::unique_ptr<Display, DisplayCloser> dpy(XOpenDisplay(nullptr));
  if (!dpy) return std::nullopt;
  Display* d = dpy.get();
  const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
  if (XGetSelectionOwner(d, clipboard) == None) return std::nullopt;
  const Window window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  Selection s{d, window, XInternAtom(d, "QUODRA_CLIPBOARD_TEXT", False), Clock::now() + wait};
  std::optional<std::string> text = s.convert(clipboard, XInternAtom(d, "UTF8_STRING", False), kClipboardTextBytes);
  if (!text) {
    text = s.convert(clipboard, XA_STRING, kClipboardTextBytes);
    if (text) text = latin1_to_utf8(*text);
  }
  XDestroyWindow(d, window);
  return text;
}

void install_clipboard_text_reader(SDL_Window* window) {
  ImGuiIO& io = ImGui::GetIO();
  TextReader& r = text_reader();
  r.previous_get = io.GetClipboardTextFn;
  r.previous_set = io.SetClipboardTextFn;
  r.previous_data = io.ClipboardUserData;
  r.window = window;
  io.GetClipboardTextFn = clipboard_text_read_whole;
  io.SetClipboardTextFn = clipboard_text_set;
}

std::optional<ClipboardPicture> read_clipboard_picture(std::chrono::milliseconds wait) {
  std::unique_ptr<Display, DisplayCloser> dpy(XOpenDisplay(nullptr));
  if (!dpy) return std::nullopt;
  Display* d = dpy.get();
  const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
  if (XGetSelectionOwner(d, clipboard) == None) return std::nullopt;
  const Window window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  Selection s{d, window, XInternAtom(d, "QUODRA_CLIPBOARD_PICTURE", False), Clock::now() + wait};

  // The owner lists what it offers; the first picture kind in our order is taken.
  std::optional<std::string> offered = s.convert(clipboard, XInternAtom(d, "TARGETS", False), 1u << 16);
  std::optional<std::string> bytes;
  if (offered) {
    const auto* atoms = reinterpret_cast<const long*>(offered->data());
    const std::size_t count = offered->size() / sizeof(long);
    for (const char* kind : {"image/png", "image/jpeg", "image/gif", "image/webp", "image/bmp"}) {
      const Atom want = XInternAtom(d, kind, False);
      bool listed = false;
      for (std::size_t i = 0; i < count && !listed; ++i) listed = static_cast<Atom>(atoms[i]) == want;
      if (listed) {
        bytes = s.convert(clipboard, want, kClipboardPictureBytes);
        break;
      }
    }
  }
  XDestroyWindow(d, window);
  if (!bytes) return std::nullopt;
  return decoded(*bytes);
}

}  // namespace quodra::ui
