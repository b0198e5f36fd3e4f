// The Import Survey Points dialog: SURVEYIMPORT started without arguments asks for a
// point file, shows its first lines with the column separator and order read from them,
// and imports it through the catalog's `surveyimport` with the chosen order, labels and
// units.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/json_value.h"
#include "doc/handle.h"
#include "ui/dialogs/survey/survey_export_dialog.h"
#include "ui/dialogs/survey/survey_symbols_dialog.h"
#include "ui/look/theme.h"
#include "ui/shell/ui_command_answer.h"

namespace quodra::ui {

struct AppState;

/// The column orders of a point file by index, as the dialogs list and send them.
inline constexpr std::array<std::string_view, 8> SURVEY_COLUMN_ORDERS = {"PENZD", "PNEZD", "ENZ",  "NEZ",
                                                                         "PENZ",  "PNEZ",  "ENZD", "NEZD"};

/// A file head as shown: a byte-order mark dropped, each invalid UTF-8 sequence as "?",
/// split at line feeds (carriage returns when there is none), at most 8 lines, tabs
/// expanded to the next multiple of 4 columns and other control characters as "?".
std::string preview_text(std::string_view bytes);
/// The first 4096 bytes of a regular file through `preview_text`, or why they cannot be
/// read.
std::expected<std::string, std::string> read_survey_preview(const std::string& path);

/// What the dialog reads from a file head: the column separator of its first row ("commas",
/// "tabs", "semicolons", "spaces"; none without a row) and the order that reads the most
/// of its complete rows, one with as many columns as the first row before the others,
/// then the first in table order.
struct SurveyHeadGuess {
  std::optional<std::string> separator;
  std::uint8_t order = 0;
};
SurveyHeadGuess guess_survey_head(std::string_view head);
/// "Line N: reason" for each row of the complete lines of `head` that `order` cannot read.
std::vector<std::string> survey_head_problems(std::string_view head, std::uint8_t order);

struct SurveyImportDialog {
  std::expected<std::string, std::string> preview;
  std::string path;
  std::optional<std::string> error;
  std::uint64_t document = 0;
  bool label = true;
  std::uint8_t metres = 0;  ///< 0 off, 1 on, 2 not offered
  std::uint8_t order = 0;
  std::optional<std::string> separator;
  std::vector<std::string> problems;  ///< of `order`, measured again when it changes
  std::uint8_t problems_order = 0;
};

/// A survey dialog waiting for the `select` started for it to end.
struct PendingSurveySelection {
  enum class Kind : std::uint8_t { Export = 0, Symbols = 1 };
  Kind kind = Kind::Export;
  std::uint64_t document = 0;
};

/// The survey dialogs held between frames, at most one of each, and what a new one
/// starts with.
struct SurveyDialogs {
  std::optional<SurveyImportDialog> import;
  std::optional<SurveyExportState> export_points;
  std::optional<SurveySymbolsDialog> symbols;
  std::optional<PendingSurveySelection> pending;
  std::uint8_t last_export_order = 0;  ///< of the last export that was written
  double last_symbol_scale = 1.0;      ///< of the last symbols that were inserted
};

/// Handles as the survey commands take them: upper-case hexadecimal text.
std::vector<std::string> survey_handle_texts(const std::vector<doc::Handle>& handles);
/// A count in a command's answer: a non-negative integer, else 0.
std::uint64_t survey_count(const nlohmann::json& value);
/// The last item, a text, listed for the control channel under an id made from its words.
void survey_observe_text(AppState& app, const std::string& text);
/// A wrapped line in a colour (0xAABBGGRR), listed as a text.
void survey_note(AppState& app, const std::string& text, std::uint32_t colour);
/// The column order row: its label, the order list under `id` and the letters' hint.
void survey_order_combo(AppState& app, const char* id, std::uint8_t& order, const Palette& palette);
/// A bordered box of 8 monospace rows: the text, the error in red, or "The file is empty.".
void survey_preview_box(AppState& app, const char* id, const std::expected<std::string, std::string>& preview,
                        const Palette& palette);

/// The head of `path` read once, the order guessed from it and the defaults; `metres`
/// is left for the caller.
SurveyImportDialog new_survey_import(const std::string& path, std::uint64_t document);
/// 2 when there is no drawing or its units are metres already; else 1 when the space the
/// points go to is empty, 0 when it holds objects.
std::uint8_t metres_option_state(const AppState& app);
/// The import arguments: {"path", "order", "label", "metres"}.
base::JsonValue survey_import_args(const SurveyImportDialog& dialog);

/// Begins a command the interface runs through a dialog as the engine begins a typed
/// one: text edited in place committed, a running command cancelled, the precondition
/// tested, the id remembered for repeat and echoed. The current drawing's identity, or
/// none when it cannot begin (the engine's own start then reports why).
std::optional<std::uint64_t> begin_dialog_command(AppState& app, std::string_view id);

/// Starts `select` for a survey dialog that wants objects: the dialog opens once it ends
/// with objects selected in the same drawing. The start's refusal when it cannot start.
std::expected<void, std::string> select_for_survey_dialog(AppState& app, SurveyDialogs& dialogs,
                                                          PendingSurveySelection::Kind kind, std::uint64_t document);
/// Once a frame: the dialog left waiting for a selection opens when `select` has ended
/// (and is dropped when another command runs instead).
void open_pending_survey_dialog(AppState& app, SurveyDialogs& dialogs);

/// SURVEYSYMBOLS and SURVEYEXPORT without arguments open their dialogs; SURVEYIMPORT
/// without arguments asks for a file, then opens its own. Any other word, or one with
/// arguments, is not taken.
UiCommandAnswer open_survey_import(AppState& app, SurveyDialogs& dialogs, std::string_view word,
                                   const base::JsonValue& params);
/// Enter on an empty command line after a survey dialog's command opens it again; false
/// when nothing runs that way (a command or routine is running, or the command to repeat
/// is another).
bool repeat_survey_command(AppState& app);
/// The chosen file opens the dialog for the drawing the command began in.
void survey_file_chosen(AppState& app, SurveyDialogs& dialogs, const std::string& path, std::uint64_t document);
/// Once a frame: the open survey dialogs and their buttons.
void show_survey_import(AppState& app, SurveyDialogs& dialogs);

}  // namespace quodra::ui
