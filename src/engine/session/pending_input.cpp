// The pending-input queue: lines, call results and script ends that wait their turn,
// each stamped with the document that was current when it was queued.
#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/session/lisp_hooks.h"
#include "engine/session/operations.h"
#include "engine/session/script_watch.h"

namespace quodra::engine {

namespace {
std::uint64_t current_id(const Session& s) {
  const DocumentSlot* d = s.current_document();
  return d ? d->id : 0;
}
bool is_work(const PendingInput& p) {
  return std::holds_alternative<PendingInput::Line>(p.payload) ||
         std::holds_alternative<PendingInput::LispText>(p.payload) ||
         std::holds_alternative<PendingInput::Startup>(p.payload);
}
void note_first_error(Session& s, std::string text) {
  if (!s.first_error) s.first_error = std::move(text);
}

// A line of a script that was watched when it began: its refused input, or its error,
// ends the script as it would have without the wait. The lines of the script still
// waiting (up to its end mark, and those this line queued) are dropped; a command left
// asking is cancelled, or it would take the next input as its answer.
void run_watched_script_line(Session& session, const PendingInput::Line& line, std::deque<PendingInput>& waiting) {
  std::optional<ScriptRefusal> refused;
  Outcome r;
  {
    ScriptWatch watch(session, true);
    ScriptWatch::enter_line(session, *line.watched_line, line.text);
    r = run_line(session, line.text, line.from_script, line.first);
    refused = watch.take_refusal();
  }
  if (r && !refused) return;
  if (!r) session_echo(session, r.error().text());
  note_first_error(session, refused ? script_refusal_text(*refused) : r.error().text());
  if (refused) ScriptWatch::pass_on(session, *refused);
  if (session.running) cancel_command(session);
  auto is_line = [](const PendingInput& p) { return std::holds_alternative<PendingInput::Line>(p.payload); };
  std::erase_if(session.pending_inputs, is_line);
  auto end = std::find_if(waiting.begin(), waiting.end(), [](const PendingInput& p) {
    return std::holds_alternative<PendingInput::GroupEnd>(p.payload);
  });
  waiting.erase(std::remove_if(waiting.begin(), end, is_line), end);
}
}  // namespace

void queue_pending_input(Session& session, decltype(PendingInput::payload) payload) {
  session.pending_inputs.push_back(
      PendingInput{std::move(payload), current_id(session), assistant_file_flag(), session.script_input});
}

void replace_last_group_end(Session& session, PendingInput::GroupEnd end) {
  for (auto it = session.pending_inputs.rbegin(); it != session.pending_inputs.rend(); ++it)
    if (std::holds_alternative<PendingInput::GroupEnd>(it->payload)) {
      it->payload = std::move(end);
      return;
    }
}

void drop_queued_script_inputs(Session& session, std::string_view text, bool only_assistant) {
  std::size_t before = session.pending_inputs.size();
  bool dropped_script_line = false;
  std::erase_if(session.pending_inputs, [&](const PendingInput& p) {
    if (!is_work(p) || (only_assistant && !p.assistant)) return false;
    if (auto* l = std::get_if<PendingInput::Line>(&p.payload); l && l->from_script) dropped_script_line = true;
    return true;
  });
  if (dropped_script_line) note_first_error(session, std::string(text));
  if (session.pending_inputs.size() != before) run_pending_inputs(session);
}

void defer_other_document_inputs(Session& session) {
  const std::uint64_t id = current_id(session);
  std::deque<PendingInput> kept;
  for (PendingInput& p : session.pending_inputs) {
    const bool lisp = std::holds_alternative<PendingInput::LispText>(p.payload) ||
                      std::holds_alternative<PendingInput::Startup>(p.payload);
    if (lisp && p.document_id != id)
      session.deferred_inputs.push_back(std::move(p));
    else
      kept.push_back(std::move(p));
  }
  session.pending_inputs = std::move(kept);
}

void hand_queue_to_current_document(Session& session) {
  defer_other_document_inputs(session);
  for (PendingInput& p : session.pending_inputs) p.document_id = current_id(session);
}

void lisp_frame_pump(Session& session) {
  if (session.lisp) session.lisp->frame_step(session);
}

bool cancel_yielded_lisp(Session& session) { return session.lisp && session.lisp->cancel_yielded(session); }

void keep_lisp_call_result(Session& session, LispCallResult result) {
  while (session.lisp_call_results.size() >= 16) session.lisp_call_results.pop_front();
  session.lisp_call_results.push_back(std::move(result));
}

std::optional<std::variant<base::JsonValue, std::string>> take_lisp_call_result(Session& session, std::uint64_t id) {
  auto& results = session.lisp_call_results;
  auto it = std::find_if(results.begin(), results.end(), [&](const LispCallResult& r) { return r.id == id; });
  if (it == results.end()) return std::nullopt;
  auto value = std::move(it->value);
  results.erase(it);
  return value;
}

void run_pending_inputs(Session& session) {
  while (!session.pending_inputs.empty()) {
    // A yielded LISP run, or a call whose worker still reads, goes on first; what waits
    // behind it runs after it.
    if (session.lisp_yielded || session.background_call) return;
    std::uint64_t doc_id = current_id(session);
    bool other_document = false;
    for (const PendingInput& p : session.pending_inputs)
      if (is_work(p) && p.document_id != doc_id) other_document = true;
    if (other_document) {
      // Work queued for another drawing must not run against this one; its LISP texts
      // and start-up calls wait for it to be current again.
      defer_other_document_inputs(session);
      session_echo(session, "*Cancel*");
      // A LISP run waiting for the user ends with the work it was part of.
      if (const auto fail = lisp_wait_hooks().fail_waiting; !fail || !fail(session, "Function cancelled"))
        session_echo(session, "; error: Function cancelled");
      drop_queued_script_inputs(session, "Function cancelled", false);
      if (session.pending_inputs.empty()) return;
      continue;
    }
    PendingInput entry = std::move(session.pending_inputs.front());
    session.pending_inputs.pop_front();
    std::deque<PendingInput> waiting = std::move(session.pending_inputs);
    session.pending_inputs.clear();
    bool saved_script_input = session.script_input;
    session.script_input = entry.script_input;
    {
      AssistantScope scope(entry.assistant || assistant_file_flag());
      std::visit(
          [&](auto& payload) {
            using T = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<T, PendingInput::Line>) {
              if (payload.watched_line) {
                run_watched_script_line(session, payload, waiting);
              } else if (auto r = run_line(session, payload.text, payload.from_script, payload.first); !r) {
                session_echo(session, r.error().text());
                note_first_error(session, r.error().text());
              }
            } else if constexpr (std::is_same_v<T, PendingInput::CallResult>) {
              if (payload.call)
                if (auto taken = take_lisp_call_result(session, *payload.call)) payload.value = std::move(*taken);
              if (auto* text = std::get_if<std::string>(&payload.value)) {
                session_echo(session, *text);
                note_first_error(session, *text);
              } else if (auto* v = std::get_if<base::JsonValue>(&payload.value); v && !v->get().is_null()) {
                session_echo(session, v->get().dump());
              }
            } else if constexpr (std::is_same_v<T, PendingInput::GroupEnd>) {
              session.script_running = false;
              if (payload.snapshot) {
                HandlerResult r = finish_structured_call(session, std::move(*payload.snapshot), Json(nullptr));
                if (!r) {
                  session_echo(session, r.error().text());
                  note_first_error(session, r.error().text());
                }
              }
            }
            else if constexpr (std::is_same_v<T, PendingInput::LispText>) {
              if (session.lisp)
                if (auto r = session.lisp->run_queued_text(session, payload.source); !r)
                  session_echo(session, payload.label + ": " + r.error().text());
            } else if constexpr (std::is_same_v<T, PendingInput::Startup>) {
              if (session.lisp) session.lisp->call_startup(session);
            }
          },
          entry.payload);
    }
    session.script_input = saved_script_input;
    // What this entry queued runs before what was already waiting.
    for (PendingInput& p : waiting) session.pending_inputs.push_back(std::move(p));
    if (current_id(session) != doc_id) hand_queue_to_current_document(session);
  }
}

}  // namespace quodra::engine
