// The control-port bridge against a small control server: loopback only, the handshake
// in which the program proves it holds the token (which never travels) and its re-read,
// ids, lost replies and the resend rule, the reply limit and the texts of refusals.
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

// Only the receive limit differs from the default: 3 s in place of 90 s, so a reply that never
// comes fails a test soon.
constexpr BridgeLimits kQuick{std::chrono::milliseconds(800), std::chrono::milliseconds(3000), 268435456};

// A port where nothing listens: bound, then closed again.
int free_port() {
  TestControlServer s([](const Json&, int) { return ServerAction{}; });
  // The server is destroyed as the function returns, which closes the listening socket; the number
  // stays valid as an address that refuses connections.
  return s.port();
}

// Answers ping with "pong" and anything else with its method and params.
ServerAction echo(const Json& r, int) {
  // Ping gets a bare string and other methods get an object, so a test can see from the result
  // which method and params reached the server.
  if (r["method"] == "ping") return {TestControlServer::ok(r["id"], "pong")};
  return {TestControlServer::ok(r["id"], Json{{"method", r["method"]}, {"params", r["params"]}})};
}

// A server that holds the token of its port, as the desktop program does: the token
// file is written for it.
struct OwnServer {
  // Declared before the server, so it is built first and destroyed last; the token file is written
  // while it stands.
  testing::RuntimeDir dir;
  TestControlServer server;
  explicit OwnServer(TestControlServer::Handler handler, std::string token = "tok")
      : server(std::move(handler), token) {
    // The port is known only once the server listens, so the file is written in the body. The
    // server was given a copy of the same token, so file and server agree until a test overwrites
    // the file.
    EXPECT_TRUE(write_control_token(std::uint16_t(server.port()), token));
  }
};

// The first address is a private network's, and [::2] is one past the IPv6 loopback address ::1,
// so a check that merely looks for a "::" prefix would fail here. No server is needed for these,
// because the refusal depends on the address alone.
TEST(ControlBridge, OnlyThisComputerAtItsLoopbackAddress) {
  for (std::string_view address : {"192.168.1.5:7979", "10.0.0.1:1", "[::2]:7979"}) {
    auto b = connect_bridge_now(std::string(address), kQuick);
    ASSERT_FALSE(b) << address;
    EXPECT_EQ(b.error(), std::string(address) + " is not on this computer: Quodra's control port is reached at 127.0.0.1 only");
  }
  OwnServer own([](const Json& r, int) { return ServerAction{TestControlServer::ok(r["id"], "x")}; });
  TestControlServer& server = own.server;
  auto b = connect_bridge_now("localhost:" + std::to_string(server.port()), kQuick);
  ASSERT_TRUE(b) << b.error();
  EXPECT_EQ((*b)->call("ping", nullptr).value(), "x");
  EXPECT_TRUE((*b)->has_interface());
  EXPECT_EQ((*b)->description(), "connected to Quodra at localhost:" + std::to_string(server.port()));
  b->reset();  // the test server serves one connection at a time
  // A signed port is the same port; ::1 is this computer too, and is tried (the server
  // listens on 127.0.0.1 only, so nothing answers there).
  ASSERT_TRUE(connect_bridge_now("127.0.0.1:+" + std::to_string(server.port()), kQuick));
  auto v6 = connect_bridge_now("[::1]:" + std::to_string(server.port()), kQuick);
  ASSERT_FALSE(v6);
  // What the failed attempt says depends on the machine's IPv6 support, so the test checks only
  // that it was not the refusal by address.
  EXPECT_EQ(v6.error().find("not on this computer"), std::string::npos) << v6.error();
}

// The same refused connection is seen four ways: connect_bridge_now returns the bare socket text,
// while a call on a lazy bridge wraps it in the address and in advice that the launch hint
// selects.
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
  // With no port in the address there is no exact start command to offer, so the general text is
  // expected in spite of the launch hint. The reason in parentheses is left open because it varies
  // with the machine.
  auto no_port = new_lazy_bridge("localhost", true, kQuick);
  std::string e = no_port->call("ping", Json::object()).error();
  EXPECT_TRUE(e.starts_with("Quodra at localhost: Quodra is not answering at localhost (")) << e;
}

// Two calls share one connection and one handshake. OwnServer answers the handshake itself and
// records its lines apart, so received() holds the calls alone.
TEST(ControlBridge, HandshakesOnceAndNeverSendsTheToken) {
  OwnServer own(echo, "tok-1");
  TestControlServer& server = own.server;
  auto bridge = new_lazy_bridge(server.address(), false, kQuick);
  Json r = bridge->call("engine.execute", Json{{"command", "line"}}).value();
  EXPECT_EQ(r, (Json{{"method", "engine.execute"}, {"params", {{"command", "line"}}}}));
  EXPECT_TRUE(bridge->call("cmdline.state", nullptr));
  auto got = server.received();
  ASSERT_EQ(got.size(), 2u);
  // The handshake went out before this call, yet the call has id 1: handshake lines use up none of
  // the calls' ids.
  EXPECT_EQ(got[0].request["id"], 1);
  EXPECT_EQ(got[1].request["id"], 2);
  EXPECT_EQ(server.connections(), 1);
  auto shakes = server.handshakes();
  ASSERT_EQ(shakes.size(), 2u);
  EXPECT_EQ(shakes[0].request["method"], "control.hello");
  EXPECT_EQ(shakes[1].request["method"], "control.auth");
  // The whole dumped request is searched, so the token would be found under any key, in the calls
  // here and in the handshake lines below.
  for (const auto& line : got) EXPECT_EQ(line.request.dump().find("tok-1"), std::string::npos) << line.request;
  for (const auto& line : shakes) EXPECT_EQ(line.request.dump().find("tok-1"), std::string::npos) << line.request;
}

TEST(ControlBridge, RestartedProgramWithANewTokenIsPickedUp) {
  OwnServer own(echo, "second");
  TestControlServer& server = own.server;
  auto port = std::uint16_t(server.port());
  // This replaces the "second" that OwnServer wrote. The server still proves itself with "second",
  // so its proof cannot match what the bridge computes from the file.
  ASSERT_TRUE(write_control_token(port, "first"));  // the file of an older run
  auto bridge = new_lazy_bridge(server.address(), false, kQuick);
  EXPECT_NE(bridge->call("engine.execute", Json::object()).error().find("could not prove that it is your Quodra"),
            std::string::npos);
  // The hello is kept in handshakes(), so an empty list here means that the call itself was held
  // back after the failed proof.
  EXPECT_TRUE(server.received().empty());
  // The file is read again when the program's proof does not match the token read.
  ASSERT_TRUE(write_control_token(port, "second"));
  // The same bridge object is used again: a failed handshake must not leave it holding on to
  // "first".
  EXPECT_EQ(bridge->call("engine.execute", Json::object()).value()["method"], "engine.execute");
}

// The server holds a token but no file is written for its port. The bridge has to find the token
// before it says anything, so not even a hello arrives.
TEST(ControlBridge, MissingTokenFileSendsNothing) {
  testing::RuntimeDir dir;
  TestControlServer server(echo, "tok");
  auto bridge = new_lazy_bridge(server.address(), false, kQuick);
  const std::string e = bridge->call("engine.execute", Json::object()).error();
  EXPECT_TRUE(e.starts_with("Quodra at " + server.address() + ": no control token for port " +
                            std::to_string(server.port()) + " ("))
      << e;
  EXPECT_TRUE(server.received().empty());
  EXPECT_TRUE(server.handshakes().empty());
}

// Whoever holds the port without the token gets no call and no token, whatever it
// answers; the desktop program's token is in the file all the while.
TEST(ControlBridge, ImpostorAtThePortGetsNothing) {
  testing::RuntimeDir dir;
  const struct {
    const char* what;
    std::function<std::string(const Json&)> answer;
  } impostors[] = {
      {"success to all", [](const Json& r) { return TestControlServer::ok(r["id"], "saved"); }},
      {"forged proof",
       [](const Json& r) {
         // The nonce is well formed and the proof has the right length, 64 hexadecimal digits, so
         // only comparing it with the proof computed from the token can expose it.
         return TestControlServer::ok(r["id"], Json{{"nonce", new_control_nonce()}, {"proof", std::string(64, 'a')}});
       }},
      {"refusal", [](const Json& r) {
         return TestControlServer::refused(r["id"], "unauthorized: missing or invalid control token", "not-run");
       }},
  };
  for (const auto& impostor : impostors) {
    SCOPED_TRACE(impostor.what);
    // Without a token the server passes control.hello to the handler like any other request and
    // records it in received(), which is why the loop below looks there.
    TestControlServer server([&](const Json& r, int) { return ServerAction{impostor.answer(r)}; });
    ASSERT_TRUE(write_control_token(std::uint16_t(server.port()), "secret-token"));
    auto now = connect_bridge_now(server.address(), kQuick);
    ASSERT_FALSE(now);
    EXPECT_NE(now.error().find("nothing was sent to it"), std::string::npos) << now.error();
    auto lazy = new_lazy_bridge(server.address(), false, kQuick);
    // The path in the params serves as a marker: if the call leaked into any line, the search for
    // "plan.dwg" would find it.
    EXPECT_FALSE(lazy->call("app.save", Json{{"path", "/home/me/plan.dwg"}}));
    for (const auto& line : server.received()) {
      EXPECT_EQ(line.request["method"], "control.hello") << line.request;
      EXPECT_EQ(line.request.dump().find("secret-token"), std::string::npos);
      EXPECT_EQ(line.request.dump().find("plan.dwg"), std::string::npos);
    }
  }
}

// Connections count from 1. The writing call loses its reply on connection 1 and is not repeated;
// the reading call loses its reply on connection 2 and succeeds on connection 3. The server
// answers each handshake itself, so the closing hits only the calls.
TEST(ControlBridge, LostRepliesAndTheResendRule) {
  OwnServer own([](const Json& r, int connection) {
    if (connection <= 2) return ServerAction{std::nullopt, true};  // closes without replying
    return ServerAction{TestControlServer::ok(r["id"], "again")};
  });
  TestControlServer& server = own.server;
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
  // The resent request keeps its id: the three lines received carry ids 1, 2 and 2.
  EXPECT_EQ(got[1].request["id"], 2);
  EXPECT_EQ(got[2].request["id"], 2);
}

TEST(ControlBridge, RepliesReadThroughOkErrorAndState) {
  // Declared before the server because the handler reads it by reference on the server's thread;
  // it has to outlive that thread. It is changed only between calls.
  std::string next;
  OwnServer own([&](const Json&, int) { return ServerAction{next}; });
  TestControlServer& server = own.server;
  auto bridge = new_lazy_bridge(server.address(), false, kQuick);
  struct Case {
    std::string reply;
    // None means that the call must fail with the error below. Json(nullptr) is a value, so it
    // means success with a null result, as for a reply that has no "result".
    std::optional<Json> result;
    std::string error;
  };
  // The state decides what is added to the error: "not-run" says that sending again is safe,
  // "may-have-run" asks for a look at the drawing, and no state adds nothing. An error that is not
  // a string, or a reply without one, becomes plain "error". None of the replies has an id, so the
  // bridge must accept that too.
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
  // The parser's own message follows the prefix, so only the start of the text is compared.
  next = "not json";
  EXPECT_TRUE(bridge->call("ping", nullptr).error().starts_with("bad reply: ")) << "";
}

TEST(ControlBridge, OverLongReplyIsRefused) {
  OwnServer own([](const Json& r, int) { return ServerAction{TestControlServer::ok(r["id"], std::string(300, 'y'))}; });
  TestControlServer& server = own.server;
  BridgeLimits small = kQuick;
  // The hello's answer carries two 64-digit strings and comes to 179 bytes with a one-digit id, so
  // it passes. The call's answer, with its 300 letters, comes to 330 and does not.
  small.reply_limit = 250;  // the handshake's answers are shorter
  auto bridge = new_lazy_bridge(server.address(), false, small);
  EXPECT_EQ(bridge->call("drawing.inspect", nullptr).error(),
            "Quodra at " + server.address() +
                ": reply from the control port is longer than 250 bytes; is that Quodra's control server?");
  // A reply that is too long counts as lost, so the reading method was sent a second time before
  // the error was returned.
  EXPECT_EQ(server.received().size(), 2u);
}

// The server answers the handshake, then stays silent with the connection open, so nothing but the
// receive limit can end the wait. As app.save changes things, it is reported as uncertain.
TEST(ControlBridge, SilentPeerTimesOut) {
  OwnServer own([](const Json&, int) { return ServerAction{}; });
  TestControlServer& server = own.server;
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
