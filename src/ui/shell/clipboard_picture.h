// A picture on the system clipboard, for the assistant's chat panel: read through a
// display connection of its own, so the window library's event loop is not disturbed.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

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

}  // namespace quodra::ui
