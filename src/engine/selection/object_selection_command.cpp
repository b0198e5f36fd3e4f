// The select-then-run command.
#include "engine/selection/object_selection_command.h"

#include <nlohmann/json.hpp>

#include "engine/session/session.h"

namespace quodra::engine {

// An id without a handler gives an unknown-command error before any call. The handler's own result
// or error is returned unchanged; a "message" that is missing or not a string is simply not
// echoed.
HandlerResult run_command_on_handles(Session& session, std::string_view command_id,
                                     const std::vector<doc::Handle>& handles) {
  const CommandSpec* entry = find_command(*session.catalog, command_id);
  if (!entry || !entry->handler) return std::unexpected(CommandError::unknown_command(std::string(command_id)));
  Json list = Json::array();
  for (doc::Handle h : handles) list.push_back(doc::handle_hex(h));
  HandlerResult r = entry->handler(session, Json{{"handles", std::move(list)}});
  if (r && r->is_object()) {
    auto m = r->find("message");
    if (m != r->end() && m->is_string()) session_echo(session, m->get<std::string>());
  }
  return r;
}

ObjectSelectionCommand::ObjectSelectionCommand(std::string_view command_id, std::string_view name,
                                               std::optional<std::string_view> prompt_text, bool act_on_each_pick)
    : command_id_(command_id), name_(name), prompt_text_(prompt_text), act_on_each_pick_(act_on_each_pick) {}

Prompt ObjectSelectionCommand::prompt(Session&) {
  Prompt p = object_selection_prompt(selection_);
  // While objects are being removed the standard "Remove objects" replaces the command's own text.
  // A command that acts on each pick keeps its text, since the mode has no effect on its picks.
  if (prompt_text_ && (act_on_each_pick_ || selection_.mode != SelectionMode::Remove)) p.text = std::string(*prompt_text_);
  return p;
}

StepResult ObjectSelectionCommand::start(Session& session) {
  selection_ = new_object_selection(session);
  if (selection_.done) {
    if (auto r = run_command_on_handles(session, command_id_, selection_.selected); !r)
      return std::unexpected(r.error());
    return Step::Done;
  }
  // Set after the assignment above, which replaces the whole selection state and would reset the
  // flag. A command with its own prompt text takes one pick unless it acts on each.
  selection_.one_pick = prompt_text_ && !act_on_each_pick_;
  return Step::Continue;
}

StepResult ObjectSelectionCommand::input(Session& session, const CommandInput& in) {
  // Picks in this mode bypass the selection step: nothing is gathered in selection_ or its
  // history, and each list reaches the handler as it was given.
  if (act_on_each_pick_) {
    std::optional<std::vector<doc::Handle>> picked;
    if (const auto* h = std::get_if<CommandInput::Handles>(&in.v)) picked = h->handles;
    if (const auto* p = std::get_if<CommandInput::Pick>(&in.v)) picked = std::vector<doc::Handle>{p->pick.handle};
    if (picked) {
      if (picked->empty()) {
        session_echo(session, "0 found");
        return Step::Continue;
      }
      // An error returns before the selection is cleared.
      if (auto r = run_command_on_handles(session, command_id_, *picked); !r) return std::unexpected(r.error());
      set_selection(session, {});
      return Step::Continue;
    }
    if (std::holds_alternative<CommandInput::Enter>(in.v)) return Step::Done;
    // Only words and other non-pick inputs get here, and the step answers those with Pending, so
    // its result can be ignored.
    select_objects_step(selection_, session, in);
    return Step::Continue;
  }
  SelectionStep step = select_objects_step(selection_, session, in);
  if (auto* done = std::get_if<SelectionStep::Done>(&step.v)) {
    if (auto r = run_command_on_handles(session, command_id_, done->handles); !r) return std::unexpected(r.error());
    set_selection(session, {});
    return Step::Done;
  }
  // Enter with nothing selected ends the command without calling the handler.
  if (std::holds_alternative<SelectionStep::Nothing>(step.v)) return Step::Done;
  return Step::Continue;
}

}  // namespace quodra::engine
