// Pictures attached to an instruction for the assistant: read with size limits, decoded
// (PNG, JPEG, GIF, WebP, BMP), turned upright, scaled down to a bounded size, encoded as
// PNG or JPEG within a byte budget, and given a small preview for the chat panel. Every
// bound is checked before memory is taken for it; nothing here logs or throws.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assistant/conversation.h"

namespace quodra::assistant {

/// One picture ready to join a message.
struct AssistantPicture {
  std::string media_type;                    // "image/png" or "image/jpeg"
  std::shared_ptr<const std::string> data;   // the encoded file
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::shared_ptr<const std::vector<std::uint8_t>> preview;  // 8-bit RGBA, rows from the top
  std::uint32_t preview_width = 0;
  std::uint32_t preview_height = 0;
  /// Tells this picture apart from every other one made in this run; copies share it.
  std::uint64_t key = 0;

  /// The form a message sends (media type and the shared bytes).
  Picture message_picture() const { return Picture{media_type, data}; }
};

/// Why a picture was refused; the chat panel words its own notices.
enum class PictureError : std::uint8_t {
  NotAPicture = 0,  // not an accepted format, empty or inconsistent, or the codec failed
  TooBig = 1,       // a file above 20 MiB, or the encoding stayed above the budget
  TooLarge = 2,     // a side above 16384 pixels or more than 256 MiB decoded
  Unreadable = 3,   // the file cannot be opened or read, or an assistant turn runs here
};

inline constexpr std::uint64_t kPictureFileLimit = 20971520;
inline constexpr std::uint32_t kPictureSideLimit = 16384;
inline constexpr std::uint64_t kPictureMemoryLimit = 268435456;
inline constexpr std::uint32_t kPictureLongestSide = 1568;
inline constexpr std::uint64_t kPictureAreaLimit = 1150000;
inline constexpr std::uint64_t kPictureByteBudget = 589824;
inline constexpr int kPictureAttempts = 8;
inline constexpr std::uint32_t kPreviewSide = 128;

/// How a decoded picture's pixels are laid out: channels (grey, grey + alpha, RGB, RGBA)
/// and the channel type; 16-bit channels in the machine's byte order.
enum class PixelLayout : std::uint8_t {
  Grey8, GreyAlpha8, Rgb8, Rgba8,
  Grey16, GreyAlpha16, Rgb16, Rgba16,
  RgbF32, RgbaF32,
};

struct DecodedPicture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  PixelLayout layout = PixelLayout::Rgba8;
  std::vector<std::uint8_t> pixels;  // rows from the top, no padding
};

/// The stored orientation of a picture: 0 none; 1, 2, 3 a quarter, half and three
/// quarters turn clockwise; 4 flip horizontally; 5 flip vertically; 6 a quarter turn
/// then a horizontal flip; 7 three quarters turn then a horizontal flip.
using PictureOrientation = std::uint8_t;

/// The size a picture is scaled to before it is sent.
std::pair<std::uint32_t, std::uint32_t> fit_picture_size(std::uint32_t width, std::uint32_t height);

/// Scales, turns, encodes within the budget and previews a decoded picture.
std::expected<AssistantPicture, PictureError> encode_assistant_picture(DecodedPicture picture,
                                                                       PictureOrientation orientation);
/// A picture file's content, recognised by its signature (never by a name). A picture
/// longer than `long_side_limit` pixels is refused as TooLarge before it is scaled.
std::expected<AssistantPicture, PictureError> picture_from_file_bytes(std::string_view bytes,
                                                                      std::uint32_t long_side_limit = kPictureSideLimit);
/// A picture file's content decoded and turned upright, as 8-bit RGBA (a picture the
/// clipboard offers), under the same limits.
std::expected<DecodedPicture, PictureError> decode_picture_rgba(std::string_view bytes);
/// A screen capture: 8-bit RGBA, rows from the top; the buffer is taken over. Refused as
/// TooLarge, before any work, when longer than `long_side_limit` pixels.
std::expected<AssistantPicture, PictureError> picture_from_rgba(std::uint32_t width, std::uint32_t height,
                                                                std::vector<std::uint8_t> pixels,
                                                                std::uint32_t long_side_limit = kPictureSideLimit);
/// The bytes of a picture file (regular files only, at most 20 MiB); refused while an
/// assistant turn runs on this thread.
std::expected<std::string, PictureError> read_picture_file(const std::string& path);

/// The sentence a refusal is reported with where no panel words its own.
std::string_view picture_error_text(PictureError error);
/// A picture file read, decoded and normalised (read_picture_file, then
/// picture_from_file_bytes), or the sentence saying why it cannot be sent.
std::expected<AssistantPicture, std::string> read_assistant_picture(const std::string& path);

}  // namespace quodra::assistant
