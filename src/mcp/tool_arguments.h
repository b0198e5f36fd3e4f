// The small schema rule every tool call's arguments are tested against: `required`,
// `properties`, `type`, `minimum`, `minItems`, `maxItems` and `items`, nothing else;
// and the filter of the list_commands tool.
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

/// The reply of engine.commands narrowed to the entries whose id, label or an alias
/// contains the arguments' `filter` in any ASCII case; unchanged without a text filter
/// or when the reply is not a list.
Json filter_command_list(const Json& arguments, const Json& commands);
/// `needle` is already lower-cased.
bool command_entry_matches(const Json& entry, std::string_view needle);
/// Only A to Z are folded: other letters are compared as they are.
bool contains_ignoring_ascii_case(std::string_view text, std::string_view needle);

}  // namespace quodra::mcp
