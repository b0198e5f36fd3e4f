#include "button_frames.h"

#include <gtest/gtest.h>

namespace quodra::app {
namespace {

ui::RawEvent press(int button, bool down) { return ui::PointerButtonEvent{0, 0, button, down, {}}; }

// What the toolkit sees of button 0 frame by frame while the events arrive in batches.
std::vector<bool> frames_shown(std::vector<std::vector<ui::RawEvent>> batches, int frames) {
  ButtonFrames b;
  std::vector<bool> out;
  for (int f = 0; f < frames; ++f) {
    (void)b.take(f < int(batches.size()) ? std::move(batches[std::size_t(f)]) : std::vector<ui::RawEvent>{});
    out.push_back(b.shown_down(0));
  }
  return out;
}

TEST(ButtonFrames, EveryClickOfAFastDoubleClickGetsAFrameDownAndAFrameUp) {
  using B = std::vector<ui::RawEvent>;
  using V = std::vector<bool>;
  // Both clicks within one frame.
  EXPECT_EQ(frames_shown({B{press(0, true), press(0, false), press(0, true), press(0, false)}}, 4),
            (V{true, false, true, false}));
  // The second click in the frame right after the first.
  EXPECT_EQ(frames_shown({B{press(0, true), press(0, false)}, B{press(0, true), press(0, false)}}, 4),
            (V{true, false, true, false}));
  // A press held over frames and its release are not delayed.
  EXPECT_EQ(frames_shown({B{press(0, true)}, B{}, B{press(0, false)}}, 4), (V{true, true, false, false}));
}

TEST(ButtonFrames, OnlyTheButtonsOwnEventsWait) {
  ButtonFrames b;
  const auto first = b.take({press(0, true), press(0, false), ui::PointerMoveEvent{5, 5}, press(0, true),
                             ui::TextEvent{U'a'}, press(1, true), press(0, false)});
  ASSERT_EQ(first.size(), 5u);  // the second click of button 0 waits; the rest goes on
  EXPECT_TRUE(std::holds_alternative<ui::TextEvent>(first[3]));
  EXPECT_EQ(std::get<ui::PointerButtonEvent>(first[4]).button, 1);
  EXPECT_TRUE(b.take({}).empty());  // a frame with button 0 up
  const auto third = b.take({ui::PointerMoveEvent{6, 6}});
  ASSERT_EQ(third.size(), 3u);
  EXPECT_TRUE(std::get<ui::PointerButtonEvent>(third[0]).pressed);
  EXPECT_FALSE(std::get<ui::PointerButtonEvent>(third[1]).pressed);
  EXPECT_TRUE(std::holds_alternative<ui::PointerMoveEvent>(third[2]));
}

}  // namespace
}  // namespace quodra::app
