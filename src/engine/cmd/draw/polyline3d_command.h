// 3DPOLY: one 3D polyline of straight segments, drawn point by point (the entity
// exists from the second point on) or given whole by the `3dpoly` structured call.
#pragma once

#include <optional>
#include <vector>

#include "doc/handle.h"
#include "engine/session/catalog.h"
#include "engine/session/command.h"

namespace quodra::engine {

/// {points: [[x, y, z?], ...], closed?} → {handle}; 2 to 20000 readable points.
HandlerResult polyline3d_api(Session& session, const Json& args);

class Polyline3dCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "3DPOLY"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override;

 private:
  StepResult sync_polyline3d(Session& session, bool closed);

  std::optional<doc::Handle> handle;
  std::vector<geom::Vec2> vertices;  // at most 20000
};

}  // namespace quodra::engine
