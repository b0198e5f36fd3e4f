// MVIEW and VPCLIP typed at the command line: the dialogue that gathers corners,
// outlines, objects and viewports and hands them to the structured calls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/layouts/polygon_boundary_input.h"
#include "engine/session/catalog.h"
#include "engine/session/command.h"

namespace quodra::engine {

/// Makes `count` viewports in the arrangement (inside the rectangle when given), echoes
/// how many and ends; a single one drawn by its corners becomes the selection.
StepResult mview_create_arranged(Session& session, unsigned count, const std::string& arrangement,
                                 std::optional<std::pair<geom::Vec2, geom::Vec2>> corners);
/// Restores the named viewport configuration (inside the rectangle when given), echoes
/// how many viewports it made and ends.
StepResult mview_restore_named(Session& session, const std::string& name,
                               std::optional<std::pair<geom::Vec2, geom::Vec2>> corners);

class MviewCommand : public InteractiveCommand {
 public:
  enum class State : std::uint8_t {
    Main,
    Arrangement,
    OppositeCorner,
    Polygonal,
    Object,
    Lock,
    RestoreName,
    RestoreFirstCorner,
    RestoreOppositeCorner,
    SelectViewports,
  };
  enum class Action : std::uint8_t { Off, On, Lock };

  MviewCommand(State state, unsigned count, bool options) : state_(state), count_(count), options_(options) {}

  std::string_view name() const override { return "MVIEW"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  StepResult start(Session& session) override;
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override;

 private:
  StepResult create(Session& session, std::optional<std::pair<geom::Vec2, geom::Vec2>> corners);
  StepResult restore(Session& session, std::optional<std::pair<geom::Vec2, geom::Vec2>> corners);
  StepResult main_step(Session& session, const CommandInput& input);
  StepResult object_step(Session& session, const CommandInput& input);
  StepResult select_step(Session& session, const CommandInput& input);

  State state_;
  unsigned count_;
  bool options_;
  std::string arrangement_;
  geom::Vec2 corner_;
  PolygonBoundaryInput outline_;
  std::string configuration_;
  std::vector<doc::Handle> chosen_;
  Action action_ = Action::Off;
  bool lock_value_ = false;
};

class VpclipCommand : public InteractiveCommand {
 public:
  enum class State : std::uint8_t { ChooseViewport, ClipObject, Polygonal };

  std::string_view name() const override { return "VPCLIP"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  StepResult start(Session& session) override;
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override;

 private:
  StepResult clip_by(Session& session, doc::Handle object);

  State state_ = State::ChooseViewport;
  doc::Handle viewport_;
  PolygonBoundaryInput outline_;
};

/// The factories of the catalog entries.
std::expected<CommandPtr, CommandError> mview_factory(Session& session);
std::expected<CommandPtr, CommandError> mview_polygonal_factory(Session& session);
std::expected<CommandPtr, CommandError> mview_object_factory(Session& session);
std::expected<CommandPtr, CommandError> vpclip_factory(Session& session);
/// vports and vports.1 to vports.4 (count 0: vports itself): the tiled viewports of the
/// Model tab there, MVIEW on a layout.
std::expected<CommandPtr, CommandError> vports_factory_for(Session& session, unsigned count);

}  // namespace quodra::engine
