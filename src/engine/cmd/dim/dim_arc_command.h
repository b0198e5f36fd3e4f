// DIMARC: the arc length of a picked arc (or a polyline's arc segment), over the whole
// arc or, after Partial, over the part between two points.
#pragma once

#include <optional>
#include <vector>

#include "engine/cmd/dim/dim_arc_geometry.h"
#include "engine/cmd/dim/dim_text_entry.h"
#include "engine/session/command.h"

namespace quodra::engine {

class ArcLengthDimensionCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "DIMARC"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override;

  const std::optional<DimArc>& arc() const { return arc_; }

 private:
  StepResult pick(Session& session, const CommandInput& input);
  StepResult partial_input(Session& session, const CommandInput& input);

  std::optional<DimArc> arc_;
  std::optional<std::vector<geom::Vec2>> partial_;  // present while Partial runs
  DimTextEntry text_;
};

}  // namespace quodra::engine
