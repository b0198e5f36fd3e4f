// A drop-down button's popup that stays open until the user is done with it: a click on
// the button opens it, a second click closes it, and Escape, the content's own close, or
// a press outside both (unless on a floating window) closes it too. Opening one closes
// every other popup.
#pragma once

#include <functional>
#include <optional>

#include "dock/screen_rect.h"

namespace quodra::ui {

/// What the frame saw of one open popup after its content ran.
struct TogglePopupFrame {
  bool shown = false;          ///< the toolkit showed the popup
  bool close_requested = false;  ///< the content asked to close it
  bool escape = false;         ///< Escape was pressed this frame
  std::optional<dock::ScreenPoint> press;  ///< where a pointer button went down this frame
  dock::ScreenRect popup{};
  dock::ScreenRect button{};
  bool press_on_floating_window = false;  ///< the press landed on a window-level layer
};

/// Whether the popup stays open after this frame (edges of the rectangles count as inside).
bool toggle_popup_stays_open(const TogglePopupFrame& frame);

/// Shows the popup of the button drawn last (the toolkit's last item) for this frame and
/// keeps its open state under the button's id; `content` builds the popup's interior and
/// may close it with the toolkit's close of the current popup.
void show_toggle_popup(bool clicked, const std::function<void()>& content);

}  // namespace quodra::ui
