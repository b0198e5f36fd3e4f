// LOTAREA and AREATABLE at the command line: select the lots, optionally change the
// drawing scale the texts are sized for, and (AREATABLE) place the table.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "engine/cmd/survey/lot_commands.h"
#include "engine/selection/object_selection.h"
#include "engine/session/command.h"

namespace quodra::engine {

/// The session's survey drawing scale n of 1:n; 500 when unset or outside 1 … 1000000.
double current_survey_scale(const Session& session);
/// A typed "n" or "1:n" (1 … 1000000) becomes the survey scale; Enter keeps it.
std::expected<void, CommandError> read_scale_answer(Session& session, const CommandInput& input);
/// "s" or "scale", typed or as a keyword, in any case.
bool is_scale_keyword(const CommandInput& input);
/// The Scale option's share of a step: Esc, the answer at the scale prompt, or the
/// keyword that opens it; none when the input is the command's own.
std::optional<StepResult> scale_option_step(Session& session, const CommandInput& in, bool& asking_scale);
/// "{text} (scale 1:n)" with the single option Scale.
Prompt with_scale_option(Prompt prompt, double scale);

class LotAreaCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "LOTAREA"; }
  Prompt prompt(Session& session) override;
  StepResult start(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

 private:
  ObjectSelection selection_;
  bool asking_scale_ = false;
};

class AreaTableCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "AREATABLE"; }
  Prompt prompt(Session& session) override;
  StepResult start(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

 private:
  StepResult areatable_take_lots(Session& session, const std::vector<doc::Handle>& handles);
  ObjectSelection selection_;
  std::optional<std::vector<Lot>> lots_;
  bool asking_scale_ = false;
};

}  // namespace quodra::engine
