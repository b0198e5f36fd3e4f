// The typed radius, diameter and jogged radius dimension commands.
#include "engine/cmd/dim/dim_radial_command.h"

#include <cmath>

#include "engine/cmd/dim/dim_create.h"
#include "engine/cmd/dim/dim_jogged_calls.h"
#include "engine/cmd/dim/dim_picks.h"
#include "engine/cmd/dim/dim_radial_geometry.h"
#include "engine/cmd/dim/dim_radial_prompt.h"
#include "engine/session/script_watch.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// Offered only at the dimension line location step, the one step where the commands below pass a
// keyword on to the text entry.
const std::vector<std::string> kTextKeywords{"Mtext", "Text", "Angle"};

// Null for every other kind of input, a Pick included, so code that also accepts picked objects
// must test for those separately.
const CommandInput::Point* point_of(const CommandInput& input) { return std::get_if<CommandInput::Point>(&input.v); }

bool is_enter_or_cancel(const CommandInput& input) {
  return std::holds_alternative<CommandInput::Enter>(input.v) || std::holds_alternative<CommandInput::Cancel>(input.v);
}

// The text choices go onto the finished geometry just before it is added. A failed add is returned
// as an error and not as Step::Done.
StepResult commit(Session& session, const DimTextEntry& text, doc::EntityKind geometry) {
  std::expected<doc::Handle, CommandError> h = add_dimension(session, apply_dim_text_entry(text, std::move(geometry)));
  if (!h) return std::unexpected(h.error());
  return Step::Done;
}

// Picks a circle for either command; a miss is echoed and leaves the state alone.
std::optional<geom::CircleGeom> pick_circle(Session& session, const CommandInput& input) {
  // Callers store the result straight into their empty `circle_`, so after a miss the same
  // selection prompt comes up again.
  std::optional<geom::CircleGeom> c = circle_of_input(session, input);
  if (!c) echo_refused_input(session, "Object selected is not a circle or arc.");
  return c;
}

}  // namespace

std::optional<geom::CircleGeom> circle_of_input(Session& session, const CommandInput& input) {
  // A pick carries both a handle and a point. The handle is tried first, so an object chosen from
  // several under the cursor is the one measured; the point serves only when the handle names no
  // circle or arc, as with a block reference.
  if (const auto* pick = std::get_if<CommandInput::Pick>(&input.v)) {
    if (std::optional<geom::CircleGeom> c = circle_or_arc_by_handle(session, pick->pick.handle)) {
      // The same test as a pick at a point: a finite centre and a finite positive radius.
      c->radius = std::abs(c->radius);
      const bool usable = std::isfinite(c->center.x) && std::isfinite(c->center.y) && std::isfinite(c->radius);
      // An unusable circle named by handle ends the search here; the point is not tried, as that
      // could measure some other object.
      return usable && c->radius > 0 ? c : std::nullopt;
    }
    return pick_circle_or_arc(session, pick->pick.point);
  }
  if (const auto* p = point_of(input)) return pick_circle_or_arc(session, {p->x, p->y});
  return std::nullopt;
}

Prompt RadialDimensionCommand::prompt(Session&) {
  // A text entry under way hides the command's own question. The order of these tests has to match
  // input(), or the prompt would ask for something other than what is read next.
  if (text_.mode != DimTextEntry::Mode::Idle) return dim_text_entry_prompt(text_);
  if (!circle_) return dim_point_prompt("Select arc or circle");
  return dim_point_prompt("Specify dimension line location", kTextKeywords, circle_->center);
}

StepResult RadialDimensionCommand::input(Session& session, const CommandInput& in) {
  // Text entry gets the input first. Otherwise an Enter or a point meant for it would cancel the
  // command or place the dimension.
  if (dim_text_entry_input(text_, session, in)) return Step::Continue;
  if (std::holds_alternative<CommandInput::Enter>(in.v)) return Step::Cancel;
  if (!circle_) {
    // Other inputs, such as keywords, are passed over without the refusal message.
    if (point_of(in) || std::holds_alternative<CommandInput::Pick>(in.v)) circle_ = pick_circle(session, in);
    return Step::Continue;
  }
  if (const auto* p = point_of(in))
    return commit(session, text_, new_radial_dimension(session, diameter_, *circle_, {p->x, p->y}));
  // Puts the text entry into its own mode; the picked circle is kept, and the location is asked
  // again afterwards.
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) dim_text_entry_keyword(text_, k->text);
  return Step::Continue;
}

// Builds the dimension the same way as a click at the cursor would, text included, but adds
// nothing to the drawing.
std::vector<doc::EntityKind> RadialDimensionCommand::preview(Session& session, geom::Vec2 cursor) {
  if (!circle_) return {};
  return {apply_dim_text_entry(text_, new_radial_dimension(session, diameter_, *circle_, cursor))};
}

// Progress is held only by which of the three optionals are filled: circle, then centre override,
// then location. The jog point is never stored, as it completes the command.
Prompt JoggedRadiusCommand::prompt(Session&) {
  if (text_.mode != DimTextEntry::Mode::Idle) return dim_text_entry_prompt(text_);
  if (!circle_) return dim_point_prompt("Select arc or circle");
  if (!center_override_) return dim_point_prompt("Specify center location override", {}, circle_->center);
  if (!location_) return dim_point_prompt("Specify dimension line location", kTextKeywords, center_override_);
  return dim_point_prompt("Specify jog location", {}, center_override_);
}

// Needs `circle_` and `center_override_` to be set, since both are dereferenced unchecked. The
// text argument stays empty because the callers apply the text entry to the result.
std::optional<doc::Dimension> JoggedRadiusCommand::dimension(Session& session, geom::Vec2 at,
                                                             std::optional<geom::Vec2> jog) const {
  return jogged_radius_dimension(session, *circle_, *center_override_, at, jog, {});
}

StepResult JoggedRadiusCommand::input(Session& session, const CommandInput& in) {
  if (dim_text_entry_input(text_, session, in)) return Step::Continue;
  if (is_enter_or_cancel(in)) return Step::Cancel;
  const CommandInput::Point* p = point_of(in);
  if (!circle_) {
    if (p || std::holds_alternative<CommandInput::Pick>(in.v)) circle_ = pick_circle(session, in);
    return Step::Continue;
  }
  if (!center_override_) {
    if (p) center_override_ = geom::Vec2{p->x, p->y};
    return Step::Continue;
  }
  // The location is stored unchecked; whether it gives a dimension shows only once the jog point
  // is in.
  if (!location_) {
    if (p) location_ = geom::Vec2{p->x, p->y};
    else if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) dim_text_entry_keyword(text_, k->text);
    return Step::Continue;
  }
  if (!p) return Step::Continue;
  // A location on the centre or a circle of no size gives no dimension: nothing to add.
  std::optional<doc::Dimension> d = dimension(session, *location_, geom::Vec2{p->x, p->y});
  // Ends as done, with no error and no change to the drawing.
  if (!d) return Step::Done;
  return commit(session, text_, std::move(*d));
}

std::vector<doc::EntityKind> JoggedRadiusCommand::preview(Session& session, geom::Vec2 cursor) {
  if (!circle_ || !center_override_) return {};
  // Before the location is set the cursor stands for it and the jog takes its default place;
  // afterwards the location is fixed and the cursor moves the jog.
  std::optional<doc::Dimension> d =
      location_ ? dimension(session, *location_, cursor) : dimension(session, cursor, std::nullopt);
  if (!d) return {};
  return {apply_dim_text_entry(text_, std::move(*d))};
}

}  // namespace quodra::engine
