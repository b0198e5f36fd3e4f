// The clipboard picture and text read from a clipboard owner on a virtual display: handed
// over at once and in pieces, the wrong kind, and no owner.
#include "ui/shell/clipboard_picture.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "assistant/picture_codecs.h"

// Last: the X headers define macros (None, Bool, Status) that clash with the above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace quodra::ui {
namespace {

// Owns the clipboard on a connection of its own and answers TARGETS and its one kind,
// in pieces of `piece` bytes when the data is longer than that.
class Owner {
 public:
  // Every Xlib call here runs before the thread starts, and the destructor makes its own only
  // after the join, so the connection is used by one thread at a time.
  Owner(std::string kind, std::string data, std::size_t piece)
      : kind_(std::move(kind)), data_(std::move(data)), piece_(piece) {
    // The virtual display may still be starting when the first test runs.
    for (int i = 0; i < 100 && !dpy_; ++i) {
      dpy_ = XOpenDisplay(nullptr);
      // A hundred tries 20 ms apart give the server about two seconds to come up.
      if (!dpy_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!dpy_) std::abort();
    window_ = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(dpy_, XInternAtom(dpy_, "CLIPBOARD", False), window_, CurrentTime);
    // The server has handled the ownership request once this returns, so a reader on another
    // connection finds the owner straight away.
    XSync(dpy_, False);
    thread_ = std::thread([this] { serve(); });
  }
  // The thread must be joined before the window and connection go. Destroying the window also
  // gives up the selection, which leaves the clipboard without an owner for the checks that
  // follow.
  ~Owner() {
    stop_ = true;
    thread_.join();
    XDestroyWindow(dpy_, window_);
    XCloseDisplay(dpy_);
  }

 private:
  void serve() {
    const Atom targets = XInternAtom(dpy_, "TARGETS", False), kind = XInternAtom(dpy_, kind_.c_str(), False),
               incr = XInternAtom(dpy_, "INCR", False);
    // One transfer in pieces is tracked at a time; a new request for the data replaces it and
    // starts again from the first byte.
    Window requestor = None;
    Atom property = None;
    std::size_t sent = 0;
    bool in_pieces = false;
    while (!stop_) {
      // Events already read into Xlib's queue do not make the socket readable, so the queue is
      // emptied before each poll.
      while (XPending(dpy_) > 0) {
        XEvent e;
        XNextEvent(dpy_, &e);
        if (e.type == SelectionRequest) {
          const XSelectionRequestEvent& r = e.xselectionrequest;
          XSelectionEvent reply{SelectionNotify, 0, True, r.display, r.requestor, r.selection, r.target, r.property,
                                r.time};
          if (r.target == targets) {
            // Xlib takes 32-bit items as an array of long, whatever the size of long, and the
            // reader counts the atoms the same way.
            const long list[] = {static_cast<long>(targets), static_cast<long>(kind)};
            XChangeProperty(dpy_, r.requestor, r.property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(list), 2);
          } else if (r.target == kind && data_.size() > piece_) {
            const long size = static_cast<long>(data_.size());
            // Asked for before the INCR property is written, or the reader's delete, which calls
            // for the first piece, could be missed.
            XSelectInput(dpy_, r.requestor, PropertyChangeMask);
            XChangeProperty(dpy_, r.requestor, r.property, incr, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&size), 1);
            requestor = r.requestor, property = r.property, sent = 0, in_pieces = true;
          } else if (r.target == kind) {
            XChangeProperty(dpy_, r.requestor, r.property, kind, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(data_.data()), static_cast<int>(data_.size()));
          } else {
            // A refusal: the reader's convert gives none at once instead of waiting out its time,
            // and a text read goes on to STRING.
            reply.property = None;
          }
          XSendEvent(dpy_, r.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
          XFlush(dpy_);
        } else if (e.type == PropertyNotify && in_pieces && e.xproperty.window == requestor &&
                   e.xproperty.atom == property && e.xproperty.state == PropertyDelete) {
          // Each delete by the reader calls for the next piece: 2500 bytes with a piece of 1000 go
          // as 1000, 1000, 500 and then 0, the empty piece that marks the end.
          const std::size_t n = std::min(piece_, data_.size() - sent);
          XChangeProperty(dpy_, requestor, property, kind, 8, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(data_.data() + sent), static_cast<int>(n));
          sent += n;
          if (n == 0) in_pieces = false;
          XFlush(dpy_);
        }
      }
      pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
      // The timeout bounds how long a stop request goes unnoticed when no events come.
      poll(&p, 1, 20);
    }
  }

  std::string kind_, data_;
  std::size_t piece_;
  Display* dpy_ = nullptr;
  Window window_ = None;
  std::atomic<bool> stop_ = false;
  std::thread thread_;
};

// The same bytes on every run, and hard to compress, so that the 40 by 30 picture's PNG stays
// longer than the 1000-byte piece and really goes in pieces.
std::vector<std::uint8_t> noise(std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
  std::uint32_t x = 12345;
  for (auto& b : px) b = std::uint8_t((x = x * 1103515245u + 12345u) >> 24);
  return px;
}

TEST(ClipboardPicture, ReadFromTheOwnerAtOnceAndInPieces) {
  // Checked before an Owner is made, since that aborts the whole test program when no display
  // opens.
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
  const std::vector<std::uint8_t> px = noise(40, 30);
  const std::string png = *assistant::codecs::encode_png_rgba(px, 40, 30);
  for (std::size_t piece : {std::size_t(1) << 20, std::size_t(1000)}) {
    Owner owner("image/png", png, piece);
    std::optional<ClipboardPicture> got = read_clipboard_picture();
    ASSERT_TRUE(got) << piece;
    EXPECT_EQ(got->width, 40u);
    EXPECT_EQ(got->height, 30u);
    EXPECT_EQ(got->pixels, px) << piece;
  }
}

TEST(ClipboardPicture, NothingWithoutAPictureOrAnOwner) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
  {
    Owner text("UTF8_STRING", "just words", 1 << 20);
    EXPECT_FALSE(read_clipboard_picture());
  }
  {
    // The kind is listed and its bytes arrive, so here it is the decoding that fails.
    Owner broken("image/png", "\x89PNG\r\n\x1a\n but not a picture", 1 << 20);
    EXPECT_FALSE(read_clipboard_picture());
  }
  EXPECT_FALSE(read_clipboard_picture(std::chrono::milliseconds(200)));  // the owners are gone
}

TEST(ClipboardText, ReadAtOnceOrInPiecesAndLatinOneAsUtf8) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
  std::string large;
  // At least 20000 bytes, so a piece of 4000 takes five or more deletes before the empty one.
  for (int i = 0; large.size() < 20000; ++i) large += "0\nCIRCLE\n10\n" + std::to_string(i) + "\n";
  struct Case {
    const char* kind;
    std::string data;
    std::size_t piece;
    std::string want;
  };
  // In the last case the owner refuses UTF8_STRING, and the byte E9 read as STRING becomes C3 A9.
  const Case cases[] = {
      {"UTF8_STRING", "caf\xC3\xA9", 1 << 20, "caf\xC3\xA9"},
      {"UTF8_STRING", large, 4000, large},
      {"STRING", "caf\xE9", 1 << 20, "caf\xC3\xA9"},
  };
  for (const Case& c : cases) {
    Owner owner(c.kind, c.data, c.piece);
    EXPECT_EQ(read_clipboard_text(), c.want) << c.kind << " " << c.piece;
  }
  {
    const std::vector<std::uint8_t> px = noise(4, 4);
    Owner picture("image/png", *assistant::codecs::encode_png_rgba(px, 4, 4), 1 << 20);
    EXPECT_FALSE(read_clipboard_text());
  }
  EXPECT_FALSE(read_clipboard_text(std::chrono::milliseconds(200)));
}

}  // namespace
}  // namespace quodra::ui
