/*
 * Measures text with ImGui's current font and, when it is too wide, swaps its tail for an
 * ellipsis. A font must be in force when it is called.
 */
#include "ui/look/elide_text.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>

#include "base/utf8.h"

namespace quodra::ui {

namespace {

constexpr std::string_view kElideEllipsis = "\u2026";

float elided_text_width(std::string_view text, float size) {
  return ImGui::GetFont()->CalcTextSizeA(size, FLT_MAX, 0, text.data(), text.data() + text.size()).x;
}

}  // namespace

ElidedText elide_single_line(std::string_view text, float font_size, float max_width) {
  const float room = std::max(max_width, 0.0f);
  const float whole = elided_text_width(text, font_size);
  if (whole <= room) return {std::string(text), false, whole};
  // The longest start of whole characters that leaves room for the ellipsis.
  const float ellipsis = elided_text_width(kElideEllipsis, font_size);
  std::size_t keep = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t next = at;
    base::next_code_point(text, next);
    // Each start is measured whole, from the first character. If not even one character fits
    // beside the ellipsis, keep stays 0 and the ellipsis is shown alone, even where it is wider
    // than the room.
    if (elided_text_width(text.substr(0, next), font_size) + ellipsis > room) break;
    keep = at = next;
  }
  std::string shown(text.substr(0, keep));
  shown += kElideEllipsis;
  return {shown, true, elided_text_width(shown, font_size)};
}

}  // namespace quodra::ui
