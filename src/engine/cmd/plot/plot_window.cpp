/*
 * Turns two corners into the session's plot window, either in one call from JSON arguments or over
 * two picked points. Both routes end in set_plot_window, so they share its ordering and its size
 * check. The interactive command carries the first corner from step to step, and its prompt and
 * preview both depend on whether that corner is set.
 */
#include "engine/cmd/plot/plot_window.h"

#include <array>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/args/call_args.h"
#include "engine/curves/geometry_conversions.h"
#include "engine/session/prompt.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

constexpr std::string_view kPlotWindowCmd = "plotwindow";

// The smaller and the larger of two coordinates; a NaN gives way to the other one.
std::pair<double, double> ordered(double a, double b) {
  // One NaN makes both values equal: NaN and 5 give {5, 5}, a zero extent that set_plot_window
  // refuses. Two NaNs stay NaN.
  if (std::isnan(a)) a = b;
  if (std::isnan(b)) b = a;
  return {std::min(a, b), std::max(a, b)};
}

}  // namespace

HandlerResult set_plot_window(Session& session, geom::Vec2 a, geom::Vec2 b) {
  const auto [x0, x1] = ordered(a.x, b.x);
  const auto [y0, y1] = ordered(a.y, b.y);
  // Written as negated comparisons so that a NaN difference is refused too. Returning here leaves
  // the earlier window in place.
  if (!(x1 - x0 > 0) || !(y1 - y0 > 0))
    return std::unexpected(
        CommandError::invalid_params(std::string(kPlotWindowCmd), "the window needs a width and a height"));
  geom::Extents window;
  window.min = {x0, y0};
  window.max = {x1, y1};
  session.plot_window = window;
  return Json{{"window", Json::array({Json::array({x0, y0}), Json::array({x1, y1})})}};
}

HandlerResult plotwindow_handler(Session& session, const Json& args) {
  auto p1 = require_point_arg(args, "p1", kPlotWindowCmd);
  if (!p1) return std::unexpected(p1.error());
  auto p2 = require_point_arg(args, "p2", kPlotWindowCmd);
  if (!p2) return std::unexpected(p2.error());
  return set_plot_window(session, *p1, *p2);
}

Prompt PlotWindowCommand::prompt(Session&) {
  if (!first_) return new_prompt("Specify first corner", true, false, false, false, false);
  Prompt p = new_prompt("Specify opposite corner", true, false, false, false, false);
  p.base_point = first_;
  p.rectangle = true;
  return p;
}

StepResult PlotWindowCommand::input(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  const auto* point = std::get_if<CommandInput::Point>(&in.v);
  if (!point) return Step::Continue;
  if (!first_) {
    first_ = geom::Vec2{point->x, point->y};
    return Step::Continue;
  }
  // A refused corner leaves first_ set, so the user can pick again: after (2, 3), the point (2, 7)
  // has no width, but (6, 8) then completes the window.
  if (auto r = set_plot_window(session, *first_, {point->x, point->y}); !r) return std::unexpected(r.error());
  return Step::Done;
}

std::vector<doc::EntityKind> PlotWindowCommand::preview(Session&, geom::Vec2 cursor) {
  if (!first_) return {};
  const std::array<std::pair<geom::Vec2, geom::Vec2>, 1> corners{{{*first_, cursor}}};
  std::vector<doc::EntityKind> out;
  for (doc::LwPolyline& outline : rectangle_outlines(corners)) out.emplace_back(std::move(outline));
  return out;
}

}  // namespace quodra::engine
