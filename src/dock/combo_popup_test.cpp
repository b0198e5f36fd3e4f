#include "dock/combo_popup.h"

#include <gtest/gtest.h>

namespace quodra::dock {
namespace {

TEST(ComboPopup, TallListsOpenAboveFromTheSecondFrameAndStayThere) {
  PopupFrame f;
  f.screen = {0, 0, 1000, 800};
  f.button = ScreenRect{100, 600, 300, 624};  // 176 free below, 600 above
  f.open = true;
  // First frame shown: nothing measured yet, the toolkit's choice, not decided.
  SideChoice first = choose_popup_side(f);
  EXPECT_EQ(first.side, kBelowStart);
  EXPECT_FALSE(first.decided);
  EXPECT_EQ(popup_height_limit(1000, first, f, 10), 790.0f);

  f.shown_last_frame = true;
  f.last_size = ScreenPoint{200, 400};
  SideChoice second = choose_popup_side(f);
  EXPECT_EQ(second.side, kAboveStart);
  EXPECT_TRUE(second.decided);
  EXPECT_EQ(popup_height_limit(1000, second, f, 10), 590.0f);
  EXPECT_EQ(popup_height_limit(80, second, f, 10), 80.0f);

  // Kept while open, whatever its size does.
  f.stored = second.side;
  f.last_size = ScreenPoint{200, 20};
  EXPECT_EQ(choose_popup_side(f).side, kAboveStart);

  // Fits neither side: stays below when below has at least as much room.
  PopupFrame g = f;
  g.stored.reset();
  g.button = ScreenRect{100, 390, 300, 410};  // 390 free on both sides
  g.last_size = ScreenPoint{200, 700};
  EXPECT_EQ(choose_popup_side(g).side, kBelowStart);

  f.mirrored = true;
  f.stored.reset();
  f.last_size = ScreenPoint{200, 400};
  EXPECT_EQ(choose_popup_side(f).side, kAboveEnd);
}

TEST(ComboPopup, TagsAreKeptOnce) {
  std::vector<std::string> tags = {"combo", "x", "combo"};
  set_ui_tag(tags, "combo", false);
  EXPECT_EQ(tags, (std::vector<std::string>{"x"}));
  set_ui_tag(tags, "open", true);
  set_ui_tag(tags, "open", true);
  EXPECT_EQ(tags, (std::vector<std::string>{"x", "open"}));
}

}  // namespace
}  // namespace quodra::dock
