// LENGTHEN: the new geometry of a line, arc, open polyline, elliptical arc or open
// spline changed at one end by a rule, the structured `lengthen` call and the command.
#pragma once

#include <expected>
#include <optional>
#include <variant>

#include "doc/entity/entity.h"
#include "engine/session/catalog.h"
#include "engine/session/command.h"

namespace quodra::engine {

struct LengthenMode {
  struct Delta {
    double length;
  };
  struct DeltaAngle {
    double radians;
  };
  struct Percent {
    double percent;
  };
  struct Total {
    double length;
  };
  struct TotalAngle {
    double radians;
  };
  struct To {
    geom::Vec2 point;
  };
  std::variant<Delta, DeltaAngle, Percent, Total, TotalAngle, To> v;
};

/// The changed geometry; the end nearer the pick changes (the end point without one, or
/// on a tie). The drawing is not touched.
std::expected<doc::EntityKind, CommandError> lengthen_geometry(const doc::EntityKind& geometry,
                                                               std::optional<geom::Vec2> pick,
                                                               const LengthenMode& mode);

HandlerResult lengthen_api(Session& session, const Json& args);
std::expected<CommandPtr, CommandError> lengthen_command_factory(Session& session);

}  // namespace quodra::engine
