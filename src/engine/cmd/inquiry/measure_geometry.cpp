// Geometry measurement.
#include "engine/cmd/inquiry/measure_geometry.h"

#include <cmath>
#include <memory>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "engine/args/call_args.h"
#include "engine/args/result_echo.h"
#include "engine/cmd/inquiry/area_inquiry.h"
#include "engine/cmd/inquiry/inquiry_helpers.h"
#include "engine/cmd/inquiry/object_area.h"
#include "engine/cmd/inquiry/point_inquiry.h"
#include "engine/pick/picking.h"
#include "engine/session/command_factory.h"
#include "engine/session/operations.h"
#include "engine/session/prompt.h"
#include "engine/session/script_watch.h"
#include "engine/session/session.h"
#include "engine/session/session_picks.h"
#include "geom/arc.h"
#include "geom/bulge.h"

namespace quodra::engine {

namespace {

using inquiry_detail::kDegreesPerRadian;

// Measures radii, angles and volumes, both as structured calls and as interactive commands. A
// handler reads JSON arguments, finds the objects in the current document and returns the numbers
// with a ready-made message. The radius picks run through the radius handler and echo its message,
// while the angle command keeps its own state between inputs and shares only the corner and
// vertex-angle calculations with its handler. The option menu hands every later prompt, input and
// preview to the command it started. All angles pass through a reduction to [0, 2π), which turns a
// non-finite value into 0.
double turn(double a) {
  if (!std::isfinite(a)) return 0;
  double r = std::fmod(a, geom::kTau);
  if (r < 0) r += geom::kTau;
  return r >= geom::kTau ? 0.0 : r;
}

// Null both without a current document and for an unknown handle. Callers that must tell the two
// apart check the document first.
const doc::Entity* find_anywhere(const Session& s, doc::Handle h) {
  const DocumentSlot* slot = s.current_document();
  return slot ? entity_in_any_space(*slot->drawing, h) : nullptr;
}

// Returning Done makes this the last step of the angle command, so callers return its result
// directly.
StepResult echo_angle(Session& s, double degrees) {
  session_echo_string(s, fmt::format("Angle = {:.4f}\u00b0", degrees));
  return Step::Done;
}

// One pick of the radius command, shared with the option menu. Input that carries no point ends
// the command, a pick that hits nothing silently asks again, and a refused object is reported
// before asking again.
StepResult radius_pick_step(Session& s, const CommandInput& in) {
  auto p = clicked_point(in);
  if (!p) return Step::Done;
  std::optional<doc::Handle> h = pick_object_at_point(s, p->x, p->y);
  if (!h) return Step::Continue;
  // The pick point goes along because a polyline's radius depends on which segment was hit;
  // circles and arcs are measured without it.
  auto r = radius_measure_api(s, {{"handle", h->value}, {"point", {p->x, p->y}}});
  // Whatever the handler's reason, the user sees one message and can pick again.
  if (!r) {
    echo_refused_input(s, "Select an arc, circle or polyline arc.");
    return Step::Continue;
  }
  echo_result_message(s, *r);
  return Step::Done;
}

Prompt radius_command_prompt() { return new_prompt("Select arc or circle", true, false, false, false, true); }

// A pre-selected object is measured at once; one that cannot be leaves the pick to ask.
StepResult radius_command_start(Session& s) {
  // Only the first selected object is tried, and without a point. A pre-selected polyline is
  // therefore refused by the handler and the command goes on to ask for a pick.
  const DocumentSlot* slot = s.current_document();
  if (!slot || slot->selection.empty()) return Step::Continue;
  auto r = radius_measure_api(s, {{"handle", slot->selection.front().value}});
  if (!r) return Step::Continue;
  echo_result_message(s, *r);
  return Step::Done;
}

StepResult radius_command_input(Session& s, const CommandInput& in) {
  // Cancel has to be caught here, since the pick step would take it for pointless input and report
  // the command as Done.
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  return radius_pick_step(s, in);
}

class RadiusMeasureCommand final : public InteractiveCommand {
 public:
  std::string_view name() const override { return "MEASUREGEOM"; }
  Prompt prompt(Session&) override { return radius_command_prompt(); }
  StepResult start(Session& s) override { return radius_command_start(s); }
  StepResult input(Session& s, const CommandInput& in) override { return radius_command_input(s, in); }
};

// With neither member set the command waits for its first object. At most one is set: a circle
// starts vertex mode only while there is no first line, and Enter after a first line cancels
// instead of switching.
struct AngleMeasureState {
  std::optional<std::pair<geom::Vec2, geom::Vec2>> first_line;
  std::optional<std::vector<geom::Vec2>> vertex_points;  // present in vertex mode; three are used
};

// Vertex mode is tested first, and the number of points held selects the text: none asks for the
// vertex, one for the first endpoint, two for the second. A picked circle supplies two points at
// once, so its next prompt is already the last one.
Prompt angle_command_prompt(const AngleMeasureState& st) {
  if (st.vertex_points) {
    static constexpr const char* kTexts[] = {"Specify angle vertex", "Specify first angle endpoint",
                                             "Specify second angle endpoint"};
    const std::vector<geom::Vec2>& pts = *st.vertex_points;
    Prompt p = new_prompt(kTexts[std::min<std::size_t>(pts.size(), 2)], true, false, false, false, true);
    // The base point stays at the vertex, not at the latest point, because both legs start there.
    if (!pts.empty()) p.base_point = pts.front();
    return p;
  }
  if (st.first_line) return new_prompt("Select second line", true, false, false, false, true);
  Prompt p = new_prompt("Select arc, circle, line", true, false, false, false, true);
  // The default names what Enter does at this stage: it switches to vertex mode.
  p.default_keyword = "specify vertex";
  return p;
}

// Each input either fills the state and continues, or completes the measurement. The order of the
// tests matters: points in vertex mode are taken as plain coordinates and must not reach the
// object pick further down.
StepResult angle_command_input(Session& s, AngleMeasureState& st, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
  auto p = clicked_point(in);
  if (st.vertex_points) {
    std::vector<geom::Vec2>& pts = *st.vertex_points;
    // Enter cannot stand in for a missing point, so it abandons the measurement.
    if (enter) return Step::Cancel;
    if (!p) return Step::Continue;
    pts.push_back(*p);
    // The third point completes the angle; the points are held in the order vertex, first
    // endpoint, second endpoint.
    if (pts.size() == 3) return echo_angle(s, angle_at_vertex(pts[0], pts[1], pts[2]));
    return Step::Continue;
  }
  if (enter) {
    // Enter is a mode switch only before anything was picked. An empty but present list is what
    // marks vertex mode.
    if (st.first_line) return Step::Cancel;
    st.vertex_points.emplace();
    return Step::Continue;
  }
  if (!p) return Step::Continue;
  if (!s.current_document()) return std::unexpected(CommandError::no_active_document());
  std::optional<doc::Handle> h = pick_object_at_point(s, p->x, p->y);
  const doc::Entity* e = h ? find_anywhere(s, *h) : nullptr;
  // A pick on empty space and a handle that finds no entity are refused alike, and the state is
  // kept, so a first line already chosen is not lost.
  if (!e) {
    echo_refused_input(s, "*Invalid selection*");
    return Step::Continue;
  }
  // The centre becomes the vertex and the pick, moved onto the circle, the first endpoint, which
  // leaves one point to ask for. Once a first line is held, a circle goes on to the segment lookup
  // instead.
  if (const auto* c = e->kind.get_if<doc::Circle>(); c && !st.first_line) {
    const geom::Vec2 centre{c->center.x, c->center.y};
    st.vertex_points = std::vector<geom::Vec2>{centre, geom::circle_closest_point({centre, std::fabs(c->radius)}, *p)};
    return Step::Continue;
  }
  // Lines, arcs and the segments of polylines, by the piece nearest the pick.
  const std::optional<geom::Segment> piece = object_segment_near_point(s, *h, *p);
  if (const auto* arc = piece ? std::get_if<geom::ArcSegment>(&*piece) : nullptr) {
    if (st.first_line) {
      echo_refused_input(s, "Select a line.");
      return Step::Continue;
    }
    // The sweep runs anticlockwise from start to end, so an arc from 350° to 10° gives −340°,
    // reduced to 20°. Equal ends, or ends a whole turn apart, reduce to 0, which stands for a full
    // circle and is shown as 360.
    const double sweep = turn(arc->arc.end_angle - arc->arc.start_angle);
    return echo_angle(s, sweep <= 1e-14 ? 360.0 : sweep * kDegreesPerRadian);
  }
  if (const auto* l = piece ? std::get_if<geom::LineGeom>(&*piece) : nullptr) {
    // Both endpoints are kept, not just a direction, because the corner calculation needs to know
    // where each line extends from the crossing.
    const std::pair<geom::Vec2, geom::Vec2> ends{l->start, l->end};
    if (!st.first_line) {
      st.first_line = ends;
      return Step::Continue;
    }
    auto corner = line_pair_corner(*st.first_line, ends);
    // Parallel lines end the command rather than asking for another second line. Picking the same
    // segment twice also ends here, as its direction is parallel to itself.
    if (!corner) {
      session_echo(s, "The lines are parallel.");
      return Step::Done;
    }
    return echo_angle(s, angle_at_vertex(corner->at, corner->far1, corner->far2));
  }
  // Reached when the object yields neither a line nor an arc; the wording follows what the command
  // is waiting for.
  echo_refused_input(s, st.first_line ? "Select a line." : "Select an arc, circle or line.");
  return Step::Continue;
}

// Nothing is drawn before the vertex exists. With one point a single leg follows the cursor; with
// two, the first leg stands still and the second follows.
std::vector<doc::EntityKind> angle_command_preview(const AngleMeasureState& st, geom::Vec2 cursor) {
  if (!st.vertex_points || st.vertex_points->empty()) return {};
  const std::vector<geom::Vec2>& pts = *st.vertex_points;
  const geom::Vec3 v{pts[0].x, pts[0].y, 0};
  std::vector<doc::EntityKind> out;
  if (pts.size() == 2) out.push_back(doc::Line{v, {pts[1].x, pts[1].y, 0}});
  out.push_back(doc::Line{v, {cursor.x, cursor.y, 0}});
  return out;
}

class AngleMeasureCommand final : public InteractiveCommand {
 public:
  std::string_view name() const override { return "MEASUREGEOM"; }
  Prompt prompt(Session&) override { return angle_command_prompt(st_); }
  StepResult input(Session& s, const CommandInput& in) override { return angle_command_input(s, st_, in); }
  std::vector<doc::EntityKind> preview(Session&, geom::Vec2 cursor) override {
    return angle_command_preview(st_, cursor);
  }

 private:
  AngleMeasureState st_;
};

/// A fresh angle measurement: no first line, not in vertex mode.
CommandPtr new_angle_command_state() { return std::make_unique<AngleMeasureCommand>(); }

// While both members are unset the option menu is showing. Radius needs only a flag because its
// pick step keeps nothing between inputs; the other options own a command with state of its own. A
// choice is never taken back.
struct MeasureGeomState {
  CommandPtr sub;  // the option's running command
  bool radius = false;
};

// Must test the state in the same order as the input step, or the prompt would describe a
// different stage from the one that receives the answer.
Prompt measuregeom_command_prompt(Session& s, MeasureGeomState& st) {
  if (st.sub) return st.sub->prompt(s);
  if (st.radius) return radius_command_prompt();
  return prompt_with_default(prompt_with_keywords(new_prompt("Enter an option", false, false, false, false, true),
                                                  {"Distance", "Radius", "Angle", "ARea", "Volume"}),
                             "Distance");
}

// A running option receives everything, Cancel included, and its result becomes the result of this
// command. Radius goes straight to picking here, without trying the pre-selected object first.
StepResult measuregeom_command_input(Session& s, MeasureGeomState& st, const CommandInput& in) {
  if (st.sub) return st.sub->input(s, in);
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  if (st.radius) return radius_pick_step(s, in);
  const auto* k = std::get_if<CommandInput::Keyword>(&in.v);
  // Points and other input are ignored at the menu, which stays open.
  if (!k && !std::holds_alternative<CommandInput::Enter>(in.v)) return Step::Continue;
  // Enter takes the same default that the prompt displays.
  const std::string option = k ? k->text : "Distance";
  // The comparison is case-sensitive and relies on the exact spellings given to the prompt,
  // capitals included. A text that matches none of them starts the distance command.
  if (option == "ARea") st.sub = make_area_command(false);
  else if (option == "Volume") st.sub = make_area_command(true);
  else if (option == "Angle") st.sub = new_angle_command_state();
  else if (option == "Radius") st.radius = true;
  else st.sub = make_dist_command();
  // Choosing an option consumes the input; the next prompt already comes from that option.
  return Step::Continue;
}

std::vector<doc::EntityKind> measuregeom_command_preview(Session& s, MeasureGeomState& st, geom::Vec2 cursor) {
  return st.sub ? st.sub->preview(s, cursor) : std::vector<doc::EntityKind>{};
}

class MeasureGeomCommand final : public InteractiveCommand {
 public:
  std::string_view name() const override { return "MEASUREGEOM"; }
  Prompt prompt(Session& s) override { return measuregeom_command_prompt(s, st_); }
  StepResult input(Session& s, const CommandInput& in) override { return measuregeom_command_input(s, st_, in); }
  std::vector<doc::EntityKind> preview(Session& s, geom::Vec2 cursor) override {
    return measuregeom_command_preview(s, st_, cursor);
  }

 private:
  MeasureGeomState st_;
};

std::expected<CommandPtr, CommandError> new_angle_command(Session&) { return new_angle_command_state(); }

// Starts the same command as the menu's Volume option, so both routes behave alike.
std::expected<CommandPtr, CommandError> new_volume_command(Session&) { return make_area_command(true); }

}  // namespace

// Treats both lines as endless, so the crossing may lie outside either segment. The far ends then
// tell the caller on which side of it each line is drawn.
std::optional<LineCorner> line_pair_corner(std::pair<geom::Vec2, geom::Vec2> l1, std::pair<geom::Vec2, geom::Vec2> l2) {
  const auto [a, b] = l1;
  const auto [c, d] = l2;
  const geom::Vec2 d1 = b - a, d2 = d - c;
  const double cross = geom::cross(d1, d2);
  // The cross product is the product of both lengths and the sine of the angle, so dividing out
  // the lengths makes this a limit on the sine alone, whatever the drawing's scale. The floor of
  // 1e-300 keeps the limit above zero for a line without length, which would otherwise pass and
  // divide by zero.
  if (std::fabs(cross) < std::max(geom::length(d1) * geom::length(d2), 1e-300) * 1e-14) return std::nullopt;
  // The position along the first line as a fraction of its length. For (0,0)-(4,0) and
  // (2,-2)-(2,6) the cross product is 32 and the numerator 16, so t is 0.5 and the crossing (2,0).
  const double t = geom::cross(c - a, d2) / cross;
  const geom::Vec2 x = a + d1 * t;
  // Using the farther ends measures the angle between the drawn lines and not between their
  // extensions. On a tie the second end is taken: a crossing at (2,0) on (0,0)-(4,0) gives (4,0).
  return LineCorner{x, geom::length(a - x) > geom::length(b - x) ? a : b, geom::length(c - x) > geom::length(d - x) ? c : d};
}

// Takes the anticlockwise turn from p1 to p2 and folds it at 180, so the order of the points
// doesn't matter. With p1 along +x and p2 along −y the turn is 270 and the result 90. A point
// equal to the vertex has no direction and counts as lying along +x.
double angle_at_vertex(geom::Vec2 v, geom::Vec2 p1, geom::Vec2 p2) {
  const double t1 = turn(std::atan2(p2.y - v.y, p2.x - v.x)), t2 = turn(std::atan2(p1.y - v.y, p1.x - v.x));
  const double delta = turn(t1 - t2) * kDegreesPerRadian;
  return delta <= 180 ? delta : 360 - delta;
}

// A missing mode, or one that is not a string, means distance; an unknown text is refused instead.
// The arguments are passed on whole, so each target reads its own keys from the same object.
HandlerResult measuregeom_api(Session& session, const Json& args) {
  std::string mode = "distance";
  if (args.is_object() && args.contains("mode") && args["mode"].is_string())
    mode = base::ascii_to_lower(args["mode"].get<std::string>());
  if (mode == "a" || mode == "angle") return angle_measure_api(session, args);
  if (mode == "r" || mode == "radius") return radius_measure_api(session, args);
  if (mode == "v" || mode == "volume") return volume_measure_api(session, args);
  if (mode == "d" || mode == "distance") return run_command_handler(session, "dist", args);
  if (mode == "ar" || mode == "area") return run_command_handler(session, "area", args);
  return std::unexpected(invalid_params("measuregeom", "mode must be distance, radius, angle, area or volume"));
}

// Measures only the first handle given. The argument errors come before the document check, and
// each refusal names this call even when it was reached through the mode dispatch.
HandlerResult radius_measure_api(Session& session, const Json& args) {
  constexpr std::string_view kName = "radius.measure";
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  if (handles->empty()) return std::unexpected(invalid_params(kName, "`handle` is required"));
  if (!session.current_document()) return std::unexpected(CommandError::no_active_document());
  const doc::Entity* e = find_anywhere(session, handles->front());
  std::optional<double> radius;
  // An unknown handle leaves the radius unset and so shares the refusal below with objects of the
  // wrong kind.
  if (!e) {
  } else if (const auto* c = e->kind.get_if<doc::Circle>()) {
    radius = c->radius;
  } else if (const auto* a = e->kind.get_if<doc::Arc>()) {
    radius = a->radius;
  } else if (e->kind.get_if<doc::LwPolyline>()) {
    // A polyline can hold arcs of different radii as well as straight pieces, so the point decides
    // which one is meant.
    const std::optional<geom::Vec2> at = arg_point(args, "point");
    if (!at) return std::unexpected(invalid_params(kName, "`point` on the polyline's arc segment is required"));
    const std::optional<geom::Segment> nearest = object_segment_near_point(session, handles->front(), *at);
    const auto* arc = nearest ? std::get_if<geom::ArcSegment>(&*nearest) : nullptr;
    if (!arc) return std::unexpected(invalid_params(kName, "the polyline segment at `point` is not an arc"));
    radius = arc->arc.radius;
  }
  if (!radius) return std::unexpected(invalid_params(kName, "select an arc, circle or polyline arc"));
  // The JSON numbers become null when not finite, and doubling a huge radius can overflow even if
  // the radius itself is finite.
  return Json{{"diameter", finite_or_null(2 * *radius)},
              {"message", fmt::format("Radius = {:.4f}\nDiameter = {:.4f}", *radius, 2 * *radius)},
              {"radius", finite_or_null(*radius)}};
}

// Accepts three points or two line handles. The points win when all three can be read; if even one
// is missing or malformed they are dropped and the handles are tried, with the usage text as the
// refusal if those fail too.
HandlerResult angle_measure_api(Session& session, const Json& args) {
  constexpr std::string_view kName = "angle.measure";
  const CommandError usage = invalid_params(kName, "give {vertex,p1,p2} or {h1,h2}");
  if (!args.is_object()) return std::unexpected(usage);
  auto point = [&](const char* key) { return args.contains(key) ? json_point2(args[key]) : std::nullopt; };
  std::optional<geom::Vec2> v = point("vertex"), p1 = point("p1"), p2 = point("p2");
  double angle = 0;
  if (v && p1 && p2) {
    angle = angle_at_vertex(*v, *p1, *p2);
  } else {
    auto handle = [&](const char* key) -> std::optional<doc::Handle> {
      // Only hex strings count as handles here; a plain number is refused with the usage text.
      if (!args.contains(key) || !args[key].is_string()) return std::nullopt;
      return doc::parse_hex_handle(args[key].get<std::string>());
    };
    std::optional<doc::Handle> h1 = handle("h1"), h2 = handle("h2");
    if (!h1 || !h2) return std::unexpected(usage);
    if (!session.current_document()) return std::unexpected(CommandError::no_active_document());
    std::pair<geom::Vec2, geom::Vec2> lines[2];
    int i = 0;
    // Checked in order, so when both handles are wrong the refusal names h1. Only line entities
    // qualify, unlike the interactive command, which also takes polyline segments.
    for (auto [h, message] : {std::pair{*h1, "h1 is not a line"}, {*h2, "h2 is not a line"}}) {
      const doc::Entity* e = find_anywhere(session, h);
      const auto* l = e ? e->kind.get_if<doc::Line>() : nullptr;
      if (!l) return std::unexpected(invalid_params(kName, message));
      lines[i++] = {{l->a.x, l->a.y}, {l->b.x, l->b.y}};
    }
    auto corner = line_pair_corner(lines[0], lines[1]);
    if (!corner) return std::unexpected(invalid_params(kName, "lines are parallel"));
    angle = angle_at_vertex(corner->at, corner->far1, corner->far2);
  }
  return Json{{"angle", finite_or_null(angle)}, {"message", fmt::format("Angle = {:.4f}\u00b0", angle)}};
}

// Volume of an upright body: base area times height. The base comes from the points or, without
// them, from the first handle.
HandlerResult volume_measure_api(Session& session, const Json& args) {
  constexpr std::string_view kName = "volume.measure";
  double area = 0;
  // A null list counts as absent and falls back to the handle, but a list that is present and
  // malformed is refused, never silently replaced by an object.
  if (args.is_object() && args.contains("points") && !args["points"].is_null()) {
    auto pts = arg_points(args, "points");
    if (!pts) return std::unexpected(invalid_params(kName, "`points` must be a list of [x, y] points"));
    if (pts->size() < 3) return std::unexpected(invalid_params(kName, "`points` needs 3 or more [x,y] points"));
    area = polygon_area_perimeter(*pts).first;
  } else {
    auto handles = args_handles(session, args);
    if (!handles) return std::unexpected(handles.error());
    if (handles->empty()) return std::unexpected(invalid_params(kName, "`points` or `handle` is required"));
    auto m = object_area_perimeter(session, handles->front());
    if (!m) return std::unexpected(m.error());
    area = m->first;
  }
  // Read after the base area, so a bad base is reported before a missing height.
  auto height = require_number_arg(args, "height", kName);
  if (!height) return std::unexpected(height.error());
  // A height below the base still gives a positive volume, while the reply returns the height with
  // its sign: area 2 and height −3 give volume 6 and height −3.
  const double volume = std::fabs(*height) * area;
  // Catches overflow and also an infinite area times a zero height, which is NaN. This is why the
  // volume goes into the reply without the null conversion.
  if (!std::isfinite(volume)) return std::unexpected(invalid_params(kName, "the volume is too large"));
  return Json{{"area", finite_or_null(area)},
              {"height", finite_or_null(*height)},
              {"message", "Volume = " + format_drawing_volume(session, volume)},
              {"volume", volume}};
}

// Each entry pairs a factory for the interactive command with a handler for the structured call
// under one id. The menu command has no menu path of its own.
QUODRA_CATALOG_LIST std::vector<CommandSpec> measure_command_specs() {
  CommandSpec geom;
  geom.id = "measuregeom";
  geom.title = "Measure Geometry";
  geom.argument_text = "{mode: distance|radius|angle|area|volume, ...}";
  geom.factory = &new_command<MeasureGeomCommand>;
  geom.handler = &measuregeom_api;
  CommandSpec radius;
  radius.id = "radius.measure";
  radius.title = "Radius";
  radius.menu_path = {"Tools", "Inquiry", "Radius"};
  radius.argument_text = "{handle, point?}";
  radius.factory = &new_command<RadiusMeasureCommand>;
  radius.handler = &radius_measure_api;
  CommandSpec angle;
  angle.id = "angle.measure";
  angle.title = "Angle";
  angle.menu_path = {"Tools", "Inquiry", "Angle"};
  angle.argument_text = "{vertex, p1, p2} | {h1, h2}";
  angle.factory = &new_angle_command;
  angle.handler = &angle_measure_api;
  CommandSpec volume;
  volume.id = "volume.measure";
  volume.title = "Volume";
  volume.menu_path = {"Tools", "Inquiry", "Volume"};
  volume.argument_text =
      "{points: [[x,y],...] (3 or more) | handle (a closed 2D object), height} \u2192 {volume, area, height}";
  volume.factory = &new_volume_command;
  volume.handler = &volume_measure_api;
  // Each measures the open drawing; only the calculator runs without one.
  for (CommandSpec* entry : {&geom, &radius, &angle, &volume}) entry->precondition = &require_document;
  return {geom, radius, angle, volume};
}

}  // namespace quodra::engine
