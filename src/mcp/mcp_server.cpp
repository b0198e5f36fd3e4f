// JSON-RPC over lines: parsing with the nesting limit, batches, dispatch of the MCP
// methods, and the error codes the client sees.
#include "mcp/mcp_server.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/json_parse.h"
#include "base/utf8.h"
#include "mcp/compact_json.h"
#include "mcp/tool_catalog.h"

namespace quodra::mcp {

namespace {

constexpr std::string_view kInstructions =
    "Quodra is a 2D CAD drafting program; its commands follow the common drafting command-line "
    "conventions. Coordinates are drawing units, with y pointing up. The fastest way to work is the "
    "`command_line` tool with typed command syntax, for example `line 0,0 100,0 100,50 c` (a closed "
    "triangle), `circle 50,25 10` (centre and radius), `rectang 0,0 80,40` (two corners), `offset 5` "
    "followed by a pick, or `zoom e` (zoom to extents). Alternatively the `execute` tool runs a command "
    "with JSON parameters; `list_commands` shows the command ids and their parameters. Check results "
    "with `inspect_drawing` and `query_entities`, and look at the drawing with `render`.";

Json initialize_result(const McpServer& server, const Json& params) {
  std::string version(SUPPORTED_PROTOCOL_VERSIONS[0]);
  if (params.is_object())
    if (auto it = params.find("protocolVersion"); it != params.end() && it->is_string())
      for (std::string_view v : SUPPORTED_PROTOCOL_VERSIONS)
        if (it->get<std::string>() == v) version = v;
  return Json{{"protocolVersion", version},
              {"capabilities",
               Json{{"resources", Json{{"listChanged", false}}}, {"tools", Json{{"listChanged", false}}}}},
              {"serverInfo", Json{{"name", "quodra"}, {"title", "Quodra"}, {"version", "1.0.12"}}},
              {"instructions", fmt::format("{} Backend: {}.", kInstructions, server.target->description())}};
}

struct Resource {
  std::string_view uri, name, method;
};
constexpr Resource MCP_RESOURCES[] = {
    {"vantel://drawing", "Active drawing", "drawing.inspect"},
    {"vantel://commands", "Command catalog", "engine.commands"},
};

Json resources_list() {
  Json list = Json::array();
  for (const Resource& r : MCP_RESOURCES)
    list.push_back(Json{{"mimeType", "application/json"}, {"name", r.name}, {"uri", r.uri}});
  return Json{{"resources", std::move(list)}};
}

Json read_resource(McpServer& server, const Json& id, const Json& params) {
  std::string uri;
  if (params.is_object())
    if (auto it = params.find("uri"); it != params.end() && it->is_string()) uri = it->get<std::string>();
  for (const Resource& r : MCP_RESOURCES) {
    if (uri != r.uri) continue;
    CallResult value = server.target->call(r.method, Json::object());
    if (!value) return mcp_error_response(id, -32603, value.error());
    return mcp_result_response(
        id, Json{{"contents", Json::array({Json{{"mimeType", "application/json"}, {"text", compact_json(*value)}, {"uri", uri}}})}});
  }
  return mcp_error_response(id, -32002, fmt::format("unknown resource `{}`", uri));
}

Json call_tool(McpServer& server, const Json& id, const Json& params) {
  const Json* name = nullptr;
  if (params.is_object())
    if (auto it = params.find("name"); it != params.end() && it->is_string()) name = &*it;
  if (!name) return mcp_error_response(id, -32602, "missing tool `name`");
  Json arguments = nullptr;
  if (auto it = params.find("arguments"); it != params.end()) arguments = *it;
  auto result = call_tool_on_target(*server.target, name->get<std::string>(), arguments);
  if (!result) return mcp_error_response(id, -32602, result.error());
  return mcp_result_response(id, std::move(*result));
}

}  // namespace

Json mcp_error_response(const Json& id, int code, std::string message) {
  return Json{{"error", Json{{"code", code}, {"message", std::move(message)}}}, {"id", id}, {"jsonrpc", "2.0"}};
}

Json mcp_result_response(const Json& id, Json result) {
  return Json{{"id", id}, {"jsonrpc", "2.0"}, {"result", std::move(result)}};
}

std::optional<Json> handle_mcp_message(McpServer& server, const Json& message) {
  if (!message.is_object()) return mcp_error_response(nullptr, -32600, "message must be an object");
  auto id_it = message.find("id");
  bool has_id = id_it != message.end();
  Json id = has_id ? *id_it : Json(nullptr);
  auto method_it = message.find("method");
  if (method_it == message.end() || !method_it->is_string()) {
    if (message.contains("result") || message.contains("error")) return std::nullopt;
    return mcp_error_response(id, -32600, "missing `method`");
  }
  Json params = nullptr;
  if (auto it = message.find("params"); it != message.end()) params = *it;
  if (!has_id) return std::nullopt;

  const std::string& method = method_it->get_ref<const std::string&>();
  if (method == "ping") return mcp_result_response(id, Json::object());
  if (method == "initialize") return mcp_result_response(id, initialize_result(server, params));
  if (method == "tools/list") return mcp_result_response(id, tool_catalog(server.target->has_interface()));
  if (method == "tools/call") return call_tool(server, id, params);
  if (method == "resources/list") return mcp_result_response(id, resources_list());
  if (method == "resources/read") return read_resource(server, id, params);
  return mcp_error_response(id, -32601, fmt::format("method `{}` not found", method));
}

std::optional<std::string> handle_mcp_line(McpServer& server, std::string_view line) {
  std::string_view text = base::trim_unicode(line);
  if (text.empty()) return std::nullopt;
  auto parsed = base::parse_json_as<Json>(text);
  if (!parsed) return compact_json(mcp_error_response(nullptr, -32700, "parse error: " + parsed.error()));
  const Json& value = *parsed;
  if (value.is_array()) {
    if (value.empty()) return compact_json(mcp_error_response(nullptr, -32600, "empty batch"));
    Json responses = Json::array();
    for (const Json& element : value)
      if (std::optional<Json> r = handle_mcp_message(server, element)) responses.push_back(std::move(*r));
    if (responses.empty()) return std::nullopt;
    return compact_json(responses);
  }
  std::optional<Json> response = handle_mcp_message(server, value);
  if (!response) return std::nullopt;
  return compact_json(*response);
}

}  // namespace quodra::mcp
