// A picture on the system clipboard, for the assistant's chat panel, and a text that
// another program hands over in pieces: read through a display connection of its own,
// so the window library's event loop is not disturbed.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct SDL_Window;

namespace quodra::ui {

struct ClipboardPicture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // 8-bit RGBA, rows from the top
};

/// The most bytes of one picture file taken from the clipboard.
inline constexpr std::size_t kClipboardPictureBytes = 20u << 20;  // as for a picture file

/// The picture the clipboard offers as PNG, JPEG, GIF, WebP or BMP, decoded; none when
/// there is no display, no picture, the owner does not answer within `wait`, the data is
/// larger than kClipboardPictureBytes, or it does not decode.
std::optional<ClipboardPicture> read_clipboard_picture(
    std::chrono::milliseconds wait = std::chrono::milliseconds(2000));

/// The most bytes of a clipboard text read here.
inline constexpr std::size_t kClipboardTextBytes = 256u << 20;

/// The clipboard's text (UTF8_STRING, else STRING read as Latin-1), small or handed over
/// in pieces; none when there is no display, no owner, no text, the owner does not answer
/// within `wait`, or the text is larger than kClipboardTextBytes.
std::optional<std::string> read_clipboard_text(std::chrono::milliseconds wait = std::chrono::milliseconds(2000));

/// Makes the interface toolkit's clipboard text (every paste: fields, the command line,
/// the drawing) fall back on read_clipboard_text when the window library gives none while
/// another program owns the clipboard: the library does not follow a text handed over in
/// pieces, as programs do for large texts. Call once the toolkit's backend is set up.
void install_clipboard_text_reader(SDL_Window* window);

}  // namespace quodra::ui
