// ToolTarget: what MCP tool calls, resource reads and the assistant's tools act on — a
// drawing session inside this process or a running desktop program reached over its
// control channel.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace quodra::mcp {

using Json = nlohmann::json;
/// A control method's JSON answer, or the error text meant for the client.
using CallResult = std::expected<Json, std::string>;

class ToolTarget {
 public:
  virtual ~ToolTarget() = default;
  /// Runs one control method with its JSON parameters.
  virtual CallResult call(std::string_view method, const Json& params) = 0;
  /// True for a desktop program with a window: the tools that need one are offered.
  virtual bool has_interface() const = 0;
  /// Names the target for the client ("headless Quodra session").
  virtual std::string description() const = 0;
};

}  // namespace quodra::mcp
