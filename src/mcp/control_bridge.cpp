// The client of the control channel: resolving and connecting to loopback only, the
// handshake with 127.0.0.1 at the port, the resend rule and the texts that tell an AI
// client what happened.
#include "mcp/control_bridge.h"

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/json_parse.h"
#include "mcp/compact_json.h"
#include "mcp/control_handshake.h"
#include "mcp/control_token.h"

namespace quodra::mcp {

namespace {

// Carries each control call as one line of JSON over a loopback TCP connection and turns the reply
// line into a result or an error text. A call connects when no connection is held, completes the
// handshake once per connection, and only then sends its request. The descriptors, the read buffer
// and the greeted flag belong to one connection and are reset together, while the token is kept
// across connections until it is forgotten. A failure records whether bytes may have reached the
// peer, and that decides whether the request may be sent again.
constexpr std::size_t kReadChunk = 8192;

// exchange_control_request repeats these methods after a lost reply, so a name belongs here only
// if running it twice does no harm.
constexpr std::string_view READ_ONLY_CONTROL_METHODS[] = {
    "ping",           "ui.render",       "ui.inspect",      "cmdline.state",    "ui.screenshot",
    "drawing.inspect", "engine.commands", "control.methods", "document.inspect",
};

// Exact match; an unknown name counts as changing something and is not repeated after a lost
// reply.
bool read_only_method(std::string_view method) {
  for (std::string_view m : READ_ONLY_CONTROL_METHODS)
    if (m == method) return true;
  return false;
}

// The text after the last ':' (the whole address without one).
std::string_view port_text(std::string_view address) {
  // The last colon counts, so "[::1]:4000" gives "4000".
  std::size_t colon = address.rfind(':');
  return colon == std::string_view::npos ? address : address.substr(colon + 1);
}

// Decimal digits with an optional leading '+', at most 65535.
std::optional<std::uint16_t> parse_port(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  // Also refuses a lone "+".
  if (text.empty()) return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + unsigned(c - '0');
    // Checking after each digit keeps the value at 655359 or less before the test, so a long digit
    // string cannot overflow it.
    if (value > 65535) return std::nullopt;
  }
  return std::uint16_t(value);
}

bool starts_unauthorized(const Json& reply) {
  auto it = reply.find("error");
  return it != reply.end() && it->is_string() && it->get_ref<const std::string&>().starts_with("unauthorized");
}

bool is_loopback_v4(const sockaddr_in& a) { return ntohl(a.sin_addr.s_addr) == INADDR_LOOPBACK; }

// Connects one address within the time limit; errno-style failure.
int connect_with_timeout(const sockaddr* addr, socklen_t len, std::chrono::milliseconds limit, int& err) {
  // Non-blocking, so that connect returns at once and poll can apply the time limit. On success
  // the caller owns the returned descriptor; on failure the result is -1 and err is set.
  int fd = ::socket(addr->sa_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    err = errno;
    return -1;
  }
  if (::connect(fd, addr, len) != 0) {
    if (errno != EINPROGRESS) {
      // Saved before close, which may change errno.
      err = errno;
      ::close(fd);
      return -1;
    }
    pollfd p{fd, POLLOUT, 0};
    int n;
    do n = ::poll(&p, 1, int(limit.count()));
    while (n < 0 && errno == EINTR);
    if (n <= 0) {
      // poll returns 0 when the limit runs out and sets no errno; ETIMEDOUT lets connect_on_demand
      // recognise the case.
      err = n == 0 ? ETIMEDOUT : errno;
      ::close(fd);
      return -1;
    }
    int so = 0;
    socklen_t so_len = sizeof so;
    // A socket also becomes writable when its connect fails, so only SO_ERROR tells whether the
    // connection stands.
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &so, &so_len) != 0 || so != 0) {
      err = so ? so : errno;
      ::close(fd);
      return -1;
    }
  }
  // Back to blocking mode: the receive loop relies on recv waiting up to SO_RCVTIMEO, and a
  // non-blocking socket would report "no reply" at once.
  int flags = ::fcntl(fd, F_GETFL);
  ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

}  // namespace

// Opens nothing; the connection is made by the first request or by connect_control_port.
ControlBridge::ControlBridge(std::string address, bool launch_hint, BridgeLimits limits)
    : address_(std::move(address)), launch_hint_(launch_hint), limits_(limits) {}

ControlBridge::~ControlBridge() { disconnect(); }

std::string ControlBridge::description() const { return fmt::format("connected to Quodra at {}", address_); }

// May be called repeatedly, as -1 marks a closed descriptor. Clearing the buffer keeps leftover
// bytes of one connection from being read as a reply on the next, and clearing greeted_ forces a
// new handshake there.
void ControlBridge::disconnect() {
  if (fd_ >= 0) ::close(fd_);
  if (out_fd_ >= 0) ::close(out_fd_);
  fd_ = out_fd_ = -1;
  buffer_.clear();
  greeted_ = false;
}

// Makes the next handshake read the token again, which is needed when the program was restarted
// with another one.
void ControlBridge::forget_token_and_disconnect() {
  token_.reset();
  disconnect();
}

// Opens the TCP connection without the handshake, dropping a connection already held. An err of 0
// in the error means that no errno belongs to it, as for a malformed address or a failed lookup.
std::expected<void, ControlBridge::ConnectError> ControlBridge::connect_now() {
  disconnect();
  std::string_view addr = address_;
  std::size_t colon = addr.rfind(':');
  if (colon == std::string_view::npos) return std::unexpected(ConnectError{0, "invalid socket address"});
  std::string host(addr.substr(0, colon));
  std::string port(addr.substr(colon + 1));
  // The resolver takes an IPv6 address without its brackets, so "[::1]" becomes "::1".
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (!parse_port(port)) return std::unexpected(ConnectError{0, "invalid port value"});
  if (port.starts_with('+')) port.erase(0, 1);  // "+80" is port 80, as the address reader allows

  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (int rc = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found); rc != 0)
    return std::unexpected(ConnectError{0, fmt::format("failed to look up address information: {}", ::gai_strerror(rc))});
  // Only this computer's loopback addresses are spoken to, 127.x before ::1; nothing
  // else on or off this computer is.
  std::vector<sockaddr_storage> kept;
  // Collected apart and appended later, so a name that resolves to both families tries IPv4 first
  // whatever the resolver's order. That matters because the handshake accepts only an IPv4 peer.
  std::vector<sockaddr_storage> kept_v6;
  for (addrinfo* a = found; a; a = a->ai_next) {
    // Copied, because the resolver's list is freed before connecting.
    sockaddr_storage any{};
    if (a->ai_family == AF_INET && a->ai_addrlen >= sizeof(sockaddr_in)) {
      std::memcpy(&any, a->ai_addr, sizeof(sockaddr_in));
      if (is_loopback_v4(reinterpret_cast<const sockaddr_in&>(any))) kept.push_back(any);
    } else if (a->ai_family == AF_INET6 && a->ai_addrlen >= sizeof(sockaddr_in6)) {
      std::memcpy(&any, a->ai_addr, sizeof(sockaddr_in6));
      if (IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<const sockaddr_in6&>(any).sin6_addr)) kept_v6.push_back(any);
    }
  }
  ::freeaddrinfo(found);
  kept.insert(kept.end(), kept_v6.begin(), kept_v6.end());
  if (kept.empty())
    return std::unexpected(ConnectError{
        0, fmt::format("{} is not on this computer: Quodra's control port is reached at 127.0.0.1 only", address_)});

  // When several addresses fail, err holds the error of the last one tried.
  int err = 0;
  int fd = -1;
  for (const sockaddr_storage& a : kept) {
    const socklen_t len = a.ss_family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
    fd = connect_with_timeout(reinterpret_cast<const sockaddr*>(&a), len, limits_.connect, err);
    if (fd >= 0) break;
  }
  if (fd < 0) return std::unexpected(ConnectError{err, std::strerror(err)});

  // Sends short request lines at once instead of holding them back to be merged with later data.
  int one = 1;
  (void)::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  // A limit of 2500 ms becomes 2 s and 500000 µs. It bounds each recv, not the whole reply, and a
  // limit of 0 means waiting without end.
  timeval tv{};
  tv.tv_sec = limits_.receive.count() / 1000;
  tv.tv_usec = (limits_.receive.count() % 1000) * 1000;
  (void)::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  // A second descriptor for the same socket, used for sending; disconnect has to close both.
  int out = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (out < 0) {
    int e = errno;
    ::close(fd);
    return std::unexpected(ConnectError{e, std::strerror(e)});
  }
  // Set only after every step has succeeded, so the two descriptors are either both open or both
  // -1.
  fd_ = fd;
  out_fd_ = out;
  greeted_ = false;
  return {};
}

// Connects and shakes hands straight away, so a wrong address or token shows up here and not at
// the first call.
std::expected<void, std::string> ControlBridge::connect_control_port() {
  auto r = connect_now();
  if (!r) return std::unexpected(r.error().text);
  if (auto h = handshake(); !h) {
    disconnect();
    return std::unexpected(h.error().text);
  }
  return {};
}

// Connects only, leaving the handshake to the caller, and words the failure for the user.
std::expected<void, std::string> ControlBridge::connect_on_demand() {
  auto r = connect_now();
  if (r) return {};
  const ConnectError& e = r.error();
  // A refused or timed-out connect is taken to mean that the program is not running; other errors
  // get the general text below.
  if (launch_hint_ && (e.err == ECONNREFUSED || e.err == ETIMEDOUT)) {
    std::string_view port = port_text(address_);
    if (parse_port(port)) return std::unexpected(fmt::format("Quodra is not running; start it with `quodra --control {}`", port));
    return std::unexpected(fmt::format("no port in {}", address_));
  }
  return std::unexpected(fmt::format(
      "Quodra is not answering at {} ({}). Open Quodra with its control port (`--control PORT` or "
      "VANTEL_CONTROL_PORT), then try again",
      address_, e.text));
}

// Sends one line and returns the next one without its line feed. The text must not hold a raw line
// feed, which JSON dumped on one line never does. may_have_reached is false only when no
// connection could be opened; from the first send on it is true.
std::expected<std::string, ControlBridge::Failure> ControlBridge::send_control_line(const std::string& text) {
  if (!connected())
    if (auto c = connect_on_demand(); !c) return std::unexpected(Failure{c.error(), false});
  std::string line = text + "\n";
  std::size_t done = 0;
  while (done < line.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
    // would end the process. send may take only part of the line, hence the loop.
    ssize_t n = ::send(out_fd_, line.data() + done, line.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int e = errno;
      disconnect();
      return std::unexpected(Failure{std::strerror(e), true});
    }
    done += std::size_t(n);
  }
  // Up to and including the next line feed, at most the limit plus one bytes.
  std::string reply;
  for (;;) {
    std::size_t lf = buffer_.find('\n');
    // The limit excludes the line feed: with a limit of 10, ten bytes and a line feed pass, while
    // eleven bytes fail below.
    if (lf != std::string::npos && reply.size() + lf <= limits_.reply_limit) {
      reply.append(buffer_, 0, lf);
      // Bytes after the line feed stay in the buffer for the next reply.
      buffer_.erase(0, lf + 1);
      return reply;
    }
    // At least 1, since reply never exceeds the limit here. The one byte beyond the limit is what
    // reveals an overlong reply.
    std::size_t room = limits_.reply_limit + 1 - reply.size();
    std::size_t take = std::min(buffer_.size(), room);
    reply.append(buffer_, 0, take);
    buffer_.erase(0, take);
    if (reply.size() > limits_.reply_limit) {
      disconnect();
      return std::unexpected(Failure{fmt::format("reply from the control port is longer than {} bytes; is that "
                                                 "Quodra's control server?",
                                                 limits_.reply_limit),
                                     true});
    }
    char chunk[kReadChunk];
    ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int e = errno;
      disconnect();
      // On a blocking socket these codes mean that SO_RCVTIMEO ran out.
      std::string why = (e == EAGAIN || e == EWOULDBLOCK)
                            ? fmt::format("no reply within {} ms", limits_.receive.count())
                            : std::string(std::strerror(e));
      return std::unexpected(Failure{why, true});
    }
    // 0 means that the peer closed the connection in order.
    if (n == 0) {
      disconnect();
      if (reply.empty()) return std::unexpected(Failure{"connection closed", true});
      return reply;  // a last line cut by the peer closing
    }
    buffer_.append(chunk, std::size_t(n));
  }
}

// Only 127.0.0.1 at the port of the token file is asked to prove it holds the token.
std::optional<std::uint16_t> ControlBridge::peer_port() const {
  std::optional<std::uint16_t> port = parse_port(port_text(address_));
  if (!port || !connected()) return std::nullopt;
  sockaddr_storage peer{};
  socklen_t len = sizeof peer;
  // Asks the socket who is really connected instead of trusting the address text; a connection
  // over ::1 fails the family test.
  if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&peer), &len) != 0 || peer.ss_family != AF_INET) return std::nullopt;
  sockaddr_in v4;
  std::memcpy(&v4, &peer, sizeof v4);
  if (!is_loopback_v4(v4) || ntohs(v4.sin_port) != *port) return std::nullopt;
  return port;
}

// Two exchanges: the hello carries a fresh nonce and the peer must answer with a proof, then this
// side sends its own proof. The token itself is never sent.
std::expected<void, ControlBridge::Failure> ControlBridge::handshake() {
  // Nothing of the user's, neither the token nor a call, leaves before the program at
  // the port has shown that it holds the token: whoever else got the port first can
  // only refuse or fail.
  std::optional<std::uint16_t> port = peer_port();
  if (!port) return std::unexpected(Failure{"the control channel is reached at 127.0.0.1 only", false});
  if (!token_) {
    auto t = read_control_token(*port);
    if (!t) {
      disconnect();
      return std::unexpected(Failure{
          fmt::format("no control token for port {} ({}); is Quodra running with `--control {}`?", *port,
                      t.error().message, *port),
          false});
    }
    token_ = std::move(*t);
  }
  const std::string client_nonce = new_control_nonce();
  Json hello{{"id", nullptr}, {"method", kControlHello}, {"params", {{"nonce", client_nonce}}}};
  auto answer = send_control_line(compact_json(hello));
  // Marked as not reached even if bytes went out, because the caller's request has not been sent
  // yet and may be tried again.
  if (!answer) return std::unexpected(Failure{answer.error().text, false});
  auto parsed = base::parse_json_as<Json>(*answer);
  // Points into parsed, which must stay alive and unchanged while result is used.
  const Json* result = parsed && parsed->is_object() && parsed->contains("result") ? &(*parsed)["result"] : nullptr;
  // Checked first because get_ref throws on a value of another type, and the reply may come from
  // any program.
  const bool shaped = result && result->is_object() && result->contains("nonce") && (*result)["nonce"].is_string() &&
                      valid_control_nonce((*result)["nonce"].get_ref<const std::string&>()) &&
                      result->contains("proof") && (*result)["proof"].is_string();
  // The proof covers the token, the side and both nonces, so one recorded in another handshake
  // does not match.
  auto proves = [&](const std::string& token) {
    return shaped && proofs_equal((*result)["proof"].get_ref<const std::string&>(),
                                  control_proof(token, ProofSide::Server, client_nonce,
                                                (*result)["nonce"].get_ref<const std::string&>()));
  };
  bool proven = proves(*token_);
  // Only a well-formed answer is worth a second look at the token file; a token that has not
  // changed is not tried again.
  if (!proven && shaped) {
    // The program may have been started again since the token was read.
    if (auto fresh = read_control_token(*port); fresh && *fresh != *token_) {
      token_ = std::move(*fresh);
      proven = proves(*token_);
    }
  }
  if (!proven) {
    disconnect();
    return std::unexpected(Failure{
        fmt::format("the program at {} could not prove that it is your Quodra (it does not hold the control token "
                    "of port {}); nothing was sent to it. Another program may hold the port: close it, or start "
                    "Quodra with another `--control` port",
                    address_, *port),
        false});
  }
  // Reached only after a proof matched, so result is not null and its nonce is a string.
  const std::string server_nonce = (*result)["nonce"].get<std::string>();
  Json auth{{"id", nullptr},
            {"method", kControlAuth},
            {"params", {{"proof", control_proof(*token_, ProofSide::Client, client_nonce, server_nonce)}}}};
  auto accepted = send_control_line(compact_json(auth));
  if (!accepted) return std::unexpected(Failure{accepted.error().text, false});
  auto reply = base::parse_json_as<Json>(*accepted);
  if (!reply || !reply->is_object() || reply->value("ok", false) != true) {
    disconnect();
    return std::unexpected(Failure{"unauthorized: the control handshake was refused", false});
  }
  greeted_ = true;
  return {};
}

// Puts connection, handshake and request in their required order. A failed handshake also drops
// the connection, so the next attempt starts from a new one.
std::expected<std::string, ControlBridge::Failure> ControlBridge::send_control_request(Json& request) {
  if (!connected())
    if (auto c = connect_on_demand(); !c) return std::unexpected(Failure{c.error(), false});
  if (!greeted_)
    if (auto h = handshake(); !h) {
      disconnect();
      return std::unexpected(h.error());
    }
  return send_control_line(compact_json(request));
}

// Sends the request at most twice, with the same id. After a first failure it is repeated if
// nothing of it can have arrived or if the method is read-only; otherwise the caller is told that
// it may have been applied.
std::expected<Json, std::string> ControlBridge::exchange_control_request(std::string_view method, Json& request) {
  auto line = send_control_request(request);
  if (!line) {
    forget_token_and_disconnect();
    if (line.error().may_have_reached && !read_only_method(method))
      return std::unexpected(fmt::format(
          "Quodra at {}: {}; the reply was lost, so `{}` may or may not have been applied. Inspect the drawing first",
          address_, line.error().text, method));
    line = send_control_request(request);
    if (!line) {
      forget_token_and_disconnect();
      return std::unexpected(fmt::format("Quodra at {}: {}", address_, line.error().text));
    }
  }
  auto reply = base::parse_json_as<Json>(*line);
  if (!reply) return std::unexpected(fmt::format("bad reply: {}", reply.error()));
  return std::move(*reply);
}

// Returns the reply's result, null when a successful reply has none, or an error text that says
// whether the call may have run.
CallResult ControlBridge::call_control_method(std::string_view method, const Json& params) {
  std::uint64_t id = next_id_++;
  Json request = Json::object();
  request["id"] = id;
  request["method"] = std::string(method);
  request["params"] = params;
  auto reply = exchange_control_request(method, request);
  if (!reply) return std::unexpected(reply.error());
  if (!reply->is_object() || reply->empty()) return std::unexpected(std::string("error"));
  auto state_is = [&](const Json& r, std::string_view s) {
    auto it = r.find("state");
    return it != r.end() && it->is_string() && it->get_ref<const std::string&>() == s;
  };
  // Both conditions are needed: without "not-run" a second send could apply the call twice.
  if (starts_unauthorized(*reply) && state_is(*reply, "not-run")) {
    // The token was refused before anything ran: read it again and send once more.
    forget_token_and_disconnect();
    reply = exchange_control_request(method, request);
    if (!reply) return std::unexpected(reply.error());
    if (!reply->is_object() || reply->empty()) return std::unexpected(std::string("error"));
  }
  // Only a boolean true counts as success; a missing ok or one of another type leads to the error
  // path.
  if (auto ok = reply->find("ok"); ok != reply->end() && ok->is_boolean() && ok->get<bool>()) {
    auto result = reply->find("result");
    return result == reply->end() ? Json(nullptr) : *result;
  }
  auto error = reply->find("error");
  std::string message = error != reply->end() && error->is_string() ? error->get<std::string>() : "error";
  // The next call then reads the token again instead of repeating a refused one.
  if (message.starts_with("unauthorized")) forget_token_and_disconnect();
  if (state_is(*reply, "may-have-run"))
    return std::unexpected(
        fmt::format("{}: `{}` may or may not have been applied. Inspect the drawing first", message, method));
  if (state_is(*reply, "not-run"))
    return std::unexpected(fmt::format("{}: Quodra did not start `{}` and won't; it is safe to send again", message, method));
  return std::unexpected(message);
}

// Does not touch the network, so it succeeds even while the program is not running.
std::unique_ptr<ControlBridge> new_lazy_bridge(std::string address, bool launch_hint, BridgeLimits limits) {
  return std::make_unique<ControlBridge>(std::move(address), launch_hint, limits);
}

// Returns a bridge only once the handshake is complete; on failure the bridge is destroyed and
// only the text comes back.
std::expected<std::unique_ptr<ControlBridge>, std::string> connect_bridge_now(std::string address, BridgeLimits limits) {
  auto bridge = std::make_unique<ControlBridge>(std::move(address), false, limits);
  if (auto c = bridge->connect_control_port(); !c) return std::unexpected(c.error());
  return bridge;
}

}  // namespace quodra::mcp
