// The RAY command and the `ray` structured call.
#include "engine/cmd/draw/ray_command.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/args/call_args.h"
#include "engine/cmd/draw/input_point.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/entities/current_space_edits.h"

namespace quodra::engine {

namespace {

// The unit direction from base to through; none when they are too close to tell one.
std::optional<geom::Vec2> ray_direction(geom::Vec2 base, geom::Vec2 through) {
  const geom::Vec2 d = through - base;
  const double len = geom::length(d);
  // Written as a negated comparison so that a NaN length is refused as well.
  if (!(len > 1e-9)) return std::nullopt;
  if (std::isfinite(len)) return d / len;
  // Points far apart near the largest real: the direction of the halved difference.
  const geom::Vec2 half = through * 0.5 - base * 0.5;
  // For x from -1e308 to 1e308 the plain difference of 2e308 overflows, while the halves differ by
  // 1e308, which a double can hold.
  return half / geom::length(half);
}

// Expects a direction of unit length, as ray_direction gives it, and puts the ray at height 0.
doc::EntityKind ray_geometry(geom::Vec2 base, geom::Vec2 dir) {
  doc::Ray r;
  r.base = {base.x, base.y, 0.0};
  r.dir = {dir.x, dir.y, 0.0};
  return r;
}

}  // namespace

// Both points and the direction are settled before the drawing is touched, so bad arguments add
// nothing. If both points are bad, the error for `base` is the one reported.
HandlerResult ray_api(Session& session, const Json& args) {
  auto base = require_point_arg(args, "base", "ray");
  if (!base) return std::unexpected(base.error());
  auto through = require_point_arg(args, "through", "ray");
  if (!through) return std::unexpected(through.error());
  std::optional<geom::Vec2> dir = ray_direction(*base, *through);
  if (!dir) return std::unexpected(invalid_params("ray", "through point equals base"));
  auto h = add_entity_to_current_space(session, ray_geometry(*base, *dir));
  if (!h) return std::unexpected(h.error());
  return created_handle_json(*h);
}

Prompt RayCommand::prompt(Session&) {
  if (!start_) return new_prompt("Specify start point", true, false, false, false, true);
  Prompt p = new_prompt("Specify through point", true, false, false, false, true);
  p.base_point = start_;
  return p;
}

// The first point fixes the start, which is never cleared; each later point adds a separate ray
// from it until Enter or Cancel.
StepResult RayCommand::input(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  if (std::holds_alternative<CommandInput::Enter>(in.v)) return Step::Done;
  const std::optional<geom::Vec2> p = input_point(in);
  if (!p) return Step::Continue;
  if (!start_) {
    start_ = *p;
    return Step::Continue;
  }
  // A point too close to the start is passed over and the prompt returns, whereas the structured
  // call reports an error for it.
  if (std::optional<geom::Vec2> dir = ray_direction(*start_, *p)) {
    auto h = add_entity_to_current_space(session, ray_geometry(*start_, *dir));
    if (!h) return std::unexpected(h.error());
  }
  return Step::Continue;
}

std::vector<doc::EntityKind> RayCommand::preview(Session&, geom::Vec2 c) {
  if (!start_) return {};
  // Uses the same direction test as the input, so no ray is shown where a click would add none.
  std::optional<geom::Vec2> dir = ray_direction(*start_, c);
  if (!dir) return {};
  return {ray_geometry(*start_, *dir)};
}

std::expected<CommandPtr, CommandError> new_ray_command(Session&) { return CommandPtr(std::make_unique<RayCommand>()); }

}  // namespace quodra::engine
