// The prompt-driven HATCHEDIT command: a menu of hatch edits, each answer turned into the
// arguments of one structured hatch edit, after which the command ends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "doc/handle.h"
#include "engine/session/command.h"

namespace quodra::engine {

struct Session;

/// What the Properties option has collected so far; absent values stay as they are.
struct HatchPropertiesPending {
  std::optional<std::string> pattern;  // upper case, known
  std::optional<double> scale;         // above 0
  std::optional<double> angle;         // degrees
  friend bool operator==(const HatchPropertiesPending&, const HatchPropertiesPending&) = default;
};

/// HATCHEDIT. It never writes the drawing itself: every option ends in one structured
/// hatch edit of its hatches.
class HatcheditCommand : public InteractiveCommand {
 public:
  /// The option or value being asked for.
  enum State : std::uint8_t {
    Menu = 0,
    AddPoint = 1,
    AddObject = 2,
    RemoveLoop = 3,
    Style = 4,
    Pattern = 5,
    Scale = 6,
    Angle = 7,
    Origin = 8,
    BoundaryType = 9,
    AssociateNew = 10,
    AssociateObjects = 11,
  };

  HatcheditCommand() = default;
  explicit HatcheditCommand(std::vector<doc::Handle> hatches) : hatches_(std::move(hatches)) {}

  std::string_view name() const override { return "HATCHEDIT"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

  const std::vector<doc::Handle>& hatches() const { return hatches_; }
  const HatchPropertiesPending& pending() const { return pending_; }
  std::uint8_t state() const { return state_; }

 private:
  StepResult menu_input(Session& session, const CommandInput& input);
  StepResult value_input(Session& session, const CommandInput& input);

  std::vector<doc::Handle> hatches_;
  HatchPropertiesPending pending_;
  std::uint8_t state_ = Menu;
};

/// The command's starting state: the hatches among the current selection (model space
/// first, then the layouts), in selection order; none without a drawing.
HatcheditCommand hatch_edit_from_selection(const Session& session);

}  // namespace quodra::engine
