// The cap on the frame rate when the program paces its frames itself (without the
// display's vertical sync): each frame may begin one interval after the previous one
// could end, and a late frame starts the next one at once without making up for it.
#pragma once

#include <chrono>
#include <optional>

namespace quodra::ui {

struct FramePacer {
  std::optional<std::chrono::steady_clock::time_point> deadline;  ///< when the next frame may begin
  std::chrono::steady_clock::duration interval{};
};

/// The wait at `now` before the next frame may begin; the deadline moves to one interval
/// after that (none when it does not fit the clock).
std::chrono::steady_clock::duration next_frame_wait(FramePacer& pacer, std::chrono::steady_clock::time_point now);

/// At the end of a frame: waits as `next_frame_wait` says.
void pace_frame(FramePacer& pacer);

}  // namespace quodra::ui
