// The panel over a multiline text edited in place: the formatting toolbar, OK and
// Cancel, and the ruler with the current paragraph's indents and tab stops; and the
// question asked when the user leaves a changed text with Escape.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

namespace quodra::ui {

struct AppState;
class SheetTextEdit;
struct MTextToolbarRow;

/// What the panel keeps between frames.
struct MTextPanelState {
  /// Screen x of the left and right edge of the text's column, set by the host each
  /// frame; the ruler's 0 lies at the left one.
  std::optional<std::pair<float, float>> column;
  float ruler_scale = 13;    ///< pixels per reference height on screen
  float top_row_width = 0;   ///< of the top row when it was last laid out on one line
};

enum class MTextPanelAnswer : std::uint8_t { Ok = 0, Cancel = 1, None = 2 };

/// The toolbar's controls in the current row (laid out by `row` when the panel wraps its
/// top row); true when one acted that hands the keyboard back to the text.
bool show_mtext_toolbar(AppState& app, SheetTextEdit& edit, double reference, MTextToolbarRow* row = nullptr);
/// The whole panel, `width` wide, into the current window.
MTextPanelAnswer show_mtext_editor_panel(AppState& app, SheetTextEdit& edit, MTextPanelState& panel,
                                         double reference, float width);

enum class EscapeAnswer : std::uint8_t { Save = 0, DontSave = 1, Cancel = 2, None = 255 };
/// The modal question "Save the changes to this text?", asked once a frame while it is
/// pending. `shown` tells whether it was on screen in the frame before: a question that
/// something else closed since (Escape closes the innermost popup) answers Cancel.
EscapeAnswer ask_mtext_escape_question(AppState& app, bool& shown);
/// Takes the question away unanswered.
void drop_mtext_escape_question();

}  // namespace quodra::ui
