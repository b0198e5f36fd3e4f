// The typed arc length dimension command.
#include "engine/cmd/dim/dim_arc_command.h"

#include <cmath>

#include "engine/cmd/dim/dim_create.h"
#include "engine/cmd/dim/dim_picks.h"
#include "engine/session/script_watch.h"
#include "engine/session/session_picks.h"
#include "engine/cmd/dim/dim_radial_geometry.h"
#include "engine/cmd/dim/dim_radial_prompt.h"
#include "engine/session/session.h"

namespace quodra::engine {

// Runs the typed command as a small state machine held in three fields: `text_` while a text entry
// is open, `partial_` while two cut points are being collected, and `arc_` once an arc is chosen.
// The prompt and the input handler test them in the same order, text entry first, then Partial,
// then the arc, so a new state has to be added to both. The point given last, with an arc chosen
// and nothing else open, commits the dimension and ends the command.
Prompt ArcLengthDimensionCommand::prompt(Session&) {
  if (text_.mode != DimTextEntry::Mode::Idle) return dim_text_entry_prompt(text_);
  if (partial_ && !partial_->empty())
    return dim_point_prompt("Specify second point for arc length dimension", {}, partial_->front());
  if (partial_) return dim_point_prompt("Specify first point for arc length dimension");
  if (arc_) return dim_point_prompt("Specify arc length dimension location", {"Mtext", "Text", "Angle", "Partial"});
  return dim_point_prompt("Select arc or polyline arc segment");
}

StepResult ArcLengthDimensionCommand::pick(Session& session, const CommandInput& in) {
  geom::Vec2 at;
  std::optional<doc::Handle> h;
  if (const auto* p = std::get_if<CommandInput::Pick>(&in.v)) {
    h = p->pick.handle;
    at = p->pick.point;
  } else {
    // `std::get` throws for anything but a point here, so callers may pass only a Pick or a Point,
    // as `input` does.
    const auto& pt = std::get<CommandInput::Point>(in.v);
    at = {pt.x, pt.y};
    h = dimension_pick_at_point(session, at);
  }
  // A polyline counts by its arc segment under the pick, as its prompt says.
  const std::optional<geom::Segment> segment = h ? object_segment_near_point(session, *h, at) : std::nullopt;
  const auto* arc = segment ? std::get_if<geom::ArcSegment>(&*segment) : nullptr;
  // Written as a negated comparison so that a NaN radius is refused along with zero and negative
  // ones.
  if (!arc || !(arc->arc.radius > 0) || !std::isfinite(arc->arc.radius)) {
    return std::unexpected(CommandError::message("Select an arc."));
  }
  const geom::ArcGeom& a = arc->arc;
  arc_ = DimArc{a.center, std::abs(a.radius), dim_normalized_angle(a.start_angle), dim_normalized_angle(a.end_angle)};
  return Step::Continue;
}

StepResult ArcLengthDimensionCommand::partial_input(Session& session, const CommandInput& in) {
  // Enter leaves Partial with the arc as it was and does not end the command.
  if (std::holds_alternative<CommandInput::Enter>(in.v)) {
    partial_.reset();
    return Step::Continue;
  }
  const auto* p = std::get_if<CommandInput::Point>(&in.v);
  if (!p) return Step::Continue;
  if (partial_->empty()) {
    partial_->push_back({p->x, p->y});
    return Step::Continue;
  }
  // The cut replaces the arc itself, so a second Partial narrows the part already cut and cannot
  // widen it again.
  if (std::optional<DimArc> cut = partial_arc(*arc_, partial_->front(), {p->x, p->y})) arc_ = *cut;
  else echo_refused_input(session, "The two points must be different.");
  partial_.reset();
  return Step::Continue;
}

StepResult ArcLengthDimensionCommand::input(Session& session, const CommandInput& in) {
  if (dim_text_entry_input(text_, session, in)) return Step::Continue;
  if (partial_) return partial_input(session, in);
  const bool enter = std::holds_alternative<CommandInput::Enter>(in.v);
  if (!arc_) {
    if (std::holds_alternative<CommandInput::Point>(in.v) || std::holds_alternative<CommandInput::Pick>(in.v))
      return pick(session, in);
    return enter ? Step::Cancel : Step::Continue;
  }
  if (const auto* p = std::get_if<CommandInput::Point>(&in.v)) {
    doc::EntityKind d = apply_dim_text_entry(text_, arc_length_dimension(session, *arc_, {p->x, p->y}));
    std::expected<doc::Handle, CommandError> h = add_dimension(session, std::move(d));
    if (!h) return std::unexpected(h.error());
    return Step::Done;
  }
  if (const auto* k = std::get_if<CommandInput::Keyword>(&in.v)) {
    // Creates a list that is present but empty, which is the state that asks for the first point.
    if (k->text == "Partial") partial_.emplace();
    else dim_text_entry_keyword(text_, k->text);
    return Step::Continue;
  }
  return enter ? Step::Cancel : Step::Continue;
}

std::vector<doc::EntityKind> ArcLengthDimensionCommand::preview(Session& session, geom::Vec2 cursor) {
  // While Partial runs the cursor is choosing a cut point, not the place of the dimension, so
  // nothing is drawn.
  if (!arc_ || partial_) return {};
  return {apply_dim_text_entry(text_, arc_length_dimension(session, *arc_, cursor))};
}

}  // namespace quodra::engine
