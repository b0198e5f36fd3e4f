// One frame sees at most one change of each pointer button. The toolkit reads a button
// once a frame (down when it was pressed in the frame or is held), so a release and a
// new press of the same button in one frame, or a press in the frame right after a short
// click, would not be seen as a new click: a fast double click on a slow frame was lost.
// Such a press waits for the next frame, and the button's later events with it; every
// other event goes on at once.
#pragma once

#include <array>
#include <vector>

#include "ui/shell/raw_input.h"

namespace quodra::app {

inline constexpr int kButtonCount = 8;

struct ButtonFrames {
  std::array<bool, kButtonCount> down{};          ///< as the events delivered so far leave it
  std::array<bool, kButtonCount> down_in_frame{};  ///< what the last frame showed
  std::vector<ui::RawEvent> waiting;              ///< button events held for the next frame

  /// The events of this frame, from those held back and the new ones (in that order);
  /// what must wait stays in `waiting`.
  std::vector<ui::RawEvent> take(std::vector<ui::RawEvent> arrived);
  /// Whether the button shows as down in the frame whose events `take` just gave.
  bool shown_down(int button) const;

 private:
  std::array<bool, kButtonCount> pressed_now_{};
};

}  // namespace quodra::app
