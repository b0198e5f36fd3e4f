// The fifteen tools: their descriptions and schemas, the control method each calls
// and how its answer becomes MCP content.
#include "mcp/tool_catalog.h"

#include <nlohmann/json.hpp>

#include "mcp/tool_arguments.h"

namespace quodra::mcp {

namespace {

enum class Map : std::uint8_t {
  Direct,        // the arguments go to the method as they are
  Execute,       // engine.execute of a fixed command with the arguments as its params
  FilterList,    // engine.commands, filtered here
  Escape,        // cmdline.key with the Escape key
  Command,       // engine.execute of the argument `command` with the argument `params`
  NoParams,      // the method takes no params; the arguments are dropped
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

// The descriptions are what a model or an agent reads to choose a tool and its
// arguments; the defaults they name are kept by the commands and methods behind them.
constexpr ToolDef TOOL_CATALOG[] = {
    {"command_line",
     "Type one line at the Quodra command line, exactly as a user would at the command prompt of a classic CAD "
     "program. Starts commands by name or alias (LINE, L, CIRCLE, C, PLINE, RECTANG, MOVE, TRIM, OFFSET, ZOOM…) "
     "and answers the active prompt: points `x,y`, relative `@dx,dy`, polar `@dist<angle`, distances, keywords "
     "(e.g. `c` for Close), empty text = Enter. Spaces act as Enter, so `circle 0,0 5` works in one call. Returns "
     "the new prompt and command-line output, and `error` when the line was refused.",
     R"json({"type":"object","properties":{"text":{"type":"string"}},"required":["text"]})json", "cmdline.input",
     Map::Direct, {}, false, false},
    {"script",
     "Run a multi-line script (like the .scr script files of classic CAD programs): one or more inputs per line, "
     "blank line = Enter.",
     R"json({"type":"object","properties":{"text":{"type":"string"}},"required":["text"]})json", "cmdline.script",
     Map::Direct, {}, false, false},
    {"execute",
     "Run any command with JSON parameters (no prompts or dialogs). Use list_commands to find ids and parameter "
     "docs. Examples: line {points:[[0,0],[10,0]]}, circle {center:[0,0], radius:5}, layer.new {name:\"Walls\", "
     "color:\"red\", current:true}, move {handles:[\"10A\"], delta:[5,0]}, zoom {mode:\"extents\"}.",
     R"json({"type":"object","properties":{"command":{"type":"string"},"params":{"type":"object"}},"required":["command"]})json",
     "engine.execute", Map::Command, {}, false, false},
    {"list_commands",
     "List commands with ids, labels, menu paths, aliases and parameter docs. Optional filter: a substring of the "
     "command id, label or an alias.",
     R"json({"type":"object","properties":{"filter":{"type":"string"}}})json", "engine.commands", Map::FilterList, {},
     false, false},
    {"inspect_drawing",
     "Summary of the active drawing: entity counts, extents, layers, styles, blocks, layouts, selection, undo "
     "history and (optionally) entities with handles and geometry.",
     R"json({"type":"object","properties":{"entities":{"type":"boolean"},"limit":{"type":"integer"}}})json",
     "drawing.inspect", Map::Direct, {}, false, false},
    {"query_entities",
     "Entities filtered by type (Line, Circle, Polyline…), layer, current selection (selected:true; active space "
     "only) and/or a window [[x0,y0],[x1,y1]] (objects whose geometry is inside or crosses it; crossing:false = "
     "entirely inside). Returns count (all matches), returned (this page) and entities; page with offset and limit "
     "(default 500).",
     R"json({"type":"object","properties":{"type":{"type":"string"},"layer":{"type":"string"},"selected":{"type":"boolean"},"window":{},"crossing":{"type":"boolean"},"limit":{"type":"integer","minimum":0},"offset":{"type":"integer","minimum":0}}})json",
     "engine.execute", Map::Execute, "entities", false, false},
    {"render",
     "Render the active drawing to a PNG and return it as an image: fitted to the extents by default, or just the "
     "area `window` [[x0,y0],[x1,y1]] (drawing units), e.g. one sheet or one room of a large drawing. With a window "
     "and no size the image is 1600 px wide with the window's shape.",
     R"json({"type":"object","properties":{"width":{"type":"integer","minimum":16},"height":{"type":"integer","minimum":16},"fit":{"type":"boolean"},"window":{},"path":{"type":"string"}}})json",
     "ui.render", Map::Direct, {}, false, true},
    {"find_text",
     "Read the drawing's texts: TEXT, MTEXT (formatting removed), block attributes and multileaders, each with its "
     "text, insertion point `at`, height, rotation, style, layer and handle. Filter by `contains` (any case), "
     "`layer` and/or `window` [[x0,y0],[x1,y1]] around the insertion points; page with offset and limit (default "
     "200). Use it to find room names, sheet titles and notes without reading all the geometry.",
     R"json({"type":"object","properties":{"contains":{"type":"string"},"layer":{"type":"string"},"window":{},"limit":{"type":"integer","minimum":0},"offset":{"type":"integer","minimum":0}}})json",
     "engine.execute", Map::Execute, "texts", false, false},
    {"new_drawing", "Create a new drawing (metric, in millimetres, by default; metric: false for imperial).",
     R"json({"type":"object","properties":{"metric":{"type":"boolean"}}})json", "engine.execute", Map::Execute, "new",
     false, false},
    {"open", "Open a DXF or DWG file.",
     R"json({"type":"object","properties":{"path":{"type":"string"}},"required":["path"]})json", "app.open",
     Map::Direct, {}, false, false},
    {"save",
     "Save the drawing (DXF or DWG by extension). A .svg, .png or .pdf path exports instead: the drawing keeps its "
     "name and unsaved changes.",
     R"json({"type":"object","properties":{"path":{"type":"string"}}})json", "app.save", Map::Direct, {}, false,
     false},
    {"cancel", "Press Escape: cancel the running command (or clear the selection).",
     R"json({"type":"object","properties":{}})json", "cmdline.key", Map::Escape, {}, false, false},
    {"screenshot", "Screenshot the Quodra window (PNG).",
     R"json({"type":"object","properties":{"path":{"type":"string"}}})json", "ui.screenshot", Map::Direct, {}, true,
     false},
    {"ui_inspect", "UI state: panels, canvas rect, view, cursor and snap, performance.",
     R"json({"type":"object","properties":{}})json", "ui.inspect", Map::NoParams, {}, true, false},
    {"ui_click",
     "Click in the drawing area at world coordinates (or screen with space:\"screen\"). Right button = Enter.",
     R"json({"type":"object","properties":{"x":{"type":"number"},"y":{"type":"number"},"space":{"type":"string"},"button":{"type":"string"}},"required":["x","y"]})json",
     "ui.pointer", Map::Direct, {}, true, false},
};

const Json& schema_of(const ToolDef& t) {
  static const std::vector<Json> schemas = [] {
    std::vector<Json> out;
    // Every `window` property holds the same two corners [[x0,y0],[x1,y1]] in drawing units.
    const Json point = Json::parse(R"json({"type":"array","items":{"type":"number"},"minItems":2,"maxItems":2})json");
    const Json window = Json{{"type", "array"}, {"items", point}, {"minItems", 2}, {"maxItems", 2}};
    for (const ToolDef& d : TOOL_CATALOG) {
      Json schema = Json::parse(d.schema);
      if (schema["properties"].contains("window")) schema["properties"]["window"] = window;
      out.push_back(std::move(schema));
    }
    return out;
  }();
  return schemas[std::size_t(&t - TOOL_CATALOG)];
}

}  // namespace

Json tool_text_result(const Json& value) {
  return Json{{"content", Json::array({Json{{"text", value.dump(2, ' ', false, Json::error_handler_t::replace)},
                                            {"type", "text"}}})}};
}

Json tool_error_result(std::string message) {
  return Json{{"content", Json::array({Json{{"text", std::move(message)}, {"type", "text"}}})}, {"isError", true}};
}

Json tool_image_result(const Json& png_base64) {
  return Json{{"content", Json::array({Json{{"data", png_base64}, {"mimeType", "image/png"}, {"type", "image"}}})}};
}

Json tool_catalog(bool window_tools) {
  Json tools = Json::array();
  for (const ToolDef& t : TOOL_CATALOG) {
    if (t.needs_window && !window_tools) continue;
    tools.push_back(
        Json{{"name", t.name}, {"description", t.description}, {"inputSchema", schema_of(t)}});
  }
  return Json{{"tools", std::move(tools)}};
}

std::expected<Json, std::string> call_tool(ToolTarget& target, std::string_view name, const Json& arguments) {
  // The check reads the catalogue with the window tools, so whether a window tool can run
  // is left to its control method.
  const ToolDef* tool = nullptr;
  for (const ToolDef& t : TOOL_CATALOG)
    if (t.name == name) tool = &t;
  auto checked = check_tool_arguments(name, tool ? &schema_of(*tool) : nullptr, arguments);
  if (!checked) return std::unexpected(checked.error());
  const Json& args = *checked;

  Json params;
  switch (tool->map) {
    case Map::Direct: params = args; break;
    case Map::Execute: params = Json{{"command", tool->command}, {"params", args}}; break;
    case Map::FilterList: params = Json::object(); break;
    case Map::Escape: params = Json{{"key", "escape"}}; break;
    case Map::Command: {
      // Only the command and its params reach the engine, so a stray key cannot be
      // read as a further option of engine.execute.
      auto command = args.find("command");
      auto given = args.find("params");
      params = Json{{"command", command != args.end() ? *command : Json()},
                    {"params", given != args.end() && !given->is_null() ? *given : Json::object()}};
      break;
    }
    case Map::NoParams: params = Json::object(); break;
  }
  CallResult r = target.call(tool->method, params);
  if (!r) return tool_error_result(std::move(r.error()));
  if (tool->map == Map::FilterList) *r = filter_command_list(args, *r);
  if (tool->image && r->is_object() && r->contains("pngBase64") && (*r)["pngBase64"].is_string())
    return tool_image_result((*r)["pngBase64"]);
  // The call ran, whatever its own outcome: a typed line the command line refused
  // answers with the state, whose `error` says so, and is not a failed call.
  return tool_text_result(*r);
}

}  // namespace quodra::mcp
