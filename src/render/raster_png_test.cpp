// PNG encoding: what libpng decodes is exactly what was encoded, for images of one
// piece and of many, whichever row filter the content calls for.
#include <gtest/gtest.h>
#include <png.h>

#include <random>

#include "render/raster_png.h"

namespace quodra::render {
namespace {

// A failed decode returns an empty vector and leaves w and h as they were, so the caller's zeros
// fail its size checks. Asking for PNG_FORMAT_RGB gives three tightly packed bytes a pixel,
// whatever the file holds.
std::vector<std::uint8_t> decode_rgb(const std::vector<std::uint8_t>& bytes, std::uint32_t& w, std::uint32_t& h) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) return {};
  img.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> out(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, out.data(), 0, nullptr)) return {};
  w = img.width;
  h = img.height;
  return out;
}

TEST(RasterPng, DecodesToTheEncodedPixels) {
  struct Case {
    const char* name;
    std::uint32_t w, h;
    std::uint32_t (*pixel)(std::uint32_t x, std::uint32_t y, std::mt19937& rng);
  };
  // The sizes decide the number of pieces. A row of 700 pixels takes 700 * 3 + 1 = 2101 filtered
  // bytes, so a 256 KiB piece holds 124 rows and 900 rows make 8 pieces. The noise picture makes
  // 2, the others one.
  const Case cases[] = {
      {"one pixel", 1, 1, [](std::uint32_t, std::uint32_t, std::mt19937&) { return 0xFF123456u; }},
      {"flat background, many pieces", 700, 900,
       [](std::uint32_t x, std::uint32_t y, std::mt19937&) { return x == y ? 0xFFFFFFFFu : 0xFF212830u; }},
      {"horizontal ramp", 300, 40,
       [](std::uint32_t x, std::uint32_t, std::mt19937&) { return 0xFF000000u | (x * 0x010203u & 0xFFFFFFu); }},
      {"vertical stripes", 257, 300,
       [](std::uint32_t x, std::uint32_t, std::mt19937&) { return x % 3 ? 0xFF102030u : 0xFFF0E0D0u; }},
      {"noise, alpha ignored", 123, 777, [](std::uint32_t, std::uint32_t, std::mt19937& rng) {
         // The random word fills the top byte too, which must not show in the decoded colours.
         return static_cast<std::uint32_t>(rng());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Seeding anew for each case keeps its pixels independent of the cases before it.
    std::mt19937 rng(3);
    std::vector<std::uint32_t> px(std::size_t{c.w} * c.h);
    for (std::uint32_t y = 0; y < c.h; ++y)
      for (std::uint32_t x = 0; x < c.w; ++x) px[std::size_t{y} * c.w + x] = c.pixel(x, y, rng);
    auto png = encode_png_xrgb(px.data(), c.w, c.h);
    ASSERT_TRUE(png.has_value());
    std::uint32_t w = 0, h = 0;
    auto rgb = decode_rgb(*png, w, h);
    ASSERT_EQ(w, c.w);
    ASSERT_EQ(h, c.h);
    // Must hold before the loop below, which indexes rgb by pixel.
    ASSERT_EQ(rgb.size(), px.size() * 3);
    for (std::size_t i = 0; i < px.size(); ++i) {
      const std::uint8_t want[3] = {std::uint8_t(px[i] >> 16), std::uint8_t(px[i] >> 8), std::uint8_t(px[i])};
      ASSERT_TRUE(rgb[3 * i] == want[0] && rgb[3 * i + 1] == want[1] && rgb[3 * i + 2] == want[2])
          << "pixel " << i % c.w << ", " << i / c.w;
    }
  }
  // A valid pointer, so that the refusal comes from the zero width or height and not from a null
  // pointer.
  const std::uint32_t one = 0;
  EXPECT_FALSE(encode_png_xrgb(&one, 0, 1).has_value());
  EXPECT_FALSE(encode_png_xrgb(&one, 1, 0).has_value());
}

}  // namespace
}  // namespace quodra::render
