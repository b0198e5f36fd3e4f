// The desktop program's side of the assistant: whether it is switched off or talks to
// a service (decided once, from the environment), and the road of its tool calls to the
// UI thread, where each runs as a request of the UI request queue during a frame.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "assistant/assistant_host.h"
#include "mcp/tool_target.h"
#include "ui/shell/ui_request.h"

namespace quodra::ui {

/// A tool call of the assistant posted to the UI thread; waits at most `limit` for the
/// answer. Runs on an assistant worker thread.
class DesktopToolTarget final : public mcp::ToolTarget {
 public:
  DesktopToolTarget(std::shared_ptr<UiRequestQueue> queue, std::function<void()> repaint,
                    std::chrono::milliseconds limit = kReplyWait)
      : queue_(std::move(queue)), repaint_(std::move(repaint)), limit_(limit) {}
  mcp::CallResult call(std::string_view method, const mcp::Json& params) override;
  bool has_interface() const override { return true; }
  std::string description() const override { return "the drawing open in Quodra"; }

 private:
  std::shared_ptr<UiRequestQueue> queue_;
  std::function<void()> repaint_;
  std::chrono::milliseconds limit_;
};

using AssistantEnv = std::function<std::optional<std::string>(const char* name)>;

/// The back end the interface keeps for the run: switched off by VANTEL_ASSISTANT
/// (off, 0 or false), otherwise the hosted assistant at VANTEL_SERVER (or the hosted
/// service's own address) with its account service and the kept sign-in. The hosted
/// assistant opens the secret service and starts its threads at its first use.
std::unique_ptr<assistant::AssistantBackend> start_assistant_host(std::shared_ptr<UiRequestQueue> queue,
                                                                  std::function<void()> repaint,
                                                                  std::string app_version, const AssistantEnv& env);

struct AppState;

/// Hands a request of the account panel to the back end the application keeps; without
/// one the request is dropped.
void forward_account_request(AppState& app, assistant::AccountRequest request);

/// Used when VANTEL_SERVER is unset or blank.
inline constexpr std::string_view kHostedServiceAddress = "https://assistant.quodra.invalid";

}  // namespace quodra::ui
