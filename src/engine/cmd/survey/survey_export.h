// Export Survey Points: the levelled points of a selection written as a survey point
// file that the import reads back, or returned as text. The drawing is not changed.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/handle.h"
#include "engine/session/catalog.h"
#include "engine/state/command_error.h"
#include "survey/point_file.h"

namespace quodra::engine {

struct Session;

struct ExportedPoints {
  std::vector<survey::SurveyPoint> points;
  std::uint64_t ignored = 0;
  std::uint64_t zero_levels = 0;
};

/// The selection's levelled points, imported ones keeping their numbers and the others
/// numbered in turn past the numbers in use.
std::expected<ExportedPoints, CommandError> export_survey_points(const Session& session, const std::vector<doc::Handle>& handles,
                                                                 std::optional<double> radius, bool integers);

/// The points as survey file text, with its number of lines and how many points the
/// writer left out (a coordinate or level it can't write).
struct SurveyExportText {
  std::string text;
  std::uint64_t lines = 0;
  std::uint64_t left_out = 0;
};
SurveyExportText survey_export_text(const std::vector<survey::SurveyPoint>& points, survey::SurveyPointOrder order);
/// The first lines of an export text, as shown before it is written.
std::vector<std::string> survey_export_preview(std::string_view text);

/// The `surveyexport` call: {handles?, path?, order?, radius?, integers?}.
HandlerResult surveyexport_api(Session& session, const Json& args);

}  // namespace quodra::engine
