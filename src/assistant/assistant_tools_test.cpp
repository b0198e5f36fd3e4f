/*
 * Checks the tool list, the lookup by name, the routine's argument check, the text limit and the
 * running of calls. Calls go to a scripted target that returns a preset reply and records each
 * request, so a test can check both the blocks made from a reply and whether a refused call stayed
 * away from the target. The catalogue and its argument checks are the real ones.
 */
#include "assistant/assistant_tools.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace quodra::assistant {
namespace {

// Answers every control method with a fixed reply and records what it was asked.
struct ScriptedTarget final : mcp::ToolTarget {
  // Returned to each call until a test sets another. It can hold a JSON answer or, through
  // std::unexpected, an error text.
  mcp::CallResult reply = Json::object();
  std::vector<std::pair<std::string, Json>> calls;
  mcp::CallResult call(std::string_view method, const Json& params) override {
    // Both values are copied, because the caller's method name and params may be gone when the
    // test reads the record.
    calls.emplace_back(std::string(method), params);
    return reply;
  }
  bool has_interface() const override { return false; }
  std::string description() const override { return "scripted"; }
};

TEST(AssistantTools, TenToolsInTheirOrder) {
  std::vector<std::string> names = tool_names(assistant_tool_list());
  EXPECT_EQ(names, (std::vector<std::string>{"command_line", "script", "execute", "list_commands", "inspect_drawing",
                                             "query_entities", "find_text", "render", "cancel", "routine"}));
  Json defs = tool_definitions(assistant_tool_list());
  // rfind with start position 0 can match only at the beginning, so this tests the prefix of the
  // dumped text.
  EXPECT_EQ(defs[0].dump().rfind("{\"description\":", 0), 0u);
  for (const Json& d : defs) EXPECT_FALSE(d["input_schema"]["properties"].contains("path")) << d["name"];
  std::vector<std::string> render_keys;
  // Index 7 is `render` in the order checked above. The keys come out sorted, and `path` is not
  // among them.
  for (const auto& [key, schema] : defs[7]["input_schema"]["properties"].items()) render_keys.push_back(key);
  EXPECT_EQ(render_keys, (std::vector<std::string>{"fit", "height", "width", "window"}));
  EXPECT_TRUE(defs[9]["description"].get<std::string>().starts_with("Run a LISP routine on the drawing, for an edit"));
  // A tool without a description keeps the key, with null as its value.
  EXPECT_TRUE(tool_definitions({Json{{"name", "x"}}})[0]["description"].is_null());
}

TEST(AssistantTools, FindToolByNamePassesOverMalformedEntries) {
  // The first three entries must be passed over: a bare string, a name that is a number, and a
  // name that differs only in case. Two entries then match, told apart by `n`.
  const std::vector<Json> tools = {Json("render"), Json{{"name", 7}}, Json{{"name", "Render"}},
                                   Json{{"name", "render"}, {"n", 1}}, Json{{"name", "render"}, {"n", 2}}};
  const Json* found = find_tool_by_name(tools, "render");
  ASSERT_TRUE(found);
  // With two equal names the earlier entry wins.
  EXPECT_EQ((*found)["n"], 1);
  EXPECT_FALSE(find_tool_by_name(tools, "rend"));
  EXPECT_FALSE(find_tool_by_name({}, "render"));
}

TEST(AssistantTools, RoutineArgumentsAreChecked) {
  // Null arguments are treated like an object with nothing in it, so the first complaint is the
  // missing required member.
  auto missing = check_routine_arguments("routine", Json());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "`routine` needs `name`");
  // A required member that is present but null counts as missing.
  EXPECT_EQ(check_routine_arguments("routine", Json{{"name", nullptr}}).error(), "`routine` needs `name`");
  auto number = check_routine_arguments("routine", Json{{"name", 3}});
  ASSERT_FALSE(number);
  // The message quotes the property's own schema, so only its beginning is compared.
  EXPECT_EQ(number.error().rfind("`name` of `routine` must match {\"description\":", 0), 0u);
  EXPECT_FALSE(check_routine_arguments("routine", Json{{"name", "a"}, {"values", Json::object()}}));
  EXPECT_FALSE(check_routine_arguments("routine", Json{{"name", "a"}, {"read", "yes"}}));
  // The ask has no `kind`, yet the arguments pass: this check does not look inside the items of
  // `asks`. Members the schema does not know are kept.
  auto ok = check_routine_arguments("routine", Json::parse(R"({"name":"a","asks":[{"label":"n"}],"extra":1})"));
  ASSERT_TRUE(ok);
  EXPECT_EQ((*ok)["extra"], 1);
}

TEST(AssistantTools, TextBlocksAreCutAt32KB) {
  EXPECT_EQ(tool_text_block(" \n")["text"], "(no output)");
  std::string exact(kToolTextLimit, 'a');
  // A text of exactly the limit stays whole; one byte more, as in `over`, brings the cut and the
  // note.
  EXPECT_EQ(tool_text_block(exact)["text"], exact);
  std::string over = exact + "b";
  EXPECT_EQ(tool_text_block(over)["text"], exact + "\n" + std::string(kCutNote));
  // A three-byte character across the limit moves the cut back to its first byte.
  std::string split(kToolTextLimit - 1, 'a');
  // The text is now 32770 bytes long, with the limit falling after the first of the character's
  // three bytes.
  split += "\xE2\x82\xAC";
  EXPECT_EQ(tool_text_block(split)["text"], std::string(kToolTextLimit - 1, 'a') + "\n" + std::string(kCutNote));
}

TEST(AssistantTools, UnknownToolNamesTheTools) {
  ScriptedTarget target;
  ToolRun r = run_tool_call(target, std::string(100, 'z'), Json::object());
  EXPECT_TRUE(r.error);
  // The name is echoed cut to its first 64 characters.
  EXPECT_EQ(r.blocks[0]["text"], "unknown tool `" + std::string(64, 'z') +
                                     "`; the tools are command_line, script, execute, list_commands, inspect_drawing, "
                                     "query_entities, find_text, render, cancel, routine");
  EXPECT_TRUE(run_tool_call(target, "save", Json::object()).error);
  // Neither the unknown name nor `save` got as far as the target.
  EXPECT_TRUE(target.calls.empty());
}

TEST(AssistantTools, ResultsBecomeBlocksWithTheErrorFlag) {
  ScriptedTarget target;
  // The first two cases differ only in whether the answer's `error` text is empty. The third fails
  // at the target itself, and the fourth gives an image.
  struct Case {
    mcp::CallResult reply;
    const char* tool;
    bool error;
    const char* first_text;  // nullptr: the first block is not text
  } cases[] = {
      {Json{{"error", "no such layer"}}, "execute", true, nullptr},
      {Json{{"error", ""}}, "execute", false, nullptr},
      {std::unexpected(std::string("command failed")), "command_line", true, "command failed"},
      {Json{{"pngBase64", "AAAA"}}, "render", false, nullptr},
  };
  for (Case& c : cases) {
    target.reply = c.reply;
    // One input serves all the cases, so it carries members for different tools.
    ToolRun r = run_tool_call(target, c.tool, Json{{"text", "x"}, {"command", "layer"}});
    EXPECT_EQ(r.error, c.error) << c.tool << r.blocks[0].dump();
    if (c.first_text) { EXPECT_EQ(r.blocks[0]["text"], c.first_text); }
  }
  target.reply = Json{{"pngBase64", "AAAA"}};
  ToolRun image = run_tool_call(target, "render", Json::object());
  // JSON objects compare by content, so the key order in this literal does not matter.
  EXPECT_EQ(image.blocks[0], Json::parse(R"({"type":"image","source":{"type":"base64","media_type":"image/png","data":"AAAA"}})"));
  // Invalid arguments never reach the target.
  std::size_t before = target.calls.size();
  // `text` must be a string, so the number is refused by the argument check.
  EXPECT_TRUE(run_tool_call(target, "command_line", Json{{"text", 5}}).error);
  EXPECT_EQ(target.calls.size(), before);
}

TEST(AssistantTools, RoutineRunsAsTheRoutineCommand) {
  ScriptedTarget target;
  target.reply = Json{{"value", 3}};
  ToolRun ok = run_tool_call(target, "routine", Json{{"name", "count"}, {"code", "(defun count () 3)"}});
  EXPECT_FALSE(ok.error);
  EXPECT_EQ(target.calls.back().first, "engine.execute");
  EXPECT_EQ(target.calls.back().second["command"], "routine");
  // The engine's answer reaches the model as JSON text indented by two spaces.
  EXPECT_EQ(ok.blocks[0]["text"], "{\n  \"value\": 3\n}");
  target.reply = std::unexpected(std::string("unknown command"));
  ToolRun bad = run_tool_call(target, "routine", Json{{"name", "count"}});
  EXPECT_TRUE(bad.error);
  // The target's error text arrives unchanged as the block's text.
  EXPECT_EQ(bad.blocks[0]["text"], "unknown command");
}

}  // namespace
}  // namespace quodra::assistant
