// Ending and cancelling commands: step outcomes, the one undo step of a finished
// command, the finite-result check and Esc.
#include <fmt/format.h>

#include "base/ascii.h"
#include "doc/handle.h"
#include "engine/groups/drawing_groups.h"
#include "engine/session/associative_update.h"
#include "engine/session/constraint_upkeep.h"
#include "engine/session/finite_check.h"
#include "engine/session/lisp_hooks.h"
#include "engine/session/operations.h"
#include "engine/session/script_watch.h"
#include "engine/xrefs/reference_edits.h"

namespace quodra::engine {

namespace {

// The state of the point or object request in progress.
void reset_request_state(Session& session) {
  session.pending_edit_text.reset();
  session.in_place_edit.reset();
  session.point_modifiers.clear();
  session.tracking = TrackingState{};
  session.tracking_cursor.reset();
}

void reset_input_state(Session& session) {
  reset_request_state(session);
  session.selection_mode.reset();
  session.single_selection = false;
}

void advance_if_changed(Session& session, const DrawingPtr& snapshot) {
  if (DocumentSlot* doc = session.current_document(); doc && doc->drawing != snapshot) ++doc->change_counter;
}

}  // namespace

Outcome apply_step_result(Session& session, RunningCommand command, const StepResult& result) {
  advance_if_changed(session, command.snapshot);
  if (!result) {
    const CommandError& error = result.error();
    if (const auto* internal = std::get_if<CommandError::Internal>(&error.v)) {
      if (DocumentSlot* doc = session.current_document(); doc && command.snapshot) doc->drawing = command.snapshot;
      if (!session.suspended) {
        session.pending_edit_text.reset();
        session.in_place_edit.reset();
      }
      session_echo(session, "Internal error in " + internal->name + ": " + internal->message);
      resume_outer_command(session);
      return std::unexpected(error);
    }
    echo_refused_input(session, error.text());
    session.running = std::move(command);
    return {};
  }
  switch (*result) {
    case Step::Continue:
      session.running = std::move(command);
      break;
    case Step::Done:
      finish_command(session, std::move(command), false);
      resume_outer_command(session);
      break;
    case Step::Cancel:
      session_echo(session, "*Cancel*");
      finish_command(session, std::move(command), true);
      resume_outer_command(session);
      break;
  }
  return {};
}

void finish_command(Session& session, RunningCommand command, bool cancelled) {
  session.last_finished = {command.name, cancelled};
  if (!session.suspended) reset_input_state(session);
  try {
    const CommandSpec* entry = find_command(*session.catalog, command.name);
    if (entry && entry->edits_drawing)
      // Taken back, the command did not do what the line asked: a watched script ends here.
      if (auto r = check_finite_result(session, std::nullopt, command.snapshot, command.selection, command.name); !r)
        echo_refused_input(session, r.error().text());
    if (!session.suspended) session.window_corner.reset();
    const DocumentSlot* now = session.current_document();
    const bool unchanged = !now || now->drawing == command.snapshot;
    if (!entry || entry->edits_drawing || unchanged) {
      // What a command without a catalog entry (a LISP-defined one) changed is kept up,
      // and undone, like any editing command's work.
      std::string label = entry ? std::string(entry->title) : std::string("Command");
      // The guard judges what the command itself changed, before the upkeep below moves
      // the objects that follow it.
      if (auto refused = check_reference_edit_after_command(session, command.snapshot, command.name))
        session_echo(session, *refused);
      prune_group_members(session, command.snapshot);
      update_constraints(session, command.snapshot, true);
      update_associative_objects(session, command.snapshot, std::nullopt);
      if (DocumentSlot* doc = session.current_document(); doc && doc->drawing != command.snapshot) {
        // An outer command or a LISP run owns the undo step of what runs inside it.
        if (!session.suspended && !session.lisp_running)
          push_undo_step(*doc, UndoStep{label, command.selection, command.snapshot});
        ++doc->change_counter;
      }
    } else {
      // A catalog command not meant to edit that changed the drawing all the same gets no
      // undo step of its own, but still leaves no constraint on an object it erased.
      update_constraints(session, command.snapshot, false);
    }
    command.command.reset();
  } catch (const std::exception& e) {
    if (DocumentSlot* doc = session.current_document(); doc && command.snapshot) {
      doc->drawing = command.snapshot;
      doc->selection = command.selection;
    }
    session_echo(session, "Internal error in " + command.name + ": " + e.what());
  } catch (...) {
    if (DocumentSlot* doc = session.current_document(); doc && command.snapshot) {
      doc->drawing = command.snapshot;
      doc->selection = command.selection;
    }
    session_echo(session, "Internal error in " + command.name + ": panic");
  }
}

Outcome check_finite_result(Session& session, std::optional<std::uint64_t> document_id, const DrawingPtr& snapshot,
                            const std::vector<doc::Handle>& selection, std::string_view name) {
  DocumentSlot* doc = nullptr;
  if (document_id) {
    for (DocumentSlot& d : session.documents)
      if (d.id == *document_id) doc = &d;
  } else {
    doc = session.current_document();
  }
  if (!doc || !snapshot || doc->drawing == snapshot) return {};
  std::optional<doc::Handle> bad = find_non_finite_change(*snapshot, *doc->drawing);
  if (!bad) return {};
  doc->drawing = snapshot;
  doc->selection = selection;
  return std::unexpected(CommandError::invalid_params(
      std::string(name), fmt::format("the result is too large: object {} would get infinite or undefined "
                                     "coordinates. Nothing was changed",
                                     doc::handle_hex(*bad))));
}

void handle_escape(Session& session) {
  if (cancel_background_call(session)) return;
  if (auto lisp = lisp_wait_hooks().take_input; lisp && lisp(session, CommandInput::cancel())) return;
  if (end_realtime_pan(session)) return;
  if (session.suspended && !session.lisp_running && session.running && session.running->name == "pan") {
    (void)deliver_input(session, CommandInput::enter());
    return;
  }
  if (end_transparent_over_editor(session)) return;
  cancel_command(session);
}

void cancel_command(Session& session) {
  reset_request_state(session);
  const LispWaitHooks& lisp = lisp_wait_hooks();
  if (lisp.run_exists && lisp.run_exists(session)) {
    // The LISP run that waits, or goes on in later frames, ends with the command it
    // drives, and so does the script work queued behind it.
    if (session.running) (void)deliver_input(session, CommandInput::cancel());
    session_echo(session, "*Cancel*");
    if (lisp.fail_waiting) (void)lisp.fail_waiting(session, "Function cancelled");
    drop_queued_script_inputs(session, "Function cancelled", false);
    return;
  }
  if (!session.running) {
    session.selection_mode.reset();
    session.single_selection = false;
    session.window_corner.reset();
    set_selection(session, {});
    return;
  }
  if (session.suspended) {
    // The transparent command ends first, while its outer command still owns the undo
    // step; the outer one then takes the Esc itself.
    RunningCommand inner = std::move(*session.running);
    session.running.reset();
    finish_command(session, std::move(inner), true);
    session.running = std::move(session.suspended);
    session.suspended.reset();
  }
  (void)deliver_input(session, CommandInput::cancel());
}

}  // namespace quodra::engine
