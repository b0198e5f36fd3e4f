// The fifteen tools: their schemas, the argument check, the control method each calls
// and how its answer becomes MCP content.
#include "mcp/tool_catalog.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"

namespace quodra::mcp {

namespace {

enum class Map : std::uint8_t {
  Direct,        // the arguments go to the method as they are
  Execute,       // engine.execute of a fixed command with the arguments as its params
  FilterList,    // engine.commands, filtered here
  Escape,        // cmdline.key with the Escape key
};

struct ToolDef {
  std::string_view name;
  std::string_view description;
  std::string_view schema;  // JSON text of the input schema
  std::string_view method;
  Map map = Map::Direct;
  std::string_view command;  // for Map::Execute
  bool needs_window = false;
  bool image = false;  // the answer's pngBase64 becomes an image block
};

constexpr ToolDef kTools[] = {
    {"command_line",
     "Type one line at the command line exactly as a user would: a command with its options and "
     "coordinates (\"line 0,0 100,0 100,50 c\"), an answer to the current prompt, or empty for Enter. "
     "Answers the prompt, the lines echoed and any error.",
     R"json({"type":"object","properties":{"text":{"type":"string","description":"The line to type"}},"required":["text"]})json",
     "cmdline.input", Map::Direct, {}, false, false},
    {"script", "Run a multi-line script, one command-line input per line, like a .scr file.",
     R"json({"type":"object","properties":{"text":{"type":"string","description":"The script"}},"required":["text"]})json",
     "cmdline.script", Map::Direct, {}, false, false},
    {"execute",
     "Run any catalog command with JSON parameters (see list_commands for ids and their parameters). "
     "Never opens a dialog.",
     R"json({"type":"object","properties":{"command":{"type":"string","description":"Command id, such as line or circle"},"params":{"type":"object","description":"The command's parameters"}},"required":["command"]})json",
     "engine.execute", Map::Direct, {}, false, false},
    {"list_commands",
     "List the commands: id, label, menu path, shortcut, aliases, parameter documentation and whether each is "
     "enabled now. An optional filter keeps the commands whose id or label contains it.",
     R"json({"type":"object","properties":{"filter":{"type":"string","description":"Text the id or label contains (any case)"}}})json",
     "engine.commands", Map::FilterList, {}, false, false},
    {"inspect_drawing",
     "Summary of the active drawing (title, spaces, counts by kind, layers, extents, view) and its first "
     "entities with handles and geometry.",
     R"json({"type":"object","properties":{"entities":{"type":"boolean","description":"false leaves the entity list out"},"limit":{"type":"integer","minimum":0,"description":"Most entities listed (default 200)"}}})json",
     "drawing.inspect", Map::Direct, {}, false, false},
    {"query_entities",
     "Find entities of the current space by kind, layer, selection or a window, one page at a time.",
     R"json({"type":"object","description":"The parameters of the entities command (list_commands shows them)"})json",
     "engine.execute", Map::Execute, "entities", false, false},
    {"render", "Render the current space of the active drawing as a PNG picture.",
     R"json({"type":"object","properties":{"width":{"type":"number","description":"Pixels (default 1600)"},"height":{"type":"number","description":"Pixels (default 1000)"},"fit":{"type":"boolean","description":"Fit the extents (default) or false for the current view"},"window":{"type":"array","description":"Two corners [[x1,y1],[x2,y2]] in drawing units","items":{"type":"array","items":{"type":"number"}}}}})json",
     "ui.render", Map::Direct, {}, false, true},
    {"find_text",
     "List the readable text of texts, multiline texts, attributes and leaders, filtered by contained text, "
     "layer or window.",
     R"json({"type":"object","description":"The parameters of the texts command (list_commands shows them)"})json",
     "engine.execute", Map::Execute, "texts", false, false},
    {"new_drawing", "Start a new drawing and make it the active one.",
     R"json({"type":"object","description":"The parameters of the new command (list_commands shows them)"})json",
     "engine.execute", Map::Execute, "new", false, false},
    {"open", "Open a drawing file and make it the active drawing.",
     R"json({"type":"object","properties":{"path":{"type":"string","description":"The drawing file"}},"required":["path"]})json",
     "app.open", Map::Direct, {}, false, false},
    {"save", "Save the active drawing in place, or under a new path (Save As).",
     R"json({"type":"object","properties":{"path":{"type":"string","description":"Save As to this file"}}})json",
     "app.save", Map::Direct, {}, false, false},
    {"cancel", "Press Escape: cancel the running command.", R"json({"type":"object","properties":{}})json", "cmdline.key",
     Map::Escape, {}, false, false},
    {"screenshot", "A picture of the desktop program's window.", R"json({"type":"object","properties":{}})json",
     "ui.screenshot", Map::Direct, {}, true, true},
    {"ui_inspect", "The visible controls of the desktop program's window with their rectangles and states.",
     R"json({"type":"object","properties":{}})json", "ui.inspect", Map::Direct, {}, true, false},
    {"ui_click", "Click in the drawing area at a point (drawing coordinates by default). Right button = Enter.",
     R"json({"type":"object","properties":{"x":{"type":"number"},"y":{"type":"number"},"button":{"type":"string","enum":["left","right"]}},"required":["x","y"]})json",
     "ui.pointer", Map::Direct, {}, true, false},
};

const Json& schema_of(const ToolDef& t) {
  static const std::vector<Json> schemas = [] {
    std::vector<Json> out;
    for (const ToolDef& d : kTools) out.push_back(Json::parse(d.schema));
    return out;
  }();
  return schemas[std::size_t(&t - kTools)];
}

bool matches_type(const Json& v, std::string_view type) {
  if (type == "string") return v.is_string();
  if (type == "number") return v.is_number();
  if (type == "integer") return v.is_number_integer();
  if (type == "boolean") return v.is_boolean();
  if (type == "object") return v.is_object();
  if (type == "array") return v.is_array();
  return true;
}

// Required members and the JSON type of each declared member.
std::expected<void, std::string> check_arguments(const ToolDef& tool, const Json& args) {
  const Json& schema = schema_of(tool);
  if (auto req = schema.find("required"); req != schema.end())
    for (const Json& key : *req)
      if (!args.contains(key.get<std::string>()))
        return std::unexpected(fmt::format("`{}` needs `{}`", tool.name, key.get<std::string>()));
  if (auto props = schema.find("properties"); props != schema.end())
    for (auto it = props->begin(); it != props->end(); ++it) {
      auto arg = args.find(it.key());
      auto type = it.value().find("type");
      if (arg == args.end() || type == it.value().end()) continue;
      if (!matches_type(*arg, type->get<std::string>()))
        return std::unexpected(fmt::format("`{}` of `{}` must match {}", it.key(), tool.name, type->dump()));
    }
  return {};
}

Json text_content(std::string text, bool error) {
  Json o{{"content", Json::array({Json{{"type", "text"}, {"text", std::move(text)}}})}};
  if (error) o["isError"] = true;
  return o;
}

std::string pretty(const Json& v) { return v.dump(2, ' ', false, Json::error_handler_t::replace); }

Json filter_commands(Json list, std::string_view filter) {
  std::string needle = base::ascii_to_lower(filter);
  if (needle.empty() || !list.is_array()) return list;
  Json out = Json::array();
  for (Json& entry : list) {
    auto text_of = [&](const char* key) {
      auto it = entry.find(key);
      return it != entry.end() && it->is_string() ? base::ascii_to_lower(it->get<std::string>()) : std::string();
    };
    if (text_of("id").find(needle) != std::string::npos || text_of("label").find(needle) != std::string::npos)
      out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace

Json list_tools_for_target(bool with_interface) {
  Json tools = Json::array();
  for (const ToolDef& t : kTools) {
    if (t.needs_window && !with_interface) continue;
    tools.push_back(
        Json{{"name", t.name}, {"description", t.description}, {"inputSchema", schema_of(t)}});
  }
  return Json{{"tools", std::move(tools)}};
}

std::expected<Json, std::string> call_tool_on_target(ToolTarget& target, std::string_view name, const Json& arguments) {
  const ToolDef* tool = nullptr;
  for (const ToolDef& t : kTools)
    if (t.name == name) tool = &t;
  if (!tool) return std::unexpected(fmt::format("unknown tool `{}`", name));
  if (!arguments.is_null() && !arguments.is_object())
    return std::unexpected(fmt::format("`arguments` of `{}` must be an object", name));
  Json args = arguments.is_null() ? Json::object() : arguments;
  if (auto ok = check_arguments(*tool, args); !ok) return std::unexpected(ok.error());

  Json params;
  switch (tool->map) {
    case Map::Direct: params = args; break;
    case Map::Execute: params = Json{{"command", tool->command}, {"params", args}}; break;
    case Map::FilterList: params = Json::object(); break;
    case Map::Escape: params = Json{{"key", "escape"}}; break;
  }
  CallResult r = target.call(tool->method, params);
  if (!r) return text_content(r.error(), true);
  if (tool->map == Map::FilterList) {
    auto f = args.find("filter");
    *r = filter_commands(std::move(*r), f != args.end() ? f->get<std::string>() : std::string());
  }
  if (tool->image && r->is_object() && r->contains("pngBase64") && (*r)["pngBase64"].is_string())
    return Json{{"content", Json::array({Json{{"type", "image"},
                                              {"mimeType", "image/png"},
                                              {"data", (*r)["pngBase64"]}}})}};
  return text_content(pretty(*r), false);
}

}  // namespace quodra::mcp
