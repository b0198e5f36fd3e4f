// What the MText editor's toolbar and ruler do to the text being edited: character
// styles, height, font and colour on the selection or the typing format, paragraph
// alignment, lists, indents and tab stops, and the ruler's geometry. No toolkit code:
// the panel that draws the controls lives beside it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/mtext_edit_doc.h"

namespace quodra::ui {

class SheetTextEdit;

enum class MTextStyleFlag { Bold, Italic, Underline, Overline };

/// Without a selection the typing format's flag is inverted; with one, the flag is
/// cleared on every selected character when all have it, else set on all of them.
void mtext_toggle_flag(SheetTextEdit& edit, MTextStyleFlag flag);
/// With a selection every selected character gets the height (none when it is the
/// reference height, within 1e-9); without one the whole object takes it.
void mtext_set_height(SheetTextEdit& edit, double height, double reference);
void set_selection_font(SheetTextEdit& edit, const std::string& font);
void mtext_set_color(SheetTextEdit& edit, const text::CharColor& color);
/// Sets the alignment of the selected paragraphs, or clears it when the current
/// paragraph already has it.
void mtext_align(SheetTextEdit& edit, text::ParagraphAlignment alignment);
/// Puts list markers before the selected paragraphs, with a hanging indent of three
/// reference heights. The caret and the selection keep to their characters; on a line
/// that was empty the caret follows the new marker.
void mtext_make_list(SheetTextEdit& edit, text::ListKind kind, double reference);

/// The font choices: six common faces, then the current font when it is none of them
/// and not the built-in stroke font.
std::vector<std::string> mtext_font_menu_rows(const std::optional<std::string>& current);
/// The font the font box shows for a format.
std::string mtext_font_label(const text::CharFormat& format, std::string_view default_font);
/// The font the editor uses for a text style's font: its family, "Arial" when it names
/// none.
std::string editor_font_for_style_font(std::string_view style_font);

// The ruler: positions in drawing units, shown in units of the reference height `h`
// at `scale` pixels per unit, with 0 at the text column's left edge `left`.

/// Pixels per ruler unit: the scale given, 13 when it is not a positive finite number.
float ruler_scale_or_default(float scale);
struct RulerTick {
  float x = 0;
  bool long_tick = false;
  std::optional<long long> label;  ///< units, on long ticks but the first
};
/// The first of 1, 5, 25, 125, 625 units whose width is at least 4 pixels, else 3125.
long long ruler_tick_step(float scale);
/// The ticks from 0 to the column's right edge, at most 400.
std::vector<RulerTick> ruler_ticks(float left, float right, float scale);
/// The drawing position under a pointer x: to the nearest quarter unit, 0 to 400 units.
double ruler_position(float x, float left, float scale, double h);
/// Drags an indent marker (0: first line, 1: left indent) of the selected paragraphs to
/// the position; the left indent never goes below 0, the first line never left of 0.
void mtext_drag_indent(SheetTextEdit& edit, int marker, double position);
/// A left tab stop at the position in every selected paragraph.
void mtext_add_tab_stop(SheetTextEdit& edit, double position);
/// Removes from every selected paragraph the first tab stop within 0.6 heights.
void mtext_remove_tab_stop(SheetTextEdit& edit, double position, double h);

}  // namespace quodra::ui
