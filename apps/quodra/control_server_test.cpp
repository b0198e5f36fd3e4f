#include "control_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/files/temp_dir_for_tests.h"
#include "mcp/control_handshake.h"
#include "mcp/control_token.h"
#include "ui/shell/ui_request.h"

namespace quodra::app {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

// Owns its descriptor and closes it at the end of its scope, which the server sees as a
// disconnect. Pass it by reference: a copy would close the same descriptor again.
class Client {
 public:
  explicit Client(std::uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  }
  ~Client() { ::close(fd_); }
  void send(std::string_view text) {
    while (!text.empty()) {
      // Several tests write to a connection the server may have closed. Without MSG_NOSIGNAL such
      // a write would raise SIGPIPE and end the whole test program.
      ssize_t n = ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL);
      if (n <= 0) return;
      text.remove_prefix(std::size_t(n));
    }
  }
  /// The next line, or none at a closed connection or after the wait.
  std::optional<std::string> line(std::chrono::milliseconds wait = 3000ms) {
    for (;;) {
      // The buffer is searched before the socket is polled: one `recv` can bring two replies, and
      // the second would otherwise wait for data that never comes.
      if (auto lf = buffer_.find('\n'); lf != std::string::npos) {
        std::string out = buffer_.substr(0, lf);
        buffer_.erase(0, lf + 1);
        return out;
      }
      pollfd p{fd_, POLLIN, 0};
      // The wait applies to each poll, not to the whole line, so a line arriving in pieces may
      // take longer in total.
      if (::poll(&p, 1, int(wait.count())) <= 0) return std::nullopt;
      char chunk[4096];
      ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) return std::nullopt;
      buffer_.append(chunk, std::size_t(n));
    }
  }
  // Closes only the sending half: the server reads the end of the stream while its reply can still
  // come back.
  void finish_sending() { ::shutdown(fd_, SHUT_WR); }
  // True only when the next read gives the end of the stream within two seconds. An unread byte in
  // the socket gives false, so after a refusal this also shows that nothing followed it; the peek
  // leaves that byte in place.
  bool closed() {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 2000) <= 0) return false;
    char c;
    return ::recv(fd_, &c, 1, MSG_PEEK) == 0;
  }

 private:
  int fd_ = -1;
  std::string buffer_;
};

struct Server : ::testing::Test {
  engine::TempDir dir;
  std::shared_ptr<ui::UiRequestQueue> queue = std::make_shared<ui::UiRequestQueue>();
  std::atomic<bool> draining = true, stop = false;
  std::thread ui;
  std::uint16_t port = 0;
  std::string token;

  void start(ControlLimits limits = {}, std::size_t capacity = 64) {
    ::setenv("XDG_RUNTIME_DIR", dir.path.c_str(), 1);
    queue = std::make_shared<ui::UiRequestQueue>(capacity);
    auto started = start_control_server(0, queue, nullptr, limits);
    ASSERT_TRUE(started) << started.error().message;
    port = started->port;
    token = mcp::read_control_token(port).value();
    // A stand-in for the UI thread: answers every request with its method.
    ui = std::thread([this] {
      // The answer carries the id "replaced" on purpose: the tests expect the request's own id, so
      // the server has to put it back. A request whose `take()` gives false is dropped unanswered.
      while (!stop) {
        if (draining)
          if (auto r = queue->try_receive(); r && r->take())
            r->reply.send(Json{{"ok", true}, {"result", r->method}, {"id", "replaced"}});
        std::this_thread::sleep_for(1ms);
      }
    });
  }
  // The thread uses the fixture's members, so it is joined before they are destroyed. It was never
  // started if `start` failed early, hence the check.
  ~Server() override {
    stop = true;
    if (ui.joinable()) ui.join();
  }
  std::string request(std::string_view method, const Json& id) {
    return Json{{"method", method}, {"id", id}, {"token", token}}.dump() + "\n";
  }
};

TEST_F(Server, AnswersInOrderWithEachId) {
  start();
  EXPECT_EQ(token.size(), 64u);
  Client c(port);
  // Two requests and a blank line go out in one write. The blank line gets no answer: the second
  // reply read is already the one for "two".
  c.send(request("ping", 1) + "   \n" + request("cmdline.state", "two"));
  EXPECT_EQ(c.line(), R"({"id":1,"ok":true,"result":"ping"})");
  EXPECT_EQ(c.line(), R"({"id":"two","ok":true,"result":"cmdline.state"})");
  c.send(Json{{"method", "last"}, {"token", token}}.dump());  // no line feed at the end of the stream
  c.finish_sending();
  EXPECT_EQ(c.line(), R"({"id":null,"ok":true,"result":"last"})");
}

// The handshake: the server proves it holds the token first; a client that proves it
// too then sends requests without the token. A wrong proof closes the connection.
TEST_F(Server, HandshakeProvesTheTokenBothWays) {
  start();
  // The same client nonce serves every connection below, so only the side and the server's nonce
  // tell their proofs apart.
  const std::string client_nonce = mcp::new_control_nonce();
  // Sends the hello, checks the server's proof over both nonces and returns the server's nonce,
  // which the client's own proof needs.
  auto hello = [&](Client& c) {
    c.send(Json{{"method", "control.hello"}, {"id", 1}, {"params", {{"nonce", client_nonce}}}}.dump() + "\n");
    Json r = Json::parse(c.line().value());
    EXPECT_EQ(r["ok"], true) << r;
    const std::string server_nonce = r["result"]["nonce"].get<std::string>();
    EXPECT_EQ(r["result"]["proof"], mcp::control_proof(token, mcp::ProofSide::Server, client_nonce, server_nonce));
    return server_nonce;
  };
  Client good(port);
  const std::string server_nonce = hello(good);
  good.send(Json{{"method", "control.auth"}, {"id", 2},
                 {"params", {{"proof", mcp::control_proof(token, mcp::ProofSide::Client, client_nonce, server_nonce)}}}}
                .dump() +
            "\n");
  EXPECT_EQ(good.line().value(), R"({"id":2,"ok":true,"result":null})");
  good.send(Json{{"method", "ping"}, {"id", 3}}.dump() + "\n");
  EXPECT_EQ(good.line().value(), R"({"id":3,"ok":true,"result":"ping"})");

  // The server's own proof sent back, or a proof for other nonces, is no client proof.
  for (bool mirrored : {true, false}) {
    Client bad(port);
    const std::string nonce = hello(bad);
    // The second case is a correct client proof for the first connection's nonce. It is refused
    // here because this connection was given a nonce of its own.
    const std::string proof = mirrored ? mcp::control_proof(token, mcp::ProofSide::Server, client_nonce, nonce)
                                       : mcp::control_proof(token, mcp::ProofSide::Client, client_nonce, server_nonce);
    bad.send(Json{{"method", "control.auth"}, {"id", 2}, {"params", {{"proof", proof}}}}.dump() + "\n");
    EXPECT_EQ(bad.line().value(),
              R"({"error":"unauthorized: missing or invalid control token","id":2,"ok":false,"state":"not-run"})");
    EXPECT_TRUE(bad.closed());
  }
  Client early(port);  // no proof before the hello
  early.send(Json{{"method", "control.auth"}, {"id", 1}, {"params", {{"proof", "00"}}}}.dump() + "\n");
  EXPECT_TRUE(early.line().value().starts_with(R"({"error":"unauthorized)"));
  Client no_nonce(port);
  no_nonce.send(Json{{"method", "control.hello"}, {"id", 1}}.dump() + "\n");
  EXPECT_EQ(no_nonce.line().value(),
            R"({"error":"`control.hello` needs `nonce`: 32 to 128 hexadecimal digits; closing the connection","ok":false})");
}

TEST_F(Server, RefusalsCloseTheConnection) {
  start();
  struct Case {
    std::string line;
    std::string reply;
  };
  const std::string right = token;
  // An unauthorized reply names the id and the state; a line refused for its form gets neither.
  // `{"id":7}` lacks both token and method and is answered as unauthorized, so the token is
  // checked before the method. The last id is 4095 characters plus two quotes, 4097 bytes, one
  // over the limit.
  const Case cases[] = {
      {R"({"id":7})", R"({"error":"unauthorized: missing or invalid control token","id":7,"ok":false,"state":"not-run"})"},
      {R"({"method":"ping"})",
       R"({"error":"unauthorized: missing or invalid control token","id":null,"ok":false,"state":"not-run"})"},
      {Json{{"method", "ping"}, {"token", right + " "}}.dump(),
       R"({"error":"unauthorized: missing or invalid control token","id":null,"ok":false,"state":"not-run"})"},
      {Json{{"token", right}}.dump(), R"({"error":"not a control request (missing string `method`); closing the connection","ok":false})"},
      {"[1,2]", R"({"error":"not a control request (expected a JSON object); closing the connection","ok":false})"},
      {"GET / HTTP/1.1", R"({"error":"HTTP is not served here: this port takes JSON lines; closing the connection","ok":false})"},
      {R"({"method":"x HTTP/1.1"})", R"({"error":"HTTP is not served here: this port takes JSON lines; closing the connection","ok":false})"},
      {"\xff{}", R"({"error":"not a control request (invalid UTF-8); closing the connection","ok":false})"},
      {Json{{"method", "ping"}, {"token", right}, {"id", std::string(4095, 'x')}}.dump(),
       R"({"error":"`id` is longer than 4096 bytes; closing the connection","ok":false})"},
  };
  // A refusal ends the connection, so each case needs a new one.
  for (const Case& k : cases) {
    Client c(port);
    c.send(k.line + "\n");
    EXPECT_EQ(c.line(), k.reply) << k.line;
    EXPECT_TRUE(c.closed()) << k.line;
  }
  Client bad(port);
  bad.send("{\n");
  std::string reply = bad.line().value_or("");
  EXPECT_TRUE(reply.starts_with(R"({"error":"bad JSON ()")) << reply;
  EXPECT_NE(reply.find("expected one JSON request object per line; closing the connection"), std::string::npos);

  Client deep(port);
  // The 200 brackets are never closed, yet the reply names the depth: the 128-level limit is met
  // before the end of the text, and without a token.
  deep.send(std::string(200, '[') + "\n");
  EXPECT_NE(deep.line().value_or("").find("bad JSON (JSON nests deeper than 128 levels)"), std::string::npos);

  Client ok_id(port);
  ok_id.send(Json{{"method", "ping"}, {"token", right}, {"id", std::string(4094, 'x')}}.dump() + "\n");
  EXPECT_NE(ok_id.line().value_or("").find(R"("ok":true)"), std::string::npos);  // 4096 bytes with the quotes
}

TEST_F(Server, LongLinesNeedTheTokenFirst) {
  ControlLimits limits;
  limits.max_line_bytes_before_token = 100;
  limits.max_line_bytes = 1000;
  start(limits);
  Client c(port);
  // A blank line is otherwise skipped, but its length still counts: 150 bytes is over 100.
  c.send(std::string(150, ' ') + "\n");
  EXPECT_EQ(c.line(),
            R"({"error":"request line longer than 100 bytes before the control handshake on this connection; send `control.hello` and `control.auth` first; closing the connection","ok":false})");

  Client d(port);
  // This line is 99 bytes without its line feed, just within the limit of 100; a longer method
  // name or id would be refused. Its token lifts the connection to the 1000-byte limit, which lets
  // the next line through.
  d.send(request("ping", 1));
  EXPECT_TRUE(d.line());
  d.send(Json{{"method", "big"}, {"token", token}, {"params", std::string(500, 'p')}}.dump() + "\n");
  EXPECT_EQ(d.line(), R"({"id":null,"ok":true,"result":"big"})");
  d.send(std::string(1001, ' ') + "\n");
  EXPECT_EQ(d.line(), R"({"error":"request line longer than 1000 bytes; closing the connection","ok":false})");
}

TEST_F(Server, ExactlyTheLimitIsAccepted) {
  ControlLimits limits;
  limits.max_line_bytes_before_token = 200;
  start(limits);
  std::string line = request("ping", 1);
  line.pop_back();
  // Spaces before the closing brace leave the JSON's meaning alone: 99 bytes and 101 spaces make
  // 200. The line feed was removed first because it does not count.
  line.insert(line.size() - 1, std::string(200 - line.size(), ' '));
  ASSERT_EQ(line.size(), 200u);
  Client c(port);
  c.send(line + "\n");
  EXPECT_EQ(c.line(), R"({"id":1,"ok":true,"result":"ping"})");
  Client cr(port);
  cr.send(line + "\r\n");  // the carriage return counts
  EXPECT_NE(cr.line().value_or("").find("request line longer than 200 bytes"), std::string::npos);
}

TEST_F(Server, FullQueueIsBusyAndAnUnansweredRequestTimesOut) {
  ControlLimits limits;
  limits.reply_wait = 300ms;
  // Set before the thread starts, or it could take the first request at once.
  draining = false;
  start(limits, 1);
  Client waiting(port);
  waiting.send(request("first", 1));
  // Long enough for the first request to fill the queue's single place, and well short of its 300
  // ms reply wait.
  std::this_thread::sleep_for(100ms);
  Client busy(port);
  busy.send(request("second", 2));
  EXPECT_EQ(busy.line(), R"({"error":"busy: too many queued requests","id":2,"ok":false,"state":"not-run"})");
  // The state is "not-run" because nothing took the request before its wait ended.
  EXPECT_EQ(waiting.line(), R"({"error":"timeout","id":1,"ok":false,"state":"not-run"})");
  draining = true;
  std::this_thread::sleep_for(50ms);  // the abandoned first request leaves the queue
  busy.send(request("third", 3));  // the connection stayed usable
  EXPECT_EQ(busy.line(), R"({"id":3,"ok":true,"result":"third"})");
}

TEST_F(Server, ConnectionsAreLimited) {
  ControlLimits limits;
  limits.max_connections = 2;
  start(limits);
  auto a = std::make_unique<Client>(port);
  Client b(port);
  // Both connections send the token and are answered before the third one comes. One that had not
  // sent it could be closed to make room, and the third would not be refused.
  a->send(request("ping", 1));
  b.send(request("ping", 2));
  EXPECT_TRUE(a->line());
  EXPECT_TRUE(b.line());
  Client c(port);
  EXPECT_EQ(c.line(), R"({"error":"too many control connections","ok":false})");
  a.reset();
  // Gives the server time to notice the disconnect and free the place.
  std::this_thread::sleep_for(200ms);
  Client d(port);
  d.send(request("ping", 4));
  EXPECT_EQ(d.line(), R"({"id":4,"ok":true,"result":"ping"})");
}

TEST_F(Server, StrangersWithoutTheTokenNeitherLingerNorLockTheHolderOut) {
  ControlLimits limits;
  limits.max_connections = 2;
  limits.token_timeout = 400ms;
  start(limits);
  // The order matters: `idle` connects first, so it is the oldest and the one that gives way to
  // the holder.
  Client idle(port), slow(port);
  slow.send("{\"method\"");  // a line that trickles and never ends
  std::this_thread::sleep_for(50ms);
  // Both slots are taken by connections without the token: the oldest makes room.
  Client holder(port);
  holder.send(request("ping", 1));
  EXPECT_EQ(holder.line(), R"({"id":1,"ok":true,"result":"ping"})");
  EXPECT_TRUE(idle.closed());
  // The other one is closed when its time to send the token runs out, however it trickles.
  for (int i = 0; i < 3; ++i) {
    // The first 50 ms and three waits of 150 ms make 500 ms, past the 400 ms limit, though no
    // single pause reaches it.
    std::this_thread::sleep_for(150ms);
    slow.send(" ");
  }
  EXPECT_EQ(slow.line(), R"({"error":"request line not completed in time; closing the connection","ok":false})");
  // The holder, having sent the token, keeps its connection past that time.
  holder.send(request("ping", 2));
  EXPECT_EQ(holder.line(), R"({"id":2,"ok":true,"result":"ping"})");
}

TEST(ControlServerParts, HttpAndTokens) {
  // A request method at the start is enough, and so is " HTTP/" anywhere, even inside a JSON
  // string. Case and the slash both matter.
  EXPECT_TRUE(looks_like_http("GET /"));
  EXPECT_TRUE(looks_like_http("OPTIONS * HTTP/1.1"));
  EXPECT_TRUE(looks_like_http("{\"a\": \"b HTTP/2\"}"));
  EXPECT_FALSE(looks_like_http("get / http/1.1"));
  EXPECT_FALSE(looks_like_http("{\"method\":\"ping\"}"));
  EXPECT_TRUE(looks_like_http("x HTTP/"));
  EXPECT_FALSE(looks_like_http("x HTTP"));
  EXPECT_TRUE(tokens_equal("abc", "abc"));
  EXPECT_FALSE(tokens_equal("abc", "abd"));
  EXPECT_FALSE(tokens_equal("abc", "abc "));
  // Of two `id` members the later one counts, so the array gives way to 5. The nested `other` does
  // not disturb the reading.
  RequestHead head = read_request_head(R"({"token":"t","id":[1],"id":5,"other":{"deep":[1,2,3]}})");
  EXPECT_TRUE(head.is_object);
  EXPECT_EQ(head.id.get(), 5);
  EXPECT_EQ(head.token.get(), "t");
  // A string of 300 characters is not small and reads as null, just like an absent token.
  EXPECT_TRUE(read_request_head(R"({"token":")" + std::string(300, 'a') + R"("})").token.get().is_null());
}

}  // namespace
}  // namespace quodra::app
