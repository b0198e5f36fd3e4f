// The control-port bridge against a small control server: loopback only, the token and
// its re-read, ids, lost replies and the resend rule, the greeting ping before a long
// first request, the reply limit and the texts of refusals.
#include "mcp/control_bridge.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "mcp/control_server_test_support.h"
#include "mcp/control_token.h"
#include "mcp/control_token_test_support.h"

namespace quodra::mcp {
namespace {

using testing::ServerAction;
using testing::TestControlServer;

constexpr BridgeLimits kQuick{std::chrono::milliseconds(800), std::chrono::milliseconds(3000), 268435456};

// A port where nothing listens: bound, then closed again.
int free_port() {
  TestControlServer s([](const Json&, int) { return ServerAction{}; });
  return s.port();
}

// The desktop program's rules: the token must match, then ping and echo answer.
struct TokenServer {
  std::string token;
  ServerAction operator()(const Json& r, int) const {
    if (!r.is_object() || r.value("token", std::string()) != token)
      return {TestControlServer::refused(r.value("id", Json()), "unauthorized: missing or invalid control token", "not-run")};
    if (r["method"] == "ping") return {TestControlServer::ok(r["id"], "pong")};
    return {TestControlServer::ok(r["id"], Json{{"method", r["method"]}, {"params", r["params"]}})};
  }
};

TEST(ControlBridge, OnlyThisComputerAtItsLoopbackAddress) {
  for (std::string_view address : {"192.168.1.5:7979", "10.0.0.1:1", "[::2]:7979"}) {
    auto b = connect_bridge_now(std::string(address), kQuick);
    ASSERT_FALSE(b) << address;
    EXPECT_EQ(b.error(), std::string(address) + " is not on this computer: Quodra's control port is reached at 127.0.0.1 only");
  }
  testing::RuntimeDir dir;
  TestControlServer server([](const Json& r, int) { return ServerAction{TestControlServer::ok(r["id"], "x")}; });
  auto b = connect_bridge_now("localhost:" + std::to_string(server.port()), kQuick);
  ASSERT_TRUE(b) << b.error();
  EXPECT_EQ((*b)->call("ping", nullptr).value(), "x");
  EXPECT_TRUE((*b)->has_interface());
  EXPECT_EQ((*b)->description(), "connected to Quodra at localhost:" + std::to_string(server.port()));
  // A signed port is the same port; ::1 is this computer too, and is tried (the server
  // listens on 127.0.0.1 only, so nothing answers there).
  ASSERT_TRUE(connect_bridge_now("127.0.0.1:+" + std::to_string(server.port()), kQuick));
  auto v6 = connect_bridge_now("[::1]:" + std::to_string(server.port()), kQuick);
  ASSERT_FALSE(v6);
  EXPECT_EQ(v6.error().find("not on this computer"), std::string::npos) << v6.error();
}

TEST(ControlBridge, NothingListening) {
  testing::RuntimeDir dir;
  std::string port = std::to_string(free_port());
  std::string address = "127.0.0.1:" + port;
  auto now = connect_bridge_now(address, kQuick);
  ASSERT_FALSE(now);
  EXPECT_EQ(now.error(), "Connection refused");

  const std::string not_answering = "Quodra is not answering at " + address +
                                    " (Connection refused). Open Quodra with its control port (`--control PORT` or "
                                    "VANTEL_CONTROL_PORT), then try again";
  auto lazy = new_lazy_bridge(address, false, kQuick);
  EXPECT_EQ(lazy->call("engine.execute", Json::object()).error(), "Quodra at " + address + ": " + not_answering);
  auto launch = new_lazy_bridge(address, true, kQuick);
  EXPECT_EQ(launch->call("ping", Json::object()).error(),
            "Quodra at " + address + ": Quodra is not running; start it with `quodra --control " + port + "`");
  auto no_port = new_lazy_bridge("localhost", true, kQuick);
  std::string e = no_port->call("ping", Json::object()).error();
  EXPECT_TRUE(e.starts_with("Quodra at localhost: Quodra is not answering at localhost (")) << e;
}

TEST(ControlBridge, SendsTheTokenAndCountsIds) {
  testing::RuntimeDir dir;
  TestControlServer server(TokenServer{"tok-1"});
  ASSERT_TRUE(write_control_token(std::uint16_t(server.port()), "tok-1\n"));
  auto bridge = new_lazy_bridge(server.address(), false, kQuick);
  Json r = bridge->call("engine.execute", Json{{"command", "line"}}).value();
  EXPECT_EQ(r, (Json{{"method", "engine.execute"}, {"params", {{"command", "line"}}}}));
  EXPECT_TRUE(bridge->call("cmdline.state", nullptr));
  auto got = server.received();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].request["id"], 1);
  EXPECT_EQ(got[1].request["id"], 2);
  EXPECT_EQ(got[0].request["token"], "tok-1");
  EXPECT_EQ(server.connections(), 1);
}

TEST(ControlBridge, RestartedProgramWithANewTokenIsPickedUp) {
  testing::RuntimeDir dir;
  std::string expected = "second";
  TestControlServer server([&](const Json& r, int connection) {
    if (connection == 1) (void)write_control_token(std::uint16_t(server.port()), "second");
    return TokenServer{expected}(r, connection);
  });
  ASSERT_TRUE(write_control_token(std::uint16_t(server.port()), "first"));
  auto bridge = new_lazy_bridge(server.address(), false, kQuick);
  EXPECT_EQ(bridge->call("engine.execute", Json::object()).value()["method"], "engine.execute");
  auto got = server.received();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].request["token"], "first");
  EXPECT_EQ(got[1].request["token"], "second");
  EXPECT_EQ(got[1].request["id"], 1);
  EXPECT_EQ(got[1].connection, 2);
}

TEST(ControlBridge, MissingTokenFileIsReportedAfterOneResend) {
  testing::RuntimeDir dir;
  TestControlServer server(TokenServer{"tok"});
  auto bridge = new_lazy_bridge(server.address(), false, kQuick);
  EXPECT_EQ(bridge->call("engine.execute", Json::object()).error(),
            "unauthorized: missing or invalid control token: Quodra did not start `engine.execute` and won't; it is "
            "safe to send again");
  auto got = server.received();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_FALSE(got[0].request.contains("token"));
  EXPECT_EQ(got[1].request["id"], got[0].request["id"]);
  EXPECT_EQ(server.connections(), 2);
}

TEST(ControlBridge, LostRepliesAndTheResendRule) {
  testing::RuntimeDir dir;
  TestControlServer server([](const Json& r, int connection) {
    if (connection <= 2) return ServerAction{std::nullopt, true};  // closes without replying
    return ServerAction{TestControlServer::ok(r["id"], "again")};
  });
  auto address = server.address();
  auto writer = new_lazy_bridge(address, false, kQuick);
  EXPECT_EQ(writer->call("engine.execute", Json::object()).error(),
            "Quodra at " + address +
                ": connection closed; the reply was lost, so `engine.execute` may or may not have been applied. "
                "Inspect the drawing first");
  EXPECT_EQ(server.received().size(), 1u);
  // A reading method is simply sent again, on a new connection.
  EXPECT_EQ(writer->call("drawing.inspect", Json::object()).value(), "again");
  auto got = server.received();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[1].request["id"], 2);
  EXPECT_EQ(got[2].request["id"], 2);
}

TEST(ControlBridge, RepliesReadThroughOkErrorAndState) {
  testing::RuntimeDir dir;
  std::string next;
  TestControlServer server([&](const Json&, int) { return ServerAction{next}; });
  auto bridge = new_lazy_bridge(server.address(), false, kQuick);
  struct Case {
    std::string reply;
    std::optional<Json> result;
    std::string error;
  };
  const Case cases[] = {
      {R"({"ok":true,"result":{"a":1}})", Json{{"a", 1}}, ""},
      {R"({"ok":true})", Json(nullptr), ""},
      {R"({"ok":false,"error":"busy: too many queued requests","state":"not-run"})", std::nullopt,
       "busy: too many queued requests: Quodra did not start `engine.execute` and won't; it is safe to send again"},
      {R"({"ok":false,"error":"crashed","state":"may-have-run"})", std::nullopt,
       "crashed: `engine.execute` may or may not have been applied. Inspect the drawing first"},
      {R"({"ok":false,"error":"plain"})", std::nullopt, "plain"},
      {R"({"ok":false,"error":5})", std::nullopt, "error"},
      {R"({})", std::nullopt, "error"},
      {R"([1])", std::nullopt, "error"},
  };
  for (const Case& c : cases) {
    next = c.reply;
    CallResult r = bridge->call("engine.execute", Json::object());
    if (c.result) {
      ASSERT_TRUE(r) << c.reply << ": " << r.error();
      EXPECT_EQ(*r, *c.result);
    } else {
      ASSERT_FALSE(r) << c.reply;
      EXPECT_EQ(r.error(), c.error);
    }
  }
  next = "not json";
  EXPECT_TRUE(bridge->call("ping", nullptr).error().starts_with("bad reply: ")) << "";
}

TEST(ControlBridge, LongFirstRequestIsGreetedWithAPing) {
  testing::RuntimeDir dir;
  TestControlServer server(TokenServer{"tok"});
  auto port = std::uint16_t(server.port());
  ASSERT_TRUE(write_control_token(port, "tok"));
  auto bridge = new_lazy_bridge(server.address(), false, kQuick);
  std::string big(70000, 'x');
  EXPECT_TRUE(bridge->call("cmdline.script", Json{{"text", big}}));
  EXPECT_TRUE(bridge->call("cmdline.script", Json{{"text", big}}));  // greeted now: no ping
  auto got = server.received();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].request, (Json{{"id", 1}, {"method", "ping"}, {"token", "tok"}}));
  EXPECT_EQ(got[1].request["method"], "cmdline.script");
  EXPECT_EQ(got[2].request["id"], 2);
}

TEST(ControlBridge, RefusedGreetingIsTheCallsReply) {
  testing::RuntimeDir dir;
  TestControlServer server(TokenServer{"right"});
  ASSERT_TRUE(write_control_token(std::uint16_t(server.port()), "wrong"));
  auto bridge = new_lazy_bridge(server.address(), false, kQuick);
  std::string e = bridge->call("cmdline.script", Json{{"text", std::string(70000, 'x')}}).error();
  EXPECT_EQ(e, "unauthorized: missing or invalid control token: Quodra did not start `cmdline.script` and won't; it "
               "is safe to send again");
  auto got = server.received();
  ASSERT_EQ(got.size(), 2u);  // two pings, each on its own connection; the script never left
  for (const auto& g : got) EXPECT_EQ(g.request["method"], "ping");
  EXPECT_EQ(got[1].connection, 2);
}

TEST(ControlBridge, OverLongReplyIsRefused) {
  testing::RuntimeDir dir;
  TestControlServer server([](const Json& r, int) {
    return ServerAction{TestControlServer::ok(r["id"], std::string(200, 'y'))};
  });
  BridgeLimits small = kQuick;
  small.reply_limit = 100;
  auto bridge = new_lazy_bridge(server.address(), false, small);
  EXPECT_EQ(bridge->call("drawing.inspect", nullptr).error(),
            "Quodra at " + server.address() +
                ": reply from the control port is longer than 100 bytes; is that Quodra's control server?");
  EXPECT_EQ(server.received().size(), 2u);
}

TEST(ControlBridge, SilentPeerTimesOut) {
  testing::RuntimeDir dir;
  TestControlServer server([](const Json&, int) { return ServerAction{}; });
  BridgeLimits quick = kQuick;
  quick.receive = std::chrono::milliseconds(200);
  auto bridge = new_lazy_bridge(server.address(), false, quick);
  std::string e = bridge->call("app.save", nullptr).error();
  EXPECT_NE(e.find("no reply within 200 ms; the reply was lost, so `app.save` may or may not have been applied"),
            std::string::npos)
      << e;
}

}  // namespace
}  // namespace quodra::mcp
