// A drag source for the desktop tests: drops files onto a window at a point, as a file
// manager does, through the X drag-and-drop protocol (the tests' input tool moves and
// clicks but cannot drag files). It offers the files as a "text/uri-list", answers the
// target's request for them and waits for the target to say it has finished.
//
//   xdnd_drop WINDOW X Y FILE...   (X, Y in the window's own pixels)
//
// Exits 0 once the target finished and took the drop, 1 when it refused or did not
// answer in time, 2 for bad arguments.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr long kVersion = 5;
constexpr auto kTimeOut = std::chrono::seconds(10);

struct Atoms {
  Atom aware, enter, position, status, drop, finished, leave, selection, action_copy, uri_list, targets;
  explicit Atoms(Display* d)
      : aware(XInternAtom(d, "XdndAware", False)),
        enter(XInternAtom(d, "XdndEnter", False)),
        position(XInternAtom(d, "XdndPosition", False)),
        status(XInternAtom(d, "XdndStatus", False)),
        drop(XInternAtom(d, "XdndDrop", False)),
        finished(XInternAtom(d, "XdndFinished", False)),
        leave(XInternAtom(d, "XdndLeave", False)),
        selection(XInternAtom(d, "XdndSelection", False)),
        action_copy(XInternAtom(d, "XdndActionCopy", False)),
        uri_list(XInternAtom(d, "text/uri-list", False)),
        targets(XInternAtom(d, "TARGETS", False)) {}
};

// A file's URI: its absolute path with every byte outside the unreserved set escaped.
std::string file_uri(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string uri = "file://";
  for (unsigned char c : path) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  return uri;
}

// The protocol version the window takes drops with; 0 when it takes none.
long aware_version(Display* d, Window w, const Atoms& a) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  long version = 0;
  if (XGetWindowProperty(d, w, a.aware, 0, 1, False, XA_ATOM, &type, &format, &count, &after, &data) == Success &&
      type == XA_ATOM && format == 32 && count == 1)
    version = static_cast<long>(*reinterpret_cast<Atom*>(data));
  if (data) XFree(data);
  return version;
}

void send_message(Display* d, Window target, Atom type, long l0, long l1, long l2, long l3, long l4) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.display = d;
  e.xclient.window = target;
  e.xclient.message_type = type;
  e.xclient.format = 32;
  e.xclient.data.l[0] = l0;
  e.xclient.data.l[1] = l1;
  e.xclient.data.l[2] = l2;
  e.xclient.data.l[3] = l3;
  e.xclient.data.l[4] = l4;
  XSendEvent(d, target, False, NoEventMask, &e);
  XFlush(d);
}

// Hands the files to a target that asks for them; other requests are refused.
void answer_request(Display* d, const XSelectionRequestEvent& r, const Atoms& a, const std::string& uris) {
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = d;
  reply.xselection.requestor = r.requestor;
  reply.xselection.selection = r.selection;
  reply.xselection.target = r.target;
  reply.xselection.time = r.time;
  reply.xselection.property = r.property == None ? r.target : r.property;
  if (r.target == a.uri_list) {
    XChangeProperty(d, r.requestor, reply.xselection.property, a.uri_list, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(uris.data()), static_cast<int>(uris.size()));
  } else if (r.target == a.targets) {
    const Atom offered[] = {a.targets, a.uri_list};
    XChangeProperty(d, r.requestor, reply.xselection.property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(offered), 2);
  } else {
    reply.xselection.property = None;
  }
  XSendEvent(d, r.requestor, False, NoEventMask, &reply);
  XFlush(d);
}

// The next event, or none once the deadline has passed.
bool next_event(Display* d, XEvent& e, std::chrono::steady_clock::time_point deadline) {
  while (!XPending(d)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, static_cast<int>(left.count()));
  }
  XNextEvent(d, &e);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: xdnd_drop WINDOW X Y FILE...\n");
    return 2;
  }
  char* end = nullptr;
  const Window target = std::strtoul(argv[1], &end, 0);
  if (!end || *end || target == 0) {
    std::fprintf(stderr, "xdnd_drop: bad window %s\n", argv[1]);
    return 2;
  }
  const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
  std::string uris;
  for (int i = 4; i < argc; ++i) {
    std::string path = argv[i];
    if (path.empty() || path[0] != '/') {
      std::fprintf(stderr, "xdnd_drop: %s is not an absolute path\n", argv[i]);
      return 2;
    }
    uris += file_uri(path) + "\r\n";
  }

  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "xdnd_drop: no display\n");
    return 1;
  }
  const Atoms a(d);
  const long version = std::min(aware_version(d, target, a), kVersion);
  if (version < 2) {
    std::fprintf(stderr, "xdnd_drop: window 0x%lx takes no drops\n", target);
    return 1;
  }
  const Window root = DefaultRootWindow(d);
  int rx = 0, ry = 0;
  Window child = None;
  XTranslateCoordinates(d, target, root, x, y, &rx, &ry, &child);
  const Window source = XCreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(d, a.selection, source, CurrentTime);

  send_message(d, target, a.enter, static_cast<long>(source), version << 24, static_cast<long>(a.uri_list), None,
               None);
  send_message(d, target, a.position, static_cast<long>(source), 0, (static_cast<long>(rx) << 16) | (ry & 0xffff),
               CurrentTime, static_cast<long>(a.action_copy));

  const auto deadline = std::chrono::steady_clock::now() + kTimeOut;
  bool dropped = false;
  const char* failure = nullptr;
  XEvent e;
  for (;;) {
    if (!next_event(d, e, deadline)) {
      failure = dropped ? "the drop did not finish in time" : "no answer to the offer";
      break;
    }
    if (e.type == SelectionRequest) {
      answer_request(d, e.xselectionrequest, a, uris);
    } else if (e.type == ClientMessage && e.xclient.message_type == a.status && !dropped) {
      if (!(e.xclient.data.l[1] & 1)) {
        send_message(d, target, a.leave, static_cast<long>(source), 0, 0, 0, 0);
        failure = "the window refused the files";
        break;
      }
      dropped = true;
      send_message(d, target, a.drop, static_cast<long>(source), 0, CurrentTime, 0, 0);
    } else if (e.type == ClientMessage && e.xclient.message_type == a.finished) {
      // From version 5 on the target says whether it took the drop.
      if (version >= 5 && !(e.xclient.data.l[1] & 1)) failure = "the window did not take the drop";
      break;
    }
  }
  if (failure) std::fprintf(stderr, "xdnd_drop: %s\n", failure);
  XDestroyWindow(d, source);
  XCloseDisplay(d);
  return failure ? 1 : 0;
}
