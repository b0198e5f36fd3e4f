// MATCHPROP at the command line: one source object, then destinations matched one
// pick after another; Settings turns the session's switches on or off.
#pragma once

#include <optional>

#include "doc/handle.h"
#include "engine/selection/object_selection.h"
#include "engine/session/command.h"

namespace quodra::engine {

class MatchPropCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "MATCHPROP"; }
  Prompt prompt(Session& session) override;
  StepResult start(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

 private:
  enum class Phase : std::uint8_t { Source, Destinations, Settings };
  void take_source(Session& session, doc::Handle source);
  StepResult settings_input(Session& session, const CommandInput& input);

  std::optional<doc::Handle> source_;
  ObjectSelection selection_;
  Phase phase_ = Phase::Source;
};

}  // namespace quodra::engine
