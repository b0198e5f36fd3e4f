#include "window_icon.h"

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

TEST(WindowIcon, BadBytesAreRefusedWithAReason) {
  const std::span<const std::uint8_t> good = app_icon_png();
  std::vector<std::uint8_t> truncated(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2));
  std::vector<std::uint8_t> garbage = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
  // The width field of the header says 4096: the decoder must not allocate for it.
  std::vector<std::uint8_t> huge(good.begin(), good.end());
  huge[16] = 0, huge[17] = 0, huge[18] = 0x10, huge[19] = 0;
  for (const auto* bytes : {&truncated, &garbage, &huge}) {
    auto r = decode_png_rgba(*bytes);
    ASSERT_FALSE(r.has_value());
    EXPECT_FALSE(r.error().empty());
  }
  EXPECT_FALSE(decode_png_rgba({}).has_value());
}

}  // namespace
}  // namespace quodra::app
