// The tool catalog: which tools are offered, the refusals before the target is asked,
// the control method and parameters each tool sends, and the content it answers.
#include "mcp/tool_catalog.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "mcp/fake_target_test_support.h"

namespace quodra::mcp {
namespace {

std::vector<std::string> names(const Json& list) {
  std::vector<std::string> out;
  for (const Json& t : list["tools"]) out.push_back(t["name"]);
  return out;
}

TEST(ToolCatalog, ListsTwelveToolsAndTheWindowToolsWithAnInterface) {
  std::vector<std::string> base = {"command_line", "script", "execute", "list_commands", "inspect_drawing", "query_entities",
                                   "render", "find_text", "new_drawing", "open", "save", "cancel"};
  EXPECT_EQ(names(list_tools_for_target(false)), base);
  base.insert(base.end(), {"screenshot", "ui_inspect", "ui_click"});
  EXPECT_EQ(names(list_tools_for_target(true)), base);
  for (const Json& t : list_tools_for_target(true)["tools"]) {
    EXPECT_TRUE(t["description"].is_string());
    EXPECT_EQ(t["inputSchema"]["type"], "object") << t["name"];
  }
}

TEST(ToolCatalog, RefusesBeforeCallingTheTarget) {
  testing::FakeTarget target;
  struct Case {
    std::string_view name, args, error;
  };
  const Case cases[] = {
      {"nope", "{}", "unknown tool `nope`"},
      {"ui_click", R"({"x":1})", "`ui_click` needs `y`"},
      {"command_line", "[]", "`arguments` of `command_line` must be an object"},
      {"command_line", "\"line\"", "`arguments` of `command_line` must be an object"},
      {"command_line", "{}", "`command_line` needs `text`"},
      {"command_line", R"({"text":3})", "`text` of `command_line` must match \"string\""},
      {"inspect_drawing", R"({"limit":2.5})", "`limit` of `inspect_drawing` must match \"integer\""},
      {"execute", R"({"command":"line","params":[1]})", "`params` of `execute` must match \"object\""},
  };
  for (const Case& c : cases) {
    auto r = call_tool_on_target(target, c.name, Json::parse(c.args));
    ASSERT_FALSE(r) << c.name << " " << c.args;
    EXPECT_EQ(r.error(), c.error);
  }
  EXPECT_TRUE(target.calls.empty());
}

TEST(ToolCatalog, ToolsCallTheirControlMethods) {
  struct Case {
    std::string_view tool, args, method, params;
  };
  const Case cases[] = {
      {"command_line", R"({"text":"line 0,0 1,1"})", "cmdline.input", R"({"text":"line 0,0 1,1"})"},
      {"script", R"({"text":"a\nb"})", "cmdline.script", R"({"text":"a\nb"})"},
      {"execute", R"({"command":"line","params":{"a":1}})", "engine.execute", R"({"command":"line","params":{"a":1}})"},
      {"inspect_drawing", "null", "drawing.inspect", "{}"},
      {"query_entities", R"({"layer":"0"})", "engine.execute", R"({"command":"entities","params":{"layer":"0"}})"},
      {"find_text", R"({"text":"A"})", "engine.execute", R"({"command":"texts","params":{"text":"A"}})"},
      {"new_drawing", "{}", "engine.execute", R"({"command":"new","params":{}})"},
      {"open", R"({"path":"a.dxf"})", "app.open", R"({"path":"a.dxf"})"},
      {"save", "{}", "app.save", "{}"},
      {"cancel", "{}", "cmdline.key", R"({"key":"escape"})"},
      {"ui_click", R"({"x":1,"y":2})", "ui.pointer", R"({"x":1,"y":2})"},
  };
  for (const Case& c : cases) {
    testing::FakeTarget target;
    auto r = call_tool_on_target(target, c.tool, Json::parse(c.args));
    ASSERT_TRUE(r) << c.tool;
    ASSERT_EQ(target.calls.size(), 1u) << c.tool;
    EXPECT_EQ(target.calls[0].method, c.method) << c.tool;
    EXPECT_EQ(target.calls[0].params, Json::parse(c.params)) << c.tool;
    EXPECT_EQ(*r, (Json{{"content", Json::array({Json{{"type", "text"}, {"text", "{\n  \"answered\": true\n}"}}})}}))
        << c.tool;
  }
}

TEST(ToolCatalog, ListCommandsFiltersAndRenderAnswersAnImage) {
  testing::FakeTarget target;
  target.answer = [](std::string_view method, const Json&) -> CallResult {
    if (method == "ui.render") return Json{{"height", 2}, {"pngBase64", "iVBO"}, {"width", 2}};
    return Json::parse(R"([{"id":"line","label":"Line"},{"id":"circle","label":"Circle"},{"id":"pline","label":"Polyline"}])");
  };
  auto listed = call_tool_on_target(target, "list_commands", Json{{"filter", "LIN"}});
  ASSERT_TRUE(listed);
  Json shown = Json::parse((*listed)["content"][0]["text"].get<std::string>());
  EXPECT_EQ(shown.size(), 2u);  // line, and Polyline by its label
  EXPECT_EQ(target.calls[0].params, Json::object());

  auto picture = call_tool_on_target(target, "render", Json{{"width", 2}});
  ASSERT_TRUE(picture);
  EXPECT_EQ(*picture, Json::parse(R"({"content":[{"data":"iVBO","mimeType":"image/png","type":"image"}]})"));
  EXPECT_EQ(target.calls[1].params, (Json{{"width", 2}}));
}

}  // namespace
}  // namespace quodra::mcp
