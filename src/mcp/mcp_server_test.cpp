// The JSON-RPC line protocol: batches, notifications, client replies, the error codes,
// initialize, resources and tool calls passed through to the target.
#include "mcp/mcp_server.h"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "mcp/fake_target_test_support.h"

namespace quodra::mcp {
namespace {

// These tests send text lines through the real server while a fake target stands in for the
// program, recording the calls it gets and answering with a function a test can replace. The
// fixture hands the fake to the server but keeps a plain pointer to it, for setting answers before
// a line is sent and reading the calls afterwards. Tests of exact wording compare the raw reply,
// and the others parse it first. GoogleTest builds a new fixture for each test, so recorded calls
// do not carry over.
struct ServerFixture : ::testing::Test {
  ServerFixture() {
    auto t = std::make_unique<testing::FakeTarget>();
    // Taken before the move, which leaves t empty. The pointer stays good as long as the server
    // keeps this target.
    target = t.get();
    server.target = std::move(t);
  }
  std::optional<std::string> line(std::string_view text) { return handle_mcp_line(server, text); }
  Json reply(std::string_view text) {
    auto r = line(text);
    // An EXPECT is used because the ASSERT macros need a function returning void. With no reply
    // the test is marked as failed and gets a null Json, so an empty optional is not read.
    EXPECT_TRUE(r.has_value()) << text;
    return r ? Json::parse(*r) : Json();
  }
  McpServer server;
  testing::FakeTarget* target = nullptr;
};

// Replies are compared as text, so the order of the keys and the spelling of numbers count. Parsed
// values would hide a difference such as 1e2 against 100.0.
struct Case {
  std::string_view in;
  std::optional<std::string_view> out;  // exact reply text; none: no reply
};

TEST_F(ServerFixture, Lines) {
  const Case cases[] = {
      {"", std::nullopt},
      {" \t\u3000 ", std::nullopt},
      {R"({"jsonrpc":"2.0","method":"notifications/initialized"})", std::nullopt},
      // A numeric id comes back in the digits it was sent in, also past what a double holds.
      {R"({"jsonrpc":"2.0","id":123456789012345678901234567890,"method":"ping"})",
       R"({"id":123456789012345678901234567890,"jsonrpc":"2.0","result":{}})"},
      {R"({"jsonrpc":"2.0","id":1e2,"method":"nope"})",
       R"({"error":{"code":-32601,"message":"method `nope` not found"},"id":1e2,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"2.0","id":-0.50,"id":2,"method":"ping"})", R"({"id":2,"jsonrpc":"2.0","result":{}})"},
      {R"({"jsonrpc":"2.0","id":"a","method":"ping"})", R"({"id":"a","jsonrpc":"2.0","result":{}})"},
      {R"({"id":7})", R"({"error":{"code":-32600,"message":"missing `method`"},"id":7,"jsonrpc":"2.0"})"},
      {R"({"method":3})", R"({"error":{"code":-32600,"message":"missing `method`"},"id":null,"jsonrpc":"2.0"})"},
      {R"({"id":7,"result":{}})", std::nullopt},
      {R"({"id":7,"error":{"code":1}})", std::nullopt},
      {R"({"jsonrpc":"2.0","method":"nope"})", std::nullopt},
      {R"({"jsonrpc":"2.0","id":2,"method":"nope"})",
       R"({"error":{"code":-32601,"message":"method `nope` not found"},"id":2,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"2.0","id":3,"method":"tools/call"})",
       R"({"error":{"code":-32602,"message":"missing tool `name`"},"id":3,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"2.0","id":4,"method":"tools/call","params":{"name":"nope"}})",
       R"({"error":{"code":-32602,"message":"unknown tool `nope`"},"id":4,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"2.0","id":5,"method":"resources/read","params":{"uri":"vantel://Drawing"}})",
       R"({"error":{"code":-32002,"message":"unknown resource `vantel://Drawing`"},"id":5,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"2.0","id":6,"method":"resources/read"})",
       R"({"error":{"code":-32002,"message":"unknown resource ``"},"id":6,"jsonrpc":"2.0"})"},
      // Any id is echoed as it came, null too; "jsonrpc" is not looked at, and a message
      // without an id is a notification whatever else it holds.
      {R"({"jsonrpc":"2.0","id":null,"method":"ping"})", R"({"id":null,"jsonrpc":"2.0","result":{}})"},
      {R"({"jsonrpc":"2.0","id":{"a":1},"method":"ping"})", R"({"id":{"a":1},"jsonrpc":"2.0","result":{}})"},
      {R"({"jsonrpc":"2.0","id":1.5,"method":"ping"})", R"({"id":1.5,"jsonrpc":"2.0","result":{}})"},
      {R"({"id":8,"method":"bogus"})",
       R"({"error":{"code":-32601,"message":"method `bogus` not found"},"id":8,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"1.0","id":6,"method":"ping"})", R"({"id":6,"jsonrpc":"2.0","result":{}})"},
      {R"({"method":"bogus"})", std::nullopt},
      {R"({"jsonrpc":2,"method":"notifications/initialized"})", std::nullopt},
  };
  // The input is printed on failure, since the rows have no names.
  for (const Case& c : cases) EXPECT_EQ(line(c.in), c.out) << c.in;
  // Not one of these rows reaches the target: the unknown tool and the unknown resources are
  // refused before a call is made.
  EXPECT_TRUE(target->calls.empty());
}

// Batches are answered whatever version an initialize chose: the server keeps no state.
TEST_F(ServerFixture, Batches) {
  const std::string_view batch = R"([{"jsonrpc":"2.0","id":"a","method":"ping"}])";
  // In the last row the first element's 1.0 is kept under place 0, 9.90 under 1 and 2e1 under 2.
  // The 3.5 inside params comes before its message's real id and lies one level deeper, so it must
  // not be taken for it.
  const Case cases[] = {
      {"[]", R"({"error":{"code":-32600,"message":"empty batch"},"id":null,"jsonrpc":"2.0"})"},
      {R"([{"jsonrpc":"2.0","method":"notifications/initialized"},{"jsonrpc":"2.0","method":"x"}])", std::nullopt},
      {R"([{"jsonrpc":"2.0","id":1,"method":"ping"},{"jsonrpc":"2.0","method":"notifications/initialized"},5])",
       R"([{"id":1,"jsonrpc":"2.0","result":{}},{"error":{"code":-32600,"message":"message must be an object"},"id":null,"jsonrpc":"2.0"}])"},
      // A batch holding one request is answered with an array of one.
      {batch, R"([{"id":"a","jsonrpc":"2.0","result":{}}])"},
      // Each element's id comes back as it was written.
      {R"([{"jsonrpc":"2.0","id":1.0,"method":"ping"},{"params":{"id":3.5},"jsonrpc":"2.0","id":9.90,"method":"ping"},{"jsonrpc":"2.0","id":2e1,"method":"ping"}])",
       R"([{"id":1.0,"jsonrpc":"2.0","result":{}},{"id":9.90,"jsonrpc":"2.0","result":{}},{"id":2e1,"jsonrpc":"2.0","result":{}}])"},
  };
  for (std::string_view version : {"2025-06-18", "2024-11-05", "2025-03-26"}) {
    // The reply is dropped, as this line is sent just to have a version chosen before the batches.
    // Doubled braces are how fmt writes a single one.
    line(fmt::format(R"({{"jsonrpc":"2.0","id":0,"method":"initialize","params":{{"protocolVersion":"{}"}}}})", version));
    for (const Case& c : cases) EXPECT_EQ(line(c.in), c.out) << version << " " << c.in;
  }
}

TEST_F(ServerFixture, ParseErrorsIncludingDepthAndTrailingValues) {
  // One level more than the 128 that are accepted, with every bracket closed, so that depth is the
  // single reason for the refusal.
  std::string deep(129, '[');
  deep += std::string(129, ']');
  // 127 arrays and the object inside them make exactly 128 levels.
  std::string ok_depth = std::string(127, '[') + R"({"id":1,"method":"ping"})" + std::string(127, ']');
  // Three different failures: text that ends too early, a second value after a complete one, and
  // nesting that is too deep.
  for (std::string_view bad : {std::string_view("{"), std::string_view(R"({"id":1} {"id":2})"), std::string_view(deep)}) {
    Json r = reply(bad);
    EXPECT_EQ(r["error"]["code"], -32700) << bad;
    // The second line does hold an id of 1, yet the error carries null: no id is taken from a line
    // that fails to parse.
    EXPECT_TRUE(r["id"].is_null());
    EXPECT_TRUE(r["error"]["message"].get<std::string>().starts_with("parse error: ")) << r;
  }
  // The fault is placed for a person by line and column.
  EXPECT_EQ(reply(R"({"id":1} {"id":2})")["error"]["message"],
            "parse error: syntax error while parsing value - unexpected '{'; expected end of input at line 1 column 10");
  // 128 levels still parse (an array holding an array holding … the request): a batch
  // whose one element is no object.
  EXPECT_EQ(reply(ok_depth)[0]["error"]["code"], -32600);
}

TEST_F(ServerFixture, InitializeChoosesTheVersion) {
  // Hides the outer Case inside this test, because here a row pairs params with a version and not
  // a line with a reply.
  struct Case {
    std::string_view params;
    std::string_view version;
  };
  // The last three rows fall back to the first supported version: an unknown string, a number
  // where a string is expected, and null params.
  const Case cases[] = {{R"({"protocolVersion":"2025-03-26"})", "2025-03-26"},
                        {R"({"protocolVersion":"2024-11-05"})", "2024-11-05"},
                        {R"({"protocolVersion":"1999-01-01"})", "2025-06-18"},
                        {R"({"protocolVersion":20250326})", "2025-06-18"},
                        {"null", "2025-06-18"}};
  for (const Case& c : cases) {
    // The params are pasted in as raw JSON, which is why the strings in the table keep their own
    // quotes and null can be a row.
    Json r = reply(std::string(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":)") + std::string(c.params) + "}");
    EXPECT_EQ(r["result"]["protocolVersion"], c.version) << c.params;
  }
  // Here params is left out altogether, and initialize still gives a full result.
  Json r = reply(R"({"jsonrpc":"2.0","id":1,"method":"initialize"})")["result"];
  // The extra parentheses are needed: without them the preprocessor would split the braced list at
  // its commas into more macro arguments.
  EXPECT_EQ(r["serverInfo"], (Json{{"name", "quodra"}, {"title", "Quodra"}, {"version", "1.0.12"}}));
  EXPECT_EQ(r["capabilities"], Json::parse(R"({"resources":{"listChanged":false},"tools":{"listChanged":false}})"));
  EXPECT_TRUE(r["instructions"].get<std::string>().ends_with(" Backend: fake target."));
}

TEST_F(ServerFixture, ResourcesReadThroughTheTarget) {
  Json list = reply(R"({"jsonrpc":"2.0","id":1,"method":"resources/list"})")["result"]["resources"];
  // An ASSERT, so that the test stops here if the list is short and does not index past its end.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], (Json{{"mimeType", "application/json"}, {"name", "Active drawing"}, {"uri", "vantel://drawing"}}));
  EXPECT_EQ(list[1]["uri"], "vantel://commands");

  // One function serves both reads: the commands resource fails, and any other method gets an
  // object whose keys are given out of order.
  target->answer = [](std::string_view method, const Json&) -> CallResult {
    if (method == "engine.commands") return std::unexpected(std::string("the program went away"));
    return Json{{"b", 1}, {"a", "x"}};
  };
  Json ok = reply(R"({"jsonrpc":"2.0","id":2,"method":"resources/read","params":{"uri":"vantel://drawing"}})");
  // The text member is a string holding JSON, hence the escaped quotes. Its keys come out sorted,
  // a before b, although the target gave b first.
  EXPECT_EQ(ok["result"], Json::parse(R"({"contents":[{"mimeType":"application/json","text":"{\"a\":\"x\",\"b\":1}","uri":"vantel://drawing"}]})"));
  Json bad = reply(R"({"jsonrpc":"2.0","id":3,"method":"resources/read","params":{"uri":"vantel://commands"}})");
  // The target's message reaches the client unchanged, under the internal error code.
  EXPECT_EQ(bad["error"], (Json{{"code", -32603}, {"message", "the program went away"}}));
  // Two reads made two calls, so the listing at the top was answered without the target.
  ASSERT_EQ(target->calls.size(), 2u);
  EXPECT_EQ(target->calls[0].method, "drawing.inspect");
  // The target receives an empty object, not null, for a method without parameters.
  EXPECT_EQ(target->calls[0].params, Json::object());
}

TEST_F(ServerFixture, ToolsBeforeInitializeAndFailuresAsResults) {
  // No initialize has been sent to this server, and the tools are listed all the same.
  Json tools = reply(R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})")["result"]["tools"];
  EXPECT_EQ(tools.size(), 12u);
  // Changing the fake between two requests to the same server shows that the list is worked out
  // anew: 12 tools become 15.
  target->window = true;
  EXPECT_EQ(reply(R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})")["result"]["tools"].size(), 15u);

  target->answer = [](std::string_view, const Json&) -> CallResult { return std::unexpected(std::string("nope")); };
  Json r = reply(R"({"jsonrpc":"2.0","id":9,"method":"tools/call","params":{"name":"cancel"}})");
  // The target's failure arrives as a normal result with isError set, where the same failure in
  // resources/read would be error -32603.
  EXPECT_EQ(r["result"], Json::parse(R"({"content":[{"text":"nope","type":"text"}],"isError":true})"));
  // The single call belongs to cancel, which the catalog turns into cmdline.key; the two listings
  // called nothing.
  ASSERT_EQ(target->calls.size(), 1u);
  EXPECT_EQ(target->calls[0].method, "cmdline.key");
}

TEST_F(ServerFixture, RepliesAreOneLineOfValidUtf8) {
  // The string holds a line break, a control character and a byte that is not valid UTF-8, each of
  // which would spoil a reply if it were copied through as it is.
  target->answer = [](std::string_view, const Json&) -> CallResult { return Json("a\nb\x01 \xff"); };
  auto r = line(R"({"jsonrpc":"2.0","id":1,"method":"resources/read","params":{"uri":"vantel://drawing"}})");
  ASSERT_TRUE(r);
  // A raw line break would cut the reply in two for a client that reads line by line.
  EXPECT_EQ(r->find('\n'), std::string::npos);
  // Two backslashes are expected because the break is escaped twice: once when the value becomes
  // JSON text, and again when that text becomes a string in the reply.
  EXPECT_NE(r->find(R"(\\n)"), std::string::npos);
  EXPECT_NE(r->find("\xef\xbf\xbd"), std::string::npos);  // the bad byte as U+FFFD
}

}  // namespace
}  // namespace quodra::mcp
