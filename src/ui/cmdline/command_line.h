// The command line floating over the canvas: its state kept between frames, the
// per-frame entry of the interface build, and the entries through which the control
// channel types into it and reads it back as a user would see it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/shell/command_line_state.h"
#include "ui/shell/raw_input.h"

namespace quodra::ui {

struct AppState;

/// The expanded history is read over the drawing and makes way as soon as the user
/// turns back to it: Escape, or a press on the canvas once it is let go, closes it
/// (through the history toggle command); the press still acts on the drawing.
void close_expanded_history(AppState& app);

/// The command line over the bottom of the canvas rectangle (window coordinates):
/// handles the frame's keys, paints the bar, history and suggestions, and the
/// dynamic-input fields at the cursor when the view is known.
struct CanvasView {
  std::pair<double, double> center{0, 0};  ///< drawing units at the canvas centre
  double scale = 0;                        ///< window points per drawing unit
  double twist = 0;                        ///< radians, as the canvas turns the view
  /// The canvas rectangle the view is laid out in, when it is not the whole place.
  std::optional<CmdRect> rect;
};
struct CanvasPlace {
  CmdRect canvas;
  std::optional<std::pair<float, float>> cursor;  ///< window coordinates, over the canvas
  std::optional<CanvasView> view;
};
void command_line_panel(AppState& app, const CanvasPlace& place);

/// Applies one frame's key and text events to the line: editing, recall, option chips,
/// Escape, Tab and Enter (a blank acts as Enter unless it is text: see
/// `blank_is_text`).
/// Nothing is handled while `keyboard_free` is false (a widget has the keyboard) or the
/// assistant works on the drawing.
void command_line_keys(AppState& app, std::span<const RawEvent> events, bool keyboard_free);

/// While a control holds the keyboard, the keys that move and press it (the arrows and
/// Space, and Enter when `enter_presses`) are its: takes them out of the frame's events.
/// True when something else was typed, or Escape pressed, which gives the keyboard back
/// to the command line.
bool leave_keys_to_controls(std::vector<RawEvent>& events, bool enter_presses = false);

/// Whether a blank typed after `line` is part of it rather than Enter: at a prompt that
/// takes free text and no point or number, at the interface's Save As file-name
/// question, inside a LISP expression not yet closed, and after SAVEAS, MENUBAR or
/// WSCURRENT typed at an idle command line (the file name or new value follows it; the
/// word alone asks for one).
bool blank_is_text(AppState& app, std::string_view line);

/// Asks for the Save As file name on the command line (file dialogs are off).
void ask_save_as_name(AppState& app);

// Entries for the control channel and tests: the same roads a user's typing takes.

/// Appends typed text to the line as keystrokes would (a blank acts as Enter where it
/// does at the keyboard, a tab as Tab).
void command_line_type(AppState& app, std::string_view text);
/// Presses a named key: "enter", "escape", "tab", "up", "down", "backspace", "delete",
/// "space". Unknown names are refused with a message.
std::expected<void, std::string> command_line_press(AppState& app, std::string_view key);
/// Answers the prompt with one of its options and closes the options list.
void submit_prompt_option(AppState& app, std::string_view keyword);
/// Enter on the typed line: recall, completion of a partial command word, submission.
void command_line_enter(AppState& app);
void command_line_tab(AppState& app);

/// What the user sees on the command line.
struct CommandLineView {
  std::string label;   ///< the running command's label, empty when idle
  std::string prompt;  ///< the prompt text ("Command:" style idle text is not added)
  std::vector<std::string> keywords;
  std::optional<std::string> default_keyword;
  std::string line;     ///< typed and not yet submitted
  bool history_expanded = false;
  bool prompt_shown = false;
  bool verbatim = false;  ///< the prompt text is shown alone, as the command wrote it
};
CommandLineView command_line_prompt_view(AppState& app);

}  // namespace quodra::ui
