// The WIPEOUT command.
#include "engine/cmd/wipeout/wipeout_command.h"

#include <cmath>

#include "base/ascii.h"
#include "engine/cmd/wipeout/wipeout_calls.h"
#include "engine/cmd/wipeout/wipeout_internal.h"
#include "engine/entities/current_space_edits.h"
#include "engine/pick/picking.h"
#include "engine/selection/object_lookup.h"
#include "engine/session/session_picks.h"

namespace quodra::engine {

namespace {

using wipeout_detail::fail;

// The word of a keyword or typed text; none for other inputs.
std::optional<std::string> word_of(const CommandInput& in) {
  // Keywords and typed text are treated alike, so a typed "y" answers as well as the keyword Yes.
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) return k->text;
  if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) return t->text;
  return std::nullopt;
}

bool is_enter(const CommandInput& in) { return std::holds_alternative<CommandInput::Enter>(in.v); }

}  // namespace

Prompt WipeoutCommand::prompt(Session&) {
  switch (stage_) {
    case Stage::Points: {
      // Frames and Polyline are offered just before the first point; after that the prompt is
      // about the boundary.
      if (points_.empty())
        return prompt_with_default(
            prompt_with_keywords(new_prompt("Specify first point", true, false, false, false, true),
                                 {"Frames", "Polyline"}),
            "Polyline");
      Prompt p = new_prompt("Specify next point", true, false, false, false, true);
      if (points_.size() >= 2) p = prompt_with_keywords(std::move(p), {"Undo"});
      // The last point is the base for the next one; the empty case has already returned, so
      // back() is valid.
      p.base_point = points_.back();
      return p;
    }
    case Stage::Polyline: {
      Prompt p = new_prompt("Select a closed polyline", true, false, false, false, true);
      p.accepts_pick = true;
      return p;
    }
    case Stage::Erase:
      return prompt_with_default(
          prompt_with_keywords(new_prompt("Erase polyline?", false, false, true, false, true), {"Yes", "No"}), "No");
    case Stage::Frames:
      return prompt_with_default(prompt_with_keywords(new_prompt("Enter mode", false, false, true, false, true),
                                                      {"ON", "OFF", "Display but not plot"}),
                                 "ON");
  }
  return new_prompt("", false, false, false, false, true);
}

// Collects boundary points until Enter, which either closes the boundary into a wipeout or, with
// no points yet, takes the default Polyline.
StepResult WipeoutCommand::points_input(Session& session, const CommandInput& in) {
  if (const auto* p = std::get_if<CommandInput::Point>(&in.v)) {
    // Points past the limit are dropped: the boundary keeps its first ones.
    if (points_.size() < kMaxWipeoutPoints) points_.push_back({p->x, p->y});
    return Step::Continue;
  }
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) {
    const std::string w = base::ascii_to_lower(k->text);
    // The emptiness test matters because pop_back on an empty vector is undefined.
    if (w == "undo" && !points_.empty()) points_.pop_back();
    if (w == "frames") stage_ = Stage::Frames;
    if (w == "polyline") stage_ = Stage::Polyline;
    return Step::Continue;
  }
  if (!is_enter(in)) return Step::Continue;
  if (points_.empty()) {
    stage_ = Stage::Polyline;
    return Step::Continue;
  }
  // The count is tested before the area is computed. Three points on a line, such as (0,0), (1,0),
  // (2,0), have zero area and are refused; the points stay, so more can be added.
  if (points_.size() < 3 || !(std::fabs(polygon_signed_area(points_)) >= 1e-12))
    return fail("A wipeout needs three or more points enclosing an area.");
  // The points are copied, not moved, so they are still there if adding fails.
  if (auto h = add_entity_to_current_space(session, doc::Wipeout{points_}); !h) return std::unexpected(h.error());
  return Step::Done;
}

// Accepts either a point, resolved to the object found there, or a ready pick. Enter ends the
// command without making a wipeout, and other inputs are ignored.
StepResult WipeoutCommand::choose_polyline(Session& session, const CommandInput& in) {
  std::optional<doc::Handle> picked;
  if (const auto* p = std::get_if<CommandInput::Point>(&in.v))
    picked = pick_object_at_point(session, p->x, p->y);
  else if (const auto* k = std::get_if<CommandInput::Pick>(&in.v))
    picked = k->pick.handle;
  else
    return is_enter(in) ? StepResult(Step::Done) : StepResult(Step::Continue);
  if (!picked) return fail("*Invalid selection*");
  std::expected<doc::Entity, CommandError> e = require_current_entity(session, *picked);
  if (!e) return std::unexpected(e.error());
  const auto* pl = e->kind.get_if<doc::LwPolyline>();
  // Just the type and closedness are tested here; arcs and the vertex count are refused later by
  // wipeout_from_polyline, after the erase question.
  if (!pl || !pl->closed) return fail("Select a closed polyline.");
  // The handle is kept rather than the entity, which is looked up afresh when the wipeout is made.
  polyline_ = *picked;
  stage_ = Stage::Erase;
  return Step::Continue;
}

StepResult WipeoutCommand::input(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  switch (stage_) {
    case Stage::Points:
      return points_input(session, in);
    case Stage::Polyline:
      return choose_polyline(session, in);
    case Stage::Erase: {
      std::optional<std::string> w = word_of(in);
      // Inputs that are neither a word nor Enter, such as a point, leave the question open.
      if (!w && !is_enter(in)) return Step::Continue;
      if (!polyline_) return fail("No polyline.");
      // The first letter decides: "y" and "Yes" erase. Enter has no word and so keeps the
      // polyline, in line with the default No.
      const bool erase = w && !w->empty() && (w->front() == 'y' || w->front() == 'Y');
      if (auto h = wipeout_from_polyline(session, *polyline_, erase); !h) return std::unexpected(h.error());
      return Step::Done;
    }
    case Stage::Frames: {
      std::optional<std::string> w = word_of(in);
      if (!w && !is_enter(in)) return Step::Continue;
      // Enter stands for the default shown in the prompt, ON.
      std::string mode = base::ascii_to_lower(w.value_or("on"));
      // Shortens the full keyword and accepts partial words such as "disp", which
      // set_wipeout_frame would refuse by themselves.
      if (mode.starts_with('d')) mode = "display";
      if (auto m = set_wipeout_frame(session, mode); !m) return std::unexpected(m.error());
      return Step::Done;
    }
  }
  return Step::Continue;
}

std::vector<doc::EntityKind> WipeoutCommand::preview(Session&, geom::Vec2 cursor) {
  // Once a polyline or frame mode is being asked for, or before the first point, there is no
  // boundary to show.
  if (stage_ != Stage::Points || points_.empty()) return {};
  doc::LwPolyline p;
  p.closed = true;
  for (geom::Vec2 v : points_) p.vertices.push_back(geom::PolyVertex{v});
  // The cursor acts as the next vertex, and since the polyline is closed the preview shows the
  // boundary as it would be if the point were placed there.
  p.vertices.push_back(geom::PolyVertex{cursor});
  return {std::move(p)};
}

}  // namespace quodra::engine
