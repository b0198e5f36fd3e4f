// The button rows that answer the program's prompts and small dialogs: which buttons a
// row offers, in which order, which one is the main (accent-filled) button, their least
// sizes and when they are enabled; and the "Details" bodies of the failure notices.
// The prompt windows themselves (title, message, keys, what an answer does) are their
// hosts' business.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "ui/look/theme.h"

namespace quodra::ui {

/// What a button of a row answers.
enum class RowAnswer : std::uint8_t {
  Accept,
  Cancel,
  Close,
  Save,
  DontSave,
  SaveAndClose,
  DiscardAndClose,
  SaveAs,
  SaveAnyway,
  Load,
  DontLoad,
  Import,
  Insert,
  Dismiss,
  Later,
};

/// The rows, one per prompt (or family of prompts) that answers with it.
enum class PromptRow : std::uint8_t {
  PlotStyleManagerClose,
  OkCancel,
  BlockCloseCancel,
  BlockNameOkCancel,
  PlotOkCancel,
  OptionsClose,
  OptionsCloseWithNote,
  SaveChanges,
  BlockCloseChoices,
  SurveyImport,
  LispLoad,
  OpenFailedOk,
  RecoveryLater,
  SaveFailed,
  SaveLoss,
  SurveyExport,
  SurveySymbols,
};

/// One button: its English label (translated when shown; `{name}` filled from the
/// row's inputs), answer, look, least size in points and whether it acts.
struct PromptButton {
  std::string_view label;
  RowAnswer answer = RowAnswer::Accept;
  bool main = false;
  float min_width = 0, min_height = 0;
  bool enabled = true;
  std::string_view tooltip;
  friend bool operator==(const PromptButton&, const PromptButton&) = default;
};

/// What a few rows need from their prompt: the name typed or shown (the block name
/// dialog enables OK for any name that is not empty, blanks included, and the block
/// close choices name the block) and whether the prompt is ready for its main button.
struct PromptRowInputs {
  std::string_view name;
  bool ready = true;
};

/// The row's buttons in the order they are shown.
std::vector<PromptButton> prompt_row_buttons(PromptRow row, const PromptRowInputs& inputs = {});

/// The note the options dialog shows after its Close button.
inline constexpr std::string_view kOptionsNote = "Changes apply at once and are kept for next time.";

/// The colours of a row's main button.
struct PromptAccent {
  Rgba fill{0x2f, 0x7c, 0xf6, 255};
  Rgba text{255, 255, 255, 255};
};
/// The theme's accent with white text.
PromptAccent prompt_accent();
/// The prompts that guard unsaved work and the notices beside them: the theme's strong
/// accent with the primary text colour.
PromptAccent save_prompt_accent();

/// Shows the row and gives the answer of the button clicked in this frame, none without a
/// click. Left to right by default; given a width, right to left within it, so that the
/// row's first button stands at its right edge. Rows whose prompt keeps a flag (a close
/// request, a dismissal) set it from `answer == ...` every frame. Needs a frame.
std::optional<RowAnswer> show_prompt_row(PromptRow row, const PromptRowInputs& inputs = {},
                                         const PromptAccent& accent = prompt_accent(), float right_to_left_width = 0);
/// The Cancel / OK row of the dialogs that name a block: OK acts for any name that is not
/// empty, blanks included. Laid out as `show_prompt_row` lays it out.
std::optional<RowAnswer> block_name_ok_cancel(std::string_view name, float right_to_left_width = 0);

/// The "Details" of the graphics device notice: the failure text in `colour`.
void device_lost_details(std::string_view failure, const Rgba& colour);
/// The "Details" of a fault notice: the failure text, then "Crash report: {path}" when a
/// report was written, both in `colour`.
void fault_details(std::string_view failure, const std::optional<std::filesystem::path>& report, const Rgba& colour);

}  // namespace quodra::ui
