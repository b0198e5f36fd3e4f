// Export Survey Points: the levelled points of a selection written as a survey point
// file that the import reads back, or returned as text. The drawing is not changed.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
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

/// The `surveyexport` call: {handles?, path?, order?, radius?, integers?}.
HandlerResult surveyexport_api(Session& session, const Json& args);

}  // namespace quodra::engine
