// The prompt-driven HATCH and GRADIENT command, and the small BOUNDARY and REGION
// commands of the hatch group.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/cmd/hatch/hatch_create.h"
#include "engine/cmd/hatch/hatch_settings.h"
#include "engine/session/command.h"

namespace quodra::engine {

/// HATCH (pattern fills) or GRADIENT: collects boundary groups by internal points or
/// closed objects, lets the settings change on the way and creates the hatches on Enter.
class HatchCommand : public InteractiveCommand {
 public:
  HatchCommand(const Session& session, bool gradient);
  std::string_view name() const override { return gradient_ ? "GRADIENT" : "HATCH"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  StepResult start(Session& session) override;
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override;

  const HatchSettings& settings() const { return settings_; }
  const std::vector<HatchGroup>& groups() const { return groups_; }

 private:
  enum class Pending : std::uint8_t { None, Pattern, Scale, Angle, Origin };
  StepResult main_input(Session& session, const CommandInput& input);
  StepResult value_input(Session& session, const CommandInput& input);

  HatchSettings settings_;
  std::vector<HatchGroup> groups_;
  bool gradient_ = false;
  bool objects_ = false;
  Pending pending_ = Pending::None;
  bool chain_ = false;
};

/// BOUNDARY: closed polylines along the loops around each picked internal point.
class BoundaryCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "BOUNDARY"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
};

}  // namespace quodra::engine
