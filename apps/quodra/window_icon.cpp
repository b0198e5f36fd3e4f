/*
 * Gives access to the two PNG pictures linked into the program and decodes PNG bytes with libpng's
 * simplified interface. Decoding reads the header first, checks the size, and only then allocates
 * and fills the pixels. The spans refer to static data and stay valid for the whole run.
 */
#include "window_icon.h"

#include <png.h>

#include <fmt/format.h>

extern const std::uint8_t quodra_app_icon_png[];
extern const std::size_t quodra_app_icon_png_size;
extern const std::uint8_t quodra_update_icon_png[];
extern const std::size_t quodra_update_icon_png_size;

namespace quodra::app {

namespace {
constexpr png_uint_32 kMaxSide = 1024;
}

std::span<const std::uint8_t> app_icon_png() { return {quodra_app_icon_png, quodra_app_icon_png_size}; }

std::span<const std::uint8_t> update_icon_png() {
  return {quodra_update_icon_png, quodra_update_icon_png_size};
}

std::expected<RgbaImage, std::string> decode_png_rgba(std::span<const std::uint8_t> png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
    return std::unexpected(std::string(image.message[0] ? image.message : "not a PNG image"));
  // The check precedes the allocation below, which therefore stays at or under 1024 × 1024 × 4
  // bytes, or 4 MiB.
  if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
    png_image_free(&image);
    return std::unexpected(fmt::format("the image is {} × {} pixels; at most {} a side", image.width, image.height,
                                       kMaxSide));
  }
  // Must be set before PNG_IMAGE_SIZE, which derives the bytes per pixel from it.
  image.format = PNG_FORMAT_RGBA;
  RgbaImage out{int(image.width), int(image.height), std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
    std::string why = image.message[0] ? image.message : "the image data is damaged";
    png_image_free(&image);
    return std::unexpected(std::move(why));
  }
  return out;
}

}  // namespace quodra::app
