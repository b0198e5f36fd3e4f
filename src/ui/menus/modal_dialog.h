// Modal dialogs of the main window: a dialog over the whole window, which is dimmed
// behind it and takes no pointer input until the dialog is answered.
#pragma once

namespace quodra::ui {

/// The dimming behind a modal dialog: black at this alpha out of 255, at full strength
/// from the first frame (no fade-in).
inline constexpr int kModalBackdropAlpha = 100;

/// Shows the dialog `name` ("Title###key") this frame, centred in the window and sized
/// to its content; the toolkit measures a dialog it shows for the first time before it
/// paints it, and the frame asks to be built again (`frame_again_requested`). True when
/// the body is to be drawn, then call `end_modal_dialog`.
bool new_modal(const char* name);
/// Ends the body; with `answered` the dialog closes with this frame.
void end_modal_dialog(bool answered);

/// Asks that the current frame of the current toolkit context be built once more before
/// it is shown, its first build's output dropped.
void request_frame_again();
/// Whether the current frame asked to be built again.
bool frame_again_requested();

/// Takes the dialog `name` away when it is still open (its question went away
/// unanswered), so that it does not keep the window's input.
void drop_modal_dialog(const char* name);

}  // namespace quodra::ui
