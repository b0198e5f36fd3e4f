// A small control server for bridge tests: listens on 127.0.0.1 at a free port, reads
// request lines and answers each as the test's handler says (a reply line, silence, or
// closing the connection). It records every request with the connection it came on.
// Given a token it answers the handshake itself, as the desktop program does, and
// records the handshake's lines apart.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "mcp/control_handshake.h"

namespace quodra::mcp::testing {

struct ServerAction {
  std::optional<std::string> reply;  // none: no reply
  bool close = false;                // close the connection after the reply
};

// One thread accepts, reads and answers, while the test's thread asks for the records. The mutex
// guards the two lists and the connection count, and the accessors return copies. The handler runs
// on the server's thread, so whatever it captures by reference must outlive the server.
class TestControlServer {
 public:
  struct Received {
    // Counted from 1, in the order of acceptance.
    int connection;
    nlohmann::json request;  // null when the line was not JSON
    std::size_t bytes;
  };
  using Handler = std::function<ServerAction(const nlohmann::json& request, int connection)>;

  explicit TestControlServer(Handler handler, std::optional<std::string> token = std::nullopt)
      : handler_(std::move(handler)), token_(std::move(token)) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listen_fd_, 8);
    // The port was left at 0, which lets the system choose a free one; getsockname then reads back
    // which it was.
    socklen_t len = sizeof a;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    ::pipe(stop_pipe_);
    // Started last, when the socket and the pipe exist and every member is initialised, including
    // those declared after the thread.
    thread_ = std::thread([this] { run(); });
  }
  ~TestControlServer() {
    // The byte is never read, so the pipe stays readable: it first ends serve() if a connection is
    // open, then run().
    char c = 0;
    (void)::write(stop_pipe_[1], &c, 1);
    // Joined before the descriptors are closed, so the thread cannot poll a closed or reused one.
    thread_.join();
    ::close(listen_fd_);
    ::close(stop_pipe_[0]);
    ::close(stop_pipe_[1]);
  }
  TestControlServer(const TestControlServer&) = delete;
  TestControlServer& operator=(const TestControlServer&) = delete;

  int port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  std::vector<Received> received() {
    std::lock_guard lock(mutex_);
    return received_;
  }
  int connections() {
    std::lock_guard lock(mutex_);
    return connections_;
  }
  /// The handshake lines received, in order.
  std::vector<Received> handshakes() {
    std::lock_guard lock(mutex_);
    return handshakes_;
  }

  static std::string ok(const nlohmann::json& id, const nlohmann::json& result) {
    return nlohmann::json{{"id", id}, {"ok", true}, {"result", result}}.dump();
  }
  static std::string refused(const nlohmann::json& id, std::string_view error, std::string_view state) {
    return nlohmann::json{{"error", error}, {"id", id}, {"ok", false}, {"state", state}}.dump();
  }

 private:
  // One connection at a time, as the bridge uses it; bounded by the stop pipe.
  void run() {
    for (;;) {
      pollfd p[2] = {{listen_fd_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
      // Ten idle seconds end the loop just as the stop pipe does, so a server left without
      // connections for that long accepts no more.
      if (::poll(p, 2, 10000) <= 0 || (p[1].revents & POLLIN)) return;
      int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      int connection;
      {
        std::lock_guard lock(mutex_);
        connection = ++connections_;
      }
      // Returns only when this connection is over. Another client can connect meanwhile through
      // the listen queue, but gets no answer until then.
      serve(fd, connection);
      ::close(fd);
    }
  }
  void serve(int fd, int connection) {
    std::string pending;
    for (;;) {
      std::size_t lf;
      // Bytes after the line feed stay in pending, so a request split over several receives is
      // joined and two that arrive together are answered in turn.
      while ((lf = pending.find('\n')) == std::string::npos) {
        pollfd p[2] = {{fd, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
        if (::poll(p, 2, 10000) <= 0 || (p[1].revents & POLLIN)) return;
        char buf[65536];
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return;
        pending.append(buf, std::size_t(n));
      }
      std::string line = pending.substr(0, lf);
      pending.erase(0, lf + 1);
      // With exceptions turned off, a bad line gives a discarded value; it is turned into null,
      // recorded, and still passed to the handler.
      nlohmann::json request = nlohmann::json::parse(line, nullptr, false);
      if (request.is_discarded()) request = nullptr;
      const std::string method = request.is_object() ? request.value("method", std::string()) : std::string();
      // Without a token the handshake's methods are ordinary requests, which lets a test play a
      // program that cannot prove itself.
      const bool handshake = token_ && (method == kControlHello || method == kControlAuth);
      {
        // Recorded before the answer goes out, so a client that has its reply will find the
        // request in the list. The lock is released before the handler runs.
        std::lock_guard lock(mutex_);
        (handshake ? handshakes_ : received_).push_back({connection, request, line.size()});
      }
      ServerAction action = handshake ? answer_handshake(request, method) : handler_(request, connection);
      if (action.reply) {
        std::string out = *action.reply + "\n";
        (void)::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
      }
      if (action.close) return;
    }
  }

  ServerAction answer_handshake(const nlohmann::json& request, const std::string& method) {
    const nlohmann::json params = request.value("params", nlohmann::json::object());
    if (method == kControlHello) {
      client_nonce_ = params.value("nonce", std::string());
      server_nonce_ = new_control_nonce();
      return {ok(request["id"], nlohmann::json{{"nonce", server_nonce_},
                                               {"proof", control_proof(*token_, ProofSide::Server, client_nonce_,
                                                                       server_nonce_)}})};
    }
    // The side is part of the proof, so a client that sends the server's own proof back is
    // refused.
    if (params.value("proof", std::string()) == control_proof(*token_, ProofSide::Client, client_nonce_, server_nonce_))
      return {ok(request["id"], nullptr)};
    // The true closes the connection after the refusal, so a new attempt has to begin with a new
    // connection.
    return {refused(request["id"], "unauthorized: missing or invalid control token", "not-run"), true};
  }

  Handler handler_;
  std::optional<std::string> token_;
  // Set by the latest hello and used by the auth that follows; only the server's thread touches
  // them, so they need no lock.
  std::string client_nonce_, server_nonce_;
  std::vector<Received> handshakes_;
  int listen_fd_ = -1;
  int port_ = 0;
  int stop_pipe_[2] = {-1, -1};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<Received> received_;
  int connections_ = 0;
};

}  // namespace quodra::mcp::testing
