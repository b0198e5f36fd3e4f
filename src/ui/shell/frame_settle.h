// Whether the interface needs another frame although no input came and nothing asked
// for one. The toolkit shows a window it has just made only in the frame after it
// measured it, lays out tab bars and hovering from the frame before, and a menu closed
// while it was being drawn is still in that frame's picture: so a frame that changed
// something is followed by more until the picture stays the same.
#pragma once

#include <cstdint>

struct ImDrawData;

namespace quodra::ui {

class FrameSettle {
 public:
  /// At most this many frames in a row are drawn only to settle, so that a picture that
  /// changes every frame does not keep the loop awake.
  static constexpr int kMaxSettleFrames = 6;

  /// Called once a frame, after its draw data was made (the toolkit's context is still
  /// current): true when another frame should follow. `asked` is false for a frame that
  /// was drawn only because the frame before it had not settled.
  bool another_frame(const ImDrawData& frame, bool asked);

 private:
  std::uint64_t last_picture_ = 0;
  int settling_ = 0;  ///< frames in a row drawn only to settle
};

}  // namespace quodra::ui
