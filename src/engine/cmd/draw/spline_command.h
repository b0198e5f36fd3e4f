// SPLINE through fit points: the `spline` structured call and the typed command, with
// its option sub-steps and the switch to control vertices.
#pragma once

#include <optional>
#include <vector>

#include "engine/cmd/draw/spline_option_step.h"
#include "engine/session/catalog.h"
#include "engine/session/command.h"
#include "geom/spline.h"

namespace quodra::engine {

/// {fit: [[x,y],...], closed?, knots?, startTangent?, endTangent?, tolerance?} |
/// {control: [...], degree?} | {object: handle | true, handles?} → {handle} (or
/// {handles} for the conversion of polylines).
HandlerResult spline_api(Session& session, const Json& args);

class SplineCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "SPLINE"; }
  StepResult start(Session& session) override;
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override;

 private:
  StepResult add_spline(Session& session, bool closed);

  geom::FitOptions fit_opts_;
  std::vector<geom::Vec2> points_;
  std::optional<SplineOptionStep> option_step_;
  CommandPtr nested_;  // the control-vertex command after the method switch
  bool method_prompt = false;
};

}  // namespace quodra::engine
