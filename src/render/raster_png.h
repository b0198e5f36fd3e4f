// PNG encoding of rendered images: rows filtered and compressed in parallel pieces
// that join into one stream, at a fast compression level.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace quodra::base {
class ByteSink;
}

namespace quodra::render {

/// PNG bytes (8-bit RGB, not interlaced) of opaque pixels held as cairo holds them,
/// one 32-bit 0xAARRGGBB word a pixel (alpha ignored), `width` pixels a row, rows one
/// after the other. None for an empty image or when compression fails.
std::optional<std::vector<std::uint8_t>> encode_png_xrgb(const std::uint32_t* pixels, std::uint32_t width,
                                                         std::uint32_t height);
/// The same bytes handed to the sink in pieces as they are made; false for an empty
/// image, a failed compression or a sink that refused a piece.
bool encode_png_xrgb_to(base::ByteSink& sink, const std::uint32_t* pixels, std::uint32_t width, std::uint32_t height);

}  // namespace quodra::render
