#include "ui/shell/frame_pacer.h"

#include <gtest/gtest.h>

namespace quodra::ui {
namespace {

using namespace std::chrono;
using Clock = steady_clock;

TEST(FramePacer, WaitsOutTheIntervalAndDoesNotMakeUpLateFrames) {
  const Clock::time_point t0 = Clock::time_point{} + hours(1);
  FramePacer pacer{std::nullopt, duration_cast<Clock::duration>(duration<double>(1.0 / 60))};
  EXPECT_EQ(next_frame_wait(pacer, t0), Clock::duration{});  // the first frame only sets the deadline
  ASSERT_TRUE(pacer.deadline);
  EXPECT_EQ(*pacer.deadline, t0 + pacer.interval);
  // A frame of 5 ms waits the rest of the interval, about 11.7 ms.
  const auto wait = next_frame_wait(pacer, t0 + milliseconds(5));
  const double waited_ms = duration<double, std::milli>(wait).count();
  EXPECT_NEAR(waited_ms, 1000.0 / 60 - 5, 0.01);
  // A frame longer than the interval: no wait, and the next deadline counts from now.
  const Clock::time_point late = *pacer.deadline + milliseconds(40);
  EXPECT_EQ(next_frame_wait(pacer, late), Clock::duration{});
  EXPECT_EQ(*pacer.deadline, late + pacer.interval);
  // A deadline past the clock's end is not kept.
  FramePacer huge{std::nullopt, Clock::duration::max()};
  EXPECT_EQ(next_frame_wait(huge, t0), Clock::duration{});
  EXPECT_FALSE(huge.deadline);
}

}  // namespace
}  // namespace quodra::ui
