// JSON-RPC over lines: parsing with the nesting limit, batches where the protocol version
// has them, the requests MCP forbids, dispatch of the MCP methods, and the error codes the
// client sees.
#include "mcp/mcp_server.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <map>

#include "base/json_parse.h"
#include "base/json_sax.h"
#include "base/utf8.h"
#include "mcp/compact_json.h"
#include "mcp/tool_catalog.h"

namespace quodra::mcp {

namespace {

// Each input line goes through one parse that fills two things together: the Json tree, and a map
// from a message's place to the text of its id. Messages run only after the whole line has parsed,
// so a syntax error late in a batch means that none of its requests is carried out. Each message
// then goes to the branch for its method name, where the helpers either build a reply from
// constants or ask the target. The reply is printed with the saved id text found by the same
// place, so the parser's count and the batch index must stay in step.
constexpr std::string_view MCP_INSTRUCTIONS =
    "Quodra is a 2D CAD drafting program; its commands follow the common drafting command-line "
    "conventions. Coordinates are drawing units, with y pointing up. The fastest way to work is the "
    "`command_line` tool with typed command syntax, for example `line 0,0 100,0 100,50 c` (a closed "
    "triangle), `circle 50,25 10` (centre and radius), `rectang 0,0 80,40` (two corners), `offset 5` "
    "followed by a pick, or `zoom e` (zoom to extents). Alternatively the `execute` tool runs a command "
    "with JSON parameters; `list_commands` shows the command ids and their parameters. Check results "
    "with `inspect_drawing` and `query_entities`, and look at the drawing with `render`.";

Json initialize_result(McpServer& server, const Json& params) {
  // A version that is missing, not a string or not in the list leaves this first entry as the
  // answer: "1999-01-01" gets "2025-06-18" back, not an error.
  std::string_view version = SUPPORTED_PROTOCOL_VERSIONS[0];
  if (params.is_object())
    if (auto it = params.find("protocolVersion"); it != params.end() && it->is_string())
      for (std::string_view v : SUPPORTED_PROTOCOL_VERSIONS)
        if (it->get<std::string>() == v) version = v;
  return Json{{"protocolVersion", version},
              {"capabilities",
               Json{{"resources", Json{{"listChanged", false}}}, {"tools", Json{{"listChanged", false}}}}},
              {"serverInfo", Json{{"name", "quodra"}, {"title", "Quodra"}, {"version", "1.0.12"}}},
              {"instructions", fmt::format("{} Backend: {}.", MCP_INSTRUCTIONS, server.target->description())}};
}

struct Resource {
  std::string_view uri, name, method;
};
// Listing and reading both walk this table, so a row added here is listed and readable at once.
// The method column stays internal: it names the call on the target and is not sent to the client.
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
  // A missing or non-string uri leaves this empty, which matches no row and so ends in the unknown
  // resource error below.
  std::string uri;
  if (params.is_object())
    if (auto it = params.find("uri"); it != params.end() && it->is_string()) uri = it->get<std::string>();
  for (const Resource& r : MCP_RESOURCES) {
    if (uri != r.uri) continue;
    CallResult value = server.target->call(r.method, Json::object());
    // A failed read becomes a JSON-RPC error carrying the target's own message, unlike a failed
    // tool call, which comes back as a result.
    if (!value) return mcp_error_response(id, -32603, value.error());
    // The value travels as JSON text inside a JSON string, so a client has to parse twice to reach
    // it.
    return mcp_result_response(
        id, Json{{"contents", Json::array({Json{{"mimeType", "application/json"}, {"text", compact_json(*value)}, {"uri", uri}}})}});
  }
  return mcp_error_response(id, -32002, fmt::format("unknown resource `{}`", uri));
}

Json answer_tools_call(McpServer& server, const Json& id, const Json& params) {
  const Json* name = nullptr;
  if (params.is_object())
    if (auto it = params.find("name"); it != params.end() && it->is_string()) name = &*it;
  // Past this check params is known to be an object, because name is set only in that branch; the
  // lookup of arguments relies on it.
  if (!name) return mcp_error_response(id, -32602, "missing tool `name`");
  Json arguments = nullptr;
  if (auto it = params.find("arguments"); it != params.end()) arguments = *it;
  auto result = call_tool(*server.target, name->get<std::string>(), arguments);
  // This covers calls that could not be started, such as an unknown tool. A target that fails
  // while running the tool is reported inside the result, with isError set.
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
    // The client's replies have no method either, so they are recognised before the error below;
    // otherwise the server would answer an answer.
    if (message.contains("result") || message.contains("error")) return std::nullopt;
    return mcp_error_response(id, -32600, "missing `method`");
  }
  Json params = nullptr;
  if (auto it = message.find("params"); it != message.end()) params = *it;
  // Standing after the method check, this still lets {"method":3} get an error with a null id.
  // Standing before the dispatch, it keeps a tools/call without an id from running anything. An
  // explicit "id":null counts as an id and is answered.
  if (!has_id) return std::nullopt;

  const std::string& method = method_it->get_ref<const std::string&>();
  if (method == "ping") return mcp_result_response(id, Json::object());
  if (method == "initialize") return mcp_result_response(id, initialize_result(server, params));
  // The target is asked on each request, so the list can change within one run.
  if (method == "tools/list") return mcp_result_response(id, tool_catalog(server.target->has_interface()));
  if (method == "tools/call") return answer_tools_call(server, id, params);
  if (method == "resources/list") return mcp_result_response(id, resources_list());
  if (method == "resources/read") return read_resource(server, id, params);
  return mcp_error_response(id, -32601, fmt::format("method `{}` not found", method));
}

namespace {

// The parse of a line that also keeps, for each message (by its place in a batch; 0 for
// a lone message), the text of its id as sent when the id is a number the parse turns
// into a double: 123456789012345678901234567890 or 1e2 must come back as they were.
class MessageSax : public base::detail::LimitedSax<Json> {
  using Base = base::detail::LimitedSax<Json>;

 public:
  MessageSax(Json& result, std::map<std::size_t, std::string>& id_texts)
      : Base(result, base::kJsonMaxDepth), id_texts_(id_texts) {}

  bool start_object(std::size_t n) {
    // This must run before the base class enters the object, while depth() still tells where the
    // object itself stands.
    value_begins();
    return Base::start_object(n);
  }
  bool start_array(std::size_t n) {
    value_begins();
    if (depth() == 0) batch_ = true;
    return Base::start_array(n);
  }
  bool key(std::string& k) {
    // The members of a message lie at depth 1 when it is alone and at depth 2 inside a batch. In
    // {"params":{"id":3.5}} the inner id is at depth 2 with no batch, so it is passed over.
    id_next_ = depth() == (batch_ ? 2 : 1) && k == "id";
    return Base::key(k);
  }
  bool null() { return value_begins(), Base::null(); }
  bool boolean(bool v) { return value_begins(), Base::boolean(v); }
  bool number_integer(std::int64_t v) { return value_begins(), Base::number_integer(v); }
  bool number_unsigned(std::uint64_t v) { return value_begins(), Base::number_unsigned(v); }
  bool string(std::string& v) { return value_begins(), Base::string(v); }
  bool binary(Json::binary_t& v) { return value_begins(), Base::binary(v); }
  bool number_float(double v, const std::string& text) {
    // Read first, because value_begins clears the flag and erases any text already stored for this
    // message.
    const bool id = id_next_;
    value_begins();
    if (id) id_texts_[message_] = text;
    return Base::number_float(v, text);
  }

 private:
  // Every value: one more element of a batch when it stands in the batch itself, and
  // the end of an id's turn (an id given twice counts with its last value, as in the
  // parse).
  void value_begins() {
    // Elements that are not objects take a number too: in [{…},5,{…}] the last message gets 2, the
    // same index it has in the parsed array.
    if (batch_ && depth() == 1) message_ = next_message_++;
    // For "id":-0.50,"id":2 the text "-0.50" is dropped here when the 2 arrives, and the reply
    // carries 2.
    if (id_next_) id_texts_.erase(message_);
    id_next_ = false;
  }

  std::map<std::size_t, std::string>& id_texts_;
  bool batch_ = false;
  bool id_next_ = false;
  std::size_t message_ = 0, next_message_ = 0;
};

// A response as one line, its id written as the request wrote it.
std::string response_text(const Json& response, const std::string* id_text) {
  // A refused id is answered with null, not with the text it came in.
  if (!id_text || !response.is_object() || !response.contains("id") || response["id"].is_null())
    return compact_json(response);
  // The object is written out member by member because printing the Json would format the stored
  // double, and the spelling 1e2 would be lost.
  std::string out = "{";
  for (auto it = response.begin(); it != response.end(); ++it) {
    if (out.size() > 1) out += ',';
    out += compact_json(Json(it.key())) + ':' + (it.key() == "id" ? *id_text : compact_json(it.value()));
  }
  return out + '}';
}

}  // namespace

std::optional<std::string> handle_mcp_line(McpServer& server, std::string_view line) {
  std::string_view text = base::trim_unicode(line);
  if (text.empty()) return std::nullopt;
  Json value;
  std::map<std::size_t, std::string> id_texts;
  MessageSax sax(value, id_texts);
  // The last argument makes the parse strict: a second value after the first, as in {"id":1}
  // {"id":2}, is an error.
  const bool ok = Json::sax_parse(text.begin(), text.end(), &sax, nlohmann::json::input_format_t::json, true);
  if (!sax.error().empty() || !ok)
    return compact_json(mcp_error_response(
        nullptr, -32700,
        "parse error: " + (sax.error().empty() ? std::string("invalid JSON") : base::json_error_at_line_column(sax.error(), text))));
  auto id_text = [&](std::size_t message) {
    auto it = id_texts.find(message);
    return it == id_texts.end() ? nullptr : &it->second;
  };
  if (value.is_array()) {
    if (value.empty()) return compact_json(mcp_error_response(nullptr, -32600, "empty batch"));
    std::string replies;
    // Messages are handled one after another, and replies keep their order. The bracket is written
    // with the first reply, so an empty string afterwards means that nothing was answered and no
    // "[]" is sent.
    for (std::size_t i = 0; i < value.size(); ++i)
      if (std::optional<Json> r = handle_mcp_message(server, value[i]))
        replies += (replies.empty() ? "[" : ",") + response_text(*r, id_text(i));
    if (replies.empty()) return std::nullopt;
    return replies + "]";
  }
  std::optional<Json> response = handle_mcp_message(server, value);
  if (!response) return std::nullopt;
  // Outside a batch the message number stays 0, so an id text, if there is one, is stored under 0.
  return response_text(*response, id_text(0));
}

}  // namespace quodra::mcp
