// WIPEOUT: a wipeout from points picked one by one or from a closed polyline (which may
// then be erased), or the drawing's frame mode.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "doc/handle.h"
#include "engine/session/command.h"

namespace quodra::engine {

class WipeoutCommand : public InteractiveCommand {
 public:
  enum class Stage : std::uint8_t { Points, Polyline, Erase, Frames };

  std::string_view name() const override { return "WIPEOUT"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override;

  Stage stage() const { return stage_; }
  const std::vector<geom::Vec2>& points() const { return points_; }

 private:
  StepResult points_input(Session& session, const CommandInput& input);
  StepResult choose_polyline(Session& session, const CommandInput& input);

  std::optional<doc::Handle> polyline_;
  std::vector<geom::Vec2> points_;
  Stage stage_ = Stage::Points;
};

}  // namespace quodra::engine
