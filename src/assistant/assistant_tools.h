// The assistant's tools: nine of the catalog's machine tools (file paths taken out) and
// the routine tool, offered to the model only; and how one tool call of the model becomes
// the content blocks of its result.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "assistant/texts.h"
#include "mcp/tool_target.h"

namespace quodra::assistant {

/// One tool as the catalogue gives it: a JSON object with `name`, `description` and
/// `inputSchema`.
using ToolSpec = Json;

/// The ten tools offered to the model, `command_line` first and `routine` last.
std::vector<ToolSpec> assistant_tool_list();
/// The single `routine` tool.
std::vector<ToolSpec> routine_tool();
/// The first tool object whose `name` is a text equal to `name`; entries that are not
/// objects or have no text name are passed over.
const Json* find_tool_by_name(const std::vector<Json>& tools, std::string_view name);
/// The routine call's arguments tested against its schema, or the error text.
std::expected<Json, std::string> check_routine_arguments(std::string_view name, const Json& arguments);

/// The service's form of the tools: {description, input_schema, name}, in catalog order.
Json tool_definitions(const std::vector<ToolSpec>& tools);
std::vector<std::string> tool_names(const std::vector<ToolSpec>& tools);

inline constexpr std::size_t kToolTextLimit = 32768;
inline constexpr std::string_view kCutNote =
    "(Cut: the result was longer than 32 KB. Ask for less: use a filter, a window, or limit/offset.)";

/// One "text" block: blank text becomes "(no output)", text over 32 KB is cut on a
/// character boundary and gets the cut note.
Json tool_text_block(std::string_view text);
std::vector<Json> error_result_blocks(std::string_view text);

struct ToolRun {
  std::vector<Json> blocks;  // content blocks, never empty
  bool error = false;
};

/// Runs one tool call of the model on the target; every failure is an error result.
ToolRun run_tool_call(mcp::ToolTarget& target, std::string_view name, const Json& input);

}  // namespace quodra::assistant
