// The prompt the command line shows, the resume of an outer command, and the protocol
// of text edited in place.
#include <algorithm>
#include <utility>

#include "base/ascii.h"
#include "engine/session/active_text_editor.h"
#include "engine/session/guarded_command.h"
#include "engine/session/lisp_hooks.h"
#include "engine/session/operations.h"

namespace quodra::engine {

std::optional<Prompt> lisp_point_request(Session& session) {
  if (auto lisp = lisp_wait_hooks().prompt)
    if (std::optional<Prompt> p = lisp(session); p && p->point) return p;
  return std::nullopt;
}

std::optional<Prompt> active_prompt(Session& session) {
  // A LISP routine waiting for an answer asks before the command it may have started;
  // point modifiers typed at its point request ask for their own points.
  if (auto lisp = lisp_wait_hooks().prompt)
    if (std::optional<Prompt> p = lisp(session)) {
      if (session.point_modifiers.empty() || !p->point) return p;
      Prompt q = effective_prompt(session, std::move(*p));
      q.request = true;
      return q;
    }
  if (!session.running) return std::nullopt;
  Prompt p = session.running->command->prompt(session);
  // A selection mode in progress asks for its own points; stacked point modifiers
  // ask for theirs, unless the command has faulted and only asks to be ended.
  if (session.selection_mode && p.select) return selection_mode_prompt(*session.selection_mode);
  if (!session.point_modifiers.empty() && !command_faulted(session.running->command.get()))
    return effective_prompt(session, std::move(p));
  return p;
}

bool command_active(Session& session) {
  if (session.running) return true;
  if (auto lisp = lisp_wait_hooks().prompt) return lisp(session).has_value();
  return false;
}

std::string prompt_line(Session& session) {
  if (auto lisp = lisp_wait_hooks().prompt)
    if (std::optional<Prompt> p = lisp(session)) {
      // A routine's request reads as the routine wrote it, less the line breaks it ends
      // with; a point modifier stacked at it asks in its own words, as at a command's
      // prompt (an angle override asks nothing).
      const bool modifier_asks =
          p->point && std::any_of(session.point_modifiers.begin(), session.point_modifiers.end(),
                                  [](const PointModifier& m) { return m.kind != PointModifier::Kind::AngleOverride; });
      return modifier_asks ? prompt_line_text(*active_prompt(session)) : std::string(without_trailing_line_breaks(p->text));
    }
  if (!session.running) return "Command:";
  std::string name = running_command_name(*session.running);
  std::string text = prompt_line_text(*active_prompt(session));
  return (session.suspended ? ">>" : "") + name + " " + text;
}

void resume_outer_command(Session& session) {
  if (!session.suspended) return;
  RunningCommand outer = std::move(*session.suspended);
  session.suspended.reset();
  session_echo(session, "Resuming " + running_command_name(outer) + " command.");
  session.running = std::move(outer);
}

void set_pending_edited_text(Session& session, std::string text) { session.pending_edit_text = std::move(text); }

std::expected<void, CommandError> finish_text_edit(Session& session) {
  if (!session.pending_edit_text || session.lisp_running) return {};
  auto committed = commit_edited_text(session);
  if (!committed) return std::unexpected(committed.error());
  return {};
}

std::expected<bool, CommandError> commit_edited_text(Session& session) {
  const std::optional<TextEditorState> editor = text_editor_state(session);
  if (!session.pending_edit_text) {
    if (editor) session.in_place_edit.reset();
    return false;
  }
  if (!editor) return false;
  std::string text = std::move(*session.pending_edit_text);
  session.pending_edit_text.reset();
  const std::optional<double> height = chosen_editor_height(session, *editor);
  const std::optional<InPlaceEdit> saved = std::exchange(session.in_place_edit, std::nullopt);
  session.point_modifiers.clear();
  RunningCommand rc = std::move(*session.running);
  session.running.reset();
  StepResult step = rc.command->text_input(session, text, height);
  bool refused = !step && !step.error().is_internal();
  if (auto r = apply_step_result(session, std::move(rc), step); !r) return std::unexpected(r.error());
  if (!refused) return true;
  // The command refused the text: keep it for correction and hand the refusal back
  // instead of leaving it in the history.
  session.pending_edit_text = std::move(text);
  session.in_place_edit = saved;
  std::string line;
  if (!session.history.empty()) {
    line = std::move(session.history.back());
    session.history.pop_back();
  }
  return std::unexpected(CommandError::message(std::move(line)));
}

bool end_transparent_over_editor(Session& session) {
  if (!session.pending_edit_text || session.lisp_running || !session.suspended || !session.running) return false;
  if (!session.suspended->command->text_editor(session)) return false;
  if (end_realtime_pan(session)) return true;
  RunningCommand inner = std::move(*session.running);
  session.running.reset();
  finish_command(session, std::move(inner), true);
  session.running = std::move(session.suspended);
  session.suspended.reset();
  return true;
}

}  // namespace quodra::engine
