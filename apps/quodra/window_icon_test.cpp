/*
 * Decodes the two built-in icons and compares them pixel by pixel, then feeds the decoder broken
 * input. The icon tests guard the embedded data as much as the code: they fix the sizes, the
 * transparency and the match between the two pictures. The last test builds its bad inputs from
 * the good icon, so each differs from a valid file in a known way.
 */
#include "window_icon.h"

#include <zlib.h>

#include <cstdlib>

#include <gtest/gtest.h>

namespace quodra::app {
namespace {

TEST(WindowIcon, TheBuiltInIconDecodesToAnOpaqueCentreAndClearCorners) {
  auto icon = decode_png_rgba(app_icon_png());
  ASSERT_TRUE(icon.has_value()) << icon.error();
  ASSERT_EQ(icon->width, 256);
  ASSERT_EQ(icon->height, 256);
  ASSERT_EQ(icon->pixels.size(), 256u * 256u * 4u);
  // Four bytes a pixel with alpha last: (128, 128) is at (128 × 256 + 128) × 4 + 3 = 131587.
  auto alpha = [&](int x, int y) { return icon->pixels[(std::size_t(y) * 256 + std::size_t(x)) * 4 + 3]; };
  EXPECT_EQ(alpha(0, 0), 0);  // the tile's rounded corner
  EXPECT_EQ(alpha(128, 128), 255);
}

TEST(WindowIcon, TheUpdaterIconIsTheSamePictureAt128) {
  auto icon = decode_png_rgba(update_icon_png());
  ASSERT_TRUE(icon.has_value()) << icon.error();
  ASSERT_EQ(icon->width, 128);
  ASSERT_EQ(icon->height, 128);
  auto big = decode_png_rgba(app_icon_png());
  ASSERT_TRUE(big.has_value());
  auto px = [](const RgbaImage& im, int x, int y, int c) {
    return int(im.pixels[(std::size_t(y) * std::size_t(im.width) + std::size_t(x)) * 4 + std::size_t(c)]);
  };
  EXPECT_EQ(px(*icon, 0, 0, 3), 0);
  EXPECT_EQ(px(*icon, 64, 64, 3), 255);
  // Every pixel is its 2 × 2 block of the window's picture, so a picture drawn anew without
  // its smaller copy shows here.
  int off = 0;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      int alpha = 0;
      // d runs through the block as (0,0), (1,0), (0,1), (1,1), from d % 2 across and d / 2 down.
      for (int d = 0; d < 4; ++d) alpha += px(*big, 2 * x + d % 2, 2 * y + d / 2, 3);
      // One step of difference is allowed, since the division here truncates and the icon's own
      // averaging may have rounded.
      if (std::abs(px(*icon, x, y, 3) - alpha / 4) > 1) ++off;
      if (alpha < 4 * 255) continue;  // colours are compared where the block is opaque
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int d = 0; d < 4; ++d) sum += px(*big, 2 * x + d % 2, 2 * y + d / 2, c);
        if (std::abs(px(*icon, x, y, c) - sum / 4) > 1) ++off;
      }
    }
  EXPECT_EQ(off, 0);
}

TEST(WindowIcon, BadBytesAreRefusedWithAReason) {
  const std::span<const std::uint8_t> good = app_icon_png();
  std::vector<std::uint8_t> truncated(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2));
  std::vector<std::uint8_t> garbage = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
  for (const auto* bytes : {&truncated, &garbage}) {
    auto r = decode_png_rgba(*bytes);
    ASSERT_FALSE(r.has_value());
    EXPECT_FALSE(r.error().empty());
  }
  EXPECT_FALSE(decode_png_rgba({}).has_value());
  // A sound header that says 100000 pixels wide: refused before anything is allocated.
  std::vector<std::uint8_t> huge(good.begin(), good.end());
  const std::uint32_t width = 100000;
  // The width sits big-endian at byte 16, after the 8-byte signature and the chunk's length and
  // type; 100000 becomes 00 01 86 A0.
  for (int i = 0; i < 4; ++i) huge[16 + std::size_t(i)] = std::uint8_t(width >> (24 - 8 * i));
  // The checksum must match the altered header, or the image would be refused for that and never
  // reach the size limit. It covers bytes 12 to 28 and is stored at 29.
  const uLong crc = crc32(0, huge.data() + 12, 17);  // the chunk's type and data
  for (int i = 0; i < 4; ++i) huge[29 + std::size_t(i)] = std::uint8_t(crc >> (24 - 8 * i));
  auto r = decode_png_rgba(huge);
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().find("at most 1024"), std::string::npos) << r.error();
}

}  // namespace
}  // namespace quodra::app
