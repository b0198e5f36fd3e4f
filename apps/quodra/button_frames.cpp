#include "button_frames.h"

#include <iterator>

namespace quodra::app {

std::vector<ui::RawEvent> ButtonFrames::take(std::vector<ui::RawEvent> arrived) {
  std::vector<ui::RawEvent> all = std::move(waiting);
  waiting.clear();
  all.insert(all.end(), std::make_move_iterator(arrived.begin()), std::make_move_iterator(arrived.end()));
  pressed_now_.fill(false);
  std::array<bool, kButtonCount> held{};
  std::vector<ui::RawEvent> now;
  now.reserve(all.size());
  for (ui::RawEvent& e : all) {
    const auto* b = std::get_if<ui::PointerButtonEvent>(&e);
    if (!b || b->button < 0 || b->button >= kButtonCount) {
      now.push_back(std::move(e));
      continue;
    }
    const auto i = std::size_t(b->button);
    // A second press in this frame, or a press while the last frame still showed the
    // button down after it was let go: the toolkit needs a frame with it up first.
    if (b->pressed && (pressed_now_[i] || (down_in_frame[i] && !down[i]))) held[i] = true;
    if (held[i]) {
      waiting.push_back(std::move(e));
      continue;
    }
    if (b->pressed) pressed_now_[i] = true;
    down[i] = b->pressed;
    now.push_back(std::move(e));
  }
  for (std::size_t i = 0; i < kButtonCount; ++i) down_in_frame[i] = pressed_now_[i] || down[i];
  return now;
}

bool ButtonFrames::shown_down(int button) const {
  return button >= 0 && button < kButtonCount && down_in_frame[std::size_t(button)];
}

}  // namespace quodra::app
