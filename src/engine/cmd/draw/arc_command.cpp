// The ARC command's step tables, answers and build, and the `arc` structured call.
#include "engine/cmd/draw/arc_command.h"

#include <array>
#include <cmath>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "doc/header_write.h"
#include "engine/args/call_args.h"
#include "engine/cmd/draw/last_segment.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/entities/current_space_edits.h"
#include "engine/session/session.h"
#include "engine/units/typed_angle.h"
#include "engine/units/unit_parse.h"
#include "geom/arc.h"
#include "geom/arc_constructions.h"

namespace quodra::engine {

namespace {

// A Point step stores its answer as a Vec2 and the other kinds store a double. AngleFromReference
// is the direction from ref to the pick, AngleAtReference is the sweep at ref from ref2 round to
// the pick, and DistanceFromReference is the length from ref to the pick.
enum class ArcStepKind : std::uint8_t { Point, AngleFromReference, AngleAtReference, DistanceFromReference };

// One question of a mode. The references are indices into the answers already given, so they must
// point to earlier steps that hold points. The default -1 makes point_of return null.
struct ArcStep {
  const char* text;
  ArcStepKind kind = ArcStepKind::Point;
  int ref = -1;   // index of the answer a value is measured from
  int ref2 = -1;  // the second reference of an angle swept at ref
};

constexpr const char* kStart = "Specify start point of arc";
constexpr const char* kSecond = "Specify second point of arc";
constexpr const char* kEnd = "Specify end point of arc";
constexpr const char* kCenter = "Specify center point of arc";
constexpr const char* kAngle = "Specify included angle";
constexpr const char* kChord = "Specify length of chord";

using StepTable = std::array<ArcStep, 3>;
// Rows are indexed by the numeric value of ArcMode, so their order must match that enum. The empty
// third entries pad the two-question circle rows, and step_count keeps them from being asked. In
// {kAngle, AngleAtReference, 1, 0} the centre is answer 1 and the start is answer 0; the
// centre-first row has them the other way round.
const std::array<StepTable, 14> kSteps = {{
    {{{kStart}, {kSecond}, {kEnd}}},
    {{{kStart}, {kEnd}, {kCenter}}},
    {{{kStart}, {kCenter}, {kEnd}}},
    {{{kStart}, {kCenter}, {kAngle, ArcStepKind::AngleAtReference, 1, 0}}},
    {{{kStart}, {kCenter}, {kChord, ArcStepKind::DistanceFromReference, 0}}},
    {{{kStart}, {kEnd}, {kAngle, ArcStepKind::AngleFromReference, 0}}},
    {{{kStart}, {kEnd}, {"Specify tangent direction for the start point of arc", ArcStepKind::AngleFromReference, 0}}},
    {{{kStart}, {kEnd}, {"Specify radius of arc", ArcStepKind::DistanceFromReference, 1}}},
    {{{kCenter}, {kStart}, {"Specify end point of arc (hold Ctrl to switch direction)"}}},
    {{{kCenter}, {kStart}, {kAngle, ArcStepKind::AngleAtReference, 0, 1}}},
    {{{kCenter}, {kStart}, {kChord, ArcStepKind::DistanceFromReference, 1}}},
    {{{"Specify center point for circle"}, {"Specify diameter of circle", ArcStepKind::DistanceFromReference, 0}, {""}}},
    {{{"Specify first end point of circle's diameter"}, {"Specify second end point of circle's diameter"}, {""}}},
    {{{"Specify first point on circle"}, {"Specify second point on circle"}, {"Specify third point on circle"}}},
}};

// A keyword that turns one mode into another at a given step. Answers given so far are kept, so
// the first `step` questions of both modes must ask for the same things in the same order. For
// example, End after a start point leads to StartEndCenter, whose first answer is also the start.
struct ModeKeyword {
  ArcMode mode;
  std::size_t step;
  const char* keyword;
  ArcMode to;
};
constexpr ModeKeyword kKeywords[] = {
    {ArcMode::ThreePoint, 0, "Center", ArcMode::CenterStartEnd},
    {ArcMode::ThreePoint, 1, "Center", ArcMode::StartCenterEnd},
    {ArcMode::ThreePoint, 1, "End", ArcMode::StartEndCenter},
    {ArcMode::StartEndCenter, 2, "Angle", ArcMode::StartEndAngle},
    {ArcMode::StartEndCenter, 2, "Direction", ArcMode::StartEndDirection},
    {ArcMode::StartEndCenter, 2, "Radius", ArcMode::StartEndRadius},
    {ArcMode::StartCenterEnd, 2, "Angle", ArcMode::StartCenterAngle},
    {ArcMode::StartCenterEnd, 2, "chord Length", ArcMode::StartCenterLength},
    {ArcMode::CenterStartEnd, 2, "Angle", ArcMode::CenterStartAngle},
    {ArcMode::CenterStartEnd, 2, "chord Length", ArcMode::CenterStartLength},
};

// Must agree with the padded rows of kSteps, since prompts, input, preview and the final build all
// use this count to tell when the answers are complete.
std::size_t step_count(ArcMode m) {
  return m == ArcMode::CircleCenterDiameter || m == ArcMode::CircleTwoPoints ? 2 : 3;
}

// Keywords come out in table order, and the result is empty for a step that has none.
std::vector<std::string> keywords_at(ArcMode m, std::size_t step) {
  std::vector<std::string> out;
  for (const ModeKeyword& k : kKeywords)
    if (k.mode == m && k.step == step) out.emplace_back(k.keyword);
  return out;
}

// Returns null for a negative index, an index past the answers, or an answer that is a number. The
// pointer refers into the vector, so it must not be used after the vector changes.
const geom::Vec2* point_of(const std::vector<ArcCircleCommand::StepValue>& values, int i) {
  if (i < 0 || static_cast<std::size_t>(i) >= values.size()) return nullptr;
  return std::get_if<geom::Vec2>(&values[i]);
}

doc::EntityKind arc_entity(const geom::ArcGeom& a) {
  return doc::Arc{{a.center.x, a.center.y, 0.0}, a.radius, a.start_angle, a.end_angle};
}

}  // namespace

// Both the preview and the final answer build through here, so what is shown and what is added
// follow the same rules. The result is empty when the number or kinds of answers do not fit the
// mode, or when the geometry is degenerate.
std::optional<doc::EntityKind> build_arc_or_circle(ArcMode mode, const std::vector<ArcCircleCommand::StepValue>& values,
                                                   bool ctrl) {
  std::size_t n = step_count(mode);
  if (values.size() != n) return std::nullopt;
  const StepTable& steps = kSteps[static_cast<std::size_t>(mode)];
  // Checking every answer against its step first lets pt and num use std::get, which would throw
  // on the wrong alternative.
  for (std::size_t i = 0; i < n; ++i)
    if (std::holds_alternative<geom::Vec2>(values[i]) != (steps[i].kind == ArcStepKind::Point)) return std::nullopt;
  auto pt = [&](std::size_t i) { return std::get<geom::Vec2>(values[i]); };
  auto num = [&](std::size_t i) { return std::get<double>(values[i]); };

  std::optional<geom::ArcGeom> arc;
  switch (mode) {
    case ArcMode::ThreePoint: arc = geom::arc_from_three_points(pt(0), pt(1), pt(2)); break;
    // The helper takes start, centre, end. This mode collects start, end, centre, so its answers
    // are passed as 0, 2, 1; the centre-first mode below passes 1, 0, 2.
    case ArcMode::StartEndCenter: arc = geom::arc_from_center_points(pt(0), pt(2), pt(1)); break;
    case ArcMode::StartCenterEnd: arc = geom::arc_from_center_points(pt(0), pt(1), pt(2)); break;
    case ArcMode::CenterStartEnd:
      arc = geom::arc_from_center_points(pt(1), pt(0), pt(2));
      // Arcs run counter-clockwise from start to end, so swapping the two angles selects the rest
      // of the same circle. A quarter from 0 to 90 degrees becomes the 270 degrees from 90 round
      // to 0.
      if (ctrl) {
        double s = geom::normalize_angle(arc->start_angle), e = geom::normalize_angle(arc->end_angle);
        arc->start_angle = e;
        arc->end_angle = s;
      }
      break;
    case ArcMode::StartCenterAngle: arc = geom::arc_start_center_angle(pt(0), pt(1), num(2)); break;
    case ArcMode::CenterStartAngle: arc = geom::arc_start_center_angle(pt(1), pt(0), num(2)); break;
    case ArcMode::StartCenterLength: arc = geom::arc_start_center_length(pt(0), pt(1), num(2)); break;
    case ArcMode::CenterStartLength: arc = geom::arc_start_center_length(pt(1), pt(0), num(2)); break;
    case ArcMode::StartEndAngle: arc = geom::arc_start_end_angle(pt(0), pt(1), num(2)); break;
    case ArcMode::StartEndDirection:
      // The answer is an angle in radians, turned here into a unit vector because the helper takes
      // the tangent as a direction.
      arc = geom::arc_start_end_direction(pt(0), pt(1), {std::cos(num(2)), std::sin(num(2))});
      break;
    case ArcMode::StartEndRadius: arc = geom::arc_start_end_radius(pt(0), pt(1), num(2)); break;
    case ArcMode::CircleCenterDiameter: {
      // The size of the number counts, so a typed -10 gives radius 5. Writing the test below as
      // !(d > 1e-12) also rejects NaN, which fails every comparison.
      double d = std::abs(num(1));
      if (!(d > 1e-12) || !std::isfinite(d)) return std::nullopt;
      return doc::Circle{{pt(0).x, pt(0).y, 0.0}, d / 2};
    }
    case ArcMode::CircleTwoPoints: {
      geom::CircleGeom c = geom::circle_from_two_points(pt(0), pt(1));
      if (!(c.radius > 1e-12) || !std::isfinite(c.radius) || !geom::is_finite(c.center)) return std::nullopt;
      return doc::Circle{{c.center.x, c.center.y, 0.0}, c.radius};
    }
    case ArcMode::CircleThreePoints: {
      std::optional<geom::CircleGeom> c = geom::circle_from_three_points(pt(0), pt(1), pt(2));
      // The size of the radius is what counts, both in this test and in the stored circle, so a
      // negative radius from the helper is accepted. Points that define no circle give an empty
      // optional.
      if (!c || !(std::abs(c->radius) > 1e-12) || !std::isfinite(c->radius)) return std::nullopt;
      return doc::Circle{{c->center.x, c->center.y, 0.0}, std::abs(c->radius)};
    }
  }
  // The arc modes all leave the switch to reach this test, while the circle modes have returned
  // with their own checks. An empty arc, a tiny or NaN radius, or a centre that is not finite
  // gives no entity.
  if (!arc || !(arc->radius > 1e-12) || !std::isfinite(arc->radius) || !geom::is_finite(arc->center))
    return std::nullopt;
  return arc_entity(*arc);
}

namespace {

Prompt continuation_prompt(const std::optional<ArcContinuation>& c) {
  Prompt p = new_prompt("Specify end point of arc (hold Ctrl to switch direction)", true, false, false, false, true);
  if (c) p.base_point = c->start;
  return p;
}

// The arc from the continuation's start towards a point, leaving the other way while
// Ctrl is held.
std::optional<geom::ArcGeom> continued_arc(const Session& session, const ArcContinuation& c, geom::Vec2 end) {
  // Reversing the direction keeps the tangent line, and so the circle, but takes the other way
  // round it. From (10,0) along +x to (20,10) is a quarter arc about (10,10); with Ctrl it is the
  // other three quarters.
  return geom::arc_start_end_direction(c.start, end, session.ctrl_held ? -c.direction : c.direction);
}

// Shared by ARC after Enter and by the separate continue command. A usable point adds the arc and
// ends the command, Enter cancels, and other input is refused with a message. Cancel has to be
// handled by the callers first, since here it would get that message too.
StepResult continuation_input(Session& session, const ArcContinuation& c, const CommandInput& in) {
  if (const auto* pt = std::get_if<CommandInput::Point>(&in.v)) {
    auto arc = continued_arc(session, c, {pt->x, pt->y});
    // The continuation is left as it is, so another point can follow. A point on the tangent line
    // ends up here.
    if (!arc) return step_error("Invalid end point.");
    auto h = add_entity_to_current_space(session, arc_entity(*arc));
    if (!h) return std::unexpected(h.error());
    return Step::Done;
  }
  if (std::holds_alternative<CommandInput::Enter>(in.v)) return Step::Cancel;
  return step_error("Point required.");
}

std::vector<doc::EntityKind> continuation_preview(const Session& session, const ArcContinuation& c, geom::Vec2 cursor) {
  if (auto arc = continued_arc(session, c, cursor)) return {arc_entity(*arc)};
  return {};
}

// The end of the last line or arc to continue from; none (echoed) when there is none.
std::optional<ArcContinuation> start_continuation(Session& session) {
  std::optional<LastSegmentEnd> last = last_segment_end_and_direction(session);
  if (!last) {
    session_echo(session, "No line or arc to continue.");
    return std::nullopt;
  }
  return ArcContinuation{last->point, last->direction};
}

}  // namespace

// The last segment is looked up in start, not here, so creating the command succeeds even in an
// empty drawing.
std::expected<CommandPtr, CommandError> new_arc_continue_command(Session&) {
  return CommandPtr(std::make_unique<ArcContinueCommand>());
}

StepResult ArcContinueCommand::start(Session& session) {
  continuation = start_continuation(session);
  // With nothing to continue from, the command ends before it shows a prompt; the lookup has
  // already echoed the reason.
  return continuation ? Step::Continue : Step::Cancel;
}

Prompt ArcContinueCommand::prompt(Session&) { return continuation_prompt(continuation); }

StepResult ArcContinueCommand::input(Session& session, const CommandInput& in) {
  if (!continuation || std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  return continuation_input(session, *continuation, in);
}

std::vector<doc::EntityKind> ArcContinueCommand::preview(Session& session, geom::Vec2 cursor) {
  if (!continuation) return {};
  return continuation_preview(session, *continuation, cursor);
}

Prompt ArcCircleCommand::prompt(Session&) {
  // Once Enter has switched to the continuation, it takes over the prompt, the input and the
  // preview, and the mode and its answers are no longer consulted.
  if (continuation) return continuation_prompt(continuation);
  std::size_t n = values.size();
  if (n >= step_count(mode)) return new_prompt("", false, false, false, false, false);
  const ArcStep& step = kSteps[static_cast<std::size_t>(mode)][n];
  bool point_step = step.kind == ArcStepKind::Point;
  Prompt p = new_prompt(step.text, true, !point_step, false, false, true);
  p.keywords = keywords_at(mode, n);
  // A point step is measured from the answer just before it, and the first one has no base. A
  // value step uses its own reference: the included angle after start and centre is based at the
  // centre, answer 1, while the chord length there is based at the start, answer 0.
  const geom::Vec2* base = point_step ? (n > 0 ? point_of(values, static_cast<int>(n) - 1) : nullptr)
                                      : point_of(values, step.ref);
  if (base) p.base_point = *base;
  return p;
}

// Turns a pick into the kind of value the current step stores, without storing it, so the preview
// can call this on each cursor position. The result is empty when no step is left or a reference
// point is missing.
std::optional<ArcCircleCommand::StepValue> ArcCircleCommand::step_value_from_point(geom::Vec2 p) const {
  std::size_t n = values.size();
  if (n >= step_count(mode)) return std::nullopt;
  const ArcStep& step = kSteps[static_cast<std::size_t>(mode)][n];
  if (step.kind == ArcStepKind::Point) return p;
  const geom::Vec2* r = point_of(values, step.ref);
  if (!r) return std::nullopt;
  switch (step.kind) {
    case ArcStepKind::AngleFromReference: return geom::angle_from(*r, p);
    case ArcStepKind::AngleAtReference: {
      const geom::Vec2* s = point_of(values, step.ref2);
      if (!s) return std::nullopt;
      // The sweep is the pick's direction less the start's, both seen from the centre, wrapped to
      // a full turn. With centre (0,0), start (1,0) and pick (0,-1) this is -90 - 0, which becomes
      // 270 degrees.
      return geom::normalize_angle(geom::angle_from(*r, p) - geom::angle_from(*r, *s));
    }
    case ArcStepKind::DistanceFromReference: return geom::length(p - *r);
    // Points have returned above, so this case serves to complete the switch.
    case ArcStepKind::Point: break;
  }
  return p;
}

// Takes one answer and, when it is the last, builds the entity and adds it to the current space.
// The mode decides how many answers are needed.
StepResult ArcCircleCommand::add_value(Session& session, StepValue value) {
  values.push_back(value);
  if (values.size() < step_count(mode)) return Step::Continue;
  std::optional<doc::EntityKind> built = build_arc_or_circle(mode, values, session.ctrl_held);
  if (!built) {
    // Dropping the refused answer returns the command to the same step with the earlier answers
    // intact, so the user is asked for just that one again.
    values.pop_back();
    return step_error("Invalid arc or circle for these values.");
  }
  std::optional<double> circle_radius;
  // The radius is copied out now because the entity is moved into the drawing on the next line. It
  // stays empty for arcs, which leave CIRCLERAD alone.
  if (const auto* c = built->get_if<doc::Circle>()) circle_radius = c->radius;
  auto h = add_entity_to_current_space(session, std::move(*built));
  if (!h) return std::unexpected(h.error());
  // This comes after the entity has been added, so a circle that could not be added does not
  // change the remembered radius.
  if (circle_radius) {
    DocumentSlot* slot = session.current_document();
    if (!slot) return std::unexpected(CommandError::no_active_document());
    doc::set_drawing_header_var(slot->drawing, "CIRCLERAD", *circle_radius);
  }
  return Step::Done;
}

StepResult ArcCircleCommand::input(Session& session, const CommandInput& in) {
  // Cancel is tested before the continuation, because continuation_input would answer it with an
  // error and keep the command open.
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  if (continuation) return continuation_input(session, *continuation, in);
  std::size_t n = values.size();
  if (const auto* kw = std::get_if<CommandInput::Keyword>(&in.v)) {
    for (const ModeKeyword& k : kKeywords)
      if (k.mode == mode && k.step == n && kw->text == k.keyword) {
        // Only the mode changes. The answers stay, and the next prompt is the same step number in
        // the new mode's row.
        mode = k.to;
        return Step::Continue;
      }
    return step_error("Point or value required.");
  }
  if (std::holds_alternative<CommandInput::Enter>(in.v)) {
    // Enter before any answer in the three-point form means continuing from the last line or arc.
    // If the mode has changed or a point has been given, Enter cancels.
    if (mode == ArcMode::ThreePoint && values.empty()) {
      continuation = start_continuation(session);
      return continuation ? Step::Continue : Step::Cancel;
    }
    return Step::Cancel;
  }
  if (const auto* pt = std::get_if<CommandInput::Point>(&in.v)) {
    std::optional<StepValue> v = step_value_from_point({pt->x, pt->y});
    if (!v) return Step::Continue;
    return add_value(session, *v);
  }
  if (const auto* tx = std::get_if<CommandInput::Text>(&in.v)) {
    if (n >= step_count(mode)) return step_error("Point or value required.");
    const ArcStep& step = kSteps[static_cast<std::size_t>(mode)][n];
    if (step.kind == ArcStepKind::Point) return step_error("Point or value required.");
    if (step.kind == ArcStepKind::DistanceFromReference) {
      // A typed number is the length itself and is not measured from the reference, so it is
      // stored as it stands.
      std::optional<double> d = parse_distance(tx->text);
      if (!d) return distance_step_failure();
      return add_value(session, *d);
    }
    AngleSettings settings = current_angle_settings(session);
    std::optional<double> angle;
    // A tangent direction is read with the full angle settings. The other angles are included
    // angles, a size of sweep instead of a heading, so they take just the unit setting from them.
    // Both end up in radians.
    if (mode == ArcMode::StartEndDirection) {
      angle = parse_angle_text(settings, tx->text);
    } else if (auto reading = parse_angle(tx->text, settings.aunits)) {
      angle = reading->radians;
    }
    if (!angle || !std::isfinite(*angle)) return angle_step_failure();
    return add_value(session, *angle);
  }
  return step_error("Point or value required.");
}

// Shows a line from the prompt's base point to the cursor and, at the last step, the arc or circle
// a pick there would make. The entity goes after the line, so it is the last element when present.
std::vector<doc::EntityKind> ArcCircleCommand::preview(Session& session, geom::Vec2 cursor) {
  if (continuation) return continuation_preview(session, *continuation, cursor);
  std::optional<StepValue> v = step_value_from_point(cursor);
  if (!v) return {};
  std::vector<doc::EntityKind> out;
  if (std::optional<geom::Vec2> base = prompt(session).base_point)
    out.push_back(doc::Line{{base->x, base->y, 0.0}, {cursor.x, cursor.y, 0.0}});
  // The cursor's value is added to a copy, so moving the cursor leaves the collected answers
  // unchanged.
  std::vector<StepValue> next = values;
  next.push_back(*v);
  if (next.size() == step_count(mode))
    if (auto built = build_arc_or_circle(mode, next, session.ctrl_held)) out.push_back(std::move(*built));
  return out;
}

// The forms are tried in order, and a form counts when all its points can be read. Three points
// win over start, center, end, and whatever is left is read as centre, radius and two angles.
HandlerResult arc_api(Session& session, const Json& args) {
  constexpr const char* kForms = "give {p1,p2,p3}, {start,center,end} or {center,radius,start,end}";
  if (!args.is_object()) return std::unexpected(invalid_params("arc", kForms));
  std::optional<geom::ArcGeom> arc;
  auto p1 = arg_point(args, "p1"), p2 = arg_point(args, "p2"), p3 = arg_point(args, "p3");
  // In the angle form, start and end are numbers. They do not read as points, which is what sends
  // such a call on to the last branch.
  auto start = arg_point(args, "start"), center = arg_point(args, "center"), end = arg_point(args, "end");
  if (p1 && p2 && p3) {
    arc = geom::arc_from_three_points(*p1, *p2, *p3);
    if (!arc) return std::unexpected(invalid_params("arc", "points are collinear"));
  } else if (start && center && end) {
    // The radius comes from the start point, and the end point supplies only an angle. Start
    // (1,0), centre (0,0) and end (-3,0) give radius 1 and a half circle from 0 to 180 degrees.
    arc = geom::ArcGeom{*center, geom::length(*start - *center), geom::angle_from(*center, *start),
                        geom::angle_from(*center, *end)};
  } else {
    if (!center) return std::unexpected(invalid_params("arc", kForms));
    auto radius = require_number_arg(args, "radius", "arc");
    if (!radius) return std::unexpected(radius.error());
    // Zero passes this test and is caught by the common check below, which reports it with a
    // different message.
    if (*radius < 0) return std::unexpected(invalid_params("arc", "`radius` must be positive"));
    auto a0 = require_number_arg(args, "start", "arc");
    if (!a0) return std::unexpected(a0.error());
    auto a1 = require_number_arg(args, "end", "arc");
    if (!a1) return std::unexpected(a1.error());
    constexpr double kDeg = 0.017453292519943295;
    // Angles arrive in degrees and are stored in radians within one turn, so 90 becomes pi / 2 and
    // -90 becomes 3 pi / 2.
    arc = geom::ArcGeom{*center, std::abs(*radius), geom::normalize_angle(*a0 * kDeg),
                        geom::normalize_angle(*a1 * kDeg)};
  }
  // This runs for the three forms alike, before anything is added. Testing !(radius > 1e-9)
  // rejects zero and tiny radii as well as NaN.
  if (!geom::is_finite(arc->center) || !std::isfinite(arc->radius) || !(arc->radius > 1e-9) ||
      !std::isfinite(arc->start_angle) || !std::isfinite(arc->end_angle))
    return std::unexpected(invalid_params("arc", "these values do not define an arc"));
  auto h = add_entity_to_current_space(session, arc_entity(*arc));
  if (!h) return std::unexpected(h.error());
  return created_handle_json(*h);
}

}  // namespace quodra::engine
