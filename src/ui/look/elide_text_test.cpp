#include "ui/look/elide_text.h"

#include <imgui.h>

#include <gtest/gtest.h>

#include "ui/shell/headless_frame_for_tests.h"

namespace quodra::ui {
namespace {

TEST(ElideText, CutsWholeCharactersToTheRoom) {
  testing::HeadlessFrame frame;
  const ElidedText shortname = elide_single_line("Layout1", 12.5f, 150);
  EXPECT_FALSE(shortname.cut);
  EXPECT_EQ(shortname.text, "Layout1");
  const std::string long_name(80, 'W');
  const ElidedText cut = elide_single_line(long_name, 12.5f, 150);
  EXPECT_TRUE(cut.cut);
  EXPECT_TRUE(cut.text.ends_with("\u2026"));
  EXPECT_LE(cut.width, 150);
  EXPECT_GT(cut.text.size(), 4u);
  EXPECT_TRUE(long_name.starts_with(cut.text.substr(0, cut.text.size() - 3)));
  // No room at all, or less than none, leaves the mark alone; a cut never splits a
  // character.
  EXPECT_EQ(elide_single_line(long_name, 12.5f, 0).text, "\u2026");
  EXPECT_EQ(elide_single_line(long_name, 12.5f, -5).text, "\u2026");
  const ElidedText accented = elide_single_line("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 12.5f, 30);
  EXPECT_TRUE(accented.cut);
  EXPECT_EQ((accented.text.size() - 3) % 2, 0u);
}

}  // namespace
}  // namespace quodra::ui
