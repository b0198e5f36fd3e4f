// Survey point import: point files become POINTs carrying their number and description
// as extended data, with optional labels; and the reading of that data back.
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "doc/common.h"
#include "doc/entity/entity.h"
#include "engine/session/catalog.h"
#include "engine/state/command_error.h"
#include "survey/point_file.h"

namespace quodra::engine {

struct Session;

inline constexpr std::string_view kSurveyPointsLayer = "SURVEY-POINTS";

struct SurveyImportOptions {
  std::string layer = std::string(kSurveyPointsLayer);
  survey::SurveyPointOrder order = survey::SurveyPointOrder::PENZD;
  bool label = true;
  bool metres = false;  // set INSUNITS to metres in the same change
};

/// The number and description a survey point carries, as stored.
struct SurveyPointData {
  std::string number;
  std::string description;
};

/// Imports the points of a file's text into the current space, all of them or none.
HandlerResult import_survey_points(Session& session, std::string_view text, const SurveyImportOptions& options);
/// The whole file (at most 64 MiB) as text, invalid UTF-8 sequences each shown as "?".
std::expected<std::string, CommandError> read_survey_file(const Session& session, std::string_view path);

/// The label beside a point: number, level with three decimals and description.
doc::EntityKind survey_label_text(std::string_view text_style, doc::Vec3 position, std::string_view number,
                                  std::string_view description);
/// Trimmed, control characters as spaces, cut to at most 255 bytes at a character end.
std::string survey_xdata_text(std::string_view text);
std::optional<SurveyPointData> survey_point_data(const doc::Common& common);

/// `order`: PENZD when absent; invalid parameters of the command otherwise.
std::expected<survey::SurveyPointOrder, CommandError> survey_order_argument(std::string_view command,
                                                                            const Json& args);
/// `layer`: the default when absent; a usable layer name otherwise.
std::expected<std::string, CommandError> layer_from_args(std::string_view command, const Json& args,
                                                         std::string_view fallback);

/// The `surveyimport` call: {path | data, order?, label?, layer?, metres?}.
/// One {"line", "reason"} object per rejected line of a point file.
Json rejected_line_rows(std::span<const survey::BadRow> rows);

HandlerResult surveyimport_handler(Session& session, const Json& args);

}  // namespace quodra::engine
