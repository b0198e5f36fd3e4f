// The Symbols by Code dialog: SURVEYSYMBOLS started without arguments lists the codes of
// the selected survey points with their counts, lets a block and a scale be chosen for
// each, and places them through the catalog's `surveysymbols`.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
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

/// "Points with a code: N", then "with no code: N" and "other objects left out: N"
/// when there are any, joined by "; ".
std::string survey_code_counts_line(const SurveySymbolsDialog& dialog);
/// The points that get a block: the counts of the rows that have one.
std::uint64_t survey_blocks_to_insert(const SurveySymbolsDialog& dialog);
/// The Insert arguments: every row's code with its block, or null to forget one.
base::JsonValue survey_symbols_args(const SurveySymbolsDialog& dialog);
/// The rows of a counting run's answer, blocks remembered for a code preselected under
/// the drawing's spelling; none when no listed object is a point with a code.
std::optional<SurveySymbolsDialog> survey_symbols_from_preview(const nlohmann::json& result,
                                                               std::vector<std::string> blocks,
                                                               const std::map<std::string, std::string>& remembered);

/// Counts the codes of these objects and opens the dialog; the selection is cleared.
/// Why it cannot open (no point with a code, or the count's refusal) otherwise.
std::expected<void, std::string> scan_survey_codes(AppState& app, SurveyDialogs& dialogs,
                                                   const std::vector<doc::Handle>& handles, std::uint64_t document);
/// SURVEYSYMBOLS without arguments: the dialog for the selection, or `select` first.
UiCommandResult intercept_survey_symbols(AppState& app, SurveyDialogs& dialogs, std::string_view word,
                                         const base::JsonValue& params);
/// The rows of the code table in view: code, count and the block list of each.
void point_code_symbol_rows(AppState& app, std::vector<SurveyCodeRow>& rows, const std::vector<std::string>& blocks);
/// Once a frame: the open dialog, Cancel and Insert.
void show_survey_symbols(AppState& app, SurveyDialogs& dialogs);

}  // namespace quodra::ui
