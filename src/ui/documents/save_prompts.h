// The modal prompts that guard unsaved work: the question before closing a changed
// drawing or leaving an edited text, the notice that a save failed, and the warning
// before a save that would remove content; and the question before a LISP file runs. Their texts and buttons are plain values, so
// that what a prompt says can be checked without a window; one painter lays them out
// over the shared button rows.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ui/look/prompt_rows.h"

namespace quodra::ui {

struct AppState;

struct PromptLine {
  std::string text;
  bool secondary = false;  ///< in the secondary text colour
  float gap_before = 0;    ///< points of space above the line
};

/// A prompt's body: fixed width, a bold title, 4 points of space, its lines, 10 points of
/// space, and its button row, which runs from the right edge (its first button rightmost).
struct PromptLayout {
  float width = 360;
  std::string title;
  std::vector<PromptLine> lines;
  PromptRow row = PromptRow::SaveChanges;
};

PromptLayout text_save_question_layout();
PromptLayout close_prompt_layout(const std::string& name);
/// The save's message is shown as it came, untranslated.
PromptLayout save_failed_layout(const std::string& message);

/// The question before a LISP file is loaded: the file's name, and its folder unless
/// that is empty.
PromptLayout lisp_load_layout(const std::string& name, const std::string& folder);
/// The notice of drawings that could not be opened: the messages, then how many more the
/// command line lists.
PromptLayout open_failed_layout(std::span<const std::string> messages, std::size_t more);

/// What the save-loss prompt tells about one save.
struct SaveLossTexts {
  std::string name;         ///< the file name being saved
  std::string backup_name;  ///< the backup copy's file name
  std::uint64_t records_left_out = 0;
  std::string objects;  ///< `summarize_object_types` of the kinds the format can't keep
  bool target_exists = false;
  bool backup_kept = false;  ///< the current file becomes the backup copy
  bool backups_on = false;   ///< ISAVEBAK
};
PromptLayout save_loss_layout(const SaveLossTexts& texts);

/// "3 HATCH, 1 MESH": at most 8 kinds in name (byte) order, names cut to 40 characters,
/// then "{count} more types" for the rest.
std::string summarize_object_types(const std::map<std::string, std::uint64_t>& counts);

/// Draws the body in the current window; the answer of a pressed button.
std::optional<RowAnswer> draw_prompt_body(AppState& app, const PromptLayout& layout);
/// The closing prompt's content for the drawing titled `title`: "Save changes to
/// {name}?" with Save, Don't Save and Cancel; a pressed button's answer goes to `answer`.
void close_prompt_body(AppState& app, const std::string& title, std::optional<RowAnswer>& answer);
/// A prompt's bold title line, in the text colour.
void draw_prompt_title(const std::string& title);

}  // namespace quodra::ui
