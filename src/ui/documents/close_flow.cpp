// One close flow for every way of closing (file tabs, menus, the window): documents are
// named by their session id, those without unsaved changes close at once, and the
// close prompt asks about the others one at a time.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>

#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "ui/documents/documents.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

namespace {

// Ids, not indexes, go into a close queue: closing one document shifts the indexes of those after
// it.
std::vector<std::uint64_t> all_ids(const engine::Session& session) {
  std::vector<std::uint64_t> ids;
  for (const engine::DocumentSlot& d : session.documents) ids.push_back(d.id);
  return ids;
}

void run_ignored(DocumentsHost& host, std::string_view id, nlohmann::json params) {
  (void)host.run_command(id, params);
}

// Text edited in place on the canvas goes into the drawing before anything closes;
// false when that failed (and was reported).
bool commit_edited_text_first(DocumentsHost& host) {
  engine::Session& session = host.session();
  // With no pending edit, or while LISP runs, nothing is committed and the close may go on.
  if (!session.pending_edit_text || session.lisp_running) return true;
  auto committed = engine::commit_edited_text(session);
  if (committed) return true;
  host.report_message(committed.error().text());
  return false;
}

// Work that makes closing the window wait. An assistant turn does not count, since the close stops
// it, and neither does anything once a close flow is up.
bool work_running(Documents& docs, DocumentsHost& host) {
  return host.work_running() && !host.assistant_turn_active() && !docs.close_flow;
}

void end_flow(Documents& docs) { docs.close_flow.reset(); }

// The closing ends on a drawing that could not be saved; the save's error, when it gave
// one, says why.
void report_not_saved(DocumentsHost& host, const std::string& title, const std::string& error) {
  // For example, "Plan" with the error "disk full" gives "Plan was not saved (disk full); it stays
  // open."
  if (error.empty()) host.report_message(title + " was not saved; it stays open.");
  else host.report_message(title + " was not saved (" + error + "); it stays open.");
}

}  // namespace

// The index holds only until the document list changes, so callers look the id up again after a
// save or a prompt.
std::optional<std::size_t> document_index(const engine::Session& session, std::uint64_t id) {
  for (std::size_t i = 0; i < session.documents.size(); ++i)
    if (session.documents[i].id == id) return i;
  return std::nullopt;
}

void switch_to_document(DocumentsHost& host, std::size_t index) {
  if (index != host.session().current) run_ignored(host, "document.switch", nlohmann::json{{"index", index}});
}

// Starts a flow for these ids unless one is already up. During a background save the first request
// is held in deferred_close, and after_background_save replays it. Edited text is committed before
// anything else is touched, so a failed commit leaves the session as it was.
void request_close(Documents& docs, DocumentsHost& host, std::vector<std::uint64_t> ids) {
  if (docs.close_flow) return;
  if (host.background_save_running()) {
    if (!docs.deferred_close) docs.deferred_close = std::move(ids);
    return;
  }
  if (!commit_edited_text_first(host)) return;
  if (host.assistant_turn_active())
    if (auto doc = host.assistant_document(); doc && std::ranges::find(ids, *doc) != ids.end())
      host.stop_assistant_turn();
  host.drop_held_input();
  CloseFlow flow;
  flow.queue.assign(ids.begin(), ids.end());
  docs.close_flow = std::move(flow);
  advance_close_flow(docs, host);
}

// Works through the queue from the front until a document needs an answer or the queue is empty.
// With 3, 5 and 8 queued, where 3 is already gone, 5 is unchanged and 8 has changes, 3 is dropped,
// 5 is closed, and 8 stays at the front while the prompt asks about it.
void advance_close_flow(Documents& docs, DocumentsHost& host) {
  while (docs.close_flow) {
    CloseFlow& flow = *docs.close_flow;
    if (flow.queue.empty()) {
      // Copied first, because end_flow destroys the flow that the reference points into.
      const bool exit_after = flow.exit_after;
      end_flow(docs);
      if (exit_after) host.close_window_now();
      return;
    }
    const std::uint64_t id = flow.queue.front();
    const auto index = document_index(host.session(), id);
    if (!index) {
      flow.queue.pop_front();
      continue;
    }
    if (!document_has_unsaved_changes(host.session().documents[*index])) {
      close_document_now(docs, host, *index);
      continue;
    }
    switch_to_document(host, *index);
    host.hide_start_page();
    // The switch runs a command through the host, so the flow is checked again before it is
    // written to.
    if (!docs.close_flow) return;
    docs.close_flow->step = CloseFlow::Step::Asking;
    docs.close_flow->asking = id;
    return;
  }
}

void close_document_now(Documents& docs, DocumentsHost& host, std::size_t index) {
  if (docs.close_flow) {
    // The document being closed is always the front of the queue.
    if (!docs.close_flow->queue.empty()) docs.close_flow->queue.pop_front();
    docs.close_flow->step = CloseFlow::Step::Running;
  }
  // The index argument marks a structured call, which closes at once; a bare "close" would come
  // back to request_close.
  run_ignored(host, "close", nlohmann::json{{"index", index}});
}

// Acts only while the prompt is asking, so a late answer does nothing. Cancel ends the whole flow,
// including the documents still queued and any window close, but those already closed stay closed.
void answer_close_prompt(Documents& docs, DocumentsHost& host, CloseAnswer answer) {
  if (!docs.close_flow || docs.close_flow->step != CloseFlow::Step::Asking) return;
  const std::uint64_t id = docs.close_flow->asking;
  auto index = document_index(host.session(), id);
  if (!index) {
    if (answer == CloseAnswer::Cancel) end_flow(docs);
    else advance_close_flow(docs, host);
    return;
  }
  switch (answer) {
    case CloseAnswer::Cancel:
      end_flow(docs);
      return;
    case CloseAnswer::DontSave:
      close_document_now(docs, host, *index);
      advance_close_flow(docs, host);
      return;
    case CloseAnswer::Save:
      break;
  }
  // QSAVE works on the current document, so the one being asked about has to be current first.
  switch_to_document(host, *index);
  // A drawing that has no file yet is saved under the name the user gives; the closing
  // waits for the answer and for the save that follows it.
  if (host.session().current_document() == &host.session().documents[*index] &&
      !host.session().documents[*index].path && host.ask_save_as_name()) {
    docs.close_flow->step = CloseFlow::Step::Running;
    docs.close_flow->awaiting_save = id;
    return;
  }
  const std::string name = host.session().documents[*index].title;
  auto saved = host.save_drawing("qsave", nlohmann::json::object());
  // The save was accepted but has not finished. Setting awaiting_save parks the flow until
  // resume_close_after_save sees the end of it.
  if (saved && (host.save_loss_prompt_pending() || host.background_save_running())) {
    docs.close_flow->step = CloseFlow::Step::Running;
    docs.close_flow->awaiting_save = id;
    return;
  }
  index = document_index(host.session(), id);
  // A successful result is not enough: the document closes only if it has no unsaved changes left.
  if (saved && index && !document_has_unsaved_changes(host.session().documents[*index])) {
    close_document_now(docs, host, *index);
    advance_close_flow(docs, host);
    return;
  }
  end_flow(docs);
  report_not_saved(host, name, saved ? std::string() : saved.error());
}

// Covers both phases of a closing save: parked on awaiting_save, or made directly from
// answer_close_prompt, when the step is still Asking. The host uses this to keep the save's own
// error report quiet.
bool closing_saves(const Documents& docs, std::uint64_t id) {
  if (!docs.close_flow) return false;
  const CloseFlow& flow = *docs.close_flow;
  return flow.awaiting_save ? *flow.awaiting_save == id : flow.step == CloseFlow::Step::Asking && flow.asking == id;
}

void note_closing_save_failure(Documents& docs, std::uint64_t id, const std::string& text) {
  if (docs.close_flow && docs.close_flow->awaiting_save == id) docs.close_flow->save_error = text;
}

// Can be called repeatedly; it does nothing until the save, its loss prompt and the file name
// question are all settled. What decides is whether the document still has unsaved changes, so a
// name prompt that was given up ends the flow with the plain "was not saved" line.
void resume_close_after_save(Documents& docs, DocumentsHost& host) {
  if (host.background_save_running() || host.save_loss_prompt_pending() || host.save_as_name_asked() ||
      !docs.close_flow || !docs.close_flow->awaiting_save)
    return;
  const std::uint64_t id = *docs.close_flow->awaiting_save;
  // Cleared before going on, so this save is handled only once.
  docs.close_flow->awaiting_save.reset();
  const std::string error = std::exchange(docs.close_flow->save_error, {});
  host.drop_held_input();
  const auto index = document_index(host.session(), id);
  if (!index) {
    advance_close_flow(docs, host);
    return;
  }
  if (!document_has_unsaved_changes(host.session().documents[*index])) {
    close_document_now(docs, host, *index);
    advance_close_flow(docs, host);
    return;
  }
  const std::string name = host.session().documents[*index].title;
  end_flow(docs);
  report_not_saved(host, name, error);
}

// Returns true when the window must stay open for now and false when it may close.
bool on_close_requested(Documents& docs, DocumentsHost& host) {
  if (host.assistant_turn_active()) host.stop_assistant_turn();
  // A running evaluation is left to finish (or to the user's Esc): the close waits and
  // is asked again each frame, so no LISP work is cut off by closing the window.
  if (host.background_save_running() || work_running(docs, host)) {
    host.discard_typed_input();
    host.finish_waiting_control_request();
  }
  host.drop_held_input();
  // Checked again because finishing a waiting control request can end the work that the first
  // check saw.
  if (host.background_save_running() || work_running(docs, host)) {
    host.retry_close_later();
    return true;
  }
  if (!commit_edited_text_first(host)) return true;
  // Set by close_window_now at the end of an exit flow, so the second close request passes without
  // asking again.
  if (host.close_confirmed()) return false;
  const engine::Session& session = host.session();
  if (unsaved_document_count(session) == 0) return false;
  if (!docs.close_flow) {
    CloseFlow flow;
    const auto ids = all_ids(session);
    flow.queue.assign(ids.begin(), ids.end());
    flow.exit_after = true;
    docs.close_flow = std::move(flow);
    advance_close_flow(docs, host);
    return true;
  }
  // A flow begun from a tab grows into a window close. With 5 queued and 3, 5 and 7 open, the
  // queue becomes 5, 3, 7, which keeps the document being asked about at the front.
  docs.close_flow->exit_after = true;
  for (std::uint64_t id : all_ids(session))
    if (std::ranges::find(docs.close_flow->queue, id) == docs.close_flow->queue.end())
      docs.close_flow->queue.push_back(id);
  return true;
}

void after_background_save(Documents& docs, DocumentsHost& host) {
  if (host.background_save_running()) return;
  // The flow that waited for this save goes first; a held request starts only when no flow
  // remains.
  resume_close_after_save(docs, host);
  if (docs.deferred_close && !docs.close_flow) {
    std::vector<std::uint64_t> ids = std::move(*docs.deferred_close);
    // Emptied before the call so that request_close can hold the request again if it has to.
    docs.deferred_close.reset();
    request_close(docs, host, std::move(ids));
  }
}

void close_document(Documents& docs, DocumentsHost& host, std::optional<std::size_t> index) {
  const engine::Session& session = host.session();
  const std::size_t i = index.value_or(session.current);
  // Also catches an empty session, where no index is in range.
  if (i >= session.documents.size()) {
    host.push_command_log("Close: no drawing to close");
    return;
  }
  request_close(docs, host, {session.documents[i].id});
}

void close_all_documents(Documents& docs, DocumentsHost& host) { request_close(docs, host, all_ids(host.session())); }

void close_other_documents(Documents& docs, DocumentsHost& host, std::size_t index) {
  const engine::Session& session = host.session();
  std::vector<std::uint64_t> ids;
  for (std::size_t i = 0; i < session.documents.size(); ++i)
    if (i != index) ids.push_back(session.documents[i].id);
  // With a single document open the list is empty, and the flow ends as soon as it starts.
  request_close(docs, host, std::move(ids));
}

// Null unless the prompt should be showing. It is also null when the document asked about has
// gone, which the prompt's caller takes as the sign to advance the flow.
const engine::DocumentSlot* close_prompt_document(const Documents& docs, DocumentsHost& host) {
  if (!docs.close_flow || docs.close_flow->step != CloseFlow::Step::Asking || docs.close_flow->awaiting_save)
    return nullptr;
  const auto index = document_index(host.session(), docs.close_flow->asking);
  return index ? &host.session().documents[*index] : nullptr;
}

}  // namespace quodra::ui
