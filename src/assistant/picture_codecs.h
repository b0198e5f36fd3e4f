// The codecs behind the assistant's pictures: one bounded decoder a format; and the
// encoders of every format, which the control screenshots use too. Each checks a picture's declared size before it takes memory for it.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assistant/pictures.h"

namespace quodra::assistant::codecs {

enum class Format : std::uint8_t { Png, Jpeg, Gif, WebP, Bmp };

/// The format named by the content's leading bytes; none for anything else.
std::optional<Format> sniff_format(std::string_view bytes);

struct Decoded {
  DecodedPicture picture;
  PictureOrientation orientation = 0;
};

/// Refusals by size: a side of 0 is not a picture; a side above 16384 pixels or more
/// than `bytes` of pixels is too large.
std::optional<PictureError> check_declared_size(std::uint64_t width, std::uint64_t height, std::uint64_t bytes);

std::expected<Decoded, PictureError> decode_png(std::string_view bytes);
std::expected<Decoded, PictureError> decode_jpeg(std::string_view bytes);
std::expected<Decoded, PictureError> decode_gif(std::string_view bytes);
std::expected<Decoded, PictureError> decode_webp(std::string_view bytes);
std::expected<Decoded, PictureError> decode_bmp(std::string_view bytes);

/// The orientation an Exif block (starting at its TIFF header) stores; 0 when none.
PictureOrientation exif_orientation(std::string_view tiff);

/// 8-bit RGBA pixels as a PNG file; none when the encoder fails.
std::optional<std::string> encode_png_rgba(const std::vector<std::uint8_t>& rgba, std::uint32_t width,
                                           std::uint32_t height);
/// 8-bit RGB pixels as a JPEG file at the quality given; none when the encoder fails.
std::optional<std::string> encode_jpeg_rgb(const std::vector<std::uint8_t>& rgb, std::uint32_t width,
                                           std::uint32_t height, int quality);
/// 8-bit RGBA pixels as a 24-bit BMP, a lossless WebP or a GIF of at most 256 colours;
/// none when the encoder fails or the picture is too large for the format.
std::optional<std::string> encode_bmp_rgba(const std::vector<std::uint8_t>& rgba, std::uint32_t width,
                                           std::uint32_t height);
std::optional<std::string> encode_webp_rgba(const std::vector<std::uint8_t>& rgba, std::uint32_t width,
                                            std::uint32_t height);
std::optional<std::string> encode_gif_rgba(const std::vector<std::uint8_t>& rgba, std::uint32_t width,
                                           std::uint32_t height);

}  // namespace quodra::assistant::codecs
