// Catalog list of the alternative draw constructions.
#include <nlohmann/json.hpp>

#include "engine/cmd/draw/arc_command.h"
#include "engine/cmd/draw/arc_variant_calls.h"
#include "engine/cmd/draw/center_mark_command.h"
#include "engine/cmd/draw/divide_measure_command.h"
#include "engine/cmd/draw/ellipse_command.h"
#include "engine/cmd/draw/helix_command.h"
#include "engine/cmd/draw/polyline3d_command.h"
#include "engine/cmd/draw/revcloud_command.h"
#include "engine/cmd/draw/spline_cv_command.h"
#include "engine/cmd/draw/tangent_circle_command.h"
#include "engine/cmd/draw/draw_family.h"
#include "engine/session/command_factory.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

namespace {

// Builds the entry of one arc or circle construction whose mode is fixed at compile time. M picks
// the instance of the command factory, so a plain function pointer starts the right dialogue and
// the entry carries no mode of its own. The structured handler comes in separately and M does not
// reach it: nine arc entries hand over the same arc_variant_api and three circle entries the same
// circle_variant_api. Nothing here compares M with the id, so a new line must name the same
// construction in both.
template <ArcMode M>
CommandSpec arc_entry(std::string_view id, std::string_view title, std::string_view menu, std::string_view arguments,
                      StructuredHandler handler) {
  // The title is used twice, as the entry's title and as the last step of the menu path: "2
  // Points" under "Circle" gives Draw, Circle, 2 Points. An entry whose menu label differs from
  // its title therefore cannot come from this helper, as with "Elliptical Arc", which sits in the
  // menu as "Arc". The empty braces hold the place where divide passes "div" and measure passes
  // "me", so these constructions have no such second word.
  return command_entry(id, title, {"Draw", menu, title}, {}, arguments, &new_arc_circle_command<M>, handler);
}

}  // namespace

// Returns a fresh list by value on each call. An entry joins two ways into a construction under
// one id: the factory starts the dialogue that asks step by step, and the handler takes the values
// at once as JSON. The three revision cloud entries start three modes but use one revcloud_api,
// while ttr and ttt share a factory template and have a handler each. The arguments string
// describes what the handler takes and nothing here ties the two, so change them together.
QUODRA_CATALOG_LIST std::vector<CommandSpec> draw_construction_specs() {
  // The bool given to new_command_with picks the variant, and a swapped value still compiles but
  // starts the other dialogue. For EllipseCommand it is arc_mode: false under ellipse.axis draws a
  // whole ellipse unless the user types Arc, true under ellipse.arc goes on to ask for start and
  // end angles. DivideMeasureCommand gets false for divide and true for measure, CenterMarkCommand
  // true for the mark and false for the line.
  return {
      arc_entry<ArcMode::StartCenterEnd>("arc.sce", "Start, Center, End", "Arc", "{start, center, end}",
                                         arc_variant_api),
      arc_entry<ArcMode::StartCenterAngle>("arc.sca", "Start, Center, Angle", "Arc",
                                           "{start, center, angle (degrees, + = CCW)}", arc_variant_api),
      arc_entry<ArcMode::StartCenterLength>("arc.scl", "Start, Center, Length", "Arc",
                                            "{start, center, length (chord; negative = major arc)}", arc_variant_api),
      arc_entry<ArcMode::StartEndAngle>("arc.sea", "Start, End, Angle", "Arc",
                                        "{start, end, angle (degrees, + = CCW)}", arc_variant_api),
      arc_entry<ArcMode::StartEndDirection>("arc.sed", "Start, End, Direction", "Arc",
                                            "{start, end, direction (degrees | [dx,dy])}", arc_variant_api),
      arc_entry<ArcMode::StartEndRadius>("arc.ser", "Start, End, Radius", "Arc",
                                         "{start, end, radius (negative = major arc)}", arc_variant_api),
      arc_entry<ArcMode::CenterStartEnd>("arc.cse", "Center, Start, End", "Arc", "{center, start, end}",
                                         arc_variant_api),
      arc_entry<ArcMode::CenterStartAngle>("arc.csa", "Center, Start, Angle", "Arc",
                                           "{center, start, angle (degrees)}", arc_variant_api),
      arc_entry<ArcMode::CenterStartLength>("arc.csl", "Center, Start, Length", "Arc",
                                            "{center, start, length (chord)}", arc_variant_api),
      command_entry("arc.continue", "Continue", {"Draw", "Arc", "Continue"}, {},
                    "{end} (tangent from the last line/arc) | {start, direction, end}", &new_arc_continue_command,
                    arc_continue_api),
      arc_entry<ArcMode::CircleCenterDiameter>("circle.cd", "Center, Diameter", "Circle", "{center, diameter}",
                                               circle_variant_api),
      arc_entry<ArcMode::CircleTwoPoints>("circle.2p", "2 Points", "Circle", "{p1, p2}", circle_variant_api),
      arc_entry<ArcMode::CircleThreePoints>("circle.3p", "3 Points", "Circle", "{p1, p2, p3}", circle_variant_api),
      command_entry("circle.ttr", "Tan, Tan, Radius", {"Draw", "Circle", "Tan, Tan, Radius"}, {},
                    "{h1, p1, h2, p2, radius} (lines, circles, arcs, polyline segments; nearest solution to the picks)",
                    &new_tangent_circle_command<TangentCircleKind::TanTanRadius>, circle_ttr_api),
      command_entry("circle.ttt", "Tan, Tan, Tan", {"Draw", "Circle", "Tan, Tan, Tan"}, {},
                    "{h1, p1, h2, p2, h3, p3}", &new_tangent_circle_command<TangentCircleKind::TanTanTan>, circle_ttt_api),
      command_entry("ellipse.axis", "Axis, End", {"Draw", "Ellipse", "Axis, End"}, {},
                    "{p1, p2, distance} | {p1, p2, p3} (axis endpoints, then half the other axis: a distance, or a "
                    "point that far from the center)",
                    &new_command_with<EllipseCommand, false>, ellipse_axis_api),
      command_entry("ellipse.arc", "Elliptical Arc", {"Draw", "Ellipse", "Arc"}, {},
                    "{center, major: [dx,dy], ratio, start, end (degrees)} | {p1, p2, distance, start, end}",
                    &new_command_with<EllipseCommand, true>, ellipse_arc_api),
      command_entry("divide", "Divide", {"Draw", "Point", "Divide"}, {"div"}, "{handle, segments, block?, align?: bool}",
                    &new_command_with<DivideMeasureCommand, false>, divide_api),
      command_entry("measure", "Measure", {"Draw", "Point", "Measure"}, {"me"},
                    "{handle, length, block?, align?: bool, from?: [x,y] (end to start at)}",
                    &new_command_with<DivideMeasureCommand, true>, measure_api),
      command_entry("revcloud", "Rectangular", {"Draw", "Revision Cloud", "Rectangular"}, {},
                    "{p1, p2} | {points: [...]} | {freehand: [...]} | {handle}, arcLength?, style?: "
                    "normal|calligraphy, reverse?",
                    &new_revcloud_command<RevCloudMode::Rectangular>, revcloud_api),
      command_entry("revcloud.polygonal", "Polygonal", {"Draw", "Revision Cloud", "Polygonal"}, {},
                    "{points: [[x,y],...], arcLength?}", &new_revcloud_command<RevCloudMode::Polygonal>, revcloud_api),
      command_entry("revcloud.freehand", "Freehand", {"Draw", "Revision Cloud", "Freehand"}, {},
                    "{freehand: [[x,y],...], arcLength?}", &new_revcloud_command<RevCloudMode::Freehand>, revcloud_api),
      // The catalog withholds the 3D polyline and helix entries.
      command_entry("3dpoly", "3D Polyline", {"Draw", "3D Polyline"}, {"3p"}, "{points: [[x,y,z?],...], closed?}",
                    &new_command<Polyline3dCommand>, polyline3d_api),
      command_entry("helix", "Helix", {"Draw", "Helix"}, {},
                    "{center, baseRadius, topRadius?, height?, turns?, ccw?, startAngle? (degrees)} → {handle}",
                    &new_command<HelixCommand>, helix_api),
      command_entry("spline.cv", "Control Vertices", {"Draw", "Spline", "Control Vertices"}, {},
                    "{control: [[x,y],...], degree?: 1..10 (default 3), closed?}", &new_command<SplineCvCommand>,
                    spline_cv_api),
      command_entry("centermark", "Center Mark", {"Draw", "Center Mark"}, {},
                    "{handle | handles} (circles/arcs; lines on the CENTER linetype)",
                    &new_command_with<CenterMarkCommand, true>, centermark_api),
      command_entry("centerline", "Center Line", {"Draw", "Center Line"}, {}, "{h1, h2} (two lines)",
                    &new_command_with<CenterMarkCommand, false>, centerline_api),
  };
}

}  // namespace quodra::engine
