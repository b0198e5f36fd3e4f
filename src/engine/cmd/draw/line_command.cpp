// The LINE command and the `line` structured call.
#include "engine/cmd/draw/line_command.h"

#include <cmath>
#include <utility>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "engine/args/call_args.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/entities/current_space_edits.h"
#include "engine/session/session.h"
#include "engine/snap/osnap_modes.h"
#include "engine/snap/snap_points.h"

namespace quodra::engine {

namespace {

// Draws runs of separate line entities at z 0, from a JSON point list or from a dialog that adds
// each segment as soon as its end is known. The dialog is in one of three states: nothing entered,
// a deferred snap waiting for a second end, or a list of settled points. The first segment from a
// deferred snap moves it straight to two settled points. After that, each further segment adds one
// point and one handle, so there is one handle fewer than points, and undo relies on that.
doc::Line flat_line(geom::Vec2 a, geom::Vec2 b) { return doc::Line{{a.x, a.y, 0.0}, {b.x, b.y, 0.0}}; }

// Points this close count as one, which keeps lines of practically no length out of the drawing.
bool near(geom::Vec2 a, geom::Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y) <= 1e-12; }

}  // namespace

HandlerResult line_api(Session& session, const Json& args) {
  std::optional<std::vector<geom::Vec2>> points = arg_points(args, "points");
  if (!points) return std::unexpected(invalid_params("line", "`points` [[x,y],...] (2 or more) is required"));
  if (points->size() < 2) return std::unexpected(invalid_params("line", "need at least 2 points"));
  // The count is checked again after repeated points are dropped: [0,0],[0,0] passes the first
  // check but leaves nothing to draw.
  std::vector<geom::Vec2> kept = dedupe_points(*points);
  if (kept.size() < 2) return std::unexpected(invalid_params("line", "need at least 2 different points"));
  std::vector<doc::Handle> handles;
  for (std::size_t i = 0; i + 1 < kept.size(); ++i) {
    auto h = add_entity_to_current_space(session, flat_line(kept[i], kept[i + 1]));
    if (!h) return std::unexpected(h.error());
    handles.push_back(*h);
  }
  // Only the JSON value true closes; the string "true" does not. The key is looked up first
  // because indexing a const object with a missing key is undefined in nlohmann::json.
  bool closed = args.is_object() && args.contains("closed") && args["closed"] == true;
  // With two points a closing line would only retrace the first one, and a list that already ends
  // at its start needs none.
  if (closed && kept.size() > 2 && !near(kept.back(), kept.front())) {
    auto h = add_entity_to_current_space(session, flat_line(kept.back(), kept.front()));
    if (!h) return std::unexpected(h.error());
    handles.push_back(*h);
  }
  return created_handles_json(handles);
}

Prompt LineCommand::prompt(Session&) {
  Prompt p = points_.empty() && !pending_ ? new_prompt("Specify first point", true, false, false, false, true)
                                          : new_prompt("Specify next point", true, false, false, false, true);
  if (pending_ || !points_.empty())
    p.keywords = points_.size() >= 3 ? std::vector<std::string>{"Close", "Undo"} : std::vector<std::string>{"Undo"};
  // While a snap is pending there is no settled start point, so no base point is given.
  if (!points_.empty()) p.base_point = points_.back();
  p.deferred_snap = true;
  return p;
}

// Needs at least one settled point. The handle and point are recorded only after the line has been
// added, so a failure leaves the run as it was.
StepResult LineCommand::add_segment_to(Session& session, geom::Vec2 p) {
  if (near(p, points_.back())) return Step::Continue;
  auto h = add_entity_to_current_space(session, flat_line(points_.back(), p));
  if (!h) return std::unexpected(h.error());
  handles_.push_back(*h);
  points_.push_back(p);
  return Step::Continue;
}

StepResult LineCommand::start_run(Session& session, geom::Vec2 a, geom::Vec2 b) {
  auto h = add_entity_to_current_space(session, flat_line(a, b));
  if (!h) return std::unexpected(h.error());
  handles_.push_back(*h);
  points_ = {a, b};
  pending_.reset();
  // The end can differ from the point that was entered. With a last point of 30,5, typing @10<0
  // enters 40,5, but a tangent start at 0,5 ends the segment at 10,5, and later relative input
  // must run from there.
  session.last_point = {b.x, b.y, 0.0};
  return Step::Continue;
}

StepResult LineCommand::line_from_deferred_snap(Session& session, const DeferredSnap& pending,
                                                const LineEnd& second) {
  std::optional<std::pair<geom::Vec2, geom::Vec2>> line = resolve_deferred_line(pending, second);
  if (!line)
    return step_error(fmt::format("No {} line through that point; pick another point.",
                                  pending.mode == kOsnapTangent ? "tangent" : "perpendicular"));
  return start_run(session, line->first, line->second);
}

StepResult LineCommand::input(Session& session, const CommandInput& in) {
  // Only the second end can settle a pending snap, so this state is handled before ordinary
  // points.
  if (pending_ && points_.empty()) {
    if (const auto* pt = std::get_if<CommandInput::Point>(&in.v)) {
      // A length and angle typed for this point place the segment along that direction,
      // touching the circle or arc, rather than through the point.
      std::optional<std::pair<double, double>> entry = std::exchange(session.point_length_angle, std::nullopt);
      if (entry && pending_->mode == kOsnapTangent)
        if (std::optional<geom::Vec2> t = tangent_point_for_direction(pending_->geom, entry->second, pending_->pick)) {
          // The typed length is measured from the tangent point: length 10 at angle 0 from 0,5
          // ends at 10,5. If no tangent point exists for that direction, the entered point is used
          // as the second end instead.
          const geom::Vec2 e = *t + geom::Vec2{std::cos(entry->second), std::sin(entry->second)} * entry->first;
          return start_run(session, *t, e);
        }
      // A copy is passed because opening the run resets the pending member.
      const DeferredSnap pending = *pending_;
      return line_from_deferred_snap(session, pending, geom::Vec2{pt->x, pt->y});
    }
    if (const auto* d = std::get_if<CommandInput::DetailedPoint>(&in.v)) {
      const DeferredSnap pending = *pending_;
      return line_from_deferred_snap(session, pending, d->snap);
    }
  }
  if (const auto* pt = std::get_if<CommandInput::Point>(&in.v)) {
    geom::Vec2 p{pt->x, pt->y};
    if (points_.empty()) {
      points_.push_back(p);
      return Step::Continue;
    }
    return add_segment_to(session, p);
  }
  if (const auto* d = std::get_if<CommandInput::DetailedPoint>(&in.v)) {
    if (points_.empty()) {
      // Nothing is drawn yet, since where the line touches the object depends on the next point.
      pending_ = d->snap;
      return Step::Continue;
    }
    std::optional<std::pair<geom::Vec2, geom::Vec2>> line = resolve_deferred_line(points_.back(), d->snap);
    if (!line) return step_error("No tangent or perpendicular from the last point.");
    // The settled point is the last point entered, so that relative input runs from it.
    StepResult step = add_segment_to(session, line->second);
    if (step) session.last_point = {line->second.x, line->second.y, 0.0};
    return step;
  }
  if (const auto* kw = std::get_if<CommandInput::Keyword>(&in.v)) {
    if (kw->text == "Undo") {
      if (pending_) {
        pending_.reset();
        return Step::Continue;
      }
      // Each undo removes the newest segment and its end point. Once no segments remain, it
      // removes the first point and the dialog is back at its first prompt.
      if (!handles_.empty()) {
        doc::Handle last = handles_.back();
        handles_.pop_back();
        if (auto r = remove_current_entity(session, last); !r) return std::unexpected(r.error());
      }
      if (!points_.empty()) points_.pop_back();
      return Step::Continue;
    }
    if (kw->text == "Close") {
      if (points_.empty()) return Step::Done;
      // The closing line is skipped when the run is already back at its start. Its handle is not
      // kept, because the command ends here and no undo can follow.
      if (points_.size() > 1 && !near(points_.back(), points_.front())) {
        auto h = add_entity_to_current_space(session, flat_line(points_.back(), points_.front()));
        if (!h) return std::unexpected(h.error());
      }
      return Step::Done;
    }
  }
  if (std::holds_alternative<CommandInput::Enter>(in.v)) return Step::Done;
  if (std::holds_alternative<CommandInput::Cancel>(in.v)) return Step::Cancel;
  return step_error("Point or option keyword required.");
}

std::vector<doc::EntityKind> LineCommand::preview(Session& session, geom::Vec2 cursor) {
  if (pending_ && points_.empty()) {
    LineEnd end = cursor;
    // A deferred snap under the cursor replaces the plain cursor position, so the preview shows
    // the line that touches both objects.
    if (session.hover_snap)
      if (std::optional<DeferredSnap> d = deferred_end_of(*session.hover_snap)) end = *d;
    if (auto line = resolve_deferred_line(*pending_, end)) return {flat_line(line->first, line->second)};
    return {};
  }
  if (points_.empty()) return {};
  return {flat_line(points_.back(), cursor)};
}

}  // namespace quodra::engine
