// The ELLIPSE command and the ellipse structured calls.
#include "engine/cmd/draw/ellipse_command.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "engine/args/arg_helpers.h"
#include "engine/args/call_args.h"
#include "engine/cmd/draw/draw_internal.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/entities/current_space_edits.h"
#include "engine/session/session.h"
#include "engine/sysvars/drafting_commands.h"
#include "engine/units/typed_angle.h"
#include "engine/units/unit_parse.h"
#include "engine/state/command_messages.h"

namespace quodra::engine {

namespace {

using draw_detail::kDeg;
// Half the major axis of an isocircle of radius 1, the square root of 3/2. With the ratio below,
// the root of 1/3, half the minor axis comes to about 0.7071, so radius 2 gives half axes of about
// 2.449 and 1.414.
constexpr double kIsoMajor = 1.224744871391589;
constexpr double kIsoRatio = 0.5773502691896258;

// The two axes of an isometric plane and its isocircle's major axis, in degrees
// counter-clockwise from east, by plane: left, top, right.
struct IsoAxes {
  double axis1, axis2, major;
  const char* name;
};
// Rows are picked by plane number, so their order must match iso_plane_index and the named values
// of PlaneArg. The major axis follows from the other two: it halves the angle between 90 and 150
// at 120, for the right plane it points opposite to the halfway 60, and for the top plane, whose
// axes are 120 degrees apart, it is square to the halfway 90.
constexpr IsoAxes kPlanes[] = {{90, 150, 120, "Left"}, {30, 150, 180, "Top"}, {30, 90, 240, "Right"}};

double angle_of(geom::Vec2 v) { return geom::normalize_angle(std::atan2(v.y, v.x)); }
// A quarter turn counter-clockwise that keeps the length: (-5, 0) becomes (0, -5). It gives the
// minor axis direction, and the new major axis when the two axes change places.
geom::Vec2 left_turn(geom::Vec2 v) { return {-v.y, v.x}; }

// Both the stored entity and the preview are built here, so what is drawn under the cursor has the
// same form as what is added.
doc::EntityKind entity_of(const EllipseValue& e) {
  return doc::Ellipse{{e.center.x, e.center.y, 0.0}, {e.major.x, e.major.y, 0.0}, e.ratio, e.start, e.end};
}

std::expected<doc::Handle, CommandError> add(Session& s, const EllipseValue& e) {
  return add_entity_to_current_space(s, entity_of(e));
}

HandlerResult added(Session& s, const EllipseValue& e) {
  auto h = add(s, e);
  if (!h) return std::unexpected(h.error());
  return created_handle_json(*h);
}

// Gives nothing for a center or radius that is not finite and for a zero or negative radius; the
// negated comparison refuses NaN as well. The result is always whole, and the remainder by 3 keeps
// the plane number inside the table.
std::optional<EllipseValue> isocircle(geom::Vec2 c, double r, std::uint8_t plane) {
  if (!geom::is_finite(c) || !std::isfinite(r) || !(r > 1e-12)) return std::nullopt;
  double m = kPlanes[plane % 3].major * kDeg;
  return EllipseValue{c, geom::Vec2{std::cos(m), std::sin(m)} * (r * kIsoMajor), kIsoRatio, 0.0, geom::kTau};
}

}  // namespace

std::expected<EllipseValue, CommandError> ellipse_from_axis_args(std::string_view id, const Json& args) {
  auto p1 = require_point_arg(args, "p1", id);
  if (!p1) return std::unexpected(p1.error());
  auto p2 = require_point_arg(args, "p2", id);
  if (!p2) return std::unexpected(p2.error());
  geom::Vec2 c = geom::point_midpoint(*p1, *p2);
  double d = 0;
  // A readable p3 wins over a distance and counts only by how far it lies from the center. A p3
  // that cannot be read falls through to the distance, so the error then names `distance`.
  if (auto p3 = arg_point(args, "p3")) {
    d = geom::length(*p3 - c);
  } else {
    auto dist = require_number_arg(args, "distance", id);
    if (!dist) return std::unexpected(dist.error());
    d = *dist;
  }
  geom::Vec2 h = *p1 - c;
  double half = geom::length(h);
  // Either half axis at zero leaves no ellipse, and half is also the divisor below. The sign of
  // the distance is dropped, so -3 works like 3.
  if (!std::isfinite(d) || std::abs(d) < 1e-12 || half < 1e-12)
    return std::unexpected(invalid_params(id, "degenerate ellipse"));
  // The ratio is minor over major and may not pass 1, so a longer second axis becomes the major
  // one. For p1 (0,0), p2 (4,0) and distance 5 the center is (2,0), h is (-2,0), the new major is
  // (0,-5) and the ratio 2/5 = 0.4.
  if (std::abs(d) > half) {
    geom::Vec2 major = half <= 1e-9 ? geom::Vec2{} : left_turn(h) * (std::abs(d) / half);
    return EllipseValue{c, major, half / std::abs(d)};
  }
  return EllipseValue{c, h, std::abs(d) / half};
}

namespace {

// Reads text by the angle units of the current drawing, or as units 0 without one, and returns
// radians. An empty result covers both unreadable text and a value that is not finite; the callers
// turn it into their own message.
std::optional<double> typed_angle(const Session& s, std::string_view text) {
  const DocumentSlot* slot = s.current_document();
  std::int64_t aunits = slot && slot->drawing ? angle_settings(slot->drawing->header).aunits : 0;
  std::optional<AngleReading> r = parse_angle(text, aunits);
  if (!r || !std::isfinite(r->radians)) return std::nullopt;
  return r->radians;
}

}  // namespace

// A point of the ellipse is major * cos t + minor * sin t, so each part of d is divided by its own
// half axis before the angle is taken. With half axes 2 and 1 and d at 30 degrees, atan2(0.5 / 1,
// 0.866 / 2) gives 0.857, not 0.524. The length of d cancels out. A major axis near zero has no
// direction and gives 0.
double ellipse_parameter_of_direction(const EllipseValue& e, geom::Vec2 d) {
  double l = geom::length(e.major);
  if (!(l >= 1e-9)) return 0.0;
  geom::Vec2 u = e.major / l;
  double x = geom::dot(d, u), y = geom::cross(u, d);
  return geom::normalize_angle(std::atan2(y / std::max(l * e.ratio, 1e-9), x / l));
}

namespace {

// The calls take angles in degrees from the major axis; the model keeps the
// parameters of those directions, so an arc of a flattened ellipse ends where asked.
double parameter_of_angle(const EllipseValue& e, double degrees) {
  // The major axis angle is added because the degrees count from that axis while the direction is
  // in drawing coordinates. Whole turns drop out: 450 gives the same parameter as 90.
  const double a = angle_of(e.major) + degrees * kDeg;
  return ellipse_parameter_of_direction(e, {std::cos(a), std::sin(a)});
}

}  // namespace

// Expects args to hold `isocircle`, which ellipse_api checks first; at() throws on a missing key.
// Center, size and plane are read in that order, so the first bad one decides the error.
HandlerResult isocircle_from_args(Session& session, const Json& args) {
  const Json& iso = args.at("isocircle");
  auto c = require_point_arg(iso, "center", "ellipse");
  if (!c) return std::unexpected(c.error());
  // A diameter, when given, wins over a radius.
  const bool by_diameter = iso.is_object() && iso.contains("diameter");
  // The mere presence of `diameter` selects it, so a null diameter is reported as missing even
  // when a radius is there.
  auto size = require_number_arg(iso, by_diameter ? "diameter" : "radius", "ellipse");
  if (!size) return std::unexpected(size.error());
  const double r = by_diameter ? *size / 2 : *size;
  auto p = read_plane_arg("ellipse", iso);
  if (!p) return std::unexpected(p.error());
  if (*p == PlaneArg::Orthographic)
    return std::unexpected(invalid_params("ellipse", "an isocircle's `plane` is left, top or right"));
  // The subtraction turns a named plane into a row of kPlanes, which holds only once Absent and
  // Orthographic are ruled out. Without a plane the session's current one is used, and the reply
  // names the plane taken.
  const std::uint8_t plane = *p == PlaneArg::Absent ? iso_plane_index(session.settings.isoplane)
                                                    : static_cast<std::uint8_t>(static_cast<int>(*p) - 2);
  std::optional<EllipseValue> e = isocircle(*c, r, plane);
  if (!e) return std::unexpected(invalid_params("ellipse", "the isocircle needs a finite center and a positive radius"));
  auto h = add(session, *e);
  if (!h) return std::unexpected(h.error());
  return Json{{"handle", doc::handle_hex(*h)}, {"plane", kPlanes[plane].name}};
}

HandlerResult ellipse_api(Session& session, const Json& args) {
  if (args.is_object() && args.contains("isocircle")) return isocircle_from_args(session, args);
  auto c = require_point_arg(args, "center", "ellipse");
  if (!c) return std::unexpected(c.error());
  auto major = require_point_arg(args, "major", "ellipse");
  if (!major) return std::unexpected(major.error());
  auto ratio = require_number_arg(args, "ratio", "ellipse");
  if (!ratio) return std::unexpected(ratio.error());
  // Written as a negated range so that NaN fails too. The major axis must have a length because
  // the angles below are measured from it.
  if (!(*ratio > 0 && *ratio <= 1) || geom::length(*major) < 1e-12)
    return std::unexpected(invalid_params("ellipse", "ratio must be in (0, 1] and major non-zero"));
  EllipseValue e{*c, *major, *ratio};
  // Without angles the ellipse is whole.
  const double start = json_arg_f64_or(args, "start", NAN), end = json_arg_f64_or(args, "end", NAN);
  // Each angle is optional by itself: start 30 alone leaves the end at a full turn. Center, major
  // and ratio must be set before this, as the conversion reads the shape from e.
  if (std::isfinite(start)) e.start = parameter_of_angle(e, start);
  if (std::isfinite(end)) e.end = parameter_of_angle(e, end);
  return added(session, e);
}

HandlerResult ellipse_axis_api(Session& session, const Json& args) {
  auto e = ellipse_from_axis_args("ellipse.axis", args);
  if (!e) return std::unexpected(e.error());
  return added(session, *e);
}

HandlerResult ellipse_arc_api(Session& session, const Json& args) {
  EllipseValue e;
  // A readable center chooses the center form. With an unreadable one the call is taken as the
  // axis form, so the error speaks of p1.
  if (args.is_object() && arg_point(args, "center")) {
    auto major = require_point_arg(args, "major", "ellipse.arc");
    if (!major) return std::unexpected(major.error());
    auto ratio = require_number_arg(args, "ratio", "ellipse.arc");
    if (!ratio) return std::unexpected(ratio.error());
    if (!(*ratio > 0 && *ratio <= 1) || geom::length(*major) < 1e-12)
      return std::unexpected(invalid_params("ellipse.arc", "ratio must be in (0, 1] and major non-zero"));
    e = EllipseValue{*arg_point(args, "center"), *major, *ratio};
  } else {
    auto axes = ellipse_from_axis_args("ellipse.arc", args);
    if (!axes) return std::unexpected(axes.error());
    e = *axes;
  }
  auto start = require_number_arg(args, "start", "ellipse.arc");
  if (!start) return std::unexpected(start.error());
  auto end = require_number_arg(args, "end", "ellipse.arc");
  if (!end) return std::unexpected(end.error());
  // The conversion waits until the axes are final, since ellipse_from_axis_args may have swapped
  // them. For p1 (0,0), p2 (4,0) and distance 5, angle 0 points to (2,-5), not to p1.
  e.start = parameter_of_angle(e, *start);
  e.end = parameter_of_angle(e, *end);
  return added(session, e);
}

// Returns the center and half the first axis as a vector, or nothing before two points are held.
// In center mode (1,1) and (4,1) give (1,1) and (3,0); otherwise (0,0) and (10,0) give (5,0) and
// (-5,0).
std::optional<std::pair<geom::Vec2, geom::Vec2>> EllipseCommand::ellipse_axis_of_points() const {
  if (points_.size() < 2) return std::nullopt;
  if (center_mode) return std::pair{points_[0], points_[1] - points_[0]};
  geom::Vec2 c = geom::point_midpoint(points_[0], points_[1]);
  return std::pair{c, points_[0] - c};
}

// Only the distance of q from the center counts, not its direction, so a pick need not lie square
// to the first axis. With the first axis from (0,0) to (10,0), q (5,3) gives 3/5 = 0.6. A q on the
// center gives ratio 0 and is refused.
std::optional<EllipseValue> EllipseCommand::ellipse_from_other_axis_point(geom::Vec2 q) const {
  auto a = ellipse_axis_of_points();
  if (!a) return std::nullopt;
  auto [c, major] = *a;
  double g = geom::length(major);
  if (g < 1e-12) return std::nullopt;
  double h = geom::length(q - c);
  double ratio = h / g;
  if (h > g) {
    ratio = g / h;
    major = left_turn(major) * (h / g);
  }
  if (!(ratio > 1e-9)) return std::nullopt;
  return EllipseValue{c, major, std::min(ratio, 1.0)};
}

// The ratio is that of a circle tilted about its major axis by a: 60 degrees gives 0.5. Angles
// past 90 work through the absolute value, and tilts nearer to 90 than about 0.6 degrees are
// refused as too flat, so 89.5 fails.
std::optional<EllipseValue> EllipseCommand::ellipse_from_rotation(double a) const {
  auto ax = ellipse_axis_of_points();
  if (!ax || geom::length(ax->second) < 1e-12 || std::abs(std::cos(a)) < 0.010471784116245646) return std::nullopt;
  return EllipseValue{ax->first, ax->second, std::min(std::abs(std::cos(a)), 1.0)};
}

namespace {

// The radius a point gives, written in the plane's axes, as the step reads it.
std::optional<EllipseValue> isocircle_of_point(const IsocircleStep& step, const Session& s, geom::Vec2 q) {
  if (!step.center) return std::nullopt;
  const IsoAxes& p = kPlanes[iso_plane_index(s.settings.isoplane)];
  double a1 = p.axis1 * kDeg, a2 = p.axis2 * kDeg;
  double d = std::cos(a1) * std::sin(a2) - std::sin(a1) * std::cos(a2);
  if (std::abs(d) < 1e-12) return std::nullopt;
  geom::Vec2 v = q - *step.center;
  // Solves v = sv * axis1 + tv * axis2 for lengths along the plane's slanted axes, with d as the
  // determinant. In the left plane v (0,2) lies along the 90-degree axis, so sv is 2, tv is 0 and
  // the radius 2. A plain distance would be wrong off those axes.
  double sv = (v.x * std::sin(a2) - v.y * std::cos(a2)) / d;
  double tv = (v.y * std::cos(a1) - v.x * std::sin(a1)) / d;
  double r = std::hypot(sv, tv);
  if (step.diameter) r /= 2;
  if (!std::isfinite(r) || !(r > 1e-12)) return std::nullopt;
  return isocircle(*step.center, r, iso_plane_index(s.settings.isoplane));
}

}  // namespace

std::expected<std::optional<EllipseValue>, CommandError> isocircle_radius_step(IsocircleStep& step,
                                                                               const Session& session,
                                                                               const CommandInput& in) {
  const auto* pt = std::get_if<CommandInput::Point>(&in.v);
  // Until a center is held a point is the sole input that counts; text and "Diameter" are dropped
  // without an error.
  if (!step.center) {
    if (pt) step.center = geom::Vec2{pt->x, pt->y};
    return std::nullopt;
  }
  if (const auto* kw = std::get_if<CommandInput::Keyword>(&in.v); kw && kw->text == "Diameter") {
    step.diameter = true;
    return std::nullopt;
  }
  if (pt) return isocircle_of_point(step, session, {pt->x, pt->y});
  if (const auto* tx = std::get_if<CommandInput::Text>(&in.v)) {
    std::optional<double> d = parse_distance(tx->text);
    if (!d) return std::unexpected(CommandError::message(std::string(distance_required())));
    return isocircle(*step.center, step.diameter ? *d / 2 : *d, iso_plane_index(session.settings.isoplane));
  }
  return std::nullopt;
}

// In arc mode nothing is added yet: the shape is parked in arc_ellipse and the next inputs go to
// angles_input, which adds the entity once the end is known. Isocircles pass through here too, so
// they can become arcs.
StepResult EllipseCommand::finish_ellipse_axes(Session& session, const EllipseValue& e) {
  if (arc_mode_) {
    angles_phase_ = true;
    arc_ellipse = e;
    return Step::Continue;
  }
  auto h = add(session, EllipseValue{e.center, e.major, e.ratio, 0.0, geom::kTau});
  if (!h) return std::unexpected(h.error());
  return Step::Done;
}

Prompt EllipseCommand::prompt(Session& session) {
  auto make = [](const char* text, bool value, std::optional<geom::Vec2> base, std::vector<std::string> kw = {}) {
    Prompt p = new_prompt(text, true, value, false, false, true);
    p.base_point = base;
    p.keywords = std::move(kw);
    return p;
  };
  // The branches follow the same order as those in input: angles, isocircle, then points. Keep
  // them in step, or the user is asked for one thing while another is read.
  if (angles_phase_) {
    geom::Vec2 c = arc_ellipse.center;
    if (included_mode) {
      Prompt p = make("Specify included angle for arc", true, c);
      p.default_keyword = "180";
      return p;
    }
    if (!start_given)
      return parameter_mode ? make("Specify start parameter", true, c, {"Angle"})
                             : make("Specify start angle", true, c, {"Parameter"});
    return parameter_mode ? make("Specify end parameter", true, c, {"Angle"})
                           : make("Specify end angle", true, c, {"Parameter", "Included angle"});
  }
  if (iso_) {
    if (!iso_->center) return make("Specify center of isocircle", false, std::nullopt);
    return iso_->diameter ? make("Specify diameter of isocircle", true, iso_->center)
                          : make("Specify radius of isocircle", true, iso_->center, {"Diameter"});
  }
  std::optional<geom::Vec2> first = points_.empty() ? std::nullopt : std::optional(points_[0]);
  if (center_mode && points_.size() < 2)
    return points_.empty() ? make("Specify center of ellipse", false, std::nullopt)
                           : make("Specify endpoint of axis", false, first);
  if (points_.empty()) {
    std::vector<std::string> kw{"Arc", "Center"};
    if (session.settings.isodraft) kw.push_back("Isocircle");
    return make("Specify axis endpoint of ellipse", false, std::nullopt, kw);
  }
  if (points_.size() == 1) return make("Specify other endpoint of axis", false, first);
  geom::Vec2 c = ellipse_axis_of_points()->first;
  if (rotation_mode) return make("Specify rotation around major axis", true, c);
  return make("Specify distance to other axis", true, c, {"Rotation"});
}

StepResult EllipseCommand::angles_input(Session& session, const CommandInput& in) {
  const EllipseValue& e = arc_ellipse;
  const auto* pt = std::get_if<CommandInput::Point>(&in.v);
  const auto* tx = std::get_if<CommandInput::Text>(&in.v);
  auto add_arc = [&](double end) -> StepResult {
    auto h = add(session, EllipseValue{e.center, e.major, e.ratio, start_param_, end});
    if (!h) return std::unexpected(h.error());
    return Step::Done;
  };
  if (included_mode) {
    double alpha = 0;
    if (pt) {
      alpha = angle_of(geom::Vec2{pt->x, pt->y} - e.center);
    } else if (tx) {
      auto a = typed_angle(session, tx->text);
      if (!a) return step_error(std::string(angle_required()));
      alpha = *a;
    } else if (std::holds_alternative<CommandInput::Enter>(in.v)) {
      alpha = geom::kPi;
    } else {
      return Step::Continue;
    }
    // The included angle is a real angle, not a parameter, so the start parameter is first turned
    // back into a direction. With major (-10,0), start 0 and Enter, u is 180 degrees, adding 180
    // points to (1,0), and the end parameter is pi.
    double s = start_param_;
    geom::Vec2 minor = left_turn(e.major) * e.ratio;
    geom::Vec2 p = e.major * std::cos(s) + minor * std::sin(s);
    double u = angle_of(p);
    return add_arc(ellipse_parameter_of_direction(e, {std::cos(u + alpha), std::sin(u + alpha)}));
  }
  if (const auto* kw = std::get_if<CommandInput::Keyword>(&in.v)) {
    if (kw->text == "Angle") parameter_mode = false;
    else if (kw->text == "Parameter") parameter_mode = true;
    else if (kw->text == "Included angle" && start_given && !parameter_mode) included_mode = true;
    return Step::Continue;
  }
  double t = 0;
  double m = angle_of(e.major);
  if (pt) {
    geom::Vec2 d = geom::Vec2{pt->x, pt->y} - e.center;
    // In parameter mode the angle off the major axis is taken as the parameter itself; otherwise
    // it is converted. At ratio 0.5, 45 degrees gives 0.785 in the first case and 1.107 in the
    // second.
    t = parameter_mode ? geom::normalize_angle(angle_of(d) - m) : ellipse_parameter_of_direction(e, d);
  } else if (tx) {
    auto a = typed_angle(session, tx->text);
    if (!a) return step_error(std::string(angle_required()));
    t = parameter_mode ? geom::normalize_angle(*a) : ellipse_parameter_of_direction(e, {std::cos(m + *a), std::sin(m + *a)});
  } else {
    return Step::Continue;
  }
  if (!start_given) {
    start_given = true;
    start_param_ = t;
    return Step::Continue;
  }
  return add_arc(t);
}

StepResult EllipseCommand::input(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  if (angles_phase_) return angles_input(session, in);
  const auto* pt = std::get_if<CommandInput::Point>(&in.v);
  const auto* tx = std::get_if<CommandInput::Text>(&in.v);
  if (iso_) {
    std::expected<std::optional<EllipseValue>, CommandError> e = isocircle_radius_step(*iso_, session, in);
    if (!e) return step_error(e.error().text());
    if (!*e) return Step::Continue;
    return finish_ellipse_axes(session, **e);
  }
  if (pt) {
    geom::Vec2 q{pt->x, pt->y};
    if (points_.size() < 2) {
      points_.push_back(q);
      return Step::Continue;
    }
    // A pick that makes no usable ellipse leaves the state alone, so the same question stays open.
    std::optional<EllipseValue> e =
        rotation_mode ? ellipse_from_rotation(angle_of(q - ellipse_axis_of_points()->first)) : ellipse_from_other_axis_point(q);
    if (!e) return Step::Continue;
    return finish_ellipse_axes(session, *e);
  }
  if (const auto* kw = std::get_if<CommandInput::Keyword>(&in.v)) {
    if (kw->text == "Arc") arc_mode_ = true;
    else if (kw->text == "Center") center_mode = true;
    else if (kw->text == "Rotation" && points_.size() == 2) rotation_mode = true;
    else if (kw->text == "Isocircle" && points_.empty()) iso_ = IsocircleStep{};
    return Step::Continue;
  }
  if (tx && points_.size() == 2) {
    if (rotation_mode) {
      auto a = typed_angle(session, tx->text);
      std::optional<EllipseValue> e = a ? ellipse_from_rotation(*a) : std::nullopt;
      if (!e) return step_error(std::string(ellipse_rotation_required()));
      return finish_ellipse_axes(session, *e);
    }
    std::optional<double> v = parse_distance(tx->text);
    if (!v) return step_error(std::string(distance_required()));
    auto [c, major] = *ellipse_axis_of_points();
    double l = geom::length(major);
    geom::Vec2 u = l <= 1e-9 ? geom::Vec2{} : major / l;
    // Turns the typed length into a point square to the first axis, so typed and picked input
    // share the swap and ratio rules. For the axis (0,0) to (10,0) and length 3 that point is
    // (5,-3) and the ratio 0.6.
    std::optional<EllipseValue> e = ellipse_from_other_axis_point(c + left_turn(u) * *v);
    if (!e) return Step::Continue;
    return finish_ellipse_axes(session, *e);
  }
  if (std::holds_alternative<CommandInput::Enter>(in.v)) return Step::Cancel;
  return Step::Continue;
}

std::vector<doc::EntityKind> EllipseCommand::preview(Session& session, geom::Vec2 q) {
  if (iso_) {
    if (auto e = iso_ ? isocircle_of_point(*iso_, session, q) : std::nullopt) return {entity_of(*e)};
    return {};
  }
  if (points_.size() >= 2) {
    std::optional<EllipseValue> e = rotation_mode ? ellipse_from_rotation(angle_of(q - ellipse_axis_of_points()->first)) : ellipse_from_other_axis_point(q);
    if (e) return {entity_of(*e)};
    return {};
  }
  if (points_.size() == 1) return {doc::Line{{points_[0].x, points_[0].y, 0.0}, {q.x, q.y, 0.0}}};
  return {};
}

}  // namespace quodra::engine
