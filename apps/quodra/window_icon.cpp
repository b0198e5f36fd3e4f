#include "window_icon.h"

#include <png.h>

#include <fmt/format.h>

extern const std::uint8_t quodra_app_icon_png[];
extern const std::size_t quodra_app_icon_png_size;

namespace quodra::app {

namespace {
constexpr png_uint_32 kMaxSide = 1024;
constexpr int kUpdateIconSide = 128;
}

std::span<const std::uint8_t> app_icon_png() { return {quodra_app_icon_png, quodra_app_icon_png_size}; }

std::span<const std::uint8_t> update_icon_png() {
  static const std::vector<std::uint8_t> bytes = [] {
    std::vector<std::uint8_t> out;
    auto big = decode_png_rgba(app_icon_png());
    if (!big || big->width != 2 * kUpdateIconSide || big->height != 2 * kUpdateIconSide) return out;
    std::vector<std::uint8_t> small(std::size_t(kUpdateIconSide) * kUpdateIconSide * 4);
    auto at = [&](int x, int y, int c) { return unsigned(big->pixels[(std::size_t(y) * big->width + x) * 4 + c]); };
    for (int y = 0; y < kUpdateIconSide; ++y)
      for (int x = 0; x < kUpdateIconSide; ++x) {
        // Colours weighted by their alpha, so that clear pixels do not darken the edge.
        unsigned alpha = 0, colour[3] = {0, 0, 0};
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx) {
            const unsigned a = at(2 * x + dx, 2 * y + dy, 3);
            alpha += a;
            for (int c = 0; c < 3; ++c) colour[c] += at(2 * x + dx, 2 * y + dy, c) * a;
          }
        std::uint8_t* p = &small[(std::size_t(y) * kUpdateIconSide + x) * 4];
        for (int c = 0; c < 3; ++c) p[c] = std::uint8_t(alpha ? (colour[c] + alpha / 2) / alpha : 0);
        p[3] = std::uint8_t((alpha + 2) / 4);
      }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kUpdateIconSide;
    image.height = kUpdateIconSide;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, small.data(), 0, nullptr)) return out;
    out.resize(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, small.data(), 0, nullptr)) out.clear();
    out.resize(size);
    return out;
  }();
  return bytes;
}

std::expected<RgbaImage, std::string> decode_png_rgba(std::span<const std::uint8_t> png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
    return std::unexpected(std::string(image.message[0] ? image.message : "not a PNG image"));
  if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
    png_image_free(&image);
    return std::unexpected(fmt::format("the image is {} × {} pixels; at most {} a side", image.width, image.height,
                                       kMaxSide));
  }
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
