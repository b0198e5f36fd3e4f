// DONUT: filled rings and dots, drawn as closed wide polylines of two half circles;
// and the `donut` structured call.
#pragma once

#include <optional>

#include "doc/entity/curve_kinds.h"
#include "engine/session/catalog.h"
#include "engine/session/command.h"

namespace quodra::engine {

/// Two half-circle vertices on the band's middle circle, closed, with a constant width
/// that covers the ring between the two diameters (their absolute values).
doc::LwPolyline donut_polyline(geom::Vec2 center, double inside, double outside);

HandlerResult donut_api(Session& session, const Json& args);

class DonutCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "DONUT"; }
  Prompt prompt(Session& session) override { return donut_prompt(session); }
  StepResult input(Session& session, const CommandInput& input) override { return donut_input(session, input); }
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override {
    return donut_preview(session, cursor);
  }

  Prompt donut_prompt(Session& session);
  StepResult donut_input(Session& session, const CommandInput& input);
  std::vector<doc::EntityKind> donut_preview(Session& session, geom::Vec2 cursor);

 private:
  std::optional<double> inside_;
  std::optional<double> outside_;
};

}  // namespace quodra::engine
