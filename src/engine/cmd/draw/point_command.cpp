// The POINT command and the `point` structured call.
#include "engine/cmd/draw/point_command.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/args/call_args.h"
#include "engine/cmd/draw/input_point.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/entities/current_space_edits.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// Adds point entities to the current space, from a structured call or from an interactive command.
// Both routes build the entity here, with the second field of `doc::Point` fixed at 0, and hand it
// to `add_entity_to_current_space`. The call works on a whole list and returns the new handles;
// the command adds one point per input, and `multiple_` decides whether it then ends or asks
// again.
doc::EntityKind point_at(double x, double y, double z) { return doc::Point{{x, y, z}, 0.0}; }

}  // namespace

HandlerResult point_api(Session& session, const Json& args) {
  std::vector<const Json*> list;
  std::string_view key;
  if (args.is_object()) {
    // A readable `at` wins over `points`. If `at` is present but can't be read as a point,
    // `points` is still tried.
    if (auto it = args.find("at"); it != args.end() && json_point2(*it)) {
      list.push_back(&*it);
      key = "at";
    } else if (auto pts = args.find("points"); pts != args.end() && arg_points(args, "points")) {
      for (const Json& p : *pts) list.push_back(&p);
      key = "points";
    }
  }
  if (key.empty()) return std::unexpected(invalid_params("point", "`at` or `points` is required"));
  std::vector<geom::Vec3> points;
  points.reserve(list.size());
  // This loop only reads, so a bad third point is reported before the first two have reached the
  // drawing.
  for (const Json* p : list) {
    std::optional<geom::Vec2> xy = json_point2(*p);
    if (!xy) return std::unexpected(invalid_params("point", fmt::format("`{}` holds a point that can't be read", key)));
    auto z = json_point_z("point", key, *p);
    if (!z) return std::unexpected(z.error());
    points.push_back({xy->x, xy->y, z->value_or(0.0)});
  }
  std::vector<doc::Handle> handles;
  for (const geom::Vec3& p : points) {
    auto h = add_entity_to_current_space(session, point_at(p.x, p.y, p.z));
    if (!h) return std::unexpected(h.error());
    handles.push_back(*h);
  }
  return created_handles_json(handles);
}

StepResult PointCommand::point_start(Session& session) {
  std::int64_t mode = 0;
  double size = 0;
  if (const DocumentSlot* slot = session.current_document(); slot && slot->drawing) {
    mode = doc::header_int_or(slot->drawing->header, "PDMODE", 0);
    size = doc::header_real_or(slot->drawing->header, "PDSIZE", 0.0);
  }
  // Without a drawing both values stay 0, and the echo shows PDMODE=0 and PDSIZE=0.0000.
  session_echo_string(session, fmt::format("Current point modes:  PDMODE={}  PDSIZE={:.4f}", mode, size));
  return Step::Continue;
}

Prompt PointCommand::point_prompt(Session&) { return new_prompt("Specify a point", true, false, false, false, true); }

StepResult PointCommand::point_input(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  if (std::holds_alternative<CommandInput::Enter>(in.v)) return Step::Done;
  const std::optional<geom::Vec2> p = input_point(in);
  // Input that yields no point is ignored and the command keeps asking.
  if (!p) return Step::Continue;
  // Only a point typed with its own Z carries one; picks and x,y entries lie at 0.
  const double z = session.point_context && session.point_context->z_typed ? session.point_context->z : 0.0;
  auto h = add_entity_to_current_space(session, point_at(p->x, p->y, z));
  if (!h) return std::unexpected(h.error());
  return multiple_ ? Step::Continue : Step::Done;
}

}  // namespace quodra::engine
