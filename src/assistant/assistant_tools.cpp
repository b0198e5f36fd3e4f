/*
 * Builds the list of tools offered to the model and turns one tool call into content blocks. The
 * list joins catalogue tools, picked by name and stripped of their path, with a routine tool
 * defined here as JSON text. A call is first matched against that same list, so a name outside it
 * does not reach the target. The routine tool is then checked here and sent to the engine, while
 * the others go through the catalogue's own call function. Both routes yield one result object,
 * whose items are rebuilt as text or image blocks and whose error flag is worked out along the
 * way.
 */
#include "assistant/assistant_tools.h"

#include <algorithm>
#include <optional>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

#include "base/json_parse.h"
#include "mcp/tool_arguments.h"
#include "mcp/tool_catalog.h"

namespace quodra::assistant {

namespace {

// The order here is the order in which the tools are offered. A name the catalogue does not have
// is skipped without an error, so a misspelling shows only as a shorter list.
constexpr std::string_view ASSISTANT_TOOL_NAMES[] = {"command_line",   "script",         "execute",
                                                     "list_commands",  "inspect_drawing", "query_entities",
                                                     "find_text",      "render",          "cancel"};

// Parsed anew by each call of routine_tool(), so a slip in this JSON compiles and then throws at
// run time. The property types and `required` also drive the argument check in
// check_routine_arguments().
constexpr std::string_view kRoutineTool = R"json({
  "name": "routine",
  "description": "Run a LISP routine on the drawing, for an edit that repeats over many objects. With `code`: the code defines one function called `name` that takes the values of `asks` as its arguments, in order, and it runs once with `values`. Without `code`: runs the routine the user kept under `name`, with `values`. `read: true` returns a kept routine's code and runs nothing. A routine runs with no prompts, no files and no programs, inside this request's undo step. Result: {value, output, error?}.",
  "inputSchema": {
    "type": "object",
    "required": ["name"],
    "properties": {
      "name": {"type": "string", "description": "Short command name: letters, digits and _, starting with a letter, at most 24 characters."},
      "does": {"type": "string", "description": "One line for the user on what the routine does."},
      "code": {"type": "string", "description": "LISP that defines the function `name` and any helpers."},
      "asks": {"type": "array", "description": "The values that would differ on another job, in argument order.",
               "items": {"type": "object", "required": ["label", "kind"], "properties": {
                 "label": {"type": "string", "description": "The question the user sees, without a colon."},
                 "kind": {"type": "string", "enum": ["integer", "number", "text", "point", "objects"]},
                 "default": {"description": "This run's value, offered as the default later. Not for objects."}}}},
      "values": {"type": "array", "description": "This run's value for each ask, in order. A point is [x, y]. Objects are a list of handles, or \"selection\" for the user's selection."},
      "read": {"type": "boolean", "description": "true: return the kept routine's code instead of running it."}
    }
  }
})json";

// Works on its own copy, so the caller's catalogue entry keeps its path. A tool without an object
// schema comes back unchanged.
Json strip_path_property(Json tool) {
  if (!tool.is_object()) return tool;
  auto schema = tool.find("inputSchema");
  if (schema == tool.end() || !schema->is_object()) return tool;
  if (auto p = schema->find("properties"); p != schema->end() && p->is_object()) p->erase("path");
  // The name has to leave `required` as well, or the schema would demand a property it no longer
  // describes. For example ["path", "text"] becomes ["text"], and ["path"] becomes an empty array.
  if (auto r = schema->find("required"); r != schema->end() && r->is_array()) {
    Json kept = Json::array();
    for (const Json& e : *r)
      if (e != "path") kept.push_back(e);
    *r = std::move(kept);
  }
  return tool;
}

// Steps through the assistant's tools in two runs: the catalogue's tools named in
// ASSISTANT_TOOL_NAMES, in that order and without their file path, then the routine tool.
class AssistantToolIterator {
 public:
  AssistantToolIterator() {
    // The tools are copied out because this catalogue object ends with the constructor. If it has
    // no `tools` array, catalog_ stays empty and next() yields the routine tool alone.
    Json catalog = mcp::tool_catalog(false);
    if (catalog.is_object())
      if (auto t = catalog.find("tools"); t != catalog.end() && t->is_array()) catalog_ = t->get<std::vector<Json>>();
  }

  // Gives one tool per call and nullopt once both runs are used up; further calls keep giving
  // nullopt.
  std::optional<Json> next() {
    // The index moves on whether or not the name is found, so a missing tool is passed over within
    // the same call and is not looked up again.
    while (name_ < std::size(ASSISTANT_TOOL_NAMES))
      if (const Json* tool = find_tool_by_name(catalog_, ASSISTANT_TOOL_NAMES[name_++])) return strip_path_property(*tool);
    if (!routines_taken_) {
      routines_ = routine_tool();
      routines_taken_ = true;
    }
    // Moving the element out is fine because routine_ advances past it and it is not read again.
    if (routine_ < routines_.size()) return std::move(routines_[routine_++]);
    return std::nullopt;
  }

 private:
  std::vector<Json> catalog_;
  std::vector<Json> routines_;
  std::size_t name_ = 0;
  std::size_t routine_ = 0;
  bool routines_taken_ = false;
};

AssistantToolIterator assistant_tool_iterator() { return AssistantToolIterator(); }

}  // namespace

std::vector<ToolSpec> routine_tool() { return {Json::parse(kRoutineTool)}; }

// The result points into `tools`, so it holds only while that vector lives and is not changed.
// Names must match in full and in case; null means no match.
const Json* find_tool_by_name(const std::vector<Json>& tools, std::string_view name) {
  for (const Json& t : tools)
    if (t.is_object())
      if (auto n = t.find("name"); n != t.end() && n->is_string() && n->get_ref<const std::string&>() == name) return &t;
  return nullptr;
}

std::vector<ToolSpec> assistant_tool_list() {
  std::vector<Json> out;
  AssistantToolIterator tools = assistant_tool_iterator();
  while (std::optional<Json> t = tools.next()) out.push_back(std::move(*t));
  return out;
}

std::expected<Json, std::string> check_routine_arguments(std::string_view name, const Json& arguments) {
  // Kept in a named local because `tool` below points into it.
  std::vector<Json> tools = routine_tool();
  const Json* tool = find_tool_by_name(tools, name);
  // For a name other than the routine tool's, the shared checker gets a null schema and decides
  // the answer.
  if (!tool) return mcp::check_tool_arguments(name, nullptr, arguments);
  const Json schema = tool->contains("inputSchema") ? (*tool)["inputSchema"] : Json();
  return mcp::check_tool_arguments(name, &schema, arguments);
}

// Renames `inputSchema` to `input_schema` and leaves out other members. A missing member is sent
// as null, so each entry has the same three keys.
Json tool_definitions(const std::vector<ToolSpec>& tools) {
  Json out = Json::array();
  for (const Json& s : tools) {
    // The presence test must come first: reading an absent key of a const JSON object with [] is
    // not allowed.
    auto member = [&](const char* key) { return s.is_object() && s.contains(key) ? s[key] : Json(); };
    out.push_back(Json{{"description", member("description")},
                       {"input_schema", member("inputSchema")},
                       {"name", member("name")}});
  }
  return out;
}

// Entries without a text name are left out, so positions here need not match those in `tools`.
std::vector<std::string> tool_names(const std::vector<ToolSpec>& tools) {
  std::vector<std::string> names;
  for (const Json& s : tools)
    if (s.is_object())
      if (auto n = s.find("name"); n != s.end() && n->is_string()) names.push_back(n->get<std::string>());
  return names;
}

// The limit counts the bytes of the text itself. A cut block is therefore longer than the limit by
// a newline and the note.
Json tool_text_block(std::string_view text) {
  if (is_blank(text)) return Json{{"text", "(no output)"}, {"type", "text"}};
  if (text.size() <= kToolTextLimit) return Json{{"text", text}, {"type", "text"}};
  // A plain byte cut could split a character and leave invalid UTF-8. With 32767 one-byte
  // characters and then a three-byte one, 32767 bytes are kept.
  std::string cut(utf8_prefix(text, kToolTextLimit));
  cut += '\n';
  cut += kCutNote;
  return Json{{"text", std::move(cut)}, {"type", "text"}};
}

std::vector<Json> error_result_blocks(std::string_view text) { return {tool_text_block(text)}; }

ToolRun run_tool_call(mcp::ToolTarget& target, std::string_view name, const Json& input) {
  // Built by the same function that makes the offer, so what may be run and what is offered cannot
  // drift apart.
  std::vector<std::string> names = tool_names(assistant_tool_list());
  // The echoed name is cut to 64 characters because the caller chooses it and it could be of any
  // length.
  if (std::find(names.begin(), names.end(), name) == names.end())
    return ToolRun{error_result_blocks(fmt::format("unknown tool `{}`; the tools are {}", first_chars(name, 64), fmt::join(names, ", "))),
                   true};
  Json result;
  if (name == "routine") {
    auto params = check_routine_arguments("routine", input);
    if (!params) return ToolRun{error_result_blocks(params.error()), true};
    // A failed engine call is turned into an error result rather than returned here, so it passes
    // through the same block conversion below as a success.
    auto answer = target.call("engine.execute", Json{{"command", "routine"}, {"params", *params}});
    result = answer ? mcp::tool_text_result(*answer) : mcp::tool_error_result(std::move(answer.error()));
  } else {
    // Two kinds of failure are kept apart: an error from call_tool ends the run here, while a
    // result that carries `isError` goes on and is read below.
    auto r = mcp::call_tool(target, name, input);
    if (!r) return ToolRun{error_result_blocks(r.error()), true};
    result = std::move(*r);
  }

  ToolRun run;
  // A missing `isError`, or one that is not a boolean, leaves the flag false. The steps below can
  // only raise it, not clear it.
  if (result.is_object())
    if (auto e = result.find("isError"); e != result.end() && e->is_boolean()) run.error = e->get<bool>();
  if (result.is_object())
    if (auto content = result.find("content"); content != result.end() && content->is_array())
      for (const Json& item : *content) {
        if (!item.is_object()) continue;
        auto type = item.find("type");
        if (type == item.end() || !type->is_string()) continue;
        if (*type == "text") {
          auto t = item.find("text");
          std::string text = t != item.end() && t->is_string() ? t->get<std::string>() : std::string();
          // A command can succeed as a call and still report a problem inside its JSON answer:
          // {"error":"no such layer"} raises the flag, {"error":""} does not. The whole text is
          // parsed here, before tool_text_block() may cut it, since a cut object would no longer
          // parse.
          if (!text.empty() && text.front() == '{') {
            auto parsed = base::parse_json_as<Json>(text);
            if (parsed && parsed->is_object())
              if (auto err = parsed->find("error"); err != parsed->end() && err->is_string() && !err->get_ref<const std::string&>().empty())
                run.error = true;
          }
          run.blocks.push_back(tool_text_block(text));
        } else if (*type == "image") {
          // The result's `data` and `mimeType` move into a `source` object with `media_type`, the
          // same shape that image_block() gives to a user's picture.
          auto data = item.find("data");
          auto mime = item.find("mimeType");
          if (data != item.end() && data->is_string() && mime != item.end() && mime->is_string()) {
            run.blocks.push_back(
                Json{{"source", Json{{"data", *data}, {"media_type", *mime}, {"type", "base64"}}}, {"type", "image"}});
          } else {
            // A text block takes the place of the broken image, so the model learns that the
            // picture is missing instead of getting an incomplete block.
            run.blocks.push_back(tool_text_block("The image came back without its data."));
            run.error = true;
          }
        }
      }
  // Keeps the promise that `blocks` is never empty, for instance when `content` is missing or
  // holds only item types passed over above. Blank text becomes "(no output)".
  if (run.blocks.empty()) run.blocks.push_back(tool_text_block(""));
  return run;
}

}  // namespace quodra::assistant
