// Text drawn at a size of its own in points, whatever size the font was loaded at, and
// emphasised text.
#pragma once

#include <string_view>

namespace quodra::ui {

/// Emphasised text in the palette's text colour, wrapped at the window's edge: the
/// interface's faces have no bold cut, so it is drawn a second time one point to its
/// right, which thickens every stroke.
void strong_text(std::string_view text);

/// While it lives, the current window's text is `size` points high; the window's own
/// scale comes back after.
class TextSizeScope {
 public:
  explicit TextSizeScope(float size);
  ~TextSizeScope();
  TextSizeScope(const TextSizeScope&) = delete;
  TextSizeScope& operator=(const TextSizeScope&) = delete;

 private:
  float kept_;
};

}  // namespace quodra::ui
