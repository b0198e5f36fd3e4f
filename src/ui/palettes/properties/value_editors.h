// The small value widgets of the property rows: the value box (a read-only looking value,
// optionally with a drop-down arrow), the read-only value, the Yes/No choice, and the
// check of an edited distance that keeps a wrong entry for the row to report.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quodra::ui {

/// The value box's size: the available width less 10 points, 20 points high.
inline constexpr float kValueBoxInset = 10;
inline constexpr float kValueBoxHeight = 20;

/// Whether the widgets are drawn inside a menu or popup, where a choice opens as a
/// submenu rather than as a drop-down of its own.
bool drawing_inside_menu();

/// Draws one value box at the layout cursor: filled in palette entry 12 while `active`,
/// else in entry 10 with an outline in entry 12, the text in entry 20 or 22, and the
/// drop-down arrow when `show_arrow`. True when clicked; the box is the last item.
bool value_box(std::string_view text, bool show_arrow, bool active);

/// The translated text in an inactive box without arrow, hover text "Read-only".
void read_only_value(std::string_view text);

/// The Yes/No choice's result: nothing chosen this frame, or the value chosen.
enum class YesNoChoice : std::uint8_t { No = 0, Yes = 1, None = 2 };

/// A drop-down button labelled "Yes" or "No" (translated), or a submenu entry while drawn
/// inside a menu, listing "Yes" then "No".
YesNoChoice yes_no_menu(std::string_view id, bool current);

/// An edited distance: none when nothing was edited (the pending input kept); the value
/// when the text reads as a distance (clearing the pending input is the caller's); else
/// the text becomes the pending input and none is returned. With `positive_only`, a value
/// that is zero, negative or not finite counts as text that does not read.
std::optional<double> keep_invalid_distance_text(const std::optional<std::string>& edited,
                                                 std::optional<std::string>& pending_invalid,
                                                 bool positive_only = false);

}  // namespace quodra::ui
