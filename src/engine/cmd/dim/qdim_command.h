// The QDIM command: select geometry, choose a mode and a datum, add or take out
// dimension points while the preview follows the cursor, then pick the position.
#pragma once

#include <optional>
#include <vector>

#include "doc/handle.h"
#include "engine/cmd/dim/qdim_geometry.h"
#include "engine/selection/object_selection.h"
#include "engine/session/command.h"

namespace quodra::engine {

class QdimCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "QDIM"; }
  Prompt prompt(Session& session) override;
  StepResult start(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override;

 private:
  enum class Phase : std::uint8_t { Position, Datum, Remove, Add, Settings };
  StepResult position_input(Session& session, const CommandInput& input);

  ObjectSelection selection_;
  std::vector<doc::Handle> handles_;
  std::optional<geom::Vec2> datum_;
  std::vector<geom::Vec2> add_, remove_;
  double tolerance_ = 1e-6;
  Phase phase_ = Phase::Position;
  QdimMode mode_ = QdimMode::Continuous;
};

}  // namespace quodra::engine
