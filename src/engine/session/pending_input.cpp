// The pending-input queue: lines, call results and script ends that wait their turn,
// each stamped with the document that was current when it was queued.
#include <nlohmann/json.hpp>

#include "engine/session/operations.h"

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
}  // namespace

void queue_pending_input(Session& session, decltype(PendingInput::payload) payload) {
  session.pending_inputs.push_back(
      PendingInput{std::move(payload), current_id(session), assistant_flag(), session.script_input});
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

void run_pending_inputs(Session& session) {
  while (!session.pending_inputs.empty()) {
    std::uint64_t doc_id = current_id(session);
    bool other_document = false;
    for (const PendingInput& p : session.pending_inputs)
      if (is_work(p) && p.document_id != doc_id) other_document = true;
    if (other_document) {
      // Work queued for another drawing must not run against this one.
      session_echo(session, "*Cancel*");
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
      AssistantScope scope(entry.assistant || assistant_flag());
      std::visit(
          [&](auto& payload) {
            using T = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<T, PendingInput::Line>) {
              if (auto r = run_line(session, payload.text, payload.from_script, payload.first); !r) {
                session_echo(session, r.error().text());
                note_first_error(session, r.error().text());
              }
            } else if constexpr (std::is_same_v<T, PendingInput::CallResult>) {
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
            // LISP texts and start-up calls run once the interpreter exists.
          },
          entry.payload);
    }
    session.script_input = saved_script_input;
    // What this entry queued runs before what was already waiting.
    for (PendingInput& p : waiting) session.pending_inputs.push_back(std::move(p));
    std::uint64_t after = current_id(session);
    if (after != doc_id)
      for (PendingInput& p : session.pending_inputs) p.document_id = after;
  }
}

}  // namespace quodra::engine
