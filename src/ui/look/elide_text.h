// One row of text cut to a width: the status bar's layout tabs, the document tabs and
// the readout show names that may not fit their room.
#pragma once

#include <string>
#include <string_view>

namespace quodra::ui {

/// A text laid out on one row at `font_size` in the current font, cut with "…" to fit
/// `max_width` (negative counts as 0); the text shown, whether it was cut, and its width.
struct ElidedText {
  std::string text;
  bool cut = false;
  float width = 0;
};
ElidedText elide_single_line(std::string_view text, float font_size, float max_width);

}  // namespace quodra::ui
