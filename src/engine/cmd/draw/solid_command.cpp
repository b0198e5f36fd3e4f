// The SOLID command and the `solid` structured call.
#include "engine/cmd/draw/solid_command.h"

#include <nlohmann/json.hpp>

#include "engine/args/call_args.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/entities/current_space_edits.h"

namespace quodra::engine {

namespace {

// Turns corner points into doc::Solid entities in the current space, either from one JSON point
// list or from corners typed one at a time. Both roads and the preview build the entity through
// flat_solid, which puts it at z 0. A finished solid hands its last two corners to the next one.
// The typed command holds the waiting corners in points_, and prompt, input and preview choose
// what to do from its size.
doc::Solid flat_solid(const std::array<geom::Vec2, 4>& c) {
  doc::Solid s;
  for (std::size_t i = 0; i < 4; ++i) s.corners[i] = {c[i].x, c[i].y, 0.0};
  return s;
}

}  // namespace

HandlerResult solid_api(Session& session, const Json& args) {
  std::optional<std::vector<geom::Vec2>> points = arg_points(args, "points");
  if (!points) return std::unexpected(invalid_params("solid", "`points` is required"));
  if (points->size() < 3) return std::unexpected(invalid_params("solid", "`points` needs at least three points"));
  std::vector<doc::Handle> handles;
  geom::Vec2 a = (*points)[0], b = (*points)[1];
  std::size_t i = 2;
  // Each pass joins one or two new points to the shared edge a-b. Seven points give solids from
  // indexes 0 1 2 3, then 2 3 4 5, then 4 5 6 6, where the odd last point fills both remaining
  // corners.
  while (i < points->size()) {
    geom::Vec2 c = (*points)[i];
    geom::Vec2 d = i + 1 < points->size() ? (*points)[i + 1] : c;
    auto h = add_entity_to_current_space(session, flat_solid({a, b, c, d}));
    if (!h) return std::unexpected(h.error());
    handles.push_back(*h);
    a = c;
    b = d;
    i += 2;
  }
  return created_handles_json(handles);
}

StepResult SolidCommand::add_solid_and_chain(Session& session, const std::array<geom::Vec2, 4>& c) {
  auto h = add_entity_to_current_space(session, flat_solid(c));
  if (!h) return std::unexpected(h.error());
  // Reached only after a successful add, so a failed one keeps the three corners for another try.
  // Two corners left means the next prompt asks for a third point.
  points_ = {c[2], c[3]};
  return Step::Continue;
}

Prompt SolidCommand::prompt(Session&) {
  static constexpr const char* kTexts[] = {"Specify first point", "Specify second point", "Specify third point",
                                           "Specify fourth point or"};
  std::size_t n = std::min<std::size_t>(points_.size(), 3);
  Prompt p = new_prompt(kTexts[n], true, false, false, false, true);
  if (n == 3) p.default_keyword = "exit";
  if (n > 0) p.base_point = points_.back();
  return p;
}

StepResult SolidCommand::input(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  if (const auto* pt = std::get_if<CommandInput::Point>(&in.v)) {
    geom::Vec2 p{pt->x, pt->y};
    if (points_.size() < 3) {
      points_.push_back(p);
      return Step::Continue;
    }
    return add_solid_and_chain(session, {points_[0], points_[1], points_[2], p});
  }
  if (std::holds_alternative<CommandInput::Enter>(in.v)) {
    // Enter in place of the fourth corner repeats the third and draws a triangle. Two corners then
    // remain, so a second Enter falls to Done.
    if (points_.size() == 3) return add_solid_and_chain(session, {points_[0], points_[1], points_[2], points_[2]});
    return Step::Done;
  }
  return Step::Continue;
}

std::vector<doc::EntityKind> SolidCommand::preview(Session&, geom::Vec2 c) {
  // The cursor stands for both missing corners, so a triangle follows it.
  if (points_.size() == 2) return {flat_solid({points_[0], points_[1], c, c})};
  if (points_.size() == 3) return {flat_solid({points_[0], points_[1], points_[2], c})};
  return {};
}

}  // namespace quodra::engine
