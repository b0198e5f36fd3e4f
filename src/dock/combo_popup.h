// The decisions of a combo box's popup apart from the toolkit that draws it: the style
// tags of its button, which side of the button the popup opens on (settled in the second
// frame after it opens, once its size is known, and kept while it stays open), and how
// high its scroll area may grow.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dock/screen_rect.h"

namespace quodra::dock {

enum class Anchor : std::uint8_t { Start, Centre, End };

/// The button's anchor point (horizontal, vertical) put on the popup's anchor point.
struct PopupSide {
  Anchor button_x = Anchor::Start, button_y = Anchor::End;
  Anchor popup_x = Anchor::Start, popup_y = Anchor::Start;
  friend bool operator==(const PopupSide&, const PopupSide&) = default;
};

inline constexpr PopupSide kBelowStart{Anchor::Start, Anchor::End, Anchor::Start, Anchor::Start};
inline constexpr PopupSide kAboveStart{Anchor::Start, Anchor::Start, Anchor::Start, Anchor::End};
inline constexpr PopupSide kAboveEnd{Anchor::End, Anchor::Start, Anchor::End, Anchor::End};

PopupSide flipped_vertically(PopupSide s);

/// Removes every copy of `tag` and, when `on`, appends one at the end.
void set_ui_tag(std::vector<std::string>& tags, std::string_view tag, bool on);

/// The free height of the screen on a side of the button: above, below, or the whole
/// screen for any other placement.
float free_height(PopupSide side, const ScreenRect& button, const ScreenRect& screen);

/// What the popup knew in the previous frame.
struct PopupFrame {
  bool open = false;
  bool shown_last_frame = false;
  std::optional<PopupSide> stored;           ///< the side kept while open
  std::optional<ScreenPoint> last_size;      ///< the popup's size in the previous frame
  std::optional<ScreenRect> button;
  ScreenRect screen;
  bool mirrored = false;                     ///< the alternative above aligns at the right
};

struct SideChoice {
  PopupSide side;
  bool decided = false;  ///< store `side` when decided, forget the stored one otherwise
};

SideChoice choose_popup_side(const PopupFrame& f);

/// The scroll area's largest height: the popup height within the free height of the
/// chosen side (the whole screen until it is decided) less the frame's margins and
/// strokes, never below 0.
float popup_height_limit(float popup_height, const SideChoice& side, const PopupFrame& f, float overhead);

}  // namespace quodra::dock
