/*
 * Sends one step of a conversation to the server as a streamed POST and passes the reply's lines
 * to the caller's handler; post_json serves short blocking calls. A step runs its transfer on a
 * detached thread, which hands lines and the way it ended to the step loop through a bounded
 * channel, while the loop watches for a stop, silence and account errors. The closing usage event
 * is taken out of the stream and reported to the shared account. An overloaded server gets one
 * more attempt after a short wait. Both paths reach libcurl through a table filled on first use.
 */
#include "assistant/hosted_backend.h"

#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <variant>

#include <curl/curl.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "assistant/curl_library.h"
#include "base/system_library.h"
#include "assistant/thread_name.h"
#include "base/ascii.h"
#include "base/json_parse.h"
#include "base/utf8.h"

namespace quodra::assistant {

/// The functions of libcurl the assistant calls.
struct CurlLibrary {
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  // This one is variadic, so the compiler can't convert an argument to what the option expects:
  // callers must pass the exact type, hence 1L, the casts to long and curl_off_t for sizes.
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_perform) easy_perform = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_easy_strerror) easy_strerror = nullptr;
  decltype(&curl_slist_append) slist_append = nullptr;
  decltype(&curl_slist_free_all) slist_free_all = nullptr;
};

namespace {

constexpr const char* kCurlFile = "libcurl.so.4";

std::expected<CurlLibrary, std::string> load_curl() {
  auto library = base::open_system_library(kCurlFile);
  if (!library) return std::unexpected(library.error());
  CurlLibrary c;
  std::string error;
  auto take = [&](const char* name, auto& out) { base::take_library_function(*library, kCurlFile, name, out, error); };
  take("curl_global_init", c.global_init);
  take("curl_easy_init", c.easy_init);
  take("curl_easy_setopt", c.easy_setopt);
  take("curl_easy_perform", c.easy_perform);
  take("curl_easy_getinfo", c.easy_getinfo);
  take("curl_easy_cleanup", c.easy_cleanup);
  take("curl_easy_strerror", c.easy_strerror);
  take("curl_slist_append", c.slist_append);
  take("curl_slist_free_all", c.slist_free_all);
  if (!error.empty()) return std::unexpected(error);
  c.global_init(CURL_GLOBAL_DEFAULT);
  return c;
}

}  // namespace

std::expected<const CurlLibrary*, std::string> curl_library() {
  // The language runs this initialiser once even when several threads arrive together, and the
  // table then lives until the program exits, so the pointer given out stays valid.
  static const std::expected<CurlLibrary, std::string> loaded = load_curl();
  if (!loaded) return std::unexpected(loaded.error());
  return &*loaded;
}



// The body starts as a JSON null rather than an empty pointer, so post_json can assign through it
// and a reply without usable JSON still has a value to read.
HttpReply::HttpReply() : body(std::make_unique<Json>()) {}
HttpReply::~HttpReply() = default;
HttpReply::HttpReply(HttpReply&&) noexcept = default;
HttpReply& HttpReply::operator=(HttpReply&&) noexcept = default;

namespace {

// The most messages that may wait in a channel. A slow step loop makes the transfer thread block
// in send, which in turn holds back the download.
constexpr std::size_t kChannelRoom = 64;
constexpr std::size_t kLineKeep = 1048577;
// Unlike the line limit, passing this one ends the transfer. The number is written out again in
// on_body's error text, so the two must change together.
constexpr std::uint64_t kBodyLimit = 67108864;
constexpr std::size_t kErrorBodyLimit = 65536;
constexpr std::size_t kPostReplyLimit = 262144;
constexpr std::size_t kUsageLimit = 65536;

struct LineMsg {
  std::string text;
};
struct ResponseMsg {
  std::uint16_t status = 0;
  std::optional<std::string> retry_after;
  std::string body;
};
struct EndMsg {};
struct FailureMsg {
  std::string text;
};
using TransportMessage = std::variant<LineMsg, ResponseMsg, EndMsg, FailureMsg>;

// The bounded channel between an exchange thread and the step loop.
class BoundedChannel {
 public:
  // Blocks while 64 messages are waiting. False means the receiver has left and the message was
  // dropped, which the exchange takes as the sign to end the transfer.
  bool send(TransportMessage m) {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return queue_.size() < kChannelRoom || receiver_gone_; });
    if (receiver_gone_) return false;
    queue_.push_back(std::move(m));
    ready_.notify_one();
    return true;
  }
  // None means either that the wait ran out or that the sender has finished and the queue is
  // drained; the step loop asks sender_done to tell them apart. Messages queued before the sender
  // finished are still delivered.
  std::optional<TransportMessage> receive_for(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    ready_.wait_for(lock, wait, [&] { return !queue_.empty() || sender_done_; });
    if (queue_.empty()) return std::nullopt;
    TransportMessage m = std::move(queue_.front());
    queue_.pop_front();
    room_.notify_one();
    return m;
  }
  void close_receiver() {
    std::lock_guard lock(mutex_);
    receiver_gone_ = true;
    // Emptying the queue and waking the sender lets a send blocked on a full queue return false at
    // once, so the detached thread doesn't hang after the step has returned.
    queue_.clear();
    room_.notify_all();
  }
  void sender_finished() {
    std::lock_guard lock(mutex_);
    sender_done_ = true;
    ready_.notify_all();
  }
  bool sender_done() {
    std::lock_guard lock(mutex_);
    // The queue must be empty too: a message may have arrived between a timed-out receive and this
    // call, and it must not be lost.
    return sender_done_ && queue_.empty();
  }
  bool receiver_gone() {
    std::lock_guard lock(mutex_);
    return receiver_gone_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable room_, ready_;
  std::deque<TransportMessage> queue_;
  bool receiver_gone_ = false;
  bool sender_done_ = false;
};

void apply_client(const CurlLibrary& curl, CURL* h, const HttpClient& c) {
  // Without this libcurl may use signals for timeouts, which doesn't suit a process with several
  // threads.
  curl.easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl.easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl.easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(c.connect_limit.count()));
  // A remote server is reached over HTTPS only. A loopback one may use plain HTTP and bypasses any
  // proxy, since a proxy elsewhere would look for the loopback address on its own machine.
  if (c.remote_server) {
    curl.easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
  } else {
    curl.easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl.easy_setopt(h, CURLOPT_PROXY, "");
    curl.easy_setopt(h, CURLOPT_NOPROXY, "*");
  }
}

struct Headers {
  const CurlLibrary& curl;
  // libcurl doesn't copy the list, so this object must outlive the transfer that uses it.
  curl_slist* list = nullptr;
  ~Headers() { curl.slist_free_all(list); }
  void add(const std::string& h) { list = curl.slist_append(list, h.c_str()); }
};

std::string curl_text(const CurlLibrary& curl, CURLcode rc, const char* errbuf) {
  return errbuf && *errbuf ? std::string(errbuf) : std::string(curl.easy_strerror(rc));
}

// One streamed POST on its own thread; everything it learns goes through the channel.
struct Exchange {
  // The channel and body are shared and the other inputs are copied, because the detached thread
  // may outlive the step that started it.
  std::shared_ptr<BoundedChannel> channel;
  HttpClient client;
  std::string url;
  std::shared_ptr<const std::string> body;
  std::string authorization;

  std::uint16_t status = 0;
  bool headers_done = false;
  bool receiver_left = false;
  bool header_timeout = false;
  std::optional<std::string> read_failure;
  std::optional<std::string> retry_after;
  std::string line;
  bool line_cut = false;
  std::uint64_t total = 0;
  std::string error_body;
  // Set when the object is made, before the thread starts, so the header limit also covers
  // connecting and sending the body.
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

  bool ok_status() const { return status >= 200 && status <= 299; }

  bool send_line() {
    std::string_view l = line;
    // A CR is dropped only from a line that was kept whole; in a cut line the last kept byte isn't
    // the line's end. The UTF-8 repair runs on the joined line, so a character split between two
    // network chunks comes through intact.
    if (!line_cut && !l.empty() && l.back() == '\r') l.remove_suffix(1);
    bool sent = channel->send(LineMsg{base::utf8_lossy(l)});
    line.clear();
    line_cut = false;
    if (!sent) receiver_left = true;
    return sent;
  }

  static size_t on_header(char* data, size_t size, size_t n, void* self_ptr) {
    auto* self = static_cast<Exchange*>(self_ptr);
    std::string_view h(data, size * n);
    std::string_view t = base::trim_ascii(h);
    if (t.empty()) self->headers_done = true;
    constexpr std::string_view kRetry = "retry-after:";
    if (h.size() >= kRetry.size() && base::ascii_iequal(h.substr(0, kRetry.size()), kRetry))
      self->retry_after = std::string(base::trim_ascii(h.substr(kRetry.size())));
    return size * n;
  }

  static size_t on_body(char* data, size_t size, size_t n, void* self_ptr) {
    auto* self = static_cast<Exchange*>(self_ptr);
    std::size_t len = size * n;
    if (self->status == 0) {
      long code = 0;
      self->curl->easy_getinfo(self->handle, CURLINFO_RESPONSE_CODE, &code);
      self->status = static_cast<std::uint16_t>(code);
    }
    if (!self->ok_status()) {
      std::size_t room = kErrorBodyLimit - self->error_body.size();
      self->error_body.append(data, std::min(room, len));
      // Returning less than len makes libcurl abort. With 65000 bytes kept and 1000 more arriving,
      // 536 are added and the transfer ends; run still sends the response, since it looks at the
      // status before the curl code.
      return len <= room ? len : 0;
    }
    self->total += len;
    if (self->total > kBodyLimit) {
      self->read_failure = "the reply is over 67108864 bytes";
      return 0;
    }
    for (std::size_t i = 0; i < len; ++i) {
      char c = data[i];
      if (c == '\n') {
        if (!self->send_line()) return 0;
      } else if (self->line.size() < kLineKeep) {
        self->line += c;
      } else {
        self->line_cut = true;
      }
    }
    return len;
  }

  // libcurl calls this regularly even when no data moves, so a stalled transfer also notices that
  // the step loop has left or that the headers are overdue. A non-zero return aborts the transfer.
  static int on_progress(void* self_ptr, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* self = static_cast<Exchange*>(self_ptr);
    if (self->channel->receiver_gone()) {
      self->receiver_left = true;
      return 1;
    }
    if (!self->headers_done && std::chrono::steady_clock::now() - self->start > self->client.header_limit) {
      self->header_timeout = true;
      return 1;
    }
    return 0;
  }

  const CurlLibrary* curl = nullptr;
  CURL* handle = nullptr;

  void run() {
    // Marks the sender as finished on every return from run, so the step loop doesn't go on
    // waiting for a thread that has already ended.
    struct Done {
      BoundedChannel& c;
      ~Done() { c.sender_finished(); }
    } done{*channel};
    auto library = curl_library();
    if (!library) {
      channel->send(FailureMsg{library.error()});
      return;
    }
    curl = *library;
    handle = curl->easy_init();
    if (!handle) {
      channel->send(FailureMsg{"couldn't make an HTTP handle"});
      return;
    }
    char errbuf[CURL_ERROR_SIZE] = {0};
    Headers headers{*curl};
    headers.add(authorization);
    headers.add("content-type: application/json");
    apply_client(*curl, handle, client);
    curl->easy_setopt(handle, CURLOPT_ERRORBUFFER, errbuf);
    curl->easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl->easy_setopt(handle, CURLOPT_HTTPHEADER, headers.list);
    curl->easy_setopt(handle, CURLOPT_POST, 1L);
    // libcurl keeps only this pointer, not a copy, so the shared body must live until the transfer
    // is over.
    curl->easy_setopt(handle, CURLOPT_POSTFIELDS, body->data());
    curl->easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    curl->easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(client.body_limit.count()));
    curl->easy_setopt(handle, CURLOPT_HEADERFUNCTION, &Exchange::on_header);
    curl->easy_setopt(handle, CURLOPT_HEADERDATA, this);
    curl->easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Exchange::on_body);
    curl->easy_setopt(handle, CURLOPT_WRITEDATA, this);
    curl->easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl->easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &Exchange::on_progress);
    curl->easy_setopt(handle, CURLOPT_XFERINFODATA, this);
    CURLcode rc = curl->easy_perform(handle);
    // A reply without a body doesn't reach on_body, so the status is fetched here, before the
    // handle is gone.
    if (status == 0) {
      long code = 0;
      curl->easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code);
      status = static_cast<std::uint16_t>(code);
    }
    curl->easy_cleanup(handle);
    // The order of these tests matters. A callback that aborts the transfer leaves only a general
    // curl error in rc, so the recorded reasons come first and rc is the last resort.
    if (receiver_left) return;
    if (status != 0 && !ok_status()) {
      channel->send(ResponseMsg{status, retry_after, std::move(error_body)});
      return;
    }
    if (header_timeout) {
      channel->send(FailureMsg{fmt::format("the server sent no reply within {} s", client.header_limit.count() / 1000)});
      return;
    }
    if (read_failure) {
      channel->send(FailureMsg{*read_failure});
      return;
    }
    if (rc != CURLE_OK) {
      channel->send(FailureMsg{curl_text(*curl, rc, errbuf)});
      return;
    }
    // A last line without a newline still counts as a line and goes ahead of the end message.
    if (!line.empty() && !send_line()) return;
    channel->send(EndMsg{});
  }
};

// Takes the trailing `usage` event out of the stream and reports its credits.
struct UsageFilter {
  SharedAccount& account;
  std::string token;
  const LineHandler& line_handler;
  std::optional<std::string> usage;
  bool overflow = false;
  bool stop_seen = false;
  bool done = false;
  bool usage_seen = false;

  // False once the usage event is complete: nothing more needs reading.
  bool feed(std::string_view line) {
    if (!usage) {
      if (line == "event:usage" || line == "event: usage") {
        usage.emplace();
        return true;
      }
      if (line == "event:message_stop" || line == "event: message_stop") stop_seen = true;
      // The blank line after message_stop completes the reply, so a connection closed from here on
      // counts as success even without a usage event.
      if (line.empty() && stop_seen) done = true;
      line_handler(line);
      return true;
    }
    if (line.rfind("data:", 0) == 0) {
      std::string_view value = line.substr(5);
      if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
      // An event that reaches the limit is not reported, but its lines are still consumed up to
      // the blank line and the step still finishes normally.
      if (usage->size() + value.size() >= kUsageLimit) overflow = true;
      if (!overflow) {
        if (!usage->empty()) *usage += '\n';
        usage->append(value);
      }
      return true;
    }
    if (!line.empty()) return true;
    if (!overflow) report();
    usage_seen = true;
    return false;
  }

  void report() {
    auto parsed = base::parse_json_as<Json>(*usage);
    if (!parsed || !parsed->is_object()) return;
    auto i64 = [&](const char* key) -> std::optional<std::int64_t> {
      auto it = parsed->find(key);
      if (it == parsed->end()) return std::nullopt;
      // The JSON library parses non-negative integers as unsigned and counts them as integers too,
      // so 5 takes the second branch and -5 the first. A value past INT64_MAX, a fraction or a
      // string gives none.
      if (it->is_number_integer() && !it->is_number_unsigned()) return it->get<std::int64_t>();
      if (it->is_number_unsigned() && it->get<std::uint64_t>() <= std::uint64_t(INT64_MAX))
        return static_cast<std::int64_t>(it->get<std::uint64_t>());
      return std::nullopt;
    };
    auto used = i64("used_mcredits");
    auto balance = i64("balance_mcredits");
    if (used && balance) account.record_step_credits(token, *used, *balance, i64("free_mcredits"));
  }
};

// A Retry also carries its error in outcome, which becomes the step's result if the second attempt
// is overloaded too.
struct Attempt {
  enum class Kind : std::uint8_t { Finished, Outcome, Retry } kind = Kind::Finished;
  StepOutcome outcome;
  std::chrono::seconds delay{2};
};

// Reads the header as whole seconds: a missing header, or anything but digits after an optional
// plus, gives 2, and larger numbers are capped at 5. So "+3" gives 3, "007" gives 5, and "1.5" or
// a date gives 2.
std::chrono::seconds retry_delay(const std::optional<std::string>& header) {
  if (!header) return std::chrono::seconds(2);
  std::string_view v = base::trim_unicode(*header);
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  if (v.empty() || v.find_first_not_of("0123456789") != std::string_view::npos) return std::chrono::seconds(2);
  // Leading zeros are allowed; only a value past 64 bits is unusable.
  std::uint64_t n = 0;
  for (char c : v) {
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (n > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::chrono::seconds(2);
    n = n * 10 + digit;
  }
  return std::chrono::seconds(std::min<std::uint64_t>(n, 5));
}

bool visible_ascii_token(std::string_view t) {
  if (t.empty() || t.size() > 512) return false;
  for (unsigned char c : t)
    if (c < 33 || c > 126) return false;
  return true;
}

}  // namespace

std::string_view tier_name(Tier tier) { return tier == Tier::Quick ? "quick" : "standard"; }

HttpClient new_http_client(bool remote_server) {
  HttpClient c;
  c.remote_server = remote_server;
  return c;
}

// The host must match a name exactly, or be followed by a colon and then digits only, at least
// one: localhost and localhost:8080 pass, while "localhost:" and "localhosts" don't. An HTTPS
// address gives false whatever its host, so it is treated as remote.
bool is_loopback_http(std::string_view address) {
  constexpr std::string_view kScheme = "http://";
  if (address.rfind(kScheme, 0) != 0) return false;
  std::string_view rest = address.substr(kScheme.size());
  std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
  for (std::string_view name : {"localhost", "127.0.0.1", "[::1]"}) {
    if (host == name) return true;
    if (host.size() > name.size() + 1 && host.rfind(name, 0) == 0 && host[name.size()] == ':' &&
        host.substr(name.size() + 1).find_first_not_of("0123456789") == std::string_view::npos)
      return true;
  }
  return false;
}

std::string redact(std::string_view text, std::string_view secret) {
  // An empty secret would match without moving pos forward, and the loop would never end.
  if (secret.empty()) return std::string(text);
  std::string out;
  std::size_t pos = 0;
  for (std::size_t hit; (hit = text.find(secret, pos)) != std::string_view::npos; pos = hit + secret.size()) {
    out.append(text.substr(pos, hit - pos));
    out += "[redacted]";
  }
  out.append(text.substr(pos));
  return out;
}

std::string server_error_message(const Json& reply, std::string_view token) {
  std::string message;
  if (reply.is_object())
    if (auto e = reply.find("error"); e != reply.end() && e->is_object())
      if (auto m = e->find("message"); m != e->end() && m->is_string()) message = m->get<std::string>();
  // The token is taken out before the cut to 500 characters, so that a cut through it can't leave
  // a part that no longer matches.
  message = base::fold_unicode_spaces(redact(message, token));
  if (message.empty()) return "the server gave no reason";
  if (base::first_chars(message, 500).size() == message.size()) return message;
  return std::string(base::first_chars(message, 500)) + "\xE2\x80\xA6";
}

std::expected<HttpReply, std::string> post_json(const HttpClient& client, const std::string& url,
                                                const std::optional<std::string>& token, const Json* body,
                                                std::chrono::milliseconds time_limit) {
  auto library = curl_library();
  if (!library) return std::unexpected(library.error());
  const CurlLibrary& curl = **library;
  CURL* h = curl.easy_init();
  if (!h) return std::unexpected(std::string("couldn't make an HTTP handle"));
  struct Cleanup {
    const CurlLibrary& curl;
    CURL* h;
    ~Cleanup() { curl.easy_cleanup(h); }
  } cleanup{curl, h};
  char errbuf[CURL_ERROR_SIZE] = {0};
  Headers headers{curl};
  std::string text;
  if (body) {
    text = compact(*body);
    headers.add("content-type: application/json");
    curl.easy_setopt(h, CURLOPT_POST, 1L);
    curl.easy_setopt(h, CURLOPT_POSTFIELDS, text.data());
    curl.easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(text.size()));
  }
  if (token) headers.add("authorization: Bearer " + *token);
  apply_client(curl, h, client);
  curl.easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
  curl.easy_setopt(h, CURLOPT_URL, url.c_str());
  curl.easy_setopt(h, CURLOPT_HTTPHEADER, headers.list);
  curl.easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(time_limit.count()));
  struct Sink {
    std::string data;
    bool too_long = false;
  } sink;
  curl.easy_setopt(h, CURLOPT_WRITEFUNCTION, +[](char* d, size_t s, size_t n, void* p) -> size_t {
    auto* k = static_cast<Sink*>(p);
    if (k->data.size() + s * n > kPostReplyLimit) {
      k->too_long = true;
      return 0;
    }
    k->data.append(d, s * n);
    return s * n;
  });
  curl.easy_setopt(h, CURLOPT_WRITEDATA, &sink);
  CURLcode rc = curl.easy_perform(h);
  // An abort by the sink itself isn't a failed call: a reply over the limit returns its status
  // with a null body, as does valid UTF-8 that isn't JSON.
  if (rc != CURLE_OK && !(rc == CURLE_WRITE_ERROR && sink.too_long)) return std::unexpected(curl_text(curl, rc, errbuf));
  long code = 0;
  curl.easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
  HttpReply reply;
  reply.status = static_cast<std::uint16_t>(code);
  if (sink.too_long) return reply;
  if (!base::is_valid_utf8(sink.data)) return std::unexpected(std::string("the reply is not valid UTF-8"));
  if (auto parsed = base::parse_json_as<Json>(sink.data)) *reply.body = std::move(*parsed);
  return reply;
}

std::unique_ptr<HostedBackend> new_hosted_backend(std::string_view server_address, std::string app_version,
                                                  std::shared_ptr<SharedAccount> account) {
  return std::make_unique<HostedBackend>(server_address, std::move(app_version), std::move(account));
}

HostedBackend::HostedBackend(std::string_view server_address, std::string app_version,
                             std::shared_ptr<SharedAccount> account)
    : app_version_(std::move(app_version)), account_(std::move(account)) {
  std::string_view a = base::trim_unicode(server_address);
  while (!a.empty() && a.back() == '/') a.remove_suffix(1);
  step_url_ = std::string(a) + "/v1/assistant/step";
  client = new_http_client(!is_loopback_http(std::string(a)));
}

StepOutcome HostedBackend::step(const StepRequest& request, const std::atomic<bool>& stop, const LineHandler& line_handler) {
  auto account_outcome = [](AccountError e) { return StepOutcome{StepOutcome::Kind::Account, 0, {}, std::move(e)}; };
  // Taken once: both attempts and the reports to the account use the same token, even if the
  // sign-in changes meanwhile.
  std::optional<std::string> token = account_->token_for_step();
  if (!token) return account_outcome(AccountError{AccountErrorKind::SigninRequired, 0, {}});
  // A token that can't go into a header line is treated like a missing one, except that the
  // account is told about it as well.
  if (!visible_ascii_token(*token)) {
    account_->apply_account_error(*token, AccountError{AccountErrorKind::SigninRequired, 0, {}});
    return account_outcome(AccountError{AccountErrorKind::SigninRequired, 0, {}});
  }
  Json body{{"app_version", app_version_},
            {"conversation_id", request.conversation_id},
            {"messages", request.messages},
            {"step", request.step},
            {"tier", tier_name(request.tier)},
            {"tools", request.tools},
            {"turn", request.turn}};
  // Serialised once; both attempts and their threads share this text.
  auto shared_body = std::make_shared<const std::string>(compact(body));

  auto attempt = [&]() -> Attempt {
    auto channel = std::make_shared<BoundedChannel>();
    auto exchange = std::make_shared<Exchange>();
    exchange->channel = channel;
    exchange->client = client;
    exchange->url = step_url_;
    exchange->body = shared_body;
    exchange->authorization = "authorization: Bearer " + *token;
    try {
      std::thread([exchange] {
        name_this_thread("assistant-http");
        exchange->run();
      }).detach();
    } catch (const std::system_error& e) {
      return {Attempt::Kind::Outcome, {StepOutcome::Kind::Failed, 0, fmt::format("couldn't start the request: {}", e.what()), {}}};
    }
    // Runs on every return below and tells the transfer thread to stop, which it notices at its
    // next send or progress call.
    struct Leave {
      BoundedChannel& c;
      ~Leave() { c.close_receiver(); }
    } leave{*channel};
    UsageFilter filter{*account_, *token, line_handler};
    auto failed = [&](std::string text) {
      return Attempt{Attempt::Kind::Outcome, {StepOutcome::Kind::Failed, 0, redact(text, *token), {}}};
    };
    auto last = std::chrono::steady_clock::now();
    for (;;) {
      if (stop.load()) return {Attempt::Kind::Outcome, {StepOutcome::Kind::Stopped, 0, {}, {}}};
      // The 250 ms wait bounds how long a stop request goes unseen while the server is silent.
      std::optional<TransportMessage> m = channel->receive_for(std::chrono::milliseconds(250));
      if (!m) {
        if (channel->sender_done()) return failed("the connection failed unexpectedly");
        if (std::chrono::steady_clock::now() - last >= idle_limit)
          return failed(fmt::format("no data from the server for {} s",
                                    std::chrono::duration_cast<std::chrono::seconds>(idle_limit).count()));
        continue;
      }
      if (auto* line = std::get_if<LineMsg>(&*m)) {
        last = std::chrono::steady_clock::now();
        if (!filter.feed(line->text)) return {};
        continue;
      }
      if (std::holds_alternative<EndMsg>(*m)) {
        if (filter.usage_seen || filter.done) return {};
        return failed("the connection closed before the reply finished");
      }
      if (auto* f = std::get_if<FailureMsg>(&*m)) return failed(f->text);
      auto& r = std::get<ResponseMsg>(*m);
      Json reply = base::parse_json_as<Json>(r.body).value_or(Json());
      if (auto err = parse_service_error(r.status, reply)) {
        // The account gets the error as the service gave it; only afterwards is the kind changed
        // for the caller of a quick step.
        account_->apply_account_error(*token, *err);
        if (err->kind == AccountErrorKind::NeedsMoreCredit && request.tier == Tier::Quick)
          err->kind = AccountErrorKind::NeedsMoreCreditQuick;
        return {Attempt::Kind::Outcome, account_outcome(*err)};
      }
      std::string message = server_error_message(reply, *token);
      bool overloaded = r.status == 529;
      if (reply.is_object())
        if (auto e = reply.find("error"); e != reply.end() && e->is_object())
          overloaded = overloaded || e->value("code", Json()) == "upstream_overloaded";
      if (overloaded)
        return {Attempt::Kind::Retry, {StepOutcome::Kind::ServerError, r.status, message, {}}, retry_delay(r.retry_after)};
      return {Attempt::Kind::Outcome, {StepOutcome::Kind::ServerError, r.status, message, {}}};
    }
  };

  Attempt first = attempt();
  if (first.kind == Attempt::Kind::Finished) return {};
  if (first.kind == Attempt::Kind::Outcome) return first.outcome;
  auto wait = std::min<std::chrono::milliseconds>(first.delay, retry_wait_cap);
  // Sleeps in slices of at most 50 ms so that a stop is noticed soon; a wait of 120 ms would be
  // split into 50, 50 and 20.
  for (auto waited = std::chrono::milliseconds(0); waited < wait; waited += std::chrono::milliseconds(50)) {
    if (stop.load()) return {StepOutcome::Kind::Stopped, 0, {}, {}};
    std::this_thread::sleep_for(std::min(std::chrono::milliseconds(50), wait - waited));
  }
  if (stop.load()) return {StepOutcome::Kind::Stopped, 0, {}, {}};
  Attempt second = attempt();
  if (second.kind == Attempt::Kind::Finished) return {};
  // There is no third attempt: a second overload comes back as the ServerError stored with it.
  return second.outcome;
}

}  // namespace quodra::assistant
