// Structured calls: a catalog entry's handler run with JSON arguments, with refusals,
// a rollback on a fault, the after-change checks and one undo step.
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/blocks/block_editor_session.h"
#include "engine/groups/drawing_groups.h"
#include "engine/session/associative_update.h"
#include "engine/session/block_editor_state.h"
#include "engine/session/constraint_upkeep.h"
#include "engine/session/operations.h"
#include "engine/xrefs/reference_edits.h"

namespace quodra::engine {

namespace {

std::optional<DocumentSnapshot> snapshot_current(const Session& session) {
  const DocumentSlot* doc = session.current_document();
  if (!doc) return std::nullopt;
  return DocumentSnapshot{doc->selection, doc->drawing, doc->id};
}

DocumentSlot* document_by_id(Session& session, std::uint64_t id) {
  for (DocumentSlot& d : session.documents)
    if (d.id == id) return &d;
  return nullptr;
}

void restore(Session& session, const std::optional<DocumentSnapshot>& snap) {
  if (!snap) return;
  if (DocumentSlot* doc = document_by_id(session, snap->document_id)) {
    doc->drawing = snap->drawing;
    doc->selection = snap->selection;
  }
}

bool block_editor_open(const Session& session) {
  const DocumentSlot* doc = session.current_document();
  return doc && doc->block_editor_open;
}

bool queue_has_group_end(const Session& session) {
  for (const PendingInput& p : session.pending_inputs)
    if (std::holds_alternative<PendingInput::GroupEnd>(p.payload)) return true;
  return false;
}

}  // namespace

HandlerResult run_command_handler(Session& session, std::string_view name, const Json& args, CommandLookup lookup) {
  std::optional<DocumentSnapshot> entry = snapshot_current(session);
  session.pending_call_result.reset();
  try {
    const CommandSpec* entry = lookup(*session.catalog, name);
    if (!entry) return std::unexpected(CommandError::unknown_command(std::string(name)));
    if (assistant_file_flag() && command_class(entry->id) != CommandClass::Ordinary)
      return std::unexpected(CommandError::not_available(std::string(entry->id), std::string(kAssistantRefusal)));
    if (auto refusal = block_editor_refuses_command(session, entry->id))
      return std::unexpected(CommandError::not_available(std::string(entry->id), *refusal));
    if (entry->precondition)
      if (auto reason = entry->precondition(session))
        return std::unexpected(CommandError::not_available(std::string(entry->id), *reason));
    if (!entry->handler)
      return std::unexpected(CommandError::not_available(std::string(entry->id), "it runs only interactively"));
    CallSnapshot snapshot{snapshot_current(session), entry, block_editor_open(session)};
    std::uint64_t groups_before = session.queued_script_groups;
    std::uint64_t lisp_calls_before = session.lisp_call_serial;
    HandlerResult result = block_editor_runs_on_host(entry->id)
                               ? run_on_host_drawing(session, [&](Session& s) { return entry->handler(s, args); })
                               : entry->handler(session, args);
    if (session.queued_script_groups != groups_before && queue_has_group_end(session) && result) {
      // The handler queued the rest of a script: the whole script becomes one step when
      // the queue reaches its end.
      replace_last_group_end(session, PendingInput::GroupEnd{std::move(snapshot)});
      return result;
    }
    if (session.background_call && !session.background_call->entry && result) {
      // The handler's reading goes on on a worker thread: the call is finished, as one
      // undo step, in the frame in which it is done.
      session.background_call->entry = entry;
      session.pending_call_result = session.background_call->id;
      return result;
    }
    if (session.lisp_yielded && session.lisp_call_serial != lisp_calls_before && session.pending_lisp_call &&
        !session.pending_lisp_call->snapshot) {
      // The handler's LISP work goes on in later frames: the call is finished, as one
      // undo step, when that work ends.
      session.pending_lisp_call->snapshot = std::move(snapshot);
      session.pending_call_result = session.pending_lisp_call->id;
      return result;
    }
    session.pending_call_result.reset();
    return finish_structured_call(session, std::move(snapshot), std::move(result));
  } catch (const std::exception& e) {
    restore(session, entry);
    return std::unexpected(CommandError::internal(std::string(name), e.what()));
  } catch (...) {
    restore(session, entry);
    return std::unexpected(CommandError::internal(std::string(name), "panic"));
  }
}

void background_call_step(Session& session) {
  if (!session.background_call) return;
  const DocumentSlot* doc = session.current_document();
  if (!doc || doc->id != session.background_call->document_id) {
    (void)cancel_background_call(session);
    return;
  }
  auto received = session.background_call->outcome->try_receive();
  if (received.index() == 0) return;  // still reading
  BackgroundCall call = std::move(*session.background_call);
  session.background_call.reset();
  HandlerResult result = std::unexpected(CommandError::message(fmt::format("{} stopped without an answer.", call.what)));
  if (auto* finish = std::get_if<2>(&received)) {
    const std::optional<DocumentSnapshot> before = snapshot_current(session);
    const std::string name = call.entry ? std::string(call.entry->id) : call.what;
    try {
      CallSnapshot snapshot{before, call.entry, block_editor_open(session)};
      HandlerResult r = (**finish)(session);
      result = call.entry ? finish_structured_call(session, std::move(snapshot), std::move(r)) : std::move(r);
    } catch (const std::exception& e) {
      restore(session, before);
      result = std::unexpected(CommandError::internal(name, e.what()));
    } catch (...) {
      restore(session, before);
      result = std::unexpected(CommandError::internal(name, "panic"));
    }
  }
  // Nobody waits at the command line for this answer: it is told there when it comes.
  if (!result) {
    session_echo(session, result.error().text());
    keep_lisp_call_result(session, LispCallResult{call.id, result.error().text()});
    return;
  }
  if (const auto m = result->find("message"); m != result->end() && m->is_string())
    session_echo(session, m->get<std::string>());
  keep_lisp_call_result(session, LispCallResult{call.id, base::JsonValue(std::move(*result))});
}

HandlerResult finish_structured_call(Session& session, CallSnapshot snapshot, HandlerResult result) {
  const CommandSpec& entry = *snapshot.entry;
  const DrawingPtr before = snapshot.document ? snapshot.document->drawing : nullptr;
  // The guard judges what the call itself changed, before the upkeep below moves the
  // objects that follow it (a dimension outside the working set follows its line).
  if (snapshot.document)
    if (auto refused = check_reference_edit_after_command(session, before, entry.id); refused && result)
      result = std::unexpected(CommandError::message(std::move(*refused)));
  // A call that opened or closed the Block Editor changed which drawing is shown, not
  // what the objects are: comparing the two would read every member as gone.
  if (block_editor_open(session) == snapshot.block_editor_open) {
    // Run whatever the result: a call that failed after erasing an object keeps that
    // erasure (and its undo step), so groups and constraints must not keep the object.
    prune_group_members(session, before);
    update_constraints(session, before, entry.edits_drawing && result.has_value());
    update_associative_objects(session, before,
                               snapshot.document ? std::optional(snapshot.document->document_id) : std::nullopt);
  }
  if (snapshot.document && result && entry.edits_drawing)
    if (auto r = check_finite_result(session, snapshot.document->document_id, before, snapshot.document->selection,
                                      entry.id);
        !r)
      result = std::unexpected(r.error());
  if (entry.edits_drawing && snapshot.document) {
    DocumentSlot* doc = document_by_id(session, snapshot.document->document_id);
    if (doc && doc->drawing != before) {
      // A LISP run records one step for everything it did, at its end.
      if (!session.lisp_running)
        push_undo_step(*doc, UndoStep{std::string(entry.title), snapshot.document->selection, before});
      ++doc->change_counter;
    }
  }
  return result;
}

}  // namespace quodra::engine
