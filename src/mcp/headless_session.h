// The headless control session: the control methods of the desktop program's control
// channel, answered on an engine session that lives in this process and has no window.
#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "engine/session/session.h"
#include "mcp/tool_target.h"

namespace quodra::mcp {

/// One row of what `control.methods` lists.
struct HeadlessMethod {
  std::string_view method;
  std::string_view params;
  std::string_view description;
};
extern const std::array<HeadlessMethod, 12> HEADLESS_METHODS;

class HeadlessSession final : public ToolTarget {
 public:
  explicit HeadlessSession(engine::Session session) : session_(std::move(session)) {}

  /// Method names match exactly; every failure is an error text, never the end of the
  /// session.
  CallResult call(std::string_view method, const Json& params) override;
  bool has_interface() const override { return false; }
  std::string description() const override { return "headless Quodra session"; }

  engine::Session& session() { return session_; }

 private:
  engine::Session session_;
};

/// The control methods on any session: the headless session's answers, and the
/// desktop program's for the methods that need no window.
CallResult run_control_method(engine::Session& session, std::string_view method, const Json& params);

/// A new session holding one new drawing: metric as MEASUREINIT says, its Standard text
/// style on "arial.ttf" and its layouts on the drawing's default paper.
std::unique_ptr<HeadlessSession> headless_control_session();

/// The command-line state object of `cmdline.state`; "buffer" and "history" are left
/// out while the assistant flag is set.
Json cmdline_state_json(engine::Session& session);

}  // namespace quodra::mcp
