// The DIMCONTINUE and DIMBASELINE commands.
#include "engine/cmd/dim/dim_chain_command.h"

#include "doc/drawing.h"
#include "engine/cmd/dim/dim_chain_calls.h"
#include "engine/cmd/dim/dim_create.h"
#include "engine/cmd/dim/dim_linear_calls.h"
#include "engine/entities/current_space_edits.h"
#include "engine/session/session.h"

namespace quodra::engine {

StepResult ChainDimensionCommand::start(Session& session) {
  if (chain_base_dimension(session)) {
    started_from_ = session.last_dimension;
    return Step::Continue;
  }
  return finish_refused(session, "No linear dimension to continue. Create one with DIMLINEAR first.");
}

Prompt ChainDimensionCommand::prompt(Session& session) {
  Prompt p = prompt_with_default(
      prompt_with_keywords(new_prompt("Specify a second extension line origin", true, false, false, false, true),
                           {"Select", "Undo"}),
      "Select");
  if (std::optional<doc::Dimension> base = chain_base_dimension(session))
    p.base_point = baseline_ ? base->p13.xy() : base->p14.xy();
  return p;
}

StepResult ChainDimensionCommand::input(Session& session, const CommandInput& in) {
  if (std::holds_alternative<CommandInput::Enter>(in.v)) return Step::Done;
  if (const auto* point = std::get_if<CommandInput::Point>(&in.v)) {
    std::optional<doc::Dimension> base = chain_base_dimension(session);
    if (!base) return std::unexpected(CommandError::message("no linear dimension"));
    const geom::Vec2 q{point->x, point->y};
    std::expected<doc::Handle, CommandError> h = add_dimension(session, next_chained_dimension(session, *base, q, baseline_));
    if (!h) return std::unexpected(h.error());
    created_.push_back(*h);
    return Step::Continue;
  }
  const auto* k = std::get_if<CommandInput::Keyword>(&in.v);
  if (k && k->text == "Undo") {
    if (!session.has_document()) return std::unexpected(CommandError::no_active_document());
    if (created_.empty()) return Step::Continue;
    if (auto r = remove_current_entity(session, created_.back()); !r) return std::unexpected(r.error());
    created_.pop_back();
    session.last_dimension = created_.empty() ? started_from_ : std::optional(created_.back());
  }
  return Step::Continue;
}

std::vector<doc::EntityKind> ChainDimensionCommand::preview(Session& session, geom::Vec2 cursor) {
  std::optional<doc::Dimension> base = chain_base_dimension(session);
  if (!base) return {};
  return {next_chained_dimension(session, *base, cursor, baseline_)};
}

}  // namespace quodra::engine
