// SPLINE by control vertices: the `spline.cv` structured call and its command.
#pragma once

#include <optional>
#include <vector>

#include "engine/session/catalog.h"
#include "engine/session/command.h"

namespace quodra::engine {

/// The `degree` argument of the spline calls: an unsigned n gives 1 for 0, n up to 10,
/// 10 above; anything else (or nothing) 3.
std::uint64_t spline_degree_arg(const Json& args);

/// {control: [[x,y],...], degree?: 1..10 (default 3), closed?} → {handle}.
HandlerResult spline_cv_api(Session& session, const Json& args);

class SplineCvCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "SPLINE"; }
  StepResult start(Session& session) override;
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override;

 private:
  std::optional<std::uint64_t> degree;
  std::vector<geom::Vec2> control;  // at most 20000
  bool degree_prompt = false;
};

}  // namespace quodra::engine
