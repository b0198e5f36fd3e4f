// The typed angular dimension command.
#include "engine/cmd/dim/dim_angular_command.h"

#include <cmath>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/cmd/dim/dim_create.h"
#include "engine/cmd/dim/dim_picks.h"
#include "engine/session/session_picks.h"
#include "engine/cmd/dim/dim_radial_geometry.h"
#include "engine/cmd/dim/dim_radial_prompt.h"
#include "engine/session/session.h"
#include "geom/arc.h"

namespace quodra::engine {

// Runs the typed command as a state machine whose state is held in the members rather than in a
// step number. Picks and points build up in picks_ until angle_definition yields an angle; from
// then on a point places the arc and finishes the command, while keywords open the text entry or
// the quadrant step. prompt() and input() test the same conditions in the same order, which must
// stay so or the user would be asked for one thing and answered as if for another. preview() reads
// the same state without adding anything.
Prompt AngularDimensionCommand::prompt(Session&) {
  if (text_.mode != DimTextEntry::Mode::Idle) return dim_text_entry_prompt(text_);
  if (awaiting_quadrant_) return dim_point_prompt("Specify quadrant");
  if (angle_definition(picks_))
    return dim_point_prompt("Specify dimension arc line location", {"Mtext", "Text", "Angle", "Quadrant"});
  if (three_point_) {
    static constexpr std::string_view kSteps[] = {"Specify angle vertex", "Specify first angle endpoint",
                                                  "Specify second angle endpoint"};
    // The count of points picks the step. A circle pick stores two at once, so the prompt goes
    // straight to the second endpoint.
    return dim_point_prompt(kSteps[std::min<std::size_t>(picks_.points.size(), 2)]);
  }
  if (!picks_.first_line) return prompt_with_default(dim_point_prompt("Select arc, circle, line"), "specify vertex");
  return dim_point_prompt("Select second line");
}

// With the vertex at (0, 0), a quadrant point (0, 3) and `at` (4, 3), the distance 5 is kept and
// the result is (0, 5).
geom::Vec2 AngularDimensionCommand::located(geom::Vec2 at, const AngleDefinition& def) const {
  if (!quadrant_) return at;
  const geom::Vec2 v = def.vertex;
  // A point on the vertex gives no direction or no distance to work with, so the location is left
  // as it was.
  if (!(geom::length(*quadrant_ - v) > 1e-12) || !(geom::length(at - v) > 1e-12)) return at;
  return v + dim_unit_or_zero(*quadrant_ - v) * geom::length(at - v);
}

// Shared by the preview and by the final step when no two-line dimension can be made.
doc::Dimension AngularDimensionCommand::three_point_dimension(Session& session, const AngleDefinition& def,
                                                              geom::Vec2 at) const {
  return new_dimension_command_state(session, {doc::DimKind::Angular3P{}}, at, def.first, def.second, def.vertex);
}

// Expects a Pick or a Point, as input() ensures; with any other kind the std::get below would
// throw. Failures return before picks_ or handles_ change, so the user can simply pick again.
StepResult AngularDimensionCommand::pick(Session& session, const CommandInput& in) {
  const geom::Vec2 at = [&] {
    if (const auto* p = std::get_if<CommandInput::Pick>(&in.v)) return p->pick.point;
    const auto& p = std::get<CommandInput::Point>(in.v);
    return geom::Vec2{p.x, p.y};
  }();
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  std::optional<doc::Handle> h;
  if (const auto* p = std::get_if<CommandInput::Pick>(&in.v)) h = p->pick.handle;
  else h = dimension_pick_at_point(session, at);
  if (!h) {
    return std::unexpected(CommandError::message("*Invalid selection*"));
  }
  const doc::SharedEntity* e = doc::entity_by_handle(*slot->drawing, *h);
  // A circle counts only as the first pick; after a line it falls through to the selection error
  // at the end.
  if (e && !picks_.first_line) {
    if (const auto* c = (*e)->kind.get_if<doc::Circle>()) {
      const geom::CircleGeom circle{c->center.xy(), std::abs(c->radius)};
      three_point_ = true;
      // The centre serves as vertex and the spot on the circle nearest the pick as first endpoint.
      // For radius 5 about (0, 0), a pick at (6, 0) stores (0, 0) and (5, 0); the next point
      // completes the three.
      picks_.points = {circle.center, geom::circle_closest_point(circle, at)};
      return Step::Continue;
    }
  }
  const std::optional<geom::Segment> segment = e ? object_segment_near_point(session, *h, at) : std::nullopt;
  if (const auto* line = segment ? std::get_if<geom::LineGeom>(&*segment) : nullptr) {
    // Every picked line is kept in pick order; a second line replaces the one before it
    // (two parallel lines give no angle), and a dimension tied to lines needs exactly
    // two picks.
    handles_.push_back(*h);
    if (!picks_.first_line) picks_.first_line = DimLine{line->start, line->end};
    else picks_.second_line = DimLine{line->start, line->end};
    return Step::Continue;
  }
  if (const auto* arc = segment ? std::get_if<geom::ArcSegment>(&*segment) : nullptr; arc && !picks_.first_line) {
    const geom::ArcGeom& a = arc->arc;
    const geom::Vec2 c = a.center;
    // An arc completes the angle in one pick, its ends worked out from centre, radius and angles:
    // (1, 1), 2 and 0 give the start (3, 1).
    picks_.arc = AngleDefinition{c, c + geom::Vec2{std::cos(a.start_angle), std::sin(a.start_angle)} * a.radius,
                                 c + geom::Vec2{std::cos(a.end_angle), std::sin(a.end_angle)} * a.radius};
    return Step::Continue;
  }
  return std::unexpected(CommandError::message("Select an arc, circle or line."));
}

StepResult AngularDimensionCommand::input(Session& session, const CommandInput& in) {
  // Text entry comes first, so that input it consumes is not also taken as a location or a pick.
  if (dim_text_entry_input(text_, session, in)) return Step::Continue;
  const auto* p = std::get_if<CommandInput::Point>(&in.v);
  const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
  if (awaiting_quadrant_) {
    if (p) quadrant_ = geom::Vec2{p->x, p->y};
    // Any input ends this step, but only a point changes the quadrant; Enter keeps the one set
    // before, if any.
    awaiting_quadrant_ = false;
    return Step::Continue;
  }
  if (const std::optional<AngleDefinition> def = angle_definition(picks_)) {
    if (p) {
      const geom::Vec2 at = located({p->x, p->y}, *def);
      std::optional<doc::Dimension> d;
      // Picking A, a parallel B and then C leaves three handles, so the angle between A and C is
      // made in the three-point form below.
      if (handles_.size() == 2 && !picks_.arc) d = angular_dimension_from_lines(session, handles_[0], handles_[1], at);
      // Also reached when a handle does not name a line entity, since the two-line builder then
      // returns nothing.
      if (!d) d = three_point_dimension(session, *def, at);
      std::expected<doc::Handle, CommandError> h = add_dimension(session, apply_dim_text_entry(text_, std::move(*d)));
      if (!h) return std::unexpected(h.error());
      return Step::Done;
    }
    if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) {
      if (k->text == "Quadrant") awaiting_quadrant_ = true;
      else dim_text_entry_keyword(text_, k->text);
      return Step::Continue;
    }
    return enter ? Step::Cancel : Step::Continue;
  }
  if (three_point_) {
    // The third point completes the angle, so the following point is read as the arc location.
    if (p) picks_.points.push_back({p->x, p->y});
    return enter ? Step::Cancel : Step::Continue;
  }
  if (p || std::holds_alternative<CommandInput::Pick>(in.v)) return pick(session, in);
  if (enter) {
    // Enter switches to the vertex form only before anything is picked; after a first line it
    // cancels.
    if (picks_.first_line) return Step::Cancel;
    three_point_ = true;
  }
  return Step::Continue;
}

// Uses the three-point form even for two lines, and holds the cursor to the quadrant just as the
// final step does.
std::vector<doc::EntityKind> AngularDimensionCommand::preview(Session& session, geom::Vec2 cursor) {
  const std::optional<AngleDefinition> def = angle_definition(picks_);
  if (!def) return {};
  return {apply_dim_text_entry(text_, three_point_dimension(session, *def, located(cursor, *def)))};
}

}  // namespace quodra::engine
