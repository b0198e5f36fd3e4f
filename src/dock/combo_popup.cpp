/*
 * Decides where a combo popup opens and how tall it may be, from what was measured in the previous
 * frame. The caller carries the state: it passes the stored side in and keeps or forgets the
 * returned one according to `decided`, and the height limit depends on that same choice.
 */
#include "dock/combo_popup.h"

#include <algorithm>

namespace quodra::dock {

namespace {

// Swaps Start (0) and End (2); Centre (1) maps to itself.
Anchor flip(Anchor a) { return static_cast<Anchor>(2 - static_cast<int>(a)); }

// The toolkit's own choice: below when the popup fits there, else the alternative above
// when it fits, else below.
PopupSide best_placement(const PopupFrame& f) {
  const PopupSide above = f.mirrored ? kAboveEnd : kAboveStart;
  if (!f.last_size || !f.button) return kBelowStart;
  for (PopupSide side : {kBelowStart, above})
    if (f.last_size->y <= free_height(side, *f.button, f.screen)) return side;
  return kBelowStart;
}

}  // namespace

PopupSide flipped_vertically(PopupSide s) { return {s.button_x, flip(s.button_y), s.popup_x, flip(s.popup_y)}; }

void set_ui_tag(std::vector<std::string>& tags, std::string_view tag, bool on) {
  std::erase(tags, tag);
  if (on) tags.emplace_back(tag);
}

float free_height(PopupSide side, const ScreenRect& button, const ScreenRect& screen) {
  if (side.button_y == Anchor::Start && side.popup_y == Anchor::End) return button.min_y - screen.min_y;
  if (side.button_y == Anchor::End && side.popup_y == Anchor::Start) return screen.max_y - button.max_y;
  return screen.max_y - screen.min_y;
}

SideChoice choose_popup_side(const PopupFrame& f) {
  // Tested before `stored`, so a side left over from an earlier opening is not reused.
  if (!f.open || !f.shown_last_frame) return {best_placement(f), false};
  if (f.stored) return {*f.stored, true};
  PopupSide side = best_placement(f);
  if (f.last_size && f.button) {
    const float here = free_height(side, *f.button, f.screen);
    // True only when the popup fits on neither side. The other side must have strictly more room,
    // so a tie stays below.
    if (f.last_size->y > here) {
      const PopupSide other = flipped_vertically(side);
      if (free_height(other, *f.button, f.screen) > here) side = other;
    }
  }
  return {side, true};
}

float popup_height_limit(float popup_height, const SideChoice& side, const PopupFrame& f, float overhead) {
  const float space = side.decided && f.button ? free_height(side.side, *f.button, f.screen) : f.screen.height();
  // The outer max matters when `overhead` is larger than the space.
  return std::max(0.0f, std::min(popup_height, space - overhead));
}

}  // namespace quodra::dock
