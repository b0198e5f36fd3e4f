// The keyboard focus between the command line and the text fields of panels and
// dialogs beside it. The command line takes the keys whenever nothing else wants them;
// a field outside its view leaves a marker in its own state in each frame in which it
// holds the focus, and the command line leaves the keys alone while such a marker is
// recent. A menu open beside the command line keeps the keys the same way.
//
// The keyboard also moves among the controls of panels and dialogs: once a control holds
// the focus (a click put it there, or the keys moved it), the arrow keys move the focus
// to its neighbours and Space presses it (Enter too, on a button). The drawing, the command line and whatever is
// typed give the keyboard back to the command line.
#pragma once

#include <cstdint>
#include <optional>

namespace quodra::ui {

struct AppState;
struct ObservedControls;

struct TextFocusMarker {
  std::uint64_t frame = 0;      ///< the interface frame in which the field last held the focus
  bool window_focused = false;  ///< whether the program's window had the system's input focus then
};

/// The interface frame's number as the markers count frames.
std::uint64_t text_focus_frame(const AppState& app);
/// Right after the text field `id` was drawn: when it holds the keyboard focus, the
/// marker records this frame; otherwise the marker stays as it was.
/// A field drawn in a detached window of its own (see `set_drawing_child_window`) never
/// records.
void mark_text_focus(const AppState& app, unsigned id, TextFocusMarker& marker);
/// Between the start and the end of drawing a detached window's body.
void set_drawing_child_window(bool drawing);

/// Right after an in-place field of the open dialog is drawn (a name edited in a list):
/// while it holds the keyboard, Escape ends its edit and does not cancel the dialog.
void keep_escape_in_field(AppState& app, unsigned field_id);
/// In each frame in which a question asked in place in the open dialog waits for its
/// answer (a delete to confirm on a row): Escape then drops the question and does not
/// cancel the dialog.
void keep_escape_in_dialog(AppState& app);
/// Before a text field is drawn: it is to take the keyboard focus. The toolkit hands the
/// focus over in the next frame; the marker counts from now, so that what is typed in
/// between is not the command line's.
void take_text_focus(const AppState& app, TextFocusMarker& marker);
/// Before a text field is drawn whose id has changed since the last frame (its window
/// took another identity): when the field holds the keyboard under its old id `from`, it
/// keeps it under `to`, with its editing state (text, caret, selection, undo) as it was.
/// The toolkit would otherwise let go of a focus whose id is no longer drawn.
void keep_text_focus_under_new_id(unsigned from, unsigned to);
/// Recorded in `frame` or the one before, while the window had the input focus.
bool text_focus_recent(const TextFocusMarker& marker, std::uint64_t frame);
/// A menu's trace: the interface frame in which it was last shown open. Keys that reach
/// the frame while a menu is open, or just closed, are the menu's.
struct MenuOpenMark {
  std::optional<std::uint64_t> frame;
};

/// While the menu's pop-up is drawn open.
void mark_menu_open(const AppState& app, MenuOpenMark& mark);
/// Shown open in `frame` or the one before.
bool menu_open_recent(const MenuOpenMark& mark, std::uint64_t frame);

/// Whether one of the toolkit's text fields holds the focus, or held it in the previous
/// frame (a field that took the focus during this frame is not in the toolkit's
/// "wants text" answer yet).
bool toolkit_text_edit_recent();
/// Whether one of the toolkit's text fields holds the keyboard focus now, as the last
/// frame left it. The toolkit's own "wants text" answer is a frame behind: in the frame
/// after an Enter that left a field it still says yes, and the keys typed right after
/// the Enter would reach neither the field nor what has the keyboard after it.
bool toolkit_text_edit_active();
/// Whether the toolkit's widget `id` holds the keyboard focus now; false also when no
/// widget holds it.
bool widget_has_focus(unsigned id);
/// A toolkit text field holds the keyboard and its text is no longer the one it took the
/// keyboard with: Escape there ends the typing (the field brings its old text back) and
/// goes no further.
bool toolkit_text_typed();

/// Whether a control holds the keyboard focus in the current toolkit context, in a
/// window that takes the navigation keys (the drawing's and the command line's do not).
bool keyboard_on_controls();
/// Before the toolkit's frame: its keyboard navigation runs while a control holds the
/// focus, unless Ctrl, the command key or Escape is down (those are the program's), a
/// text field is being typed in (its keys are its own) or `keys_elsewhere` (the in-place
/// text editor has the keyboard). With the last frame's record of the controls, Enter
/// presses the focused control as Space does when that control is a button, and the
/// record says so for this frame (`enter_presses_focused`).
void prepare_keyboard_navigation(bool keys_elsewhere, ObservedControls* controls = nullptr);
/// The focused control lets go: what follows is the command line's.
void release_control_focus();

}  // namespace quodra::ui
