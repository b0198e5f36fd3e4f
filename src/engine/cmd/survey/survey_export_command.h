// SURVEYEXPORT at the command line: select the levelled points, choose the column
// order from a preview of the lines, then name the text file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/cmd/survey/survey_export.h"
#include "engine/selection/object_selection.h"
#include "engine/session/command.h"
#include "survey/point_file.h"

namespace quodra::engine {

/// "1 point", "3 points", "0 points".
std::string survey_point_count_phrase(std::uint64_t count);
/// "{count phrase} left out: a coordinate or level isn't a number within ±1e9, which
/// SURVEYIMPORT couldn't read back."
std::string survey_left_out_message(std::uint64_t count);

class SurveyExportCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "SURVEYEXPORT"; }
  Prompt prompt(Session& session) override;
  StepResult start(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

 private:
  StepResult gather(Session& session, const std::vector<doc::Handle>& handles);
  StepResult choose_order(Session& session, survey::SurveyPointOrder order);
  ObjectSelection selection_;
  std::optional<std::vector<survey::SurveyPoint>> points_;
  std::optional<SurveyExportText> export_;
  std::optional<std::filesystem::path> pending_overwrite_;
};

}  // namespace quodra::engine
