// SOLID: filled three- and four-sided areas chained corner to corner, typed one
// corner at a time or given as one point list by the `solid` structured call.
#pragma once

#include <array>
#include <vector>

#include "engine/session/catalog.h"
#include "engine/session/command.h"

namespace quodra::engine {

/// {points: [[x,y],...]} → {"handles": [...]}: the third and fourth corners of each
/// solid are the first two of the next.
HandlerResult solid_api(Session& session, const Json& args);

class SolidCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "SOLID"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override;

 private:
  StepResult add_solid_and_chain(Session& session, const std::array<geom::Vec2, 4>& corners);

  std::vector<geom::Vec2> points_;  // 0 to 3 corners not yet used
};

}  // namespace quodra::engine
