// The picks of the hatch dialog: internal points, closed objects, a pattern origin or
// existing hatches, checked and left in the session for the dialog to take.
#pragma once

#include <expected>
#include <optional>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/json_value.h"
#include "doc/entity/entity.h"
#include "engine/session/command.h"
#include "engine/session/session.h"
#include "engine/state/command_error.h"

namespace quodra::engine {

/// {points?, handles?} → {points, handles}: every point must lie in a closed region and
/// every handle name a closed object; the pick is then stored in the session.
std::expected<nlohmann::json, CommandError> hatch_pick_api(Session& session, const nlohmann::json& args);

/// The most picks one dialog pick holds (a point counts 1, an object pick its objects).
inline constexpr std::size_t kMaxHatchPicks = 1000;

/// HATCHPICK: asks what to pick, then collects points or objects until Enter, or takes
/// one origin point or one selection of hatches.
class HatchPickCommand : public InteractiveCommand {
 public:
  HatchPickCommand() = default;
  /// Picks previewed with a `hatch` or `gradient` call's fill settings rather than the
  /// drawing's defaults (the dialog's choices).
  HatchPickCommand(bool gradient, base::JsonValue settings)
      : preview_gradient_(gradient), preview_settings_(std::move(settings)) {}
  std::string_view name() const override { return "HATCHPICK"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override;
  /// Marks on the open ends of the linework around the last point that found no closed
  /// boundary, until a point finds one.
  std::vector<doc::Entity> preview_entities(Session& session, geom::Vec2 cursor) override;


 private:
  struct PointPick {
    geom::Vec2 point;
    std::vector<doc::HatchLoop> loops;
  };
  struct ObjectPick {
    std::vector<doc::Handle> handles;
    std::vector<doc::HatchLoop> loops;
  };
  using HatchPick = std::variant<PointPick, ObjectPick>;
  std::size_t pick_count() const;
  StepResult store_collected(Session& session);

  std::vector<HatchPick> picks;
  std::optional<HatchDialogPick::Mode> mode;
  bool preview_gradient_ = false;
  base::JsonValue preview_settings_;
  std::vector<geom::Vec2> gaps_;
  double gap_mark_radius_ = 0;
};

}  // namespace quodra::engine
