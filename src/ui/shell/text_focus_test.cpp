#include "ui/shell/text_focus.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace quodra::ui {
namespace {

TEST(TextFocus, AMarkerCountsInItsFrameAndTheNextWhileTheWindowHadTheFocus) {
  struct Case {
    TextFocusMarker marker;
    std::uint64_t frame;
    bool recent;
  };
  const Case cases[] = {
      {{10, true}, 10, true},
      {{10, true}, 11, true},
      {{10, true}, 12, false},
      {{10, false}, 10, false},  // the program's window was in the background
      {{}, 0, false},            // never recorded
      {{UINT64_MAX, true}, UINT64_MAX, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(text_focus_recent(c.marker, c.frame), c.recent) << c.marker.frame << " at " << c.frame;
}

TEST(TextFocus, AMenuClosedInThePreviousFrameStillHoldsTheKeys) {
  MenuOpenMark mark;
  EXPECT_FALSE(menu_open_recent(mark, 0));
  mark.frame = 7;
  EXPECT_TRUE(menu_open_recent(mark, 7));
  EXPECT_TRUE(menu_open_recent(mark, 8));
  EXPECT_FALSE(menu_open_recent(mark, 9));
}

}  // namespace
}  // namespace quodra::ui
