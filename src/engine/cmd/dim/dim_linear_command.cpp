// The DIMLINEAR and DIMALIGNED commands.
#include "engine/cmd/dim/dim_linear_command.h"

#include <numbers>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/cmd/dim/dim_create.h"
#include "engine/cmd/dim/dim_linear_calls.h"
#include "engine/cmd/dim/dim_picks.h"
#include "engine/session/script_watch.h"
#include "engine/session/session.h"
#include "engine/units/typed_angle.h"
#include "render/dimension_graphics.h"
#include "engine/state/command_messages.h"

namespace quodra::engine {

namespace {

// Gives the point steps and the object selection one set of prompt flags.
Prompt point_prompt(std::string_view text) { return new_prompt(text, true, false, false, false, true); }

// The text as the dimension's graphics show it under its named style alone, at scale 1.
void echo_dimension_text(Session& session) {
  // Relies on the session's last dimension, so it must run after the dimension has been added.
  // With nothing to show it returns without an echo.
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing || !session.last_dimension) return;
  const doc::Drawing& d = *slot->drawing;
  const doc::SharedEntity* e = doc::entity_by_handle(d, *session.last_dimension);
  const auto* dim = e && *e ? (*e)->kind.get_if<doc::Dimension>() : nullptr;
  if (!dim) return;
  // The overrides are cleared on a copy, because the entity itself belongs to the drawing and must
  // keep them.
  doc::Dimension plain = *dim;
  plain.overrides.reset();
  // Only the display text is read from the result, so the text geometry is skipped.
  const render::DimGraphics g =
      render::build_dimension_graphics(plain, render::named_dim_style(d, plain), 1.0,
                                       render::DimTextContext{.geometry = render::DimTextGeometry::Skipped});
  session_echo(session, "Dimension text = " + g.display_text);
}

}  // namespace

// Tests the states in the same order as `input`: rotation, text entry, object selection, then the
// number of points. A different order would ask for one thing while `input` took the answer as
// another.
Prompt LinearDimensionCommand::prompt(Session&) {
  if (awaiting_rotation_) return new_prompt("Specify angle of dimension line", false, true, true, false, true);
  if (text_.mode != DimTextEntry::Mode::Idle) return dim_text_entry_prompt(text_);
  if (selecting_) {
    Prompt p = point_prompt("Select object to dimension");
    p.accepts_pick = true;
    return p;
  }
  if (points_.empty()) return prompt_with_default(point_prompt("Specify first extension line origin"), "select object");
  if (points_.size() == 1) {
    Prompt p = point_prompt("Specify second extension line origin");
    p.base_point = points_.front();
    return p;
  }
  std::vector<std::string> keywords{"Mtext", "Text", "Angle"};
  // The test is whether a rotation was chosen, not whether it is nonzero, as Horizontal stores
  // 0.0. After any choice the three direction keywords are no longer offered.
  if (!aligned_ && !rotation_) keywords.insert(keywords.end(), {"Horizontal", "Vertical", "Rotated"});
  return prompt_with_keywords(point_prompt("Specify dimension line location"), keywords);
}

// Needs both origins in `points_`. `input` and `preview` both build through here, so the dimension
// added matches the one shown at that location. Without a chosen rotation the direction follows
// the location: for (0, 0) and (10, 5) it is vertical at (12, 2) and horizontal at (5, 8).
doc::Dimension LinearDimensionCommand::dimension_at(const Session& session, geom::Vec2 at) const {
  const geom::Vec2 p1 = points_[0], p2 = points_[1];
  doc::DimKind kind{doc::DimKind::Aligned{}};
  if (!aligned_) kind = doc::DimKind{doc::DimKind::Linear{rotation_.value_or(linear_rotation_from_location(p1, p2, at))}};
  doc::Dimension dim = new_dimension_command_state(session, std::move(kind), at, p1, p2);
  dim.text = text_.text;
  dim.text_rotation = text_.angle;
  return dim;
}

// State changes only after every test has passed, so a miss or an unsuitable object leaves the
// command still selecting.
StepResult LinearDimensionCommand::pick_object(Session& session, geom::Vec2 at) {
  if (!session.has_document()) return std::unexpected(CommandError::no_active_document());
  const std::optional<doc::Handle> h = dimension_pick_at_point(session, at);
  if (!h) {
    return std::unexpected(CommandError::message("*Invalid selection*"));
  }
  const std::optional<std::pair<geom::Vec2, geom::Vec2>> ends = measured_object_points(session, *h);
  if (!ends) {
    return std::unexpected(CommandError::message("Object cannot be dimensioned this way."));
  }
  // Both origins are set at once, so the next prompt is the one for the dimension line location.
  points_ = {ends->first, ends->second};
  selecting_ = false;
  return Step::Continue;
}

// One input goes to one state. A waiting rotation or text entry takes it first, so a point given
// then is not also used as an origin or location.
StepResult LinearDimensionCommand::input(Session& session, const CommandInput& in) {
  const auto* point = std::get_if<CommandInput::Point>(&in.v);
  const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
  if (awaiting_rotation_) {
    // Cleared before the input is looked at, so Enter or a point drops the option and leaves the
    // rotation as it was. Only text that is no angle sets the flag again and asks once more.
    awaiting_rotation_ = false;
    if (const auto* t = std::get_if<CommandInput::Text>(&in.v)) {
      // Typed text is read under the session's current angle settings. The result is used as
      // radians, the same unit as the π/2 stored for Vertical.
      const std::optional<double> a =
          parse_angle_text(current_angle_settings(session), t->text);
      if (a) rotation_ = *a;
      else {
        echo_refused_input(session, valid_angle_required());
        awaiting_rotation_ = true;
      }
    }
    return Step::Continue;
  }
  // Returns false when no text or angle is awaited, and the input then goes on to the steps below.
  if (dim_text_entry_input(text_, session, in)) return Step::Continue;
  if (selecting_) {
    // A pick and a plain point both select by position. Other input, Enter included, keeps the
    // selection waiting.
    if (const auto* pick = std::get_if<CommandInput::Pick>(&in.v)) return pick_object(session, pick->pick.point);
    return point ? pick_object(session, {point->x, point->y}) : StepResult(Step::Continue);
  }
  if (enter) {
    // Enter means "select object" only before the first origin. Once a point is held, it cancels
    // the command.
    if (!points_.empty()) return Step::Cancel;
    selecting_ = true;
    return Step::Continue;
  }
  if (point && points_.size() < 2) {
    points_.push_back({point->x, point->y});
    return Step::Continue;
  }
  if (point) {
    // If adding fails, the error is returned with the points and options unchanged. The echo comes
    // after it because it reads the dimension just added.
    std::expected<doc::Handle, CommandError> h = add_dimension(session, dimension_at(session, {point->x, point->y}));
    if (!h) return std::unexpected(h.error());
    echo_dimension_text(session);
    return Step::Done;
  }
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) {
    // The direction words are handled here and the rest go to the text entry, which sets what the
    // next input will mean.
    if (k->text == "Rotated") awaiting_rotation_ = true;
    else if (k->text == "Vertical") rotation_ = std::numbers::pi / 2;
    else if (k->text == "Horizontal") rotation_ = 0.0;
    else dim_text_entry_keyword(text_, k->text);
  }
  return Step::Continue;
}

// Shows nothing before the first origin, a plain line from it to the cursor after that, and the
// full dimension once both are known. Nothing is added to the drawing.
std::vector<doc::EntityKind> LinearDimensionCommand::preview(Session& session, geom::Vec2 cursor) {
  // The dimension stays on show while its text, text angle or rotation is typed, with
  // what has been typed so far.
  if (points_.size() == 1) return {doc::Line{{points_[0].x, points_[0].y, 0}, {cursor.x, cursor.y, 0}}};
  if (points_.size() == 2) return {dimension_at(session, cursor)};
  return {};
}

}  // namespace quodra::engine
