// The guard between the assistant's tool calls and the control methods: seven methods
// pass, four of them with their parameters rewritten into bounded forms (picture sizes,
// paging, no output file); everything else is refused.
#pragma once

#include <cstdint>

#include "mcp/tool_target.h"

namespace quodra::assistant {

using mcp::Json;

inline constexpr std::string_view kGuardRefusal = "Scrivel can't do that; ask the user.";

enum class PagingKind : std::uint8_t { Inspect, Entities, Texts };

/// A picture of 16..1280 pixels a side, sized from the window's aspect when it is known;
/// `path` removed.
Json render_params(const Json& params);
/// `limit` within 0..500 with the kind's default, `offset` a whole number or removed.
Json paging_params(PagingKind kind, const Json& params);
/// The paging bounds for the commands that list drawing contents.
Json execute_params(const Json& params);

class AssistantTarget final : public mcp::ToolTarget {
 public:
  explicit AssistantTarget(mcp::ToolTarget& handle) : handle_(handle) {}
  mcp::CallResult call(std::string_view method, const Json& params) override;
  bool has_interface() const override { return handle_.has_interface(); }
  std::string description() const override { return handle_.description(); }

 private:
  mcp::ToolTarget& handle_;
};

}  // namespace quodra::assistant
