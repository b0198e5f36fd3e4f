// SCALEBAR: places a survey scale bar at a picked corner; options set the drawing
// scale (remembered for the next run), the bar length or automatic, and the divisions.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/session/command.h"

namespace quodra::engine {

class ScalebarCommand : public InteractiveCommand {
 public:
  enum class Stage : std::uint8_t { Location, Scale, Length, Divisions };

  explicit ScalebarCommand(const Session& session);

  std::string_view name() const override { return "SCALEBAR"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override;

  Stage stage() const { return stage_; }
  double scale() const { return scale_; }
  std::optional<double> length() const { return length_; }
  std::optional<std::uint32_t> divisions() const { return divisions_; }

 private:
  StepResult setting_input(Session& session, const CommandInput& input);

  std::optional<double> length_;
  std::optional<std::uint32_t> divisions_ = 5;
  double scale_ = 500;
  Stage stage_ = Stage::Location;
};

}  // namespace quodra::engine
