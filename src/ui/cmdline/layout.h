// Where the command line's parts go over the canvas, and the text pieces of its prompt:
// plain values, so that the painter and the tests share them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ui/cmdline/command_line.h"

namespace quodra::ui {

/// The rectangles of one frame, in window points (y down).
struct CommandLineLayout {
  CmdRect bar;
  unsigned rows = 0;  ///< inline history rows shown
  CmdRect rows_rect;
  bool expanded = false;
  CmdRect expanded_rect;
  CmdRect toggle_rect;
  CmdRect grip_rect;
  std::optional<CmdRect> popup_rect;
  CmdRect area_rect;
};

inline constexpr float kHistoryRowHeight = 16;
inline constexpr float kSuggestionRowHeight = 20;

CommandLineLayout command_line_layout(const CmdRect& canvas, std::size_t history_lines, unsigned row_setting,
                                      bool history_expanded, std::size_t suggestions);

/// Rows shown while the history edge is dragged from start_y to y.
unsigned resized_history_rows(float start_y, float y, unsigned start_rows);

/// One piece of the prompt as the bar shows it.
struct PromptPiece {
  enum class Role { Label, Text, Keyword, Placeholder } role = Role::Text;
  std::string text;
  std::size_t keyword = 0;  ///< index among the prompt's keywords, for Keyword pieces
};
/// The label, prompt, keywords and default, ending with the ": " (or gap) before the
/// typed text; the placeholder when idle with nothing typed.
std::vector<PromptPiece> prompt_pieces(const CommandLineView& view);

/// How the bar fits a prompt `prompt` points wide and the typed text after it, `typed`
/// points, into `room` points. When all of it does not fit, the prompt keeps its
/// beginning and is cut after `keep` points, where an ellipsis `ellipsis` points wide
/// stands before the typed text; only when the typed text leaves too little of the
/// prompt to read (under two fifths of the room) does the line scroll by `scroll` points
/// instead, so that the typed text's end and the caret stay in view.
struct PromptFit {
  std::optional<float> keep;
  float scroll = 0;
  friend bool operator==(const PromptFit&, const PromptFit&) = default;
};
PromptFit fit_prompt(float prompt, float typed, float room, float ellipsis);

/// A dynamic input field's width for a value `value_width` wide: the value and its
/// margins, `extra` more when the field is widened (it shows the lock), at least 48.
float input_field_width(float value_width, bool widened, float extra = 10);

}  // namespace quodra::ui
