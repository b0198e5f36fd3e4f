// The square command-icon buttons and the tabs that toolbars, tab strips, palettes and
// dialogs share: each shows its keyboard focus with a frame of its own, carries its
// translated hover text and is listed, with its label, role and selected state, among the
// interface controls the control channel reports.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "dock/screen_rect.h"
#include "ui/look/theme.h"

namespace quodra::ui {

struct ObservedControls;

/// One state of an icon button. An outline that is not finite, not above 0 or fully
/// transparent is not drawn; nor is a fully transparent fill. Colours are premultiplied,
/// as the palette's.
struct IconButtonLook {
  float outline_width = 0;
  Rgba outline{0, 0, 0, 0};
  Rgba fill{0, 0, 0, 0};
  /// Meant for the content; the icon painter takes the theme's colours itself.
  Rgba content{0, 0, 0, 0};
};

struct IconButtonStyle {
  bool pressed_enabled = false;  ///< `pressed` is read only while set
  IconButtonLook pressed;
  IconButtonLook normal;
  IconButtonLook hovered;
  IconButtonLook selected;
  float corner_radius = 3;
  float focus_width = 1;
  Rgba focus{0, 0, 0, 0};
};

/// The tool buttons' style in a palette: a transparent normal look, the hover fill of
/// entry 13 at 60 %, the selected fill of entry 11, content and focus in entries 23 and
/// 26.
IconButtonStyle tool_button_style(const Palette& palette);

/// The largest side of an icon button, in points.
inline constexpr float kMaxIconButtonSide = 4096;

/// Whether a button of this size is drawn: both sides finite, above 0 and at most 4096.
bool icon_button_size_valid(float width, float height);

/// The look of a button: selected before pressed (while the style has a pressed look and
/// the pointer is held down on it), pressed before hovered, else the normal look.
const IconButtonLook& icon_button_look(const IconButtonStyle& style, bool selected, bool held, bool hovered);

/// Where a focused control's frame goes: 2 points inside its rectangle; none for a
/// control not wider and taller than 4 points.
std::optional<dock::ScreenRect> focus_frame_rect(float min_x, float min_y, float max_x, float max_y);

/// What an icon button is asked to show.
struct IconButton {
  std::string_view id_text;  ///< its toolkit id within the current id scope
  float width = 0;
  float height = 0;
  bool selected = false;
  float icon_size = 0;  ///< the icon is inset by 8 % of it on every side
  std::uint16_t icon = 0;
  /// One rounded rectangle holding both the fill and the outline laid inside, rather
  /// than a filled one under an outline-only one.
  bool single_shape = false;
};

/// Draws the button at the layout cursor: its look (selected, pressed, hovered or
/// normal), the command icon (dimmed while the toolkit is disabled) and the focus frame.
/// A size that is not valid takes no room and cannot be clicked. True when clicked.
bool icon_button(const IconButton& button, const IconButtonStyle& style);

/// A square button carrying command icon `icon`, `side` points wide and high, with the
/// translated `tip` as its hover text, listed as a "button" under the untranslated tip.
/// True when clicked; the toolkit's last item is the button.
bool text_button_with_tip(ObservedControls& controls, std::uint16_t icon, float side, std::string_view tip,
                          bool selected);

/// Lists the toolkit's last item as a "button" under the untranslated `tip`, with the
/// selected state when one is given; a screen reader reads the translated tip, which is
/// also the hover text.
void observe_tipped_button(ObservedControls& controls, std::string_view tip,
                           std::optional<bool> selected = std::nullopt);

/// The focus frame around the toolkit's last item while it shows the keyboard focus and
/// is larger than 4 × 4 points.
void last_item_focus_frame();

/// Finishes the button or tab the caller has just drawn as the toolkit's last item: a
/// tab takes the keyboard focus when `clicked`; a focused control larger than 4 × 4
/// points gets the focus frame; the control is listed under its translated caption with
/// the role "tab" or "button" and the selected state when one is given.
void icon_tab_button(ObservedControls& controls, bool clicked, std::string_view caption, std::optional<bool> selected,
                     bool tab);

}  // namespace quodra::ui
