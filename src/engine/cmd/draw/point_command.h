// POINT: point objects placed one per run or until Enter; and the `point` call.
#pragma once

#include "engine/session/catalog.h"
#include "engine/session/command.h"

namespace quodra::engine {

/// {at} or {points}: every point is read before any is added.
HandlerResult point_api(Session& session, const Json& args);

class PointCommand : public InteractiveCommand {
 public:
  explicit PointCommand(bool multiple) : multiple_(multiple) {}
  std::string_view name() const override { return "POINT"; }
  StepResult start(Session& session) override { return point_start(session); }
  Prompt prompt(Session& session) override { return point_prompt(session); }
  StepResult input(Session& session, const CommandInput& input) override { return point_input(session, input); }

  StepResult point_start(Session& session);
  Prompt point_prompt(Session& session);
  StepResult point_input(Session& session, const CommandInput& input);

 private:
  bool multiple_;
};

}  // namespace quodra::engine
