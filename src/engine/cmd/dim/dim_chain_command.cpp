// The DIMCONTINUE and DIMBASELINE commands.
#include "engine/cmd/dim/dim_chain_command.h"

#include <utility>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/cmd/dim/dim_chain_calls.h"
#include "engine/cmd/dim/dim_create.h"
#include "engine/cmd/dim/dim_linear_calls.h"
#include "engine/cmd/dim/dim_picks.h"
#include "engine/entities/current_space_edits.h"
#include "engine/session/session.h"
#include "engine/session/space_access.h"

namespace quodra::engine {

namespace {

// Runs an interactive chain of dimensions: a point given to `input` becomes a new dimension, and
// `preview` builds the same kind of value for the cursor. Both take their starting dimension from
// `base`, which asks the session again at each call, so a dimension just added serves as the base
// of the next. Select diverts the next point to `pick_base`, which points `last_dimension` at
// another dimension. `created_` and `bases_` grow and shrink in step, which lets Undo remove the
// newest dimension and restore the base it came from.
bool chains(const doc::Dimension& d) {
  return std::holds_alternative<doc::DimKind::Linear>(d.kind.v) ||
         std::holds_alternative<doc::DimKind::Aligned>(d.kind.v);
}

// Null for a missing drawing, an unknown handle, another kind of entity, or a dimension that is
// neither linear nor aligned. The pointer looks into the session's drawing, so read it before any
// edit.
const doc::Dimension* chainable_dimension(const Session& session, doc::Handle h) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return nullptr;
  const doc::SharedEntity* e = doc::entity_by_handle(*slot->drawing, h);
  const auto* dim = e && *e ? (*e)->kind.get_if<doc::Dimension>() : nullptr;
  return dim && chains(*dim) ? dim : nullptr;
}

}  // namespace

StepResult ChainDimensionCommand::start(Session& session) {
  // Without a dimension just made to go on from, the command does not start; Select
  // chooses another base once it runs.
  if (chain_base_dimension(session)) return Step::Continue;
  return finish_refused(session, "No linear dimension to continue. Create one with DIMLINEAR first.");
}

std::optional<doc::Dimension> ChainDimensionCommand::base(const Session& session) const {
  std::optional<doc::Dimension> b = chain_base_dimension(session);
  // The swap holds while the picked dimension is still the last one. After a point is chained,
  // `last_dimension` names the new dimension, whose origins are used as they stand; Undo back to
  // the picked one brings the swap into force again.
  if (b && picked_ && picked_->swapped && session.last_dimension == picked_->handle) std::swap(b->p13, b->p14);
  return b;
}

Prompt ChainDimensionCommand::prompt(Session& session) {
  if (selecting_) {
    Prompt p = new_prompt(baseline_ ? "Select base dimension" : "Select continued dimension", true, false, false,
                          false, true);
    p.accepts_pick = true;
    return p;
  }
  Prompt p = prompt_with_default(
      prompt_with_keywords(new_prompt("Specify a second extension line origin", true, false, false, false, true),
                           {"Select", "Undo"}),
      "Select");
  // Baseline starts from the first origin, continue from the second. `base` has already exchanged
  // them for a swapped pick.
  if (std::optional<doc::Dimension> b = base(session)) p.base_point = baseline_ ? b->p13.xy() : b->p14.xy();
  return p;
}

// The failing returns come before any member changes, so after a missed pick the command is still
// selecting and asks again.
StepResult ChainDimensionCommand::pick_base(Session& session, geom::Vec2 at) {
  if (!session.has_document()) return std::unexpected(CommandError::no_active_document());
  const std::optional<doc::Handle> h = dimension_pick_at_point(session, at);
  if (!h) return std::unexpected(CommandError::message("*Invalid selection*"));
  const doc::Dimension* dim = chainable_dimension(session, *h);
  if (!dim) return std::unexpected(CommandError::message("Select a linear or aligned dimension."));
  // The new dimension starts at the extension line nearest the pick.
  const geom::Vec2 first = dim->p13.xy(), second = dim->p14.xy();
  // With origins (0,0) and (10,0), a pick at (1,5) is about 5.1 from the first and 10.3 from the
  // second. Continue then swaps, to go on from (0,0); baseline does not, as it starts from the
  // first origin anyway. A tie counts as nearer the second.
  const bool nearer_first = geom::length(at - first) < geom::length(at - second);
  picked_ = Picked{*h, baseline_ ? !nearer_first : nearer_first};
  session.last_dimension = *h;
  selecting_ = false;
  return Step::Continue;
}

StepResult ChainDimensionCommand::input(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Enter>(in.v)) return Step::Done;
  const auto* point = std::get_if<CommandInput::Point>(&in.v);
  // Keywords are ignored in this state, so Undo has no effect until a base has been picked.
  if (selecting_) {
    if (const auto* pick = std::get_if<CommandInput::Pick>(&in.v)) return pick_base(session, pick->pick.point);
    return point ? pick_base(session, {point->x, point->y}) : StepResult(Step::Continue);
  }
  if (point) {
    std::optional<doc::Dimension> b = base(session);
    if (!b) return std::unexpected(CommandError::message("no linear dimension"));
    // Read before `add_dimension`, which overwrites `last_dimension` with the new handle.
    const std::optional<doc::Handle> from = session.last_dimension;
    const geom::Vec2 q{point->x, point->y};
    std::expected<doc::Handle, CommandError> h = add_dimension(session, next_chained_dimension(session, *b, q, baseline_));
    if (!h) return std::unexpected(h.error());
    created_.push_back(*h);
    bases_.push_back(from);
    return Step::Continue;
  }
  const auto* k = std::get_if<CommandInput::Keyword>(&in.v);
  if (k && k->text == "Select") selecting_ = true;
  if (k && k->text == "Undo") {
    if (!session.has_document()) return std::unexpected(CommandError::no_active_document());
    if (created_.empty()) return Step::Continue;
    // Removal comes first: if it fails, both lists and `last_dimension` still match the drawing.
    if (auto r = remove_current_entity(session, created_.back()); !r) return std::unexpected(r.error());
    created_.pop_back();
    // If A was the base and two points made B and C, `bases_` holds A, B: the first Undo returns
    // to B, the second to A.
    session.last_dimension = bases_.back();
    bases_.pop_back();
  }
  return Step::Continue;
}

std::vector<doc::EntityKind> ChainDimensionCommand::preview(Session& session, geom::Vec2 cursor) {
  if (selecting_) return {};
  std::optional<doc::Dimension> b = base(session);
  if (!b) return {};
  // Built by the same call as in `input`, but not passed through `add_dimension`, so nothing is
  // stored.
  return {next_chained_dimension(session, *b, cursor, baseline_)};
}

}  // namespace quodra::engine
