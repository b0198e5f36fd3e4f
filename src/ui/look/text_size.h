// Text drawn at a size of its own in points, whatever size the font was loaded at, and
// emphasised text.
#pragma once

#include <optional>
#include <string_view>

#include "ui/icons/colours.h"

struct ImDrawList;
struct ImVec2;

namespace quodra::ui {

/// Whether emphasised text wraps at the window's edge or stays on one line (a grid cell
/// that fits its contents: wrapped at the cell's edge it could never grow).
enum class StrongWrap : bool { AtWindowEdge, None };

/// Emphasised text in `colour` (the palette's text colour when none), wrapped at the
/// window's edge unless asked otherwise: the interface's faces have no bold cut, so it is
/// drawn a second time one point to its right, which thickens every stroke.
void strong_text(std::string_view text, std::optional<Rgba> colour = std::nullopt,
                 StrongWrap wrap = StrongWrap::AtWindowEdge);

/// The second copy that emphasises `text`, drawn in the current font where it was drawn
/// at `first` (packed `colour`, wrapped at `wrap` pixels unless 0): one point to its right.
void thicken_text(ImDrawList& dl, const ImVec2& first, unsigned colour, std::string_view text, float wrap = 0);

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
