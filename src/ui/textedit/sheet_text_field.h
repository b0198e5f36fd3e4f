// The invisible field that takes the keyboard for the in-place text editor: an ordinary
// single- or multi-line text edit of the toolkit that paints nothing. It types, deletes,
// moves and selects in the plain text the editor lends it for one frame; the editor draws
// the text, its caret and its selection on the drawing from what the field reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/canvas/canvas_view.h"

namespace quodra::ui {

/// What the field did in one frame. The cursor ends are character indices into the text
/// and mean something only with `has_cursor`; `cursor_end_b` is the end that moves
/// (the caret), `cursor_end_a` the other one (equal to it when nothing is selected).
struct SheetTextFieldResult {
  std::uint64_t has_cursor = 0;
  std::uint64_t cursor_end_a = 0;
  std::uint64_t cursor_end_b = 0;
  std::uint8_t changed = 0;
  std::uint8_t had_focus = 0;  ///< held the keyboard after this frame's edit, before any request
};

/// The most characters the field lets the text grow to.
inline constexpr std::size_t kSheetTextFieldLimit = 100000;

/// Shows the field for this frame inside an area of its own at `anchor`; `text` is changed
/// in place. The toolkit keeps the cursor, the selection and the undo of the buffer
/// under `id` between frames. With `want_focus` the field asks for the keyboard when it
/// lacks it and nothing else holds it; the keys reach it from the next frame on.
/// True when the text changed.
bool show_sheet_text_field(ScreenPoint anchor, bool single_line, std::string& text, unsigned id, bool want_focus,
                           SheetTextFieldResult& result);

/// The toolkit's identifier of the field shown under `id`: the one that holds the focus.
unsigned sheet_text_field_item(unsigned id);

/// The editor shows the field no more: the keyboard it held is free at once (the toolkit
/// would keep it for another frame, and the keys of that frame would reach nothing).
void release_sheet_text_field(unsigned id);

/// Sets the field's text and cursor (character indices) to what the editor changed
/// itself (a click on the drawn text, a formatting command, its own undo): the toolkit
/// would otherwise go on from the text it kept. Done only while no other text field
/// holds the keyboard; the field's undo of the buffer starts afresh.
void set_sheet_text_field(unsigned id, bool single_line, std::string_view text, std::size_t anchor,
                          std::size_t caret);

}  // namespace quodra::ui
