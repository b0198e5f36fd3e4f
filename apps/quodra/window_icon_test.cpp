#include "window_icon.h"

#include <zlib.h>

#include <gtest/gtest.h>

namespace quodra::app {
namespace {

TEST(WindowIcon, TheBuiltInIconDecodesToAnOpaqueCentreAndClearCorners) {
  auto icon = decode_png_rgba(app_icon_png());
  ASSERT_TRUE(icon.has_value()) << icon.error();
  ASSERT_EQ(icon->width, 256);
  ASSERT_EQ(icon->height, 256);
  ASSERT_EQ(icon->pixels.size(), 256u * 256u * 4u);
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
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(px(*icon, 20, 20, c), px(*big, 41, 41, c), 4) << c;  // the tile
  EXPECT_EQ(update_icon_png().data(), update_icon_png().data());  // made once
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
  for (int i = 0; i < 4; ++i) huge[16 + std::size_t(i)] = std::uint8_t(width >> (24 - 8 * i));
  const uLong crc = crc32(0, huge.data() + 12, 17);  // the chunk's type and data
  for (int i = 0; i < 4; ++i) huge[29 + std::size_t(i)] = std::uint8_t(crc >> (24 - 8 * i));
  auto r = decode_png_rgba(huge);
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().find("at most 1024"), std::string::npos) << r.error();
}

}  // namespace
}  // namespace quodra::app
