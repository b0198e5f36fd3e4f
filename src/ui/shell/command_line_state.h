// What the application keeps between frames for its command line: the typed line, the
// recall list, the history's rows and scrolling, the dynamic-input fields and the frame's
// input waiting for the command line's turn. The command line draws and edits it; the
// shell's input hooks read and clear parts of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ui/shell/raw_input.h"

namespace quodra::ui {

struct CmdRect {
  float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  bool contains(float x, float y) const { return x >= min_x && x < max_x && y >= min_y && y < max_y; }
  friend bool operator==(const CmdRect&, const CmdRect&) = default;
};

/// Keyword options of the current prompt offered as chips, one highlighted.
struct OptionChips {
  std::vector<std::string> keywords;
  std::size_t highlighted = 0;
};

/// One row of the dynamic-input options list as the last frame drew it.
struct OptionRow {
  CmdRect rect;
  std::string label;
};

/// The values typed into the dynamic-input fields, kept while the prompt's base point
/// stays the same.
struct DynamicInputState {
  std::optional<std::pair<double, double>> point_context;   ///< base point the fields were built for
  std::vector<std::pair<std::size_t, std::string>> locked;  ///< (field index, text), one per field
  std::size_t current = 0;
};

/// What the command line keeps between frames. `line` is only ever appended to or cut
/// at its end: there is no caret inside it.
struct CommandLineState {
  std::optional<std::size_t> recall;  ///< index into recall_list while stepping through it
  bool resizing = false;
  float resize_start_y = 0;
  unsigned resize_start_rows = 0;
  std::string line;
  std::vector<std::uint64_t> selection_snapshot;
  std::vector<std::string> recall_list;     ///< idle-prompt lines, oldest first, at most 200
  std::vector<std::string> recent_answers;  ///< distinct answers to prompts, oldest first, at most 8
  std::string preedit;
  std::optional<OptionChips> option_chips;
  std::optional<std::string> locked_text;
  /// The word an Enter (or a blank) at the idle command line just started a command with,
  /// and that command, until its first answer: a JSON object typed next makes the two
  /// one structured call ("TOLERANCE {...}"), as they would be on one script line.
  std::optional<std::pair<std::string, const void*>> started_by_word;
  unsigned ime_sessions = 0;
  bool rects_valid = false;
  CmdRect bar_rect, caret_rect;
  bool typed_since_selection = false;
  bool history_expanded = false;
  // The expanded history's scrolling: to its newest line when it opens, and along with
  // new lines while it shows the newest one.
  bool history_list_shown = false;  ///< the last frame painted the expanded list
  bool history_scrollbar_held = false;  ///< the expanded list's scroll bar is being dragged
  bool history_pointer_elsewhere = false;  ///< a button went down away from that scroll bar
  bool history_at_end = false;
  std::size_t history_lines_shown = 0;
  /// The expanded list's area as the last frame painted it; none while it is not shown.
  std::optional<CmdRect> history_rect;
  /// Wheel notches the canvas handed over to the expanded list in this frame.
  float history_wheel = 0;
  bool ime_enabled = false;
  unsigned history_rows = 3;  ///< inline history rows, 0 to 12
  DynamicInputState dynamic_input;
  /// Where the options list hangs while open: the pointer when it opened, so that the
  /// pointer can move onto the rows.
  std::optional<std::pair<float, float>> options_anchor;
  std::vector<OptionRow> option_rows;
  /// The cursor in drawing units as the last frame saw it over the canvas: the canvas's
  /// snapped point when it had one, else the pointer's drawing position.
  std::optional<std::pair<double, double>> cursor_world;
  /// The frame's input as the window delivered it, waiting for the command line's turn.
  std::vector<RawEvent> frame_events;
  /// The interface's own file-name question (Save As while file dialogs are off): its
  /// prompt text. The next line typed is the file name, blanks included.
  std::optional<std::string> save_as_prompt;
};

inline constexpr std::size_t kRecallLimit = 200;
inline constexpr std::size_t kRecentAnswerLimit = 8;
inline constexpr unsigned kMaxHistoryRows = 12;

struct AppState;

/// The command line of this application state, made on first use with the interface
/// commands it answers (the history toggle and its row count).
CommandLineState& command_line_state(AppState& app);

/// Keeps the frame's input events for the command line (the raw-input hook calls it).
void keep_command_line_events(AppState& app, std::span<const RawEvent> events);

}  // namespace quodra::ui
