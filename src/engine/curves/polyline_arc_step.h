// The multi-step options that build one polyline segment: arcs by included angle,
// centre, start direction, radius or second point, and a line of a given length.
// The steps never touch the drawing; the polyline command and the point-by-point paths
// of the inquiries (engine/inquiry/arc_path_input) apply their outcome.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "engine/session/command.h"
#include "geom/types.h"

namespace quodra::engine {

/// One pending step with up to two values (an angle, a radius, a point or a direction).
struct PolylineArcStep {
  enum class Tag : std::uint8_t {
    AngleFirst, EndAfterAngle, CenterAfterAngle, RadiusAfterAngle, ChordDirection, CenterFirst, EndAfterCenter,
    AngleAfterCenter, ChordAfterCenter, DirectionFirst, EndAfterDirection, RadiusFirst, EndAfterRadius,
    AngleAfterRadius, SecondPointFirst, EndAfterSecondPoint, LineLength,
  };
  Tag tag = Tag::AngleFirst;
  double a = 0.0;   // included angle, radius (steps 11-13) or x of a point/direction
  double b = 0.0;   // radius after an angle, or y of a point/direction
  geom::Vec2 point() const { return {a, b}; }
  friend bool operator==(const PolylineArcStep&, const PolylineArcStep&) = default;
};

/// The first step an option keyword starts: Angle, CEnter, Direction, Radius and
/// Second pt in arc mode, Length in line mode.
std::optional<PolylineArcStep> arc_mode_keyword(std::string_view keyword, bool arc_mode);

/// The outcome of one input: the next step, the new segment from S (bulge, end), a
/// cancel, or an error message (the step stays).
struct ArcSegmentVertex {
  double bulge = 0.0;
  geom::Vec2 end;
};
struct ArcStepCancel {};
using ArcStepResult = std::variant<PolylineArcStep, ArcSegmentVertex, ArcStepCancel, std::string>;

Prompt polyline_arc_prompt(const PolylineArcStep& step, const Session& session, geom::Vec2 s, geom::Vec2 t);
ArcStepResult polyline_arc_input(const PolylineArcStep& step, const Session& session, const CommandInput& input,
                                 geom::Vec2 s, geom::Vec2 t);
std::optional<ArcSegmentVertex> polyline_arc_preview(const PolylineArcStep& step, geom::Vec2 s, geom::Vec2 t,
                                                     geom::Vec2 cursor);

/// The arc as a bulge segment starting at S: (end, tan(sweep/4)) when the arc starts
/// at S, (start, −tan(sweep/4)) when it ends there; none for full circles or otherwise.
std::optional<ArcSegmentVertex> arc_as_bulge_from(const geom::ArcGeom& arc, geom::Vec2 s);

}  // namespace quodra::engine
