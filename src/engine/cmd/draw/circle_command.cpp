// The CIRCLE command and the `circle` structured call.
#include "engine/cmd/draw/circle_command.h"

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "doc/header_write.h"
#include "engine/args/call_args.h"
#include "engine/cmd/draw/tangent_circle_command.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/entities/current_space_edits.h"
#include "engine/session/session.h"
#include "engine/units/unit_parse.h"
#include "geom/arc.h"

namespace quodra::engine {

namespace {

// Draws circles in two ways: from one JSON call that carries the whole shape, and from an
// interactive command that gathers it input by input. The command's own forms end in
// create_circle_remember_radius, which adds the circle and writes CIRCLERAD; a later run reads
// that back as its default radius, while the JSON call leaves the variable alone. Between inputs
// the command's state is points_, mode_ and diameter_: prompt asks for what they still lack, input
// fills them, and preview draws from them. Once nested_ is set, it takes over all three jobs.
doc::Circle flat_circle(geom::Vec2 c, double r) { return doc::Circle{{c.x, c.y, 0.0}, r}; }

// Gives 0 when there is no open drawing as well as when the header has no value, so callers test
// for r > 0 before they offer or use it.
double remembered_radius(const Session& s) {
  const DocumentSlot* slot = s.current_document();
  if (!slot || !slot->drawing) return 0.0;
  return doc::header_real_or(slot->drawing->header, "CIRCLERAD", 0.0);
}

}  // namespace

// A center decides the form, even if p1 and p2 are sent too; without one, p1 and p2 are required
// and p3 makes it a three-point circle. All forms meet at one radius check, and nothing is added
// before it passes.
HandlerResult circle_api(Session& session, const Json& args) {
  auto fail = [](std::string m) { return std::unexpected(invalid_params("circle", std::move(m))); };
  constexpr const char* kForms = "give {center, radius} or {p1, p2[, p3]}";
  if (!args.is_object()) return fail(kForms);
  geom::Vec2 center;
  double r = 0;
  if (auto c = arg_point(args, "center")) {
    center = *c;
    // The result has two layers: the outer one holds an error, the inner one is empty when the
    // argument was not given. The diameter is read only in that empty case, so a radius wins when
    // both are sent.
    auto radius = require_positive_number_arg(args, "radius", "circle", false);
    if (!radius) return std::unexpected(radius.error());
    if (*radius) {
      r = std::abs(**radius);
    } else {
      auto diameter = require_positive_number_arg(args, "diameter", "circle", false);
      if (!diameter) return std::unexpected(diameter.error());
      if (!*diameter) return fail("`radius` or `diameter` is required");
      r = std::abs(**diameter * 0.5);
    }
  } else {
    auto p1 = arg_point(args, "p1"), p2 = arg_point(args, "p2");
    if (!p1 || !p2) return fail(kForms);
    if (auto p3 = arg_point(args, "p3")) {
      auto c3 = geom::circle_from_three_points(*p1, *p2, *p3);
      if (!c3) return fail("points are collinear");
      center = c3->center;
      r = std::abs(c3->radius);
    } else {
      // The two points are the ends of a diameter: (0, 0) and (4, 0) give centre (2, 0) and radius
      // 2. Equal points give radius 0, which the check below refuses.
      center = geom::point_midpoint(*p1, *p2);
      r = std::abs(geom::length(*p1 - *p2) * 0.5);
    }
  }
  // The negated comparison also catches NaN, for which every ordering test is false. Infinity
  // passes it and needs its own test.
  if (!(r > 1e-12) || std::isinf(r)) return fail("radius must be positive");
  auto h = add_entity_to_current_space(session, flat_circle(center, r));
  if (!h) return std::unexpected(h.error());
  return created_handle_json(*h);
}

StepResult create_circle_remember_radius(Session& session, geom::Vec2 center, double radius) {
  // The add comes first, so a failed add leaves CIRCLERAD at its old value.
  auto h = add_entity_to_current_space(session, flat_circle(center, std::abs(radius)));
  if (!h) return std::unexpected(h.error());
  DocumentSlot* slot = session.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document());
  doc::set_drawing_header_var(slot->drawing, "CIRCLERAD", radius);
  return Step::Done;
}

Prompt CircleCommand::prompt(Session& session) {
  if (nested_) return nested_->prompt(session);
  std::size_t n = points_.size();
  auto point_prompt = [&](const char* text) {
    Prompt p = new_prompt(text, true, false, false, false, true);
    if (n > 0) p.base_point = points_.back();
    return p;
  };
  switch (mode_) {
    case Mode::Center: {
      if (n == 0) {
        Prompt p = new_prompt("Specify center point for circle", true, false, false, false, true);
        p.keywords = {"3P", "2P", "Ttr (tan tan radius)"};
        return p;
      }
      if (diameter_) {
        Prompt p = new_prompt("Specify diameter of circle", true, true, false, false, true);
        p.base_point = points_.front();
        return p;
      }
      Prompt p = new_prompt("Specify radius of circle", true, true, false, false, true);
      p.keywords = {"Diameter"};
      p.base_point = points_.front();
      // Enter in input makes the same r > 0 test, so the value offered here is the one it takes.
      // The plain {} format writes the shortest text that reads back as the same double.
      if (double r = remembered_radius(session); r > 0) p.default_keyword = fmt::format("{}", r);
      return p;
    }
    case Mode::ThreePoint: {
      static constexpr const char* kTexts[] = {"Specify first point on circle", "Specify second point on circle",
                                               "Specify third point on circle", ""};
      return point_prompt(kTexts[std::min<std::size_t>(n, 3)]);
    }
    case Mode::TwoPoint:
      return point_prompt(n == 0 ? "Specify first end point of circle's diameter"
                                 : "Specify second end point of circle's diameter");
    case Mode::TanTanRadius: break;
  }
  return new_prompt("Specify center point for circle", true, false, false, false, true);
}

StepResult CircleCommand::input(Session& session, const CommandInput& in) {
  if (nested_) return nested_->input(session, in);
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  // Counted before the new input is stored, so n == 1 means that a point arriving now is the
  // second one.
  std::size_t n = points_.size();
  if (const auto* pt = std::get_if<CommandInput::Point>(&in.v)) {
    geom::Vec2 p{pt->x, pt->y};
    // A second point on the first gives no circle: the centre form's radius and the 2P
    // form's diameter would both be 0.
    if ((mode_ == Mode::Center || mode_ == Mode::TwoPoint) && n == 1 && geom::length(p - points_[0]) <= 1e-12)
      return step_error("Value must be positive and nonzero.");
    points_.push_back(p);
    // Here the second point only gives a distance: centre (0, 0) and point (3, 4) make radius 5,
    // or 2.5 after Diameter.
    if (mode_ == Mode::Center && points_.size() == 2) {
      double r = geom::length(points_[0] - p);
      if (diameter_) r /= 2;
      return create_circle_remember_radius(session, points_[0], std::abs(r));
    }
    if (mode_ == Mode::TwoPoint && points_.size() == 2) {
      geom::CircleGeom c = geom::circle_from_two_points(points_[0], points_[1]);
      return create_circle_remember_radius(session, c.center, c.radius);
    }
    if (mode_ == Mode::ThreePoint && points_.size() == 3) {
      if (auto c = geom::circle_from_three_points(points_[0], points_[1], points_[2]))
        return create_circle_remember_radius(session, c->center, c->radius);
    }
    return Step::Continue;
  }
  if (const auto* kw = std::get_if<CommandInput::Keyword>(&in.v)) {
    if (kw->text == "3P") mode_ = Mode::ThreePoint;
    else if (kw->text == "2P") mode_ = Mode::TwoPoint;
    else if (kw->text == "Diameter") diameter_ = true;
    else {
      // From the next call on, prompt, input and preview hand everything to this command, so mode_
      // and points_ no longer steer anything.
      nested_ = std::make_unique<TangentCircleCommand>(TangentCircleKind::TanTanRadius);
      mode_ = Mode::TanTanRadius;
    }
    return Step::Continue;
  }
  if (const auto* tx = std::get_if<CommandInput::Text>(&in.v)) {
    if (mode_ == Mode::Center && n == 0) return step_error("Point or option keyword required.");
    if (mode_ != Mode::Center || n != 1) return step_error("Invalid point.");
    std::optional<double> d = parse_distance(tx->text);
    if (!d) return numeric_distance_error();
    // Halved before the test: a typed 10 after Diameter gives radius 5. Zero, negative numbers and
    // NaN are all refused, and the centre stays stored for another try.
    double r = diameter_ ? *d / 2 : *d;
    if (!(r > 0)) return step_error("Value must be positive and nonzero.");
    return create_circle_remember_radius(session, points_[0], std::abs(r));
  }
  if (std::holds_alternative<CommandInput::Enter>(in.v)) {
    // Only a centre waiting for its radius can use the remembered one; if there is none, the
    // command keeps waiting. Elsewhere Enter ends the command without a circle.
    if (mode_ == Mode::Center && n == 1) {
      if (!session.current_document()) return std::unexpected(CommandError::no_active_document());
      if (double r = remembered_radius(session); r > 0) return create_circle_remember_radius(session, points_[0], r);
      return Step::Continue;
    }
    return Step::Done;
  }
  return Step::Continue;
}

std::vector<doc::EntityKind> CircleCommand::preview(Session& session, geom::Vec2 c) {
  if (nested_) return nested_->preview(session, c);
  std::size_t n = points_.size();
  if (mode_ == Mode::Center && n == 1) {
    double r = geom::length(c - points_[0]);
    if (diameter_) r /= 2;
    return {flat_circle(points_[0], r), doc::Line{{points_[0].x, points_[0].y, 0.0}, {c.x, c.y, 0.0}}};
  }
  // One point is too little for a three-point circle, so until the second is given the preview
  // treats the first point and the cursor as the ends of a diameter.
  if ((mode_ == Mode::TwoPoint || mode_ == Mode::ThreePoint) && n == 1) {
    geom::CircleGeom g = geom::circle_from_two_points(points_[0], c);
    return {flat_circle(g.center, g.radius)};
  }
  // While the cursor is in line with the two points there is no circle, and the preview is empty.
  if (mode_ == Mode::ThreePoint && n == 2)
    if (auto g = geom::circle_from_three_points(points_[0], points_[1], c)) return {flat_circle(g->center, g->radius)};
  return {};
}

}  // namespace quodra::engine
