// The small schema rule every tool call's arguments are tested against: `required`,
// `properties`, `type`, `minimum`, `minItems`, `maxItems` and `items`, nothing else.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "mcp/tool_target.h"

namespace quodra::mcp {

/// The arguments object to run the tool with (null arguments stand for {}), or the error
/// text. `schema` null-pointer means the tool does not exist.
std::expected<Json, std::string> check_tool_arguments(std::string_view tool, const Json* schema,
                                                      const Json& arguments);
bool value_matches_schema(const Json& value, const Json& schema);

}  // namespace quodra::mcp
