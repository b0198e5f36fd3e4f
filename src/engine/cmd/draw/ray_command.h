// RAY: half-infinite lines from one start point through each further point; and the
// `ray` structured call.
#pragma once

#include <optional>

#include "engine/session/catalog.h"
#include "engine/session/command.h"

namespace quodra::engine {

HandlerResult ray_api(Session& session, const Json& args);

class RayCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "RAY"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override;

 private:
  std::optional<geom::Vec2> start_;
};

/// RAY with no start point yet: the factory of `ray`.
std::expected<CommandPtr, CommandError> new_ray_command(Session& session);

}  // namespace quodra::engine
