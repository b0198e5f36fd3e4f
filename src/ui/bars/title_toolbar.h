// The title toolbar: an optional title row, where the program draws the window's title
// itself, above the 24 command buttons of the toolbar's 8 groups (`TOOLBAR_GROUPS`); the
// groups that do not fit move into an overflow menu, and a row too narrow for even that
// shows one compact menu of them all.
// The viewport in use gets its lock button and scale box at the right end, the annotation
// scale box before them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quodra::ui {

struct AppState;
struct ToolbarCommand;

inline constexpr std::size_t kToolbarGroups = 8;

/// Each group's width: 32 points a command less the 6 after the last.
std::array<float, kToolbarGroups> toolbar_group_widths();

/// How many leading groups stay on a row of `available` points: all of them when they fit
/// with their gaps, else those that fit, each with one gap, beside the overflow button;
/// none at all (the compact menu) when not even the overflow button fits.
std::optional<std::size_t> fit_with_overflow(std::span<const float> widths, float available, float gap,
                                             float overflow_width);

/// A button's label and hover text: the translated tooltip, and the shortcut in the
/// platform's notation in parentheses when it has one.
std::string toolbar_button_label(const ToolbarCommand& command, bool apple);

/// Draws the title row (`title_height` > 0) and the toolbar row (`toolbar_height` > 0)
/// into the current window from `left` to `right` below `top`; the command chosen is run
/// after the row, at most one a frame.
void show_title_bar_and_toolbar(AppState& app, float left, float top, float right, float title_height,
                                float toolbar_height);

}  // namespace quodra::ui
