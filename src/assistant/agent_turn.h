// One instruction of the user carried out on one drawing's chat: admission, then steps
// (post the chat, read the streamed reply, run the tool calls it asks for, append the
// results) until the model ends without tools, the user stops, a limit is reached or
// something fails; then a note for the next instruction on how this one ended.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "assistant/conversation.h"
#include "assistant/hosted_backend.h"
#include "assistant/reply_stream.h"
#include "mcp/tool_target.h"

namespace quodra::assistant {

struct Instruction {
  std::string text;
  std::string context;
  std::vector<Picture> pictures;
  std::uint64_t turn_id = 0;
  std::uint64_t drawing = 0;
  std::uint32_t max_steps = 25;
  Tier tier = Tier::Standard;
};

/// Billionths of a US dollar per token: input, output, cache read, cache creation.
struct TierRates {
  std::uint64_t input, output, cache_read, cache_creation;
};
/// One row for each `Tier`, in the order of its values.
inline constexpr std::array<TierRates, 2> TIER_RATES{{{2000, 10000, 100, 2500}, {4000, 20000, 200, 5000}}};

/// The kinds of `TurnEnd`, in the order of its alternatives.
enum class TurnEndKind : std::uint8_t { Done, Stopped, StepLimit, CutOff, Declined, Failed };
/// How a turn ended.
struct TurnEnd {
  struct Done {};
  struct Stopped {};
  struct StepLimit {};
  struct CutOff {};
  struct Declined {
    std::optional<std::string> category;  // the reply's stop category
  };
  struct Failed {
    std::string message;  // for the user
  };
  std::variant<Done, Stopped, StepLimit, CutOff, Declined, Failed> value;

  TurnEndKind kind() const { return static_cast<TurnEndKind>(value.index()); }
  /// Declined: its category; Failed: its message; otherwise none.
  std::optional<std::string> text() const {
    if (const auto* d = std::get_if<Declined>(&value)) return d->category;
    if (const auto* f = std::get_if<Failed>(&value)) return f->message;
    return std::nullopt;
  }
};

struct TurnOutcome {
  TurnEnd end;
  std::uint32_t steps = 0;
  TokenCounts tokens;
  std::uint64_t estimated_cost = 0;
};

struct AgentEvent {
  enum class Kind : std::uint8_t { Text, Thinking, ToolStarted, ToolFinished, RoutineKept };
  Kind kind = Kind::Text;
  std::string text;     // Text, Thinking; ToolStarted: the tool's name; RoutineKept: its code
  std::string label;    // ToolStarted; RoutineKept: the routine's name
  std::string summary;  // ToolFinished; RoutineKept: what it does
  std::string detail;   // ToolFinished; RoutineKept: its inputs as JSON text, when given
  bool ok = true;       // ToolFinished
  std::optional<std::string> code;  // ToolStarted: what a call that runs code runs
};
using AgentEventSink = std::function<void(const AgentEvent&)>;

inline constexpr std::size_t kToolCallsPerReply = 16;
inline constexpr std::size_t kToolInputLimit = 262144;

/// Runs the instruction; the conversation is changed in place.
TurnOutcome agent_turn(Conversation& conversation, const Instruction& instruction, StepBackend& backend,
                       mcp::ToolTarget& target, std::uint32_t max_steps, const std::atomic<bool>& stop,
                       const AgentEventSink& sink);

Json tool_result_block(std::string_view id, Json content, bool is_error);

}  // namespace quodra::assistant
