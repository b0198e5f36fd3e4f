// The control-port bridge: a ToolTarget that forwards every control method as one
// request line to a running desktop program's control channel on 127.0.0.1, after a
// handshake in which the program proves that it holds the private token (which itself
// never travels), with lazy connection, and resends only where they cannot change a
// drawing.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "mcp/control_token.h"
#include "mcp/tool_target.h"

namespace quodra::mcp {

/// The time limits of the channel; tests shorten them.
struct BridgeLimits {
  std::chrono::milliseconds connect{800};    // per address
  std::chrono::milliseconds receive{90000};  // per receive
  std::uint64_t reply_limit = 268435456;     // longest reply line, line feed not counted
};

class ControlBridge final : public ToolTarget {
 public:
  ControlBridge(std::string address, bool launch_hint, BridgeLimits limits = {});
  ~ControlBridge() override;
  ControlBridge(const ControlBridge&) = delete;
  ControlBridge& operator=(const ControlBridge&) = delete;

  /// One ControlRequest out, its ControlReply's result back, or an error text that says
  /// whether the program runs and whether sending again is safe.
  CallResult call(std::string_view method, const Json& params) override {
    return call_control_method(method, params);
  }
  bool has_interface() const override { return true; }
  std::string description() const override;

  /// Connects now (closing any connection first) and makes the program prove that it
  /// holds the token. The error is the resolver's or the socket's text, the refusal of
  /// an address that is not 127.0.0.1, or the failed handshake.
  std::expected<void, std::string> connect_control_port();
  bool connected() const { return fd_ >= 0; }

 private:
  struct Failure {
    std::string text;
    bool may_have_reached = false;
  };
  struct ConnectError {
    int err = 0;  // errno of the last attempt, 0 for a resolver or address refusal
    std::string text;
  };
  std::expected<void, ConnectError> connect_now();
  std::expected<void, std::string> connect_on_demand();
  std::expected<std::string, Failure> send_control_line(const std::string& text);
  std::expected<std::string, Failure> send_control_request(Json& request);
  std::optional<std::uint16_t> peer_port() const;
  std::expected<void, Failure> handshake();
  std::expected<Json, std::string> exchange_control_request(std::string_view method, Json& request);
  CallResult call_control_method(std::string_view method, const Json& params);
  void forget_token_and_disconnect();
  void disconnect();

  std::string address_;
  bool launch_hint_;
  BridgeLimits limits_;
  std::optional<ControlToken> token_;
  int fd_ = -1;      // the reading handle
  int out_fd_ = -1;  // the writing handle of the same socket
  std::string buffer_;  // bytes read past the last line
  bool greeted_ = false;  // the handshake was done on this connection
  std::uint64_t next_id_ = 1;
};

/// A bridge that connects at its first call.
std::unique_ptr<ControlBridge> new_lazy_bridge(std::string address, bool launch_hint, BridgeLimits limits = {});
/// A bridge connected now, or the connection error.
std::expected<std::unique_ptr<ControlBridge>, std::string> connect_bridge_now(std::string address,
                                                                             BridgeLimits limits = {});

}  // namespace quodra::mcp
