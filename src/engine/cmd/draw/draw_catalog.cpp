// Catalog list of the basic draw commands.
#include <nlohmann/json.hpp>

#include "engine/cmd/draw/arc_command.h"
#include "engine/cmd/draw/circle_command.h"
#include "engine/cmd/draw/donut_command.h"
#include "engine/cmd/draw/ellipse_command.h"
#include "engine/cmd/draw/line_command.h"
#include "engine/cmd/draw/point_command.h"
#include "engine/cmd/draw/polygon_command.h"
#include "engine/cmd/draw/polyline_command.h"
#include "engine/cmd/draw/rectangle_call.h"
#include "engine/cmd/draw/rectangle_command.h"
#include "engine/cmd/draw/ray_command.h"
#include "engine/cmd/draw/solid_command.h"
#include "engine/cmd/draw/spline_command.h"
#include "engine/cmd/draw/xline_command.h"
#include "engine/cmd/draw/draw_family.h"
#include "engine/session/command_factory.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

// Builds the catalog entries that tie each basic draw command's typed form to its structured call.
// An entry carries the id, title, menu path, short names, a text describing the call's arguments,
// a factory for the interactive command and the handler for the call. Typing an id or short name
// creates a command object through the factory, while a JSON call goes to the handler and needs no
// prompts. Variants are chosen by the factory: `point` and `point.multiple` share one class and
// one handler and differ only in a template flag, and `arc` fixes its three-point mode.
QUODRA_CATALOG_LIST std::vector<CommandSpec> basic_draw_specs() {
  // The fields are positional, so titles, menu paths and short names must stay in this order. Long
  // argument texts are adjacent literals that the compiler joins: a piece that continues needs its
  // own trailing space, and a comma belongs only after the last piece, since one placed earlier
  // would start a new argument. The text is written by hand, so a change to what a handler accepts
  // has to be repeated here. Entries with an empty short-name list, such as `ray` and
  // `point.multiple`, are typed by their full id. A braced list copies its elements into the
  // vector, so CommandSpec has to stay copyable.
  return {
      command_entry("line", "Line", {"Draw", "Line"}, {"l"}, "{points: [[x,y],...], closed?: bool}",
                    &new_command<LineCommand>, line_api),
      command_entry("pline", "Polyline", {"Draw", "Polyline"}, {"pl"},
                    "{vertices: [[x,y] | {p:[x,y], bulge, startWidth, endWidth}], closed?, width?}",
                    &new_command<PolylineCommand>, pline_api),
      command_entry("circle", "Circle", {"Draw", "Circle", "Center, Radius"}, {"c"},
                    "{center, radius} | {center, diameter} | {p1, p2} | {p1, p2, p3}", &new_command<CircleCommand>,
                    circle_api),
      command_entry("arc", "Arc", {"Draw", "Arc", "3 Points"}, {"a"},
                    "{p1, p2, p3} | {center, radius, start, end (degrees)} | {start, center, end}",
                    &new_arc_circle_command<ArcMode::ThreePoint>, arc_api),
      command_entry("rectang", "Rectangle", {"Draw", "Rectangle"}, {"rec", "rectangle"},
                    "{p1, p2 | dimensions: [l, w] (p2 picks the quadrant) | area + length|breadth, rotation? (deg), "
                    "fillet?, chamfer?: [d1, d2], width?, elevation?, thickness?, center?: bool (p1 is the centre, not "
                    "a corner; the size spans it evenly)}",
                    &new_command<RectangleCommand>, rectang_api),
      command_entry("polygon", "Polygon", {"Draw", "Polygon"}, {"pol"},
                    "{sides, center, radius, inscribed?: bool, angle?: deg to a vertex (inscribed) or edge midpoint "
                    "(default: bottom edge horizontal)} | {sides, edge: [[x,y],[x,y]]}",
                    &new_command<PolygonCommand>, polygon_api),
      command_entry("ellipse", "Ellipse", {"Draw", "Ellipse", "Center"}, {"el"},
                    "{center, major: [dx,dy], ratio, start?, end? (degrees)} | {isocircle: {center, radius | diameter, "
                    "plane?}}",
                    &new_command_with<EllipseCommand, false>, ellipse_api),
      command_entry("point", "Point", {"Draw", "Point", "Single Point"}, {"po"}, "{at: [x,y]} | {points: [...]}",
                    &new_command_with<PointCommand, false>, point_api),
      command_entry("point.multiple", "Multiple Point", {"Draw", "Point", "Multiple Point"}, {}, "{points: [...]}",
                    &new_command_with<PointCommand, true>, point_api),
      command_entry("xline", "Construction Line", {"Draw", "Construction Line"}, {"xl"},
                    "{base, through} | {base, angle (degrees)} | {base, hor|ver: true} | {vertex, start, end} (bisect) "
                    "| {handle, distance, side} | {handle, through} (offset)",
                    &new_command<XlineCommand>, xline_api),
      command_entry("ray", "Ray", {"Draw", "Ray"}, {}, "{base, through}", &new_ray_command, ray_api),
      command_entry("spline", "Spline", {"Draw", "Spline", "Fit Points"}, {"spl"},
                    "{fit: [[x,y],...], closed?, knots?: chord|sqrt|uniform, startTangent?, endTangent? ([dx,dy]), "
                    "tolerance?} | {control: [...], degree?} | {object: handle|true, handles?} (polyline to spline)",
                    &new_command<SplineCommand>, spline_api),
      command_entry("donut", "Donut", {"Draw", "Donut"}, {"do", "doughnut"}, "{center, inside, outside}",
                    &new_command<DonutCommand>, donut_api),
      command_entry("solid", "2D Solid", {"Draw", "2D Solid"}, {"so"},
                    "{points: [[x,y],...]} (three or four for the first solid, two more for each next one, chained on "
                    "its last two corners)",
                    &new_command<SolidCommand>, solid_api),
  };
}

}  // namespace quodra::engine
