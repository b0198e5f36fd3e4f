// The annotation scale box of the title toolbar: the current annotation scale, and a list
// of the drawing's scales that makes the chosen one current.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quodra::ui {

struct AppState;

/// Widest label the box shows before it clips; the box adds 22 for its margins and chevron.
inline constexpr float kAnnoScaleLabelMax = 160;

/// Draws the box ending at `right_x`, centred on `mid_y`, into the current window; gives
/// the x at which the next control to its left must end (its left edge less 6), or
/// `right_x` when nothing is drawn (no drawing, or the Block Editor is open).
float anno_scale_control(AppState& app, float right_x, float mid_y);

/// The list of an annotation scale picker: one entry per name, the current one (ignoring
/// ASCII case) marked, then "Scale List...". A name goes into `chosen`; "Scale List..."
/// sets `open_list`. Either choice closes the popup.
void annotation_scale_choice_list(AppState& app, std::span<const std::string> names, std::string_view current,
                                  std::optional<std::string>& chosen, bool& open_list);

}  // namespace quodra::ui
