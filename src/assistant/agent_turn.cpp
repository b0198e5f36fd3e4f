/*
 * Carries out one instruction as a loop of model steps, with a Turn object holding the state that
 * lasts from step to step. agent_turn builds the Turn and calls run, which checks admission,
 * appends the user's message and then posts the chat once for each step. Streamed lines feed a
 * reader, and a finished reply goes to process, which either ends the turn or lets the loop go on,
 * running tool calls through run_tools on the way. The conversation is changed in place
 * throughout, so an assistant message has to be pushed before the results that answer its calls.
 * However run ends, agent_turn queues the matching note afterwards.
 */
#include "assistant/agent_turn.h"

#include <algorithm>
#include <limits>
#include <span>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "assistant/assistant_tools.h"
#include "assistant/display_texts.h"
#include "assistant/saturating.h"
#include "assistant/reply_stream.h"
#include "engine/lisp/routine.h"

namespace quodra::assistant {

namespace {

// The limits are spelled out as digits in these texts while the checks use named constants, so a
// changed limit needs its text changed too.
constexpr std::string_view kTooManyPictures = "A message can carry 4 pictures at most.";
constexpr std::string_view kChatPicturesFull =
    "A chat can hold 20 pictures. Start a new conversation to add more pictures.";
constexpr std::string_view kCutOffRetry =
    "(Your last reply was cut off at its length limit, so nothing in it ran. Do the same work again in smaller parts: "
    "one part in each reply, and keep each script or routine short.)";
constexpr std::string_view kCallLimitText =
    "Not run: one reply may make at most 16 tool calls. Make this call again in your next reply, 16 calls at most.";
constexpr std::string_view kNotRunText = "Not run: the turn ended before this call.";
constexpr std::string_view kStoppedText = "Stopped by the user";

// One tool_use block taken out of a reply. An id or name that is missing or not a string stays
// empty, and a missing input stays null, which later marks the call invalid.
struct ToolCall {
  std::string id;
  std::string name;
  Json input;
  bool invalid = false;
};

std::vector<ToolCall> collect_tool_calls(const Json& blocks) {
  std::vector<ToolCall> calls;
  for (const Json& b : blocks) {
    // The Json default makes value() return the field in whatever type it has. A string default
    // would throw on a block whose type is, say, a number.
    if (!b.is_object() || b.value("type", Json()) != "tool_use") continue;
    ToolCall c;
    if (auto id = b.find("id"); id != b.end() && id->is_string()) c.id = id->get<std::string>();
    if (auto n = b.find("name"); n != b.end() && n->is_string()) c.name = n->get<std::string>();
    if (auto in = b.find("input"); in != b.end()) c.input = *in;
    // An invalid call stays in the list, since it still needs an answer under its id. The size is
    // measured on the compact text, so 262144 bytes pass and one more does not. An object with
    // wrong fields, such as {"command":5}, is valid here and is left to the tool to refuse.
    c.invalid = !c.input.is_object() || compact(c.input).size() > kToolInputLimit || b.contains("_invalid");
    calls.push_back(std::move(c));
  }
  return calls;
}

// Gives each call an error result without running it. Taking a span lets run_tools answer just the
// tail of a reply.
Json synthetic_results(std::span<const ToolCall> calls, std::string_view text) {
  Json results = Json::array();
  for (const ToolCall& c : calls) results.push_back(tool_result_block(c.id, Json::array({text_block(text)}), true));
  return results;
}

// The answers of calls a turn ended before running.
Json not_run_results(std::span<const ToolCall> calls) { return synthetic_results(calls, kNotRunText); }

// The answers of calls the user stopped before they ran.
Json stopped_results(std::span<const ToolCall> calls) { return synthetic_results(calls, kStoppedText); }

// Done yields an empty note because the next instruction needs no explanation. The views point at
// string literals, so they outlive the TurnEnd.
std::string_view end_note(const TurnEnd& end) {
  switch (end.kind()) {
    case TurnEndKind::Done: return {};
    case TurnEndKind::Stopped: return "(The previous request was stopped by the user.)";
    case TurnEndKind::StepLimit: return "(The previous request ended early: it used every step an instruction may take).";
    case TurnEndKind::CutOff:
      return "(The previous request ended early: your reply was cut off at its length limit and nothing in it ran, so "
             "do the work in smaller parts).";
    case TurnEndKind::Declined: return "(The previous request ended early: it was declined).";
    case TurnEndKind::Failed: return "(The previous request ended early: an error interrupted it).";
  }
  return {};
}

TurnEnd failed(std::string text) { return TurnEnd{TurnEnd::Failed{std::move(text)}}; }

// The state of one turn. It borrows the caller's objects by reference, so it must not outlive
// agent_turn. text_started and trailing_newlines carry the shown text's state from one step's
// reader to the next.
struct Turn {
  Conversation& conversation;
  const Instruction& instruction;
  StepBackend& backend;
  mcp::ToolTarget& target;
  const std::atomic<bool>& stop;
  const AgentEventSink& sink;
  TurnOutcome outcome;
  Json tools;
  TierRates rates{};
  bool text_started = false;
  int trailing_newlines = 0;

  void emit(AgentEvent e) {
    // Calling an empty std::function throws, so a caller that passes no sink is served by this
    // test.
    if (sink) sink(e);
  }

  // Adds one step to the totals. The cost is computed from this step's counts and not from the
  // sums, which would charge earlier steps again. At rates of 4000 and 20000, 100 input and 20
  // output tokens add 400000 + 400000 = 800000. Sums and products saturate instead of wrapping to
  // a small number.
  void add_usage(const TokenCounts& t) {
    TokenCounts& s = outcome.tokens;
    s.input_tokens = sat_add(s.input_tokens, t.input_tokens);
    s.output_tokens = sat_add(s.output_tokens, t.output_tokens);
    s.cache_read_input_tokens = sat_add(s.cache_read_input_tokens, t.cache_read_input_tokens);
    s.cache_creation_input_tokens = sat_add(s.cache_creation_input_tokens, t.cache_creation_input_tokens);
    std::uint64_t cost = outcome.estimated_cost;
    cost = sat_add(cost, sat_mul(t.input_tokens, rates.input));
    cost = sat_add(cost, sat_mul(t.output_tokens, rates.output));
    cost = sat_add(cost, sat_mul(t.cache_read_input_tokens, rates.cache_read));
    cost = sat_add(cost, sat_mul(t.cache_creation_input_tokens, rates.cache_creation));
    outcome.estimated_cost = cost;
  }

  // Offers a routine to the user once its call has succeeded; run_tools calls it after the
  // finished event. Calls that set read to true, and those without code text, are passed over.
  void keep_routine(const ToolCall& c) {
    if (c.name != "routine" || c.invalid) return;
    if (c.input.value("read", Json()) == true) return;
    auto code = c.input.find("code");
    if (code == c.input.end() || !code->is_string()) return;
    // Only a definition that reads as a kept routine is offered to the user.
    if (!lisp::parse_routine_json(c.input)) return;
    // The name is used without a check of its own and leans on the parse above, so this must stay
    // below it.
    auto name = c.input.find("name");
    AgentEvent e{AgentEvent::Kind::RoutineKept};
    e.text = code->get<std::string>();
    e.label = name->get<std::string>();
    if (auto does = c.input.find("does"); does != c.input.end() && does->is_string()) e.summary = does->get<std::string>();
    if (auto asks = c.input.find("asks"); asks != c.input.end() && asks->is_array()) e.detail = asks->dump();
    emit(std::move(e));
  }

  // Runs the calls of one reply; an end when the user stopped in between.
  std::optional<TurnEnd> run_tools(const std::vector<ToolCall>& calls) {
    // Results line up with the calls by index and go out as one message. With 17 calls, indexes 0
    // to 15 run and index 16 gets the limit text.
    Json results = Json::array();
    for (std::size_t i = 0; i < calls.size(); ++i) {
      const ToolCall& c = calls[i];
      // The flag is read between calls, so a call that has begun finishes first. The remaining
      // calls, this one included, still get answers: the chat is posted again by a later
      // instruction, and the chat format wants a result for each tool_use.
      if (stop.load()) {
        for (Json& r : stopped_results(std::span(calls).subspan(i))) results.push_back(std::move(r));
        push_tool_results(conversation, std::move(results));
        return TurnEnd{TurnEnd::Stopped{}};
      }
      if (i >= kToolCallsPerReply) {
        results.push_back(tool_result_block(c.id, Json::array({text_block(kCallLimitText)}), true));
        continue;
      }
      AgentEvent started{AgentEvent::Kind::ToolStarted, c.name, call_label(c.name, c.input)};
      if (!c.invalid) started.code = call_code(c.name, c.input);
      emit(std::move(started));
      Json content;
      // Starts as true so that the invalid branch reports an error without setting it.
      bool error = true;
      if (c.invalid) {
        content = Json::array({text_block("invalid input")});
      } else {
        ToolRun run = run_tool_call(target, c.name, c.input);
        content = Json(std::move(run.blocks));
        error = run.error;
      }
      AgentEvent finished{AgentEvent::Kind::ToolFinished};
      // The summary and detail read content, so they have to come before the result block below,
      // which moves it away.
      finished.summary = call_summary(content);
      finished.detail = call_detail(c.name, c.input, content);
      finished.ok = !error;
      emit(std::move(finished));
      if (!error) keep_routine(c);
      results.push_back(tool_result_block(c.id, std::move(content), error));
    }
    push_tool_results(conversation, std::move(results));
    // After tool calls the next reply begins fresh text, without a blank line in front. A paused
    // reply without calls keeps the flag, because its text carries on.
    if (!calls.empty()) text_started = false;
    return std::nullopt;
  }

  // What a finished reply does: an end, or none to go on with the next step.
  std::optional<TurnEnd> process(const StepReply& reply, bool& cut_off_once) {
    // Calls are collected from the blocks that remain after the drop. The same blocks are pushed
    // as the assistant message, so results never answer a call the chat does not hold.
    Json blocks = drop_blocks_before_fallback(Json(reply.content));
    std::vector<ToolCall> calls = collect_tool_calls(blocks);
    const StopReason& reason = reply.stop_reason;
    // A pause goes on even without calls, while a tool_use stop without calls falls through and
    // ends the turn as an ordinary reply.
    if ((reason.kind == StopKind::ToolUse && !calls.empty()) || reason.kind == StopKind::PauseTurn) {
      push_assistant_message(conversation, blocks);
      return run_tools(calls);
    }
    if (reason.kind == StopKind::MaxTokens) {
      // The cut-off reply is pushed neither time. The flag lives in run and is never cleared, so a
      // second cut-off ends the turn even when complete replies came in between.
      if (cut_off_once) return TurnEnd{TurnEnd::CutOff{}};
      cut_off_once = true;
      push_user_text(conversation, kCutOffRetry);
      return std::nullopt;
    }
    if (reason.kind == StopKind::Refusal) return TurnEnd{TurnEnd::Declined{reply.stop_category}};
    push_assistant_message(conversation, blocks);
    // The reply is kept, so its calls need answers even though they will not run.
    if (!calls.empty()) push_tool_results(conversation, not_run_results(calls));
    if (reason.kind == StopKind::Other && reason.other == "model_context_window_exceeded")
      return failed(std::string(kChatTooLong));
    return TurnEnd{TurnEnd::Done{}};
  }

  // Runs before anything is pushed, so a refusal leaves the messages as they were. Pictures count
  // at their base64 length, and one without data counts as size 0. A chat holding 18 pictures
  // takes 2 more, since 20 is not over the limit, but not 3.
  std::optional<std::string> admission() const {
    const Conversation& c = conversation;
    if (c.messages.size() > kChatMessageLimit || c.text_bytes > kChatTextLimit) return std::string(kChatTooLong);
    if (instruction.pictures.size() > kPicturesPerMessage) return std::string(kTooManyPictures);
    std::uint64_t bytes = 0;
    for (const Picture& p : instruction.pictures) bytes = sat_add(bytes, base64_length(p.data ? p.data->size() : 0));
    if (sat_add(c.pictures, instruction.pictures.size()) > kPicturesPerChat ||
        sat_add(c.picture_bytes, bytes) > kChatPictureBytes)
      return std::string(kChatPicturesFull);
    return std::nullopt;
  }

  TurnEnd run(std::uint32_t max_steps) {
    if (auto refused = admission()) return failed(*refused);
    push_user_instruction(conversation, instruction.context, instruction.pictures, instruction.text);
    tools = tool_definitions(assistant_tool_list());
    // Requests outside the range are moved to its nearer end: 1 becomes 5 and 100 becomes 60.
    const std::uint32_t limit = std::clamp<std::uint32_t>(max_steps, 5, 60);
    rates = TIER_RATES[static_cast<std::size_t>(instruction.tier)];
    bool cut_off_once = false;
    for (;;) {
      if (stop.load()) return TurnEnd{TurnEnd::Stopped{}};
      if (outcome.steps >= limit) return TurnEnd{TurnEnd::StepLimit{}};
      // Checked before each step, not just at admission, because the instruction itself, replies
      // and tool results all make the chat grow.
      if (conversation.messages.size() > kChatMessageLimit || conversation.text_bytes > kChatTextLimit)
        return failed(std::string(kChatTooLong));
      ++outcome.steps;
      StepReplyReader reader = new_step_reply_reader(text_started, trailing_newlines);
      SseDecoder decoder;
      std::optional<std::string> error_slot;
      auto on_reply_event = [&](const StepReplyEvent& e) {
        emit(AgentEvent{e.kind == StepReplyEvent::Kind::Text ? AgentEvent::Kind::Text : AgentEvent::Kind::Thinking,
                        e.text});
      };
      StepRequest request{conversation.messages, tools, conversation.id, conversation.turns, outcome.steps,
                          instruction.tier};
      StepOutcome step = backend.step(request, stop, [&](std::string_view line) {
        feed_reply_line(reader, decoder, error_slot, line, on_reply_event);
      });
      // Usage is added before any of the returns below, so a step that fails or is stopped still
      // counts its tokens.
      add_usage(reader.tokens);
      text_started = reader.text_started;
      trailing_newlines = reader.trailing_newlines;

      const bool stopped = stop.load() || step.kind == StepOutcome::Kind::Stopped;
      // A complete reply is processed even if the user has just stopped. run_tools then answers
      // its calls as stopped, and a final reply is kept and ends as Done.
      if (reader.message_stopped) {
        auto reply = finish_step_reply(reader);
        if (!reply) {
          if (stopped) return TurnEnd{TurnEnd::Stopped{}};
          return failed(fmt::format("The reply broke off: {}", reply.error()));
        }
        if (auto end = process(*reply, cut_off_once)) return *end;
        continue;
      }
      // The order matters: a stop often breaks the stream as well, and the user should see the
      // stop and not an error. A stream error comes next, as it says more than the backend's own
      // outcome.
      if (stopped) return TurnEnd{TurnEnd::Stopped{}};
      if (error_slot) return failed(fmt::format("The reply broke off: {}", *error_slot));
      switch (step.kind) {
        case StepOutcome::Kind::Completed:
          return failed(fmt::format("The reply broke off: {}", finish_step_reply(reader).error()));
        case StepOutcome::Kind::ServerError: return failed(fmt::format("The server answered {}: {}", step.status, step.message));
        case StepOutcome::Kind::Failed: return failed(fmt::format("The connection failed: {}", step.message));
        case StepOutcome::Kind::Message: return failed(step.message);
        case StepOutcome::Kind::Account: return failed(account_error_message(step.account));
        case StepOutcome::Kind::Stopped: return TurnEnd{TurnEnd::Stopped{}};
      }
    }
  }
};

}  // namespace

Json tool_result_block(std::string_view id, Json content, bool is_error) {
  return Json{{"content", std::move(content)}, {"is_error", is_error}, {"tool_use_id", id}, {"type", "tool_result"}};
}

TurnOutcome agent_turn(Conversation& conversation, const Instruction& instruction, StepBackend& backend,
                       mcp::ToolTarget& target, std::uint32_t max_steps, const std::atomic<bool>& stop,
                       const AgentEventSink& sink) {
  // Filled by position, so the values must follow the order of Turn's fields.
  Turn turn{conversation, instruction, backend, target, stop, sink, {}, {}, {}, false, 0};
  turn.outcome.end = turn.run(max_steps);
  queue_note(conversation, end_note(turn.outcome.end));
  return turn.outcome;
}

}  // namespace quodra::assistant
