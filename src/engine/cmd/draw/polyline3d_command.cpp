// The 3DPOLY command and the `3dpoly` structured call.
#include "engine/cmd/draw/polyline3d_command.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/args/call_args.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/entities/current_space_edits.h"

namespace quodra::engine {

namespace {

// Builds one 3D polyline in the current space, either whole from JSON points or segment by segment
// from typed points. The command keeps its own flat vertex list and rewrites the entity from it
// after an accepted point, an undo or a close, so the list leads and the entity follows. Both ways
// in share one upper limit on vertices, but the call refuses a longer list while the command
// ignores further points.
constexpr std::size_t kMaxVertices = 20000;

doc::Polyline3d flat_polyline(const std::vector<geom::Vec2>& v, bool closed) {
  doc::Polyline3d p;
  p.closed = closed;
  for (geom::Vec2 q : v) p.points.push_back({q.x, q.y, 0.0});
  return p;
}

}  // namespace

HandlerResult polyline3d_api(Session& session, const Json& args) {
  auto fail = [] { return std::unexpected(invalid_params("3dpoly", "`points` needs 2 or more [x,y,z] points")); };
  if (!args.is_object() || !args.contains("points") || !args["points"].is_array()) return fail();
  doc::Polyline3d p;
  for (const Json& e : args["points"]) {
    // An entry that is no point is skipped, not refused, so the count of readable points decides:
    // [[0,0],"a",[1]] leaves one point and fails below.
    if (!e.is_array() || e.size() < 2 || !e[0].is_number() || !e[1].is_number()) continue;
    double x = e[0].get<double>(), y = e[1].get<double>();
    double z = e.size() > 2 && e[2].is_number() ? e[2].get<double>() : 0.0;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) continue;
    // Stop reading once the list is over the limit; it is refused below.
    if (p.points.size() > kMaxVertices) break;
    p.points.push_back({x, y, z});
  }
  if (p.points.size() < 2 || p.points.size() > kMaxVertices) return fail();
  // Only a JSON true closes the polyline; the string "true" leaves it open.
  p.closed = args.contains("closed") && args["closed"] == true;
  auto h = add_entity_to_current_space(session, std::move(p));
  if (!h) return std::unexpected(h.error());
  return created_handle_json(*h);
}

// Brings the drawing in line with the vertex list. An update in place keeps the handle; with fewer
// than two vertices the entity goes and the handle is reset, so that the next segment creates a
// new entity instead of updating a removed one.
StepResult Polyline3dCommand::sync_polyline3d(Session& session, bool closed) {
  if (handle) {
    if (vertices.size() < 2) {
      if (auto r = remove_current_entity(session, *handle); !r) return std::unexpected(r.error());
      handle.reset();
    } else if (auto r = active_doc_set_entity_geometry(session, *handle, flat_polyline(vertices, closed)); !r) {
      return std::unexpected(r.error());
    }
    return Step::Continue;
  }
  if (vertices.size() < 2) return Step::Continue;
  auto h = add_entity_to_current_space(session, flat_polyline(vertices, closed));
  if (!h) return std::unexpected(h.error());
  handle = *h;
  return Step::Continue;
}

Prompt Polyline3dCommand::prompt(Session&) {
  if (vertices.empty()) return new_prompt("Specify start point of polyline", true, false, false, false, true);
  Prompt p = new_prompt("Specify endpoint of line", true, false, false, false, true);
  p.keywords = vertices.size() >= 3 ? std::vector<std::string>{"Close", "Undo"} : std::vector<std::string>{"Undo"};
  p.base_point = vertices.back();
  return p;
}

StepResult Polyline3dCommand::input(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  // Nothing is left to write here, since accepted points were synced as they came.
  if (std::holds_alternative<CommandInput::Enter>(in.v)) return Step::Done;
  if (const auto* pt = std::get_if<CommandInput::Point>(&in.v)) {
    geom::Vec2 p{pt->x, pt->y};
    // Only the last vertex is compared, so a path may return to an earlier point.
    if (!vertices.empty() && (geom::length(p - vertices.back()) <= 1e-12 || vertices.size() >= kMaxVertices))
      return Step::Continue;
    vertices.push_back(p);
    return sync_polyline3d(session, false);
  }
  if (const auto* kw = std::get_if<CommandInput::Keyword>(&in.v)) {
    if (kw->text == "Undo") {
      if (!vertices.empty()) vertices.pop_back();
      return sync_polyline3d(session, false);
    }
    if (kw->text == "Close") {
      // Closing has to end the command, because a later sync would write the polyline as open
      // again.
      StepResult r = sync_polyline3d(session, true);
      if (!r) return r;
      return Step::Done;
    }
  }
  return Step::Continue;
}

std::vector<doc::EntityKind> Polyline3dCommand::preview(Session&, geom::Vec2 c) {
  if (vertices.empty()) return {};
  return {doc::Line{{vertices.back().x, vertices.back().y, 0.0}, {c.x, c.y, 0.0}}};
}

}  // namespace quodra::engine
