// The Export Survey Points dialog: SURVEYEXPORT started without arguments takes the
// selection (or asks for one), shows what the file will hold in the chosen column order
// and writes it through the catalog's `surveyexport` to a file asked in the file dialog.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/json_value.h"
#include "doc/handle.h"
#include "ui/dialogs/survey/survey_dialogs.h"
#include "ui/shell/ui_command_result.h"

namespace quodra::ui {

struct AppState;

/// At most 200 characters, else the first 200 and "…".
std::string clip_preview_line(std::string_view text);
/// Missing or malformed members read as nothing: no lines, 0, no warning.
SurveyExportPreview parse_survey_export_preview(const nlohmann::json& result);
/// "Points to write: N", and "; other objects left out: M" when some are.
std::string survey_export_summary(const SurveyExportPreview& preview);
/// The file name offered: the stem of the drawing's name (saved or not) and "-points.txt",
/// or "survey-points.txt" without a drawing or with an empty stem.
std::string survey_export_file_name(std::optional<std::string_view> drawing_name);
/// The `surveyexport` arguments: the handles and the order's text, and the path to write.
base::JsonValue survey_export_args(const std::vector<std::string>& handles, std::uint8_t order,
                                   const std::optional<std::string>& path);

/// Asks `surveyexport` in the current drawing what the file would hold; nothing is
/// written or echoed.
std::expected<SurveyExportPreview, std::string> compute_survey_export_preview(AppState& app,
                                                                              const std::vector<std::string>& handles,
                                                                              std::uint8_t order);
/// The dialog for these objects, in the order of the last export; the selection is
/// cleared. The preview's refusal when it fails, and then no dialog opens.
std::expected<void, std::string> open_survey_export(AppState& app, SurveyDialogs& dialogs,
                                                    const std::vector<doc::Handle>& handles, std::uint64_t document);
/// SURVEYEXPORT without arguments, while the file dialog can be shown: the dialog for the
/// selection, or `select` first when nothing is selected.
UiCommandResult intercept_survey_export(AppState& app, SurveyDialogs& dialogs, std::string_view word,
                                        const base::JsonValue& params);
/// Writes the chosen file for the dialog still open on `document`: the dialog closes in
/// the next frame and its order is the next one's, or the refusal is shown in it.
void save_survey_export(AppState& app, SurveyDialogs& dialogs, std::uint64_t document, const std::string& path);
/// Once a frame: the open dialog, its preview kept to the chosen order, and Save.
void show_survey_export(AppState& app, SurveyDialogs& dialogs);

}  // namespace quodra::ui
