// Control-vertex splines, called and typed.
#include "engine/cmd/draw/spline_cv_command.h"

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/args/call_args.h"
#include "engine/cmd/draw/draw_internal.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/entities/current_space_edits.h"
#include "engine/session/script_watch.h"
#include "engine/session/session.h"
#include "engine/units/unit_parse.h"
#include "geom/spline_construction.h"

namespace quodra::engine {

namespace {

using draw_detail::kMaxControl;

}  // namespace

// Builds splines straight from control vertices, both for a structured call and for a typed
// dialogue, and hands the result to add_entity_to_current_space. The dialogue gathers vertices in
// `control` until Enter or Close, while `degree_prompt` turns the next answer into a degree
// instead of a vertex. Wherever no degree was given, 3 applies. A closed spline repeats its first
// vertex at the end besides carrying the closed flag.
std::uint64_t spline_degree_arg(const Json& args) {
  if (!args.is_object()) return 3;
  auto it = args.find("degree");
  if (it == args.end() || !it->is_number_unsigned()) return 3;
  std::uint64_t n = it->get<std::uint64_t>();
  return n == 0 ? 1 : std::min<std::uint64_t>(n, 10);
}

HandlerResult spline_cv_api(Session& session, const Json& args) {
  std::optional<std::vector<geom::Vec2>> control = arg_points(args, "control");
  if (!control) return std::unexpected(invalid_params("spline.cv", "`control` points are required"));
  // The count is of the points as given: four points with `closed` true are checked as four and
  // reach the construction as five.
  if (control->size() < 2 || control->size() > kMaxControl)
    return std::unexpected(invalid_params("spline.cv", "need 2+ control points"));
  // Only a JSON true closes the spline; 1 or the string "true" compares unequal and leaves it
  // open.
  bool closed = args.contains("closed") && args["closed"] == true;
  if (closed) control->push_back(control->front());
  geom::Spline s = geom::spline_from_control_points(std::move(*control), spline_degree_arg(args));
  s.closed = closed;
  auto h = add_entity_to_current_space(session, std::move(s));
  if (!h) return std::unexpected(h.error());
  return created_handle_json(*h);
}

StepResult SplineCvCommand::start(Session& session) {
  session_echo_string(session, fmt::format("Current settings: Method=CV   Degree={}", degree.value_or(3)));
  return Step::Continue;
}

Prompt SplineCvCommand::prompt(Session&) {
  if (degree_prompt) {
    Prompt p = new_prompt("Enter degree of spline", false, true, false, false, true);
    p.default_keyword = fmt::format("{}", degree.value_or(3));
    return p;
  }
  if (control.empty()) {
    Prompt p = new_prompt("Specify first point", true, false, false, false, true);
    p.keywords = {"Method", "Degree", "Object"};
    return p;
  }
  Prompt p = new_prompt("Enter next point", true, false, false, false, true);
  if (control.size() == 2) p.keywords = {"Undo"};
  if (control.size() >= 3) p.keywords = {"Close", "Undo"};
  p.base_point = control.back();
  return p;
}

StepResult SplineCvCommand::input(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  // While the degree question is open it takes every input but Cancel, so a point given here is
  // not added as a vertex; it ends the question with the degree unchanged, as Enter does.
  if (degree_prompt) {
    if (const auto* tx = std::get_if<CommandInput::Text>(&in.v)) {
      std::optional<double> v = parse_distance(tx->text);
      // Returning before `degree_prompt` is cleared keeps the question open for another try. The
      // cast below drops a fraction, so 2.5 gives degree 2.
      if (!v || !(*v >= 1 && *v <= 10)) return step_error("Degree must be 1..10.");
      degree = static_cast<std::uint64_t>(*v);
    }
    degree_prompt = false;
    return Step::Continue;
  }
  auto add = [&](std::vector<geom::Vec2> points, bool closed) -> StepResult {
    geom::Spline s = geom::spline_from_control_points(std::move(points), degree.value_or(3));
    s.closed = closed;
    auto h = add_entity_to_current_space(session, std::move(s));
    if (!h) return std::unexpected(h.error());
    return Step::Done;
  };
  if (const auto* pt = std::get_if<CommandInput::Point>(&in.v)) {
    if (control.size() < kMaxControl) control.push_back({pt->x, pt->y});
    return Step::Continue;
  }
  if (const auto* kw = std::get_if<CommandInput::Keyword>(&in.v)) {
    if (kw->text == "Undo") {
      if (!control.empty()) control.pop_back();
    } else if (kw->text == "Degree") {
      degree_prompt = true;
    } else if (kw->text == "Close") {
      // The first vertex is repeated in a copy, so `control` still holds just the entered vertices
      // if the add fails.
      std::vector<geom::Vec2> points = control;
      if (!points.empty()) points.push_back(points.front());
      return add(std::move(points), true);
    } else {
      echo_refused_input(session, kw->text + ": use SPLINE for fit points.");
    }
    return Step::Continue;
  }
  if (std::holds_alternative<CommandInput::Enter>(in.v)) {
    // With no vertex or a single one, Enter ends the command without drawing anything.
    if (control.size() >= 2) return add(control, false);
    return Step::Done;
  }
  return Step::Continue;
}

std::vector<doc::EntityKind> SplineCvCommand::preview(Session&, geom::Vec2 q) {
  if (control.empty()) return {};
  std::vector<geom::Vec2> points = control;
  // The cursor stands in for the next vertex in a copy, so previewing never changes what has been
  // entered.
  points.push_back(q);
  return {geom::spline_from_control_points(std::move(points), degree.value_or(3))};
}

}  // namespace quodra::engine
