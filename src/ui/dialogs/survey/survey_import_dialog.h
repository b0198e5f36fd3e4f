// The Import Survey Points dialog: SURVEYIMPORT started without arguments asks for a
// point file, shows its first lines, and
// imports it through the catalog's `surveyimport` with the chosen order, labels and
// units.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "base/json_value.h"
#include "ui/dialogs/survey/survey_dialogs.h"
#include "ui/shell/ui_command_result.h"

namespace quodra::ui {

struct AppState;

/// The first 4096 bytes of a regular file through `preview_text`, or why they cannot be
/// read.
std::expected<std::string, std::string> read_survey_preview(const std::string& path);

/// The head of `path` read once and the defaults (order PENZD); `metres`
/// is left for the caller.
SurveyImportDialog new_survey_import(const std::string& path, std::uint64_t document);
/// 2 when there is no drawing or its units are metres already; else 1 when the space the
/// points go to is empty, 0 when it holds objects.
std::uint8_t metres_option_state(const AppState& app);
/// The import arguments: {"path", "order", "label", "metres"}.
base::JsonValue survey_import_args(const SurveyImportDialog& dialog);

/// Once a frame: the dialog left waiting for a selection opens when `select` has ended
/// (and is dropped when another command runs instead).
void open_pending_survey_dialog(AppState& app, SurveyDialogs& dialogs);

/// SURVEYSYMBOLS and SURVEYEXPORT without arguments open their dialogs; SURVEYIMPORT
/// without arguments asks for a file, then opens its own. Any other word, or one with
/// arguments, is not taken.
UiCommandResult open_survey_import(AppState& app, SurveyDialogs& dialogs, std::string_view word,
                                   const base::JsonValue& params);
/// The chosen file opens the dialog for the drawing the command began in.
void survey_file_chosen(AppState& app, SurveyDialogs& dialogs, const std::string& path, std::uint64_t document);
/// Once a frame: the open survey dialogs and their buttons.
void show_survey_import(AppState& app, SurveyDialogs& dialogs);

}  // namespace quodra::ui
