// Small rows that panels place into their overlays and popups: a growing text field, the
// in-place editor of a dimensional constraint's expression, the row of the notice shown
// while a drawing is saved, and the scroll area around a drop-down's list of value
// suggestions.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "ui/look/theme.h"

namespace quodra::ui {

/// A vertical space: the next item starts `height` points below the bottom of the line
/// above, where a spacer item would get the toolkit's item spacing on both sides.
void vertical_gap(float height);

/// Puts the next item beside the last one when `width` more points fit before the
/// window's right edge, else leaves it on the next line; true when it stays beside.
bool same_line_if_fits(float width);

/// A text field editing `text` in place, however long it grows; `flags` are further
/// toolkit input flags, `hint` the grey text shown while it is empty. True when edited.
bool edit_text_field(const char* id, std::string& text, int flags = 0, const char* hint = nullptr);

/// A dimensional constraint's expression being edited in place; the constraint display
/// owns it and sets `outcome` to kDimconEditing before each frame's field.
struct DimconEdit {
  std::string name;
  std::string expr;
  std::uint8_t outcome = 2;
};
inline constexpr std::uint8_t kDimconCancel = 0, kDimconApply = 1, kDimconEditing = 2;

/// "name =" and the expression's text field (140 points wide), which takes the keyboard
/// focus and keeps it while editing goes on. Losing the focus applies the expression
/// when Enter was pressed in this frame and cancels it otherwise; Escape cancels it.
void dimcon_expression_field(DimconEdit& edit);

/// The parameters of `parameters` that apply an edit: the constraint's name and the
/// expression trimmed of blanks.
nlohmann::json dimcon_apply_params(const DimconEdit& edit);

/// A spinner: an arc turning with the clock in a square of `size` points, taking its
/// room in the row.
void spinner_mark(float size, Rgba colour);

/// A spinner of `spinner_size` points, then the text in the colour.
void saving_notice_row(std::string_view text, Rgba colour, float spinner_size);

/// The body of a value drop-down: `list` drawn in a vertical scroll area as wide as its
/// widest entry and at most 240 points high.
void value_suggestion_scroll(const std::function<void()>& list);

}  // namespace quodra::ui
