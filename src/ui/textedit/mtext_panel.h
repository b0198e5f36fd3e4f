// The panel over a multiline text edited in place: the formatting toolbar, OK and
// Cancel, and the ruler with the current paragraph's indents and tab stops; and the
// question asked when the user leaves a changed text with Escape.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/shell/raw_input.h"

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

/// The toolkit format the Text height field shows `height` in: at most four decimals,
/// without trailing zeros ("%.4f" for 12.345678, "%.0f" for 5).
std::string mtext_height_field_format(double height);

/// The toolbar's controls in the current row (laid out by `row` when the panel wraps its
/// top row); true when one acted that hands the keyboard back to the text.
bool show_mtext_toolbar(AppState& app, SheetTextEdit& edit, double reference, MTextToolbarRow* row = nullptr);
/// The whole panel, `width` wide, into the current window.
MTextPanelAnswer show_mtext_editor_panel(AppState& app, SheetTextEdit& edit, MTextPanelState& panel,
                                         double reference, float width);

enum class EscapeAnswer : std::uint8_t { Save = 0, DontSave = 1, Cancel = 2, None = 255 };
/// The modal question "Save the changes to this text?", asked once a frame while it is
/// pending. While it is the top-most modal, a press of Escape without modifiers among
/// `keys` answers Cancel and is removed. While another modal lies over it, it waits
/// unanswered and comes back once that one is gone. `shown` is set while it is asked.
EscapeAnswer ask_mtext_escape_question(AppState& app, bool& shown, std::vector<RawEvent>& keys);
/// True for the toolkit window name of the question, which takes its own Escape.
bool is_mtext_escape_question(std::string_view window_name);
/// Takes the question away unanswered.
void drop_mtext_escape_question();

}  // namespace quodra::ui
