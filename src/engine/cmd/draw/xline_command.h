// XLINE: construction lines through points, horizontal, vertical, at angles, as
// bisectors and as offsets of line objects; and the `xline` structured call.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "doc/handle.h"
#include "engine/session/catalog.h"
#include "engine/session/command.h"

namespace quodra::engine {

HandlerResult xline_api(Session& session, const Json& args);

/// Adds the XLine through base along unit(direction); "Invalid direction." for a zero
/// direction or a non-finite base.
std::expected<doc::Handle, CommandError> create_xline(Session& session, geom::Vec2 base, geom::Vec2 direction);
/// The unit bisector of the angle at vertex from start to end; the normal of the legs
/// when they are opposite; none when a leg is degenerate.
std::optional<geom::Vec2> bisector_direction(geom::Vec2 vertex, geom::Vec2 start, geom::Vec2 end);
/// (base point, unit direction) of a line, ray, construction line or straight polyline
/// segment (the one nearest the pick); "Select a line object." for anything else.
std::expected<std::pair<geom::Vec2, geom::Vec2>, CommandError> line_of_object(const Session& session,
                                                                              doc::Handle handle,
                                                                              std::optional<geom::Vec2> pick);

class XlineCommand : public InteractiveCommand {
 public:
  enum class Mode : std::uint8_t {
    Start, Direction, Angle, Reference, ReferenceAngle, Bisect, OffsetDistance, OffsetLine, OffsetSide,
  };
  std::string_view name() const override { return "XLINE"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
  std::vector<doc::EntityKind> preview(Session& session, geom::Vec2 cursor) override;

 private:
  std::optional<geom::Vec2> offset_base(geom::Vec2 pick) const;

  std::optional<geom::Vec2> base;
  std::optional<double> offset_distance;  // none: through a picked point
  std::optional<std::pair<geom::Vec2, geom::Vec2>> offset_line;
  Mode mode = Mode::Start;
  double angle = 0.0;
  std::vector<geom::Vec2> bisect_points;
};

}  // namespace quodra::engine
