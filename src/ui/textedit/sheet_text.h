// The in-place text editor on the canvas: it opens on the editor the running command
// offers (TEXT, MTEXT, TEXTEDIT), takes the keyboard and the pointer while it is open,
// paints the text as it will be stored with its caret and selection, and hands the
// finished text to the command as one answer.
//
// An input method's composition is shown at the caret while it goes on and becomes part
// of the text only when committed (as typed characters); losing the keyboard drops it.
// While the editor has the keyboard it tells the window where the text and the caret
// are, so that the input method's candidate window opens beside them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "render/display_list.h"
#include "ui/canvas/canvas_view.h"
#include "ui/look/theme.h"
#include "ui/textedit/mtext_panel.h"
#include "ui/textedit/sheet_text_field.h"
#include "ui/textedit/sheet_text_layout.h"
#include "ui/textedit/sheet_text_model.h"

struct ImDrawList;

namespace quodra::ui {

struct AppState;

struct SheetTextState {
  std::optional<SheetTextEdit> edit;
  SheetTextLayout layout;
  std::uint64_t document_id = 0;
  bool dragging = false;
  bool pressed_outside = false;  ///< the button went down beside the text: its release ends the edit
  /// The column Up and Down keep over successive moves: the caret position it belongs
  /// to and its offset along the line. A caret moved otherwise leaves it stale.
  std::optional<std::pair<std::size_t, double>> column;
  bool owns_keyboard = false;  ///< it takes the keys (no interface field has keyboard focus)
  double caret_shown_at = 0;  ///< seconds; the caret blinks from the last edit or move
  /// The edited text as drawn, made again only when the text or the zoom changed.
  std::optional<render::DisplayList> drawn;
  std::uint64_t drawn_revision = 0;
  double drawn_scale = 0;
  double drawn_factor = 1;
  /// How much larger the drawing shows the text than its stored size (its annotation
  /// scale's factor), asked anew every frame.
  double display_factor = 1;
  /// "Save the changes to this text?" is pending, and whether it was on screen.
  bool question = false;
  bool question_shown = false;
  /// An Escape from outside the keyboard (the control channel, a menu) for the next frame.
  bool escape_requested = false;
  /// The input method's composition in progress (UTF-8) and its cursor in code points;
  /// none while nothing is being composed. It is not part of the edit.
  std::optional<std::string> preedit;
  std::size_t preedit_cursor = 0;
  /// The plain text lent to the keyboard's field, as the field holds it, with the
  /// characters it lends in place of those beyond its reach (stand-in, character), and
  /// the edit's revision, caret and anchor when the field last agreed with it.
  std::string field_text;
  std::vector<std::pair<char32_t, char32_t>> stand_ins;
  std::uint64_t field_revision = ~std::uint64_t{0};
  std::size_t field_caret = 0, field_anchor = 0;
  SheetTextFieldResult field;
  /// The edit's text as a screen reader reads it (UTF-8), made anew only when the
  /// edit's revision moved on.
  std::string spoken_text;
  std::uint64_t spoken_revision = ~std::uint64_t{0};
  MTextPanelState panel;
  float strip_height = 70;
};

SheetTextState& sheet_text_state(AppState& app);

/// True while an in-place edit is open.
bool sheet_text_active(AppState& app);
/// The object edited in place, which the canvas leaves out of the drawing and of the
/// highlights while the editor draws it.
std::optional<std::uint64_t> sheet_text_entity(AppState& app);

/// Once a frame on the canvas: opens, follows or closes the editor, feeds it this frame's
/// keys and the pointer (caret placement, selection by dragging; a click outside the text
/// finishes the edit). True when it took the primary button's input for this frame.
bool sheet_text_frame(AppState& app, const CanvasTransform& t, bool hovered, std::optional<ScreenPoint> mouse);

/// Paints the edited text as it will be stored, its frame, selection and caret.
void paint_sheet_text(AppState& app, ImDrawList& draw, const CanvasTransform& t, Rgba background);

/// Finishes the edit: hands it over and, on a new line of TEXT, answers the empty next line
/// the command offers, which ends it.
void finish_sheet_text(AppState& app);

/// The formatting strip over a multiline text and the Escape question, after the canvas
/// has painted; inside the canvas's window.
void sheet_text_panels(AppState& app, const CanvasTransform& t);

/// An Escape from outside the editor's keyboard (the control channel, a menu's Cancel):
/// it ends a transparent command over the text command, or reaches the editor, which
/// treats it as an Escape typed on its next frame. False when it was not used here and
/// the caller cancels the command.
bool escape_in_ui(AppState& app);

}  // namespace quodra::ui
