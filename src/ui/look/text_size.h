// Text drawn at a size of its own in points, whatever size the font was loaded at.
#pragma once

namespace quodra::ui {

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
