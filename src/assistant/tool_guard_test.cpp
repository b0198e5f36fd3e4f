/*
 * Checks the parameter rewriting directly through its functions, then the filtering of methods
 * through a target that records what reaches it. The tables pair an input with the exact result
 * expected, including malformed input, which must yield defaults and not errors.
 */
#include "assistant/tool_guard.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace quodra::assistant {
namespace {

// Stands in for the real target and succeeds on every call, so a failed result in these tests can
// only come from the guard.
struct RecordingTarget final : mcp::ToolTarget {
  std::vector<std::pair<std::string, Json>> calls;
  mcp::CallResult call(std::string_view method, const Json& params) override {
    calls.emplace_back(std::string(method), params);
    return Json("ok");
  }
  bool has_interface() const override { return false; }
  std::string description() const override { return "recorder"; }
};

// With width 2 alone, the height is the default 960 and the width is raised to 16. A window of no
// width or with three corners gives no aspect, and an array in place of an object counts as empty.
TEST(ToolGuard, RenderSizes) {
  struct Case {
    const char* params;
    std::uint64_t w, h;
  } cases[] = {
      {R"({"path":"/tmp/x.png"})", 1280, 960},
      {R"({"window":[[0,0],[100,50]]})", 1280, 640},
      {R"({"window":[[0,0],[50,100]]})", 640, 1280},
      {R"({"width":4000,"height":1000})", 1280, 320},
      {R"({"width":2})", 16, 960},
      {R"({"width":0})", 1280, 960},
      {R"({"window":[[0,0],[0,50]]})", 1280, 960},
      {R"({"window":[[0,0],[1,1],[2,2]]})", 1280, 960},
      {R"({"height":640,"window":[[0,0],[100,50]]})", 1280, 640},
      {"[1,2]", 1280, 960},
  };
  for (const Case& c : cases) {
    Json p = render_params(Json::parse(c.params));
    EXPECT_FALSE(p.contains("path")) << c.params;
    EXPECT_EQ(p["width"], c.w) << c.params;
    EXPECT_EQ(p["height"], c.h) << c.params;
  }
}

TEST(ToolGuard, Paging) {
  struct Case {
    PagingKind kind;
    const char* in;
    const char* out;
  } cases[] = {
      {PagingKind::Inspect, "null", R"({"entities":false})"},
      {PagingKind::Inspect, R"({"entities":true})", R"({"entities":true,"limit":40})"},
      {PagingKind::Inspect, R"({"entities":true,"limit":9999,"offset":-3})", R"({"entities":true,"limit":500})"},
      {PagingKind::Inspect, R"({"entities":"yes","offset":4.0})", R"({"entities":false,"offset":4})"},
      {PagingKind::Entities, R"({"limit":2.5})", R"({"limit":500})"},
      {PagingKind::Texts, R"({"limit":null,"offset":null})", R"({"limit":200})"},
      {PagingKind::Texts, R"({"limit":1e30})", R"({"limit":500})"},
  };
  // Both sides are compared as parsed JSON, so member order does not matter.
  for (const Case& c : cases) EXPECT_EQ(paging_params(c.kind, Json::parse(c.in)), Json::parse(c.out)) << c.in;

  EXPECT_EQ(execute_params(Json::parse(R"({"command":"ENTITIES","params":{"limit":2.5}})")),
            Json::parse(R"({"command":"ENTITIES","params":{"limit":500}})"));
  EXPECT_EQ(execute_params(Json::parse(R"({"id":"texts"})")), Json::parse(R"({"id":"texts","params":{"limit":200}})"));
  // Other commands pass unchanged, even with a limit that paging would replace.
  Json line = Json::parse(R"({"command":"line","params":{"limit":-1}})");
  EXPECT_EQ(execute_params(line), line);
}

TEST(ToolGuard, OnlySevenMethodsPass) {
  RecordingTarget handle;
  AssistantTarget guard(handle);
  EXPECT_TRUE(guard.call("cmdline.key", Json{{"key", "ESC"}}));
  // The key arrives in its one normal spelling, whatever the case of the input.
  EXPECT_EQ(handle.calls.back().second, Json({{"key", "escape"}}));
  // The capital letter and the trailing space show that near matches of permitted names are
  // refused too.
  for (const char* refused : {"app.save", "app.open", "ui.screenshot", "Engine.execute", "cmdline.input ", "ping"}) {
    auto r = guard.call(refused, Json::object());
    ASSERT_FALSE(r) << refused;
    EXPECT_EQ(r.error(), kGuardRefusal);
  }
  EXPECT_FALSE(guard.call("cmdline.key", Json{{"key", "enter"}}));
  EXPECT_FALSE(guard.call("cmdline.key", Json::object()));
  // Still only the escape key: refused calls must not reach the target at all.
  EXPECT_EQ(handle.calls.size(), 1u);
  for (const char* passed : {"cmdline.input", "cmdline.script", "engine.commands", "engine.execute", "drawing.inspect",
                             "ui.render"})
    EXPECT_TRUE(guard.call(passed, Json::object())) << passed;
  // One escape key and the six calls of the loop.
  EXPECT_EQ(handle.calls.size(), 7u);
  // `ui.render` is last in the list, so the latest record holds its rewritten parameters, with the
  // default width filled in.
  EXPECT_EQ(handle.calls.back().second["width"], 1280);
}

}  // namespace
}  // namespace quodra::assistant
