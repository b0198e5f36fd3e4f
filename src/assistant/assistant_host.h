// The desktop's side of the assistant: the interface hands instructions to one worker
// thread, which runs the turns one at a time and keeps a chat per drawing; the events of
// the turns come back through a channel the interface drains each frame.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "assistant/account_service.h"
#include "assistant/agent_turn.h"

namespace quodra::assistant {

struct AssistantEvent {
  enum class Kind : std::uint8_t { Text, Thinking, ToolStarted, ToolFinished, RoutineKept, TurnEnded };
  Kind kind = Kind::Text;
  AgentEvent agent;          // every kind but TurnEnded
  std::uint64_t turn_id = 0;  // TurnEnded
  TurnOutcome outcome;        // TurnEnded
};

/// Makes the target one turn's tool calls run on (in the desktop: a handle that has the
/// interface thread execute each call during a frame).
class ToolTargetSource {
 public:
  virtual ~ToolTargetSource() = default;
  virtual std::unique_ptr<mcp::ToolTarget> make_tool_target() = 0;
};

using RepaintHook = std::function<void()>;

inline constexpr std::string_view kNoServiceText = "Scrivel arrives on 1 December 2026 in a free Quodra update.";
inline constexpr std::string_view kTurnedOffText = "Scrivel is turned off on this computer.";

class AssistantBackend {
 public:
  virtual ~AssistantBackend() = default;
  virtual void send_instruction(Instruction instruction) = 0;
  virtual void stop() = 0;
  virtual std::vector<AssistantEvent> take_events() = 0;
  virtual CreditsLine credits_line_now() = 0;
  virtual void forget_drawing(std::uint64_t drawing) = 0;
  virtual void note_user_undo(std::uint64_t drawing) = 0;
  virtual std::optional<std::uint64_t> estimate_cost(bool standard, std::uint64_t tokens) = 0;
  virtual AccountView account_snapshot() = 0;
  virtual void submit_account_action(AccountRequest request) = 0;
  virtual std::optional<std::string> take_checkout_url() = 0;
};

/// The working host; without a service every instruction ends with kNoServiceText.
std::unique_ptr<AssistantBackend> new_assistant_host(std::shared_ptr<StepBackend> service,
                                                     std::shared_ptr<ToolTargetSource> targets, RepaintHook repaint);
/// The host with the hosted service and the account service of the run.
std::unique_ptr<AssistantBackend> new_hosted_assistant(std::shared_ptr<StepBackend> service,
                                                       std::unique_ptr<AccountService> account,
                                                       std::shared_ptr<SharedAccount> shared,
                                                       std::shared_ptr<ToolTargetSource> targets, RepaintHook repaint);
/// The assistant switched off: every instruction ends with kTurnedOffText.
std::unique_ptr<AssistantBackend> new_assistant_off(RepaintHook repaint);

}  // namespace quodra::assistant
