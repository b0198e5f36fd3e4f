// A ToolTarget for tests: records each call and answers from a script.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "mcp/tool_target.h"

namespace quodra::mcp::testing {

// Plays a tool target for tests: call() first appends the method and its parameters to calls and
// then returns what the replaceable answer gives, so a call is on record even when the script
// replies with an error.
struct FakeTarget final : ToolTarget {
  struct Call {
    std::string method;
    Json params;
  };
  std::vector<Call> calls;
  std::function<CallResult(std::string_view, const Json&)> answer = [](std::string_view, const Json&) {
    return CallResult(Json{{"answered", true}});
  };
  bool window = false;

  CallResult call(std::string_view method, const Json& params) override {
    calls.push_back({std::string(method), params});
    return answer(method, params);
  }
  bool has_interface() const override { return window; }
  std::string description() const override { return "fake target"; }
};

}  // namespace quodra::mcp::testing
