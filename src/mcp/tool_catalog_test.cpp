// The tool catalog: which tools are offered, the refusals before the target is asked,
// the control method and parameters each tool sends, and the content it answers.
#include "mcp/tool_catalog.h"

#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "base/testing/paths.h"
#include "mcp/fake_target_test_support.h"
#include "mcp/mcp_server.h"
#include "mcp/tool_arguments.h"

namespace quodra::mcp {
namespace {

// The catalogue as written down for agents: names, descriptions and schemas, in order.
Json expected_catalogue() {
  // If the file cannot be opened the stream holds nothing to parse, and Json::parse throws, which
  // fails the test that asked for it.
  std::ifstream in(std::string(quodra::testing::testdata_dir()) + "/mcp/tool_catalog.json");
  return Json::parse(in);
}

// A description given as {"begins", "ends"} leaves the words between them to us.
void expect_description(const Json& actual, const Json& expected, const std::string& tool) {
  // A failed ASSERT leaves only this helper, so the caller goes on to the next check. It has to
  // come first because get_ref throws when the value is not a string.
  ASSERT_TRUE(actual.is_string()) << tool;
  const std::string& text = actual.get_ref<const std::string&>();
  if (expected.is_string()) {
    EXPECT_EQ(text, expected.get<std::string>()) << tool;
    return;
  }
  std::string begins = expected["begins"], ends = expected["ends"];
  EXPECT_TRUE(text.starts_with(begins)) << tool << ": " << text;
  EXPECT_TRUE(text.ends_with(ends)) << tool << ": " << text;
  // Rules out a text in which the two ends touch or overlap. With begins "ab" and ends "bc", the
  // text "abc" passes both tests above, but its 3 characters are not more than 4.
  EXPECT_GT(text.size(), begins.size() + ends.size()) << tool;
}

TEST(ToolCatalog, ToolsListOverMcpIsTheWrittenCatalogue) {
  const Json expected = expected_catalogue()["tools"];
  // Stops the test before expected[i] could be read past its end in the loops below.
  ASSERT_EQ(expected.size(), 15u);
  // Both passes compare index i with the same entry of the written list, so the twelve tools
  // offered without a window must be its first twelve and the window tools must come last.
  for (bool window : {false, true}) {
    McpServer server;
    auto target = std::make_unique<testing::FakeTarget>();
    // Set before the move, after which the local pointer is empty.
    target->window = window;
    server.target = std::move(target);
    auto line = handle_mcp_line(server, R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})");
    ASSERT_TRUE(line);
    // Held as a copy, since the parsed document is a temporary that is gone after this statement.
    const Json tools = Json::parse(*line)["result"]["tools"];
    ASSERT_EQ(tools.size(), window ? 15u : 12u);
    for (std::size_t i = 0; i < tools.size(); ++i) {
      const std::string name = expected[i]["name"];
      EXPECT_EQ(tools[i]["name"], name);
      // Exactly name, description and inputSchema: an additional key in a tool's entry fails here.
      EXPECT_EQ(tools[i].size(), 3u) << name;
      expect_description(tools[i]["description"], expected[i]["description"], name);
      EXPECT_EQ(tools[i]["inputSchema"], expected[i]["inputSchema"]) << name << "\n" << tools[i]["inputSchema"].dump();
    }
    // Written out, keys come in byte order.
    EXPECT_TRUE(line->find(R"({"description":)") != std::string::npos);
    // Comparing parsed objects says nothing about the order of their keys, so this looks at the
    // raw reply line.
    EXPECT_TRUE(line->find(R"("inputSchema":{"properties":{"text":{"type":"string"}},"required":["text"],"type":"object"},"name":"command_line"})") !=
                std::string::npos);
  }
}

// Runs each row through call_tool and tests both the message and whether the target was reached.
// The two belong together: a refusal must leave no call behind, and an accepted row must leave
// exactly one.
TEST(ToolCatalog, ArgumentsAreCheckedAgainstTheToolSchema) {
  struct Case {
    std::string_view name, args, error;  // error empty: the call reaches the target
  };
  // Several rows pin down the order of the checks. Tool names are matched with their case, so
  // "Execute" is unknown even though "execute" exists. Required keys are tested before any types,
  // so ui_click with only a string y is told that x is missing and hears nothing about y. With
  // width and height both at 8, height is reported, because properties are visited in key order.
  const Case cases[] = {
      {"nope", "{}", "unknown tool `nope`"},
      {"Execute", R"({"command":"line"})", "unknown tool `Execute`"},
      {"routine", R"({"name":"a"})", "unknown tool `routine`"},
      {"command_line", "[]", "`arguments` of `command_line` must be an object"},
      {"command_line", "\"line\"", "`arguments` of `command_line` must be an object"},
      {"command_line", "{}", "`command_line` needs `text`"},
      {"open", "null", "`open` needs `path`"},
      {"open", R"({"path":null})", "`open` needs `path`"},
      {"ui_click", R"({"x":1})", "`ui_click` needs `y`"},
      {"ui_click", R"({"y":"2"})", "`ui_click` needs `x`"},
      {"command_line", R"({"text":3})", R"(`text` of `command_line` must match {"type":"string"})"},
      {"execute", R"({"command":"line","params":[1]})", R"(`params` of `execute` must match {"type":"object"})"},
      {"inspect_drawing", R"({"limit":2.5})", R"(`limit` of `inspect_drawing` must match {"type":"integer"})"},
      {"render", R"({"width":8})", R"(`width` of `render` must match {"minimum":16,"type":"integer"})"},
      {"render", R"({"width":8,"height":8})", R"(`height` of `render` must match {"minimum":16,"type":"integer"})"},
      {"render", R"({"width":16.5})", R"(`width` of `render` must match {"minimum":16,"type":"integer"})"},
      {"query_entities", R"({"limit":-1})", R"(`limit` of `query_entities` must match {"minimum":0,"type":"integer"})"},
      {"find_text", R"({"offset":-1})", R"(`offset` of `find_text` must match {"minimum":0,"type":"integer"})"},
      {"query_entities", R"({"window":[[0,0],[1,1],[2,2]]})",
       R"(`window` of `query_entities` must match {"items":{"items":{"type":"number"},"maxItems":2,"minItems":2,"type":"array"},"maxItems":2,"minItems":2,"type":"array"})"},
      {"render", R"({"window":[[0,0],[1]]})",
       R"(`window` of `render` must match {"items":{"items":{"type":"number"},"maxItems":2,"minItems":2,"type":"array"},"maxItems":2,"minItems":2,"type":"array"})"},
      {"find_text", R"({"window":[[0,0],[1,"y"]]})",
       R"(`window` of `find_text` must match {"items":{"items":{"type":"number"},"maxItems":2,"minItems":2,"type":"array"},"maxItems":2,"minItems":2,"type":"array"})"},
      {"new_drawing", R"({"metric":"yes"})", R"(`metric` of `new_drawing` must match {"type":"boolean"})"},
      {"ui_click", R"({"x":1,"y":2,"space":3})", R"(`space` of `ui_click` must match {"type":"string"})"},
      {"screenshot", R"({"path":false})", R"(`path` of `screenshot` must match {"type":"string"})"},
      // Accepted: integers written as floats, no minimum on inspect_drawing's limit, null
      // for an optional key, keys the schema does not name, and the window tools even
      // where no window exists (their control methods decide).
      {"render", R"({"width":16.0,"height":1e3,"window":[[0,0],[10,5.5]],"path":"a.png"})", ""},
      {"inspect_drawing", R"({"limit":-1})", ""},
      {"list_commands", R"({"filter":null})", ""},
      {"command_line", R"({"text":"line","extra":[1]})", ""},
      {"screenshot", "null", ""},
      {"ui_click", R"({"x":1.5,"y":-2,"space":"screen","button":"right"})", ""},
  };
  for (const Case& c : cases) {
    // A new target for each row, so the count of its calls starts from zero.
    testing::FakeTarget target;
    auto r = call_tool(target, c.name, Json::parse(c.args));
    if (c.error.empty()) {
      // ASSERT leaves the whole test at the first bad row; the tool and its arguments are printed
      // to show which row it was.
      ASSERT_TRUE(r) << c.name << " " << c.args << ": " << r.error();
      ASSERT_EQ(target.calls.size(), 1u) << c.name;
      continue;
    }
    ASSERT_FALSE(r) << c.name << " " << c.args;
    EXPECT_EQ(r.error(), c.error);
    // The refusal has to happen inside call_tool, before the target hears of the call.
    EXPECT_TRUE(target.calls.empty()) << c.name;
  }
}

// Follows each mapping from the tool's arguments to the one control method it calls, and checks
// the text result built from the answer.
TEST(ToolCatalog, ToolsCallTheirControlMethods) {
  struct Case {
    std::string_view tool, args, method, params;
  };
  // The rows with surplus keys show what each mapping lets through. command_line sends its whole
  // object, so "x" arrives too; execute keeps only command and params, so "mode" is lost and
  // params becomes {}; ui_inspect drops everything; cancel sends escape although the caller asked
  // for enter. Null arguments arrive as {}.
  const Case cases[] = {
      {"command_line", R"({"text":"line 0,0 1,1","x":1})", "cmdline.input", R"({"text":"line 0,0 1,1","x":1})"},
      {"script", R"({"text":"a\nb"})", "cmdline.script", R"({"text":"a\nb"})"},
      {"execute", R"({"command":"line","params":{"a":1}})", "engine.execute", R"({"command":"line","params":{"a":1}})"},
      {"execute", R"({"command":"zoom","mode":"extents"})", "engine.execute", R"({"command":"zoom","params":{}})"},
      {"ui_inspect", R"({"panel":"layers"})", "ui.inspect", "{}"},
      {"inspect_drawing", "null", "drawing.inspect", "{}"},
      {"query_entities", R"({"layer":"0"})", "engine.execute", R"({"command":"entities","params":{"layer":"0"}})"},
      {"find_text", R"({"contains":"A"})", "engine.execute", R"({"command":"texts","params":{"contains":"A"}})"},
      {"new_drawing", "{}", "engine.execute", R"({"command":"new","params":{}})"},
      {"open", R"({"path":"a.dxf"})", "app.open", R"({"path":"a.dxf"})"},
      {"save", "{}", "app.save", "{}"},
      {"cancel", R"({"key":"enter"})", "cmdline.key", R"({"key":"escape"})"},
      {"ui_click", R"({"x":1,"y":2})", "ui.pointer", R"({"x":1,"y":2})"},
  };
  for (const Case& c : cases) {
    testing::FakeTarget target;
    auto r = call_tool(target, c.tool, Json::parse(c.args));
    ASSERT_TRUE(r) << c.tool;
    ASSERT_EQ(target.calls.size(), 1u) << c.tool;
    EXPECT_EQ(target.calls[0].method, c.method) << c.tool;
    // Both sides are parsed values, so the spacing and key order of the table's text do not
    // matter.
    EXPECT_EQ(target.calls[0].params, Json::parse(c.params)) << c.tool;
    // The answer comes back as JSON text with an indent of two, inside a single text item. The
    // additional parentheses keep the commas within the braces from being read as separators of
    // macro arguments.
    EXPECT_EQ(*r, (Json{{"content", Json::array({Json{{"type", "text"}, {"text", "{\n  \"answered\": true\n}"}}})}}))
        << c.tool;
  }
}

// The filter runs on the reply and not in the target, so one canned list serves all the rows and
// only the ids that are left differ.
TEST(ToolCatalog, ListCommandsFiltersByIdLabelOrAlias) {
  testing::FakeTarget target;
  // Gives the same list whatever method and parameters arrive. The alias 7 is there to show that
  // an entry with a non-text alias can still be matched by its other texts.
  target.answer = [](std::string_view, const Json&) -> CallResult {
    return Json::parse(R"([{"id":"line","label":"Line","aliases":["L","LN"]},
                           {"id":"circle","label":"Circle","aliases":[7,"C"]},
                           {"id":"pline","label":"Polyline","aliases":["PL"]},
                           {"id":"rectang","label":"Rectangle","aliases":["REC","ÉCRAN"]}])");
  };
  struct Case {
    Json filter;  // null: no filter given
    std::vector<std::string> ids;
  };
  // For "écran" the stored alias becomes "Écran" once A to Z are folded, and its first letter
  // still differs, so nothing is found. "ÉCRAN" folds to that same "Écran" and matches. The empty
  // filter is contained in every text and keeps the whole list, as does leaving the filter out.
  const Case cases[] = {
      {"LIN", {"line", "pline"}},                 // id and, for pline, its label
      {"c", {"circle", "rectang"}},
      {"Ln", {"line"}},                           // by an alias only
      {"pl", {"pline"}},
      {"écran", {}},                              // only A to Z ignore case
      {"ÉCRAN", {"rectang"}},
      {"", {"line", "circle", "pline", "rectang"}},
      {Json(), {"line", "circle", "pline", "rectang"}},
  };
  for (const Case& c : cases) {
    // A null row leaves the key out altogether, where the other rows send it as text.
    Json args = c.filter.is_null() ? Json::object() : Json{{"filter", c.filter}};
    auto listed = call_tool(target, "list_commands", args);
    ASSERT_TRUE(listed) << c.filter;
    std::vector<std::string> ids;
    // The list arrives as text inside the content item, so it has to be parsed a second time to
    // get at the ids.
    for (const Json& e : Json::parse((*listed)["content"][0]["text"].get<std::string>())) ids.push_back(e["id"]);
    // Compares order as well as membership: the entries that are kept stay in the order of the
    // reply.
    EXPECT_EQ(ids, c.ids) << c.filter;
    // The filter text is not sent on. The target is shared by all the rows and its calls pile up,
    // so the latest one is looked at.
    EXPECT_EQ(target.calls.back().params, Json::object());
  }
  // A reply of another shape is passed on as it is.
  EXPECT_EQ(filter_command_list(Json{{"filter", "x"}}, Json{{"id", "line"}}), (Json{{"id", "line"}}));
}

// An answer with a text pngBase64 becomes one image item. The height and width beside it do not
// reach the client, and the Base64 text is handed over without being decoded, so a fragment is
// enough here.
TEST(ToolCatalog, RenderAnswersAnImage) {
  testing::FakeTarget target;
  target.answer = [](std::string_view, const Json&) -> CallResult {
    return Json{{"height", 2}, {"pngBase64", "iVBO"}, {"width", 2}};
  };
  auto picture = call_tool(target, "render", Json{{"width", 64}});
  ASSERT_TRUE(picture);
  EXPECT_EQ(*picture, Json::parse(R"({"content":[{"data":"iVBO","mimeType":"image/png","type":"image"}]})"));
  // The arguments go to the method as given; no height or other default is filled in on the way.
  EXPECT_EQ(target.calls[0].params, (Json{{"width", 64}}));
}

}  // namespace
}  // namespace quodra::mcp
