/*
 * Serves JSON requests, one per line, on a loopback TCP port and hands them to the user
 * interface's queue. A detached listener thread accepts connections and starts one detached thread
 * for each; that thread reads a line, checks it, posts it, waits for the reply and sends it before
 * it reads the next. A connection must prove the token, by a two-step handshake or by sending it,
 * before its requests reach the queue. The threads share one `Shared` object with the limits, the
 * connection count, the bytes in flight and the list of connections still without proof.
 */
#include "control_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <list>
#include <mutex>
#include <thread>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/json_parse.h"
#include "base/utf8.h"
#include "engine/session/session_state_json.h"
#include "logging.h"
#include "mcp/control_handshake.h"
#include "mcp/control_token.h"
#include "ui/shell/failure.h"
#include "ui/shell/ui_request.h"

namespace quodra::app {

namespace {

using Json = nlohmann::json;
constexpr std::string_view kControlLogTarget = "quodra::control_server";
constexpr std::size_t kReadBuffer = 8192;
constexpr std::size_t kMaxIdBytes = 4096;
constexpr std::size_t kMaxSmallString = 256;

// Without indentation the text has no raw line break, since JSON escapes those in strings, so one
// reply is always one line. Invalid UTF-8 is replaced; the default handler would throw.
std::string compact(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// A reply with the session's state writes that state in its own wire form.
std::string reply_text(const Json& reply) {
  if (!reply.is_object()) return compact(reply);
  const auto state = reply.find("state");
  // A `state` that is a plain string, such as "not-run", takes the ordinary path.
  if (state == reply.end() || !state->is_object()) return compact(reply);
  std::string out = "{";
  for (auto it = reply.begin(); it != reply.end(); ++it) {
    if (it != reply.begin()) out += ',';
    out += compact(Json(it.key()));
    out += ':';
    out += it == state ? engine::session_state_wire_text(*it) : compact(*it);
  }
  out += '}';
  return out;
}

std::string refusal_line(std::string_view message) { return compact(Json{{"error", message}, {"ok", false}}) + "\n"; }

// Splits the time for the socket call: 1500 ms becomes 1 s and 500000 µs. `ok` is only ever set to
// false, so one flag can gather several calls; with null a failure is ignored.
void set_timeout(int fd, int option, std::chrono::milliseconds t, bool* ok) {
  timeval tv{};
  tv.tv_sec = t.count() / 1000;
  tv.tv_usec = (t.count() % 1000) * 1000;
  if (::setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv) != 0 && ok) *ok = false;
}

bool send_all(int fd, std::string_view text) {
  while (!text.empty()) {
    // `send` may take only part of the text, hence the loop. MSG_NOSIGNAL turns a closed peer into
    // an error return; the default SIGPIPE would end the whole program. A send timeout also comes
    // back as an error and gives false.
    ssize_t n = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(std::size_t(n));
  }
  return true;
}

// The top-level `token` and `id` of a request, without building the rest.
class HeadSax {
 public:
  bool null() { return scalar(nullptr); }
  bool boolean(bool v) { return scalar(v); }
  bool number_integer(std::int64_t v) { return scalar(v); }
  bool number_unsigned(std::uint64_t v) { return scalar(v); }
  bool number_float(double v, const std::string&) { return scalar(v); }
  // A longer string counts as null, so an overlong token can't match and an overlong id is echoed
  // as null from the head.
  bool string(std::string& v) { return v.size() <= kMaxSmallString ? scalar(v) : scalar(nullptr); }
  bool binary(Json::binary_t&) { return scalar(nullptr); }
  bool start_object(std::size_t) { return open(true); }
  bool start_array(std::size_t) { return open(false); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(std::string& k) {
    // Only keys of the outermost object choose a slot. In `{"params":{"token":"x"}}` the inner key
    // is at depth 2 and is ignored.
    if (depth_ == 1) {
      slot_ = k == "token" ? Slot::Token : k == "id" ? Slot::Id : k == "method" ? Slot::Method : Slot::None;
      if (slot_ == Slot::Id) head.has_id = true;
    }
    return true;
  }
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& ex) {
    if (!head.json_error) {
      std::string what = ex.what();
      // Cuts the library's prefix up to the first colon and space: "a: b: c" becomes "b: c".
      auto colon = what.find(": ");
      head.json_error = colon == std::string::npos ? what : what.substr(colon + 2);
    }
    return false;
  }

  RequestHead head;

 private:
  enum class Slot { None, Token, Id, Method };
  bool scalar(Json v) {
    if (depth_ == 1) store(std::move(v));
    first_ = false;
    return true;
  }
  bool open(bool object) {
    // `first_` is true only for the very first value, so nested objects and arrays don't change
    // `is_object`.
    if (first_) head.is_object = object;
    first_ = false;
    // An object or array given as token, id or method is recorded as null. Storing it also clears
    // the slot before the depth grows, so nothing inside can land there.
    if (depth_ == 1) store(nullptr);
    if (++depth_ > base::kJsonMaxDepth) {
      head.json_error = fmt::format("JSON nests deeper than {} levels", base::kJsonMaxDepth);
      // Returning false stops the parser, so a line nested too deep is given up at the first level
      // beyond the limit.
      return false;
    }
    return true;
  }
  bool close() {
    --depth_;
    return true;
  }
  // A repeated key overwrites the earlier value: `{"id":1,"id":2}` leaves 2.
  void store(Json v) {
    if (slot_ == Slot::Token) head.token = std::move(v);
    if (slot_ == Slot::Id) head.id = std::move(v);
    if (slot_ == Slot::Method) head.method = std::move(v);
    slot_ = Slot::None;
  }
  int depth_ = 0;
  bool first_ = true;
  Slot slot_ = Slot::None;
};

// A connection that has not yet sent the token. When every slot is taken, the oldest
// of these makes room for a newcomer, so idle strangers never lock the token holder
// out; it is shut down by the listener and its slot handed over.
struct Untrusted {
  // Borrowed: the Connection owns and closes it. The entry leaves the list before the close, so
  // the listener can't shut down a number that has since been reused.
  int fd;
  bool evicted = false;
};

// Token, limits, queue pointer and wake are set before any thread starts and are not reassigned.
// The two counters are atomic; `untrusted` and its entries need the mutex.
struct Shared {
  std::string token;
  ControlLimits limits;
  std::atomic<std::uint32_t> live{0};
  std::mutex untrusted_mutex;
  // A list, because each Connection keeps an iterator to its own entry, which must stay valid
  // while others come and go.
  std::list<Untrusted> untrusted;  // oldest first
  std::atomic<std::uint64_t> in_flight{0};
  std::shared_ptr<ui::UiRequestQueue> queue;
  std::function<void()> wake;
};

class Connection {
 public:
  Connection(int fd, std::shared_ptr<Shared> shared, std::list<Untrusted>::iterator entry)
      : fd_(fd), shared_(std::move(shared)), entry_(entry),
        token_deadline_(std::chrono::steady_clock::now() + shared_->limits.token_timeout) {}
  // The order matters: the entry is taken off the list before the descriptor is closed.
  ~Connection() {
    release_held();
    trust();
    if (fd_ >= 0) ::close(fd_);
  }
  void serve();

 private:
  enum class Read { Line, End, Failed };
  Read read_line(std::uint64_t limit, std::string& failure);
  bool answer(std::string_view line);  // false: end the connection
  // Always false, so `return refuse(...)` in `answer` both sends the reason and ends the
  // connection.
  bool refuse(std::string_view message) {
    send_all(fd_, refusal_line(message));
    return false;
  }
  void release_held() {
    shared_->in_flight.fetch_sub(held_);
    // Zeroing makes a second call harmless: the destructor may run this after `serve` already has.
    held_ = 0;
  }
  // Leaves the list of connections that may be shut down for a newcomer.
  void trust() {
    if (trusted_) return;
    std::lock_guard lock(shared_->untrusted_mutex);
    // Read under the same lock as the removal. Either the listener marked the entry first and
    // `evicted_` becomes true, or the entry is gone and can't be chosen any more.
    evicted_ = entry_->evicted;
    shared_->untrusted.erase(entry_);
    trusted_ = true;
  }

  int fd_;
  std::shared_ptr<Shared> shared_;
  char buffer_[kReadBuffer];
  // Bytes from `consumed_` up to `fill_` are received but unread. They outlast a call of
  // `read_line`, so several requests sent at once are taken one after another.
  std::size_t fill_ = 0, consumed_ = 0;
  std::string line_;
  std::uint64_t held_ = 0;
  bool authenticated_ = false;  // proved the token: by the handshake, or by sending it
  std::string client_nonce_, server_nonce_;
  std::list<Untrusted>::iterator entry_;
  std::chrono::steady_clock::time_point token_deadline_;
  bool trusted_ = false;  // sent a request with the token
  bool evicted_ = false;
};

// Leaves the line without its ending in `line_`. End means there is nothing to answer; Failed
// comes with a message for the client.
Connection::Read Connection::read_line(std::uint64_t limit, std::string& failure) {
  line_.clear();
  bool any = false;
  for (;;) {
    if (consumed_ == fill_) {
      if (!trusted_) {
        // Before the token the whole wait is bounded, however slowly bytes trickle in.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(token_deadline_ -
                                                                          std::chrono::steady_clock::now());
        // Must come before the timeout is set, as a socket timeout of zero means waiting without
        // end.
        if (left <= std::chrono::milliseconds(0)) {
          if (!any) return Read::End;
          failure = "request line not completed in time; closing the connection";
          return Read::Failed;
        }
        // One `recv` may not outlast the deadline: with 300 ms left and a longer read timeout it
        // waits 300 ms.
        set_timeout(fd_, SO_RCVTIMEO, std::min(left, shared_->limits.read_timeout), nullptr);
      }
      ssize_t n;
      do n = ::recv(fd_, buffer_, kReadBuffer, 0);
      while (n < 0 && errno == EINTR);
      if (n < 0 && (errno == ENOTCONN || errno == ESHUTDOWN)) n = 0;
      if (n < 0) {
        if (!any) return Read::End;  // idle and timed out, or reset: closed quietly
        failure = errno == EAGAIN || errno == EWOULDBLOCK ? "request line not completed in time; closing the connection"
                                                          : std::strerror(errno);
        return Read::Failed;
      }
      // Also reached after the listener's shutdown. A last line without a line feed still counts
      // as a request.
      if (n == 0) return any ? Read::Line : Read::End;
      fill_ = std::size_t(n);
      consumed_ = 0;
    }
    const char* start = buffer_ + consumed_;
    const std::size_t available = fill_ - consumed_;
    const void* lf = std::memchr(start, '\n', available);
    std::size_t take = lf ? std::size_t(static_cast<const char*>(lf) - start) + 1 : available;
    // Takes at most one byte beyond the limit, enough to detect an overlong line. With limit 10
    // and 8 bytes held, up to 3 are taken: 10 bytes and a line feed pass, 11 without one fail
    // below.
    take = std::min<std::uint64_t>(take, limit + 1 - line_.size());
    std::uint64_t count = shared_->in_flight.load();
    for (;;) {
      // The first test catches wraparound of the sum. The budget covers all connections together.
      if (count + take < count || count + take > shared_->limits.in_flight_byte_budget) {
        failure = "too many large requests in flight; try again later";
        return Read::Failed;
      }
      // On failure `count` is reloaded with the current total, so the budget is checked again
      // before the next try.
      if (shared_->in_flight.compare_exchange_weak(count, count + take)) break;
    }
    held_ += take;
    line_.append(start, take);
    consumed_ += take;
    any = true;
    // A line feed can only be last, because `take` stops right after it.
    if (line_.ends_with('\n')) {
      line_.pop_back();
      if (line_.ends_with('\r')) line_.pop_back();
      return Read::Line;
    }
    if (line_.size() > limit) {
      failure = fmt::format("request line longer than {} bytes; closing the connection", limit);
      return Read::Failed;
    }
  }
}

// Works in two passes: a cheap scan for token, id and method, then the full parse once the request
// may go on. Returns true to keep the connection.
bool Connection::answer(std::string_view raw) {
  const bool utf8 = base::is_valid_utf8(raw);
  const std::string_view line = utf8 ? base::trim_unicode(raw) : raw;
  const bool http = utf8 && looks_like_http(line);
  if (utf8 && !line.empty() && !http) {
    RequestHead head = read_request_head(line);
    if (head.json_error)
      return refuse(fmt::format("bad JSON ({}); expected one JSON request object per line; closing the connection",
                                *head.json_error));
    if (!head.is_object) return refuse("not a control request (expected a JSON object); closing the connection");
    // Without the handshake or the token a request is refused before it is read whole.
    const Json& token = head.token.get();
    const Json& method = head.method.get();
    const bool handshake = method.is_string() && (method == mcp::kControlHello || method == mcp::kControlAuth);
    // Handshake methods are let through because they carry no token yet. A request without an id
    // also passes here, but meets the token check after the full parse.
    if (!authenticated_ && !handshake && head.has_id &&
        !(token.is_string() && tokens_equal(token.get_ref<const std::string&>(), shared_->token))) {
      send_all(fd_, unauthorized_reply(head.id));
      return false;
    }
  }
  if (!utf8) return refuse("not a control request (invalid UTF-8); closing the connection");
  // Blank lines are skipped without a reply, though the deadline for the token keeps running.
  if (line.empty()) return true;
  if (http) return refuse("HTTP is not served here: this port takes JSON lines; closing the connection");
  auto parsed = base::parse_json_as<Json>(line);
  if (!parsed) {
    std::string description = parsed.error();
    // Avoids saying it twice: "invalid JSON at byte 7" becomes "at byte 7" inside "bad JSON
    // (...)".
    if (description.starts_with("invalid JSON at byte ")) description = description.substr(std::strlen("invalid JSON "));
    return refuse(fmt::format("bad JSON ({}); expected one JSON request object per line; closing the connection",
                              description));
  }
  Json& request = *parsed;
  if (!request.is_object()) return refuse("not a control request (expected a JSON object); closing the connection");
  auto method = request.find("method");
  if (method == request.end() || !method->is_string())
    return refuse("not a control request (missing string `method`); closing the connection");
  Json id = request.contains("id") ? request["id"] : Json(nullptr);
  // Measured as serialized text, since the id is echoed in that form in the reply.
  if (compact(id).size() > kMaxIdBytes) return refuse("`id` is longer than 4096 bytes; closing the connection");
  Json params = request.contains("params") ? std::move(request["params"]) : Json::object();
  const std::string& name = method->get_ref<const std::string&>();
  // The handshake: this program proves it holds the token before the client proves it
  // does, so a client never gives anything away to whoever else holds the port.
  if (!authenticated_ && name == mcp::kControlHello) {
    const Json* nonce = params.is_object() && params.contains("nonce") ? &params["nonce"] : nullptr;
    if (!nonce || !nonce->is_string() || !mcp::valid_control_nonce(nonce->get_ref<const std::string&>()))
      return refuse("`control.hello` needs `nonce`: 32 to 128 hexadecimal digits; closing the connection");
    client_nonce_ = nonce->get<std::string>();
    // Every hello replaces both nonces, so a proof must fit the latest one.
    server_nonce_ = mcp::new_control_nonce();
    Json result{{"nonce", server_nonce_},
                {"proof", mcp::control_proof(shared_->token, mcp::ProofSide::Server, client_nonce_, server_nonce_)}};
    return send_all(fd_, compact(Json{{"id", id}, {"ok", true}, {"result", std::move(result)}}) + "\n");
  }
  bool handshake_done = false;
  if (!authenticated_ && name == mcp::kControlAuth) {
    const Json* proof = params.is_object() && params.contains("proof") ? &params["proof"] : nullptr;
    // An empty server nonce means no hello came first. The expected proof is computed for the
    // client's side, while the hello reply carried the server's.
    if (server_nonce_.empty() || !proof || !proof->is_string() ||
        !mcp::proofs_equal(proof->get_ref<const std::string&>(),
                           mcp::control_proof(shared_->token, mcp::ProofSide::Client, client_nonce_, server_nonce_))) {
      send_all(fd_, unauthorized_reply(id));
      return false;
    }
    // Success is not reported yet: the connection must first leave the list, and may turn out to
    // be evicted.
    handshake_done = true;
  } else if (!authenticated_) {
    auto token = request.find("token");
    if (token == request.end() || !token->is_string() ||
        !tokens_equal(token->get_ref<const std::string&>(), shared_->token)) {
      send_all(fd_, unauthorized_reply(id));
      return false;
    }
  }
  if (!trusted_) {
    trust();
    if (evicted_) return false;  // shut down for a newcomer while this line arrived
    // `read_line` may have cut the timeout to what was left of the deadline, and no longer sets it
    // for a trusted connection, so the full value is restored here.
    set_timeout(fd_, SO_RCVTIMEO, shared_->limits.read_timeout, nullptr);
  }
  if (handshake_done) {
    authenticated_ = true;
    return send_all(fd_, compact(Json{{"id", id}, {"ok", true}, {"result", nullptr}}) + "\n");
  }
  // The id is not passed along; it is added to the answer further down.
  auto [ui_request, waiter] = ui::new_ui_request(method->get<std::string>(), std::move(params), false);
  std::string reply;
  switch (shared_->queue->post(std::move(ui_request))) {
    case ui::PostResult::Closed:
      return false;
    case ui::PostResult::Full:
      // The request was not queued, and the connection stays open so the client can try again.
      reply = compact(Json{{"error", "busy: too many queued requests"}, {"id", id}, {"ok", false}, {"state", "not-run"}});
      break;
    case ui::PostResult::Posted: {
      // Wakes only after the post, so the request is already in the queue. This thread then blocks
      // for up to `reply_wait`, which is why a connection has one request at a time in progress.
      if (shared_->wake) shared_->wake();
      base::JsonValue answer = ui::wait_for_ui_reply(std::move(waiter), shared_->limits.reply_wait);
      Json& a = answer.get();
      if (a.is_object()) a["id"] = id;
      reply = reply_text(a);
      break;
    }
  }
  if (!send_all(fd_, reply + "\n")) return false;
  // From here on this connection needs no token and gets the larger line limit.
  authenticated_ = true;
  return true;
}

void Connection::serve() {
  bool ok = true;
  set_timeout(fd_, SO_RCVTIMEO, shared_->limits.read_timeout, &ok);
  set_timeout(fd_, SO_SNDTIMEO, shared_->limits.write_timeout, &ok);
  // Without working timeouts a silent peer could hold this thread for good, so the connection is
  // dropped.
  if (!ok) return;
  for (;;) {
    const ControlLimits& l = shared_->limits;
    const std::uint64_t limit =
        authenticated_ ? l.max_line_bytes : std::min(l.max_line_bytes, l.max_line_bytes_before_token);
    // The previous request's bytes count against the shared budget until its reply has been sent.
    release_held();
    std::string failure;
    Read r = read_line(limit, failure);
    if (r == Read::End) return;
    if (r == Read::Failed) {
      // The size tells an overlong line from a timeout or a full budget, whose messages are kept.
      if (line_.size() > limit && !authenticated_)
        failure = fmt::format(
            "request line longer than {} bytes before the control handshake on this connection; send "
            "`control.hello` and `control.auth` first; closing the connection",
            limit);
      send_all(fd_, refusal_line(failure));
      return;
    }
    if (!answer(line_)) return;
  }
}

void accept_control_connections(int listener, std::shared_ptr<Shared> shared) {
  ui::set_current_thread_name("control-server");
  for (;;) {
    int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      // Pauses so that a lasting error, such as no free descriptors, doesn't turn into a busy
      // loop.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      continue;
    }
    // Set before the refusal below, which this thread sends itself while holding the lock.
    set_timeout(fd, SO_SNDTIMEO, shared->limits.write_timeout, nullptr);
    std::list<Untrusted>::iterator entry;
    {
      std::lock_guard lock(shared->untrusted_mutex);
      // `fetch_add` returns the count before the newcomer: with a maximum of 4, an old value of 3
      // passes and 4 needs a slot. After an eviction the count is above the maximum until the old
      // thread ends.
      if (shared->live.fetch_add(1) >= shared->limits.max_connections) {
        // New entries go to the end, so the first one not yet evicted is the oldest. If there is
        // none, the newcomer is refused and its count taken back.
        auto oldest = std::find_if(shared->untrusted.begin(), shared->untrusted.end(),
                                   [](const Untrusted& u) { return !u.evicted; });
        if (oldest == shared->untrusted.end()) {
          shared->live.fetch_sub(1);
          send_all(fd, refusal_line("too many control connections"));
          ::close(fd);
          continue;
        }
          // The oldest connection without the token gives its slot to the newcomer.
        oldest->evicted = true;
        ::shutdown(oldest->fd, SHUT_RDWR);
        // Its thread ends at once and gives the count back then.
      }
      entry = shared->untrusted.insert(shared->untrusted.end(), Untrusted{fd});
    }
    try {
      std::thread([fd, shared, entry] {
        try {
          // The temporary is destroyed at the end of this statement, so the socket is closed
          // before the count drops. An exception leaving the thread would end the program, hence
          // the catch.
          Connection(fd, shared, entry).serve();
        } catch (...) {
          ui::report_failure(ui::current_failure_info());
        }
        shared->live.fetch_sub(1);
      }).detach();
    } catch (...) {
      {
        // The thread couldn't be started, so no Connection exists to clean up: entry, descriptor
        // and count are undone here.
        std::lock_guard lock(shared->untrusted_mutex);
        shared->untrusted.erase(entry);
      }
      ::close(fd);
      shared->live.fetch_sub(1);
    }
  }
}

}  // namespace

// Matches a known method as the first word, or a last word starting with "HTTP/", as in "FOO /x
// HTTP/1.1". Text without a space can match only as a bare method.
bool looks_like_http(std::string_view text) {
  std::string_view first = text.substr(0, text.find(' '));
  for (std::string_view m : {"GET", "PUT", "PRI", "HEAD", "POST", "TRACE", "PATCH", "DELETE", "CONNECT", "OPTIONS"})
    if (first == m) return true;
  std::size_t last = text.rfind(' ');
  if (last == std::string_view::npos) return false;
  std::string_view tail = text.substr(last + 1);
  return tail.size() >= 5 && tail.starts_with("HTTP/");
}

bool tokens_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  // Collects the differences of all bytes instead of stopping at the first, so the time doesn't
  // show where two tokens of equal length differ.
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

std::string unauthorized_reply(const base::JsonValue& id) {
  return compact(Json{{"error", "unauthorized: missing or invalid control token"},
                      {"id", id.get()},
                      {"ok", false},
                      {"state", "not-run"}}) +
         "\n";
}

RequestHead read_request_head(std::string_view line) {
  HeadSax sax;
  // The result can be dropped because errors are recorded in the head. The final `true` makes text
  // after the first value an error.
  Json::sax_parse(line.begin(), line.end(), &sax, Json::input_format_t::json, true);
  return std::move(sax.head);
}

std::expected<std::string, std::string> new_control_token() {
  unsigned char bytes[32];
  std::size_t got = 0;
  // `getrandom` may be interrupted or return fewer bytes than asked, so it is repeated until all
  // 32 are there. They become 64 hexadecimal digits; the padding keeps 10 as "0a".
  while (got < sizeof bytes) {
    ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::unexpected(fmt::format("no secure randomness: {}", std::strerror(errno)));
    got += std::size_t(n);
  }
  std::string out;
  for (unsigned char b : bytes) out += fmt::format("{:02x}", b);
  return out;
}

std::expected<ControlServerStarted, ControlServerFailure> start_control_server(std::uint16_t port,
                                                                         std::shared_ptr<ui::UiRequestQueue> queue,
                                                                         std::function<void()> wake,
                                                                         ControlLimits limits) {
  int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A restart may bind the port while the last run's connections linger in TIME_WAIT.
  const int reuse = 1;
  if (listener < 0 || ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0 ||
      ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 64) != 0) {
    // The text is built before `close`, which could overwrite `errno`.
    std::string text = fmt::format("control server failed to bind 127.0.0.1:{}: {}", port, std::strerror(errno));
    if (listener >= 0) ::close(listener);
    log(Level::Error, kControlLogTarget, text);
    return std::unexpected(ControlServerFailure{true, text});
  }
  socklen_t length = sizeof address;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  // Read back from the socket, since port 0 lets the system choose. The token file is written for
  // this port, so binding has to come first.
  const std::uint16_t bound = ntohs(address.sin_port);

  auto token = new_control_token();
  std::optional<std::string> token_error;
  if (!token)
    token_error = token.error();
  else if (auto written = mcp::write_control_token(bound, *token); !written)
    token_error = written.error().message;
  if (token_error) {
    ::close(listener);
    std::string text = fmt::format("control server not started: could not write the control token: {}", *token_error);
    log(Level::Warn, kControlLogTarget, text);
    return std::unexpected(ControlServerFailure{false, text});
  }
  ControlServerStarted started{bound, {}};
  // If the path can't be found, the server still starts and `token_path` stays empty.
  if (auto path = mcp::control_token_path(bound)) started.token_path = *path;
  log(Level::Info, kControlLogTarget,
      fmt::format("control server listening on 127.0.0.1:{} (token in {})", bound, started.token_path.string()));

  auto shared = std::make_shared<Shared>();
  shared->token = std::move(*token);
  shared->limits = limits;
  shared->queue = std::move(queue);
  shared->wake = std::move(wake);
  // Started last, when the token is written and `Shared` is complete. From here the thread owns
  // the listening socket.
  std::thread(accept_control_connections, listener, std::move(shared)).detach();
  return started;
}

}  // namespace quodra::app
