/*
 * Turns the pacer's stored deadline into a wait, moves that deadline on, then sleeps for the wait.
 */
#include "ui/shell/frame_pacer.h"

#include <thread>

namespace quodra::ui {

std::chrono::steady_clock::duration next_frame_wait(FramePacer& pacer, std::chrono::steady_clock::time_point now) {
  using Clock = std::chrono::steady_clock;
  const Clock::duration wait = pacer.deadline && *pacer.deadline > now ? *pacer.deadline - now : Clock::duration{};
  // With deadline 16, interval 16 and now 5, the wait is 11 and the next deadline 32.
  const Clock::time_point start = now + wait;
  // Subtracting from the clock's maximum tests the fit without overflowing the sum; after a reset,
  // the next call waits zero.
  if (pacer.interval < Clock::duration{} || Clock::time_point::max() - start < pacer.interval)
    pacer.deadline.reset();
  else
    pacer.deadline = start + pacer.interval;
  return wait;
}

void pace_frame(FramePacer& pacer) {
  const auto wait = next_frame_wait(pacer, std::chrono::steady_clock::now());
  if (wait > std::chrono::steady_clock::duration{}) std::this_thread::sleep_for(wait);
}

}  // namespace quodra::ui
