// Requests of the updater over libcurl: profiles, capped bodies, release list query and
// small fetches.
#include "update/http.h"

#include <curl/curl.h>

#include <charconv>
#include <mutex>

#include "base/ascii.h"
#include "base/utf8.h"

namespace quodra::update {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kReleaseListLimit = 16777216;
// A body of exactly 4194304 bytes still passes; 4194305 is refused.
constexpr std::uint64_t kTextLimit = 4194304;

// libcurl's global setup has to come before the first handle. The once flag lets http_get call
// this on every request while the setup runs a single time.
void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// State of one http_get call, handed to the libcurl callbacks as their user pointer. It lives on
// http_get's stack, which holds because curl_easy_perform blocks until the transfer has ended.
struct Transfer {
  const HttpStream* stream = nullptr;
  HttpAnswer answer;
  bool head_delivered = false;
  // Set by a caller's callback or by a time limit; stopped_by_caller tells the two apart when
  // http_get builds its failure.
  std::optional<std::string> stop_reason;
  bool stopped_by_caller = false;
  Clock::time_point start = Clock::now();
  // Time of the first header line, be it of a redirect. While empty, the head limit applies;
  // afterwards the body limit counts from here and is not restarted by later answers.
  std::optional<Clock::time_point> head_at;
  HttpTimeouts limits;
  CURL* curl = nullptr;
};

// Hands the head to the caller at most once, and as late as possible: at the first body bytes, or
// after a finished transfer that had none. By then redirects have been followed, so status and
// headers belong to the final answer. False means the caller wants to stop.
bool deliver_head(Transfer& t) {
  if (t.head_delivered) return true;
  t.head_delivered = true;
  curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &t.answer.status);
  if (t.stream->on_head)
    if (auto stop = t.stream->on_head(t.answer)) {
      t.stop_reason = std::move(stop);
      t.stopped_by_caller = true;
      return false;
    }
  return true;
}

// libcurl passes one header line per call, without a terminating zero, so the length must come
// from size * n. Returning any other count would abort the transfer.
std::size_t on_header(char* data, std::size_t size, std::size_t n, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  std::string_view line(data, size * n);
  if (!t.head_at) t.head_at = Clock::now();
  if (line.starts_with("HTTP/")) {
    t.answer.headers.clear();  // a new answer: a redirect or an interim one went before
    return size * n;
  }
  std::size_t colon = line.find(':');
  // The status line was dealt with above and the blank line that ends the head has no colon.
  // Cutting at the first colon keeps later ones in the value, as in a time of 07:28:00. A repeated
  // name overwrites the earlier value.
  if (colon != std::string_view::npos) {
    std::string name = base::ascii_to_lower(base::trim_ascii(line.substr(0, colon)));
    t.answer.headers[name] = std::string(base::trim_ascii(line.substr(colon + 1)));
  }
  return size * n;
}

// Taking fewer bytes than offered makes libcurl abort, so 0 is the way to stop here. The reason is
// stored first, because libcurl itself would report only a write error.
std::size_t on_body(char* data, std::size_t size, std::size_t n, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  if (!deliver_head(t)) return 0;
  if (t.stream->on_data)
    if (auto stop = t.stream->on_data(std::string_view(data, size * n))) {
      t.stop_reason = std::move(stop);
      t.stopped_by_caller = true;
      return 0;
    }
  return size * n;
}

// Enforces the head and body limits, for which http_get sets no libcurl option. libcurl also calls
// this while no data flows, so a silent server is noticed; a nonzero return aborts the transfer.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& t = *static_cast<Transfer*>(user);
  const auto now = Clock::now();
  if (!t.head_at) {
    // With a head limit of 60 s, the first call after 60000 ms without a header line stops with
    // "no answer within 60000 ms". A limit of zero switches the check off.
    if (t.limits.head.count() > 0 && now - t.start > t.limits.head) {
      t.stop_reason = "no answer within " + std::to_string(t.limits.head.count()) + " ms";
      return 1;
    }
  } else if (t.limits.body.count() > 0 && now - *t.head_at > t.limits.body) {
    t.stop_reason = "the body took longer than " + std::to_string(t.limits.body.count()) + " ms";
    return 1;
  }
  return 0;
}

// A body held to `limit` bytes; one byte more stops the transfer and marks it too large.
struct CappedBody {
  std::uint64_t limit;
  std::string bytes;
  bool over = false;
  std::optional<std::string> operator()(std::string_view chunk) {
    // bytes never grows past limit, so the subtraction cannot wrap, while adding the sizes could.
    // With a limit of 1000 and 990 bytes held, a chunk of 10 fits and one of 11 is dropped whole.
    if (chunk.size() > limit - bytes.size()) {
      over = true;
      // The message names the first size refused, 1001 for a limit of 1000. At the largest value
      // adding one would wrap to 0, so it is left as it is.
      const std::uint64_t cap = limit == UINT64_MAX ? limit : limit + 1;
      return "the response body is larger than request limit: " + std::to_string(cap);
    }
    bytes.append(chunk);
    return std::nullopt;
  }
};

// The body of a 200 answer, read whole within `limit`; the status seen is kept.
struct SmallGet {
  std::expected<HttpAnswer, HttpFailure> result;
  std::string body;
  // Set together with a 200 head in result when the body could not be read to its end. body may
  // then hold a part, so callers look here before using it.
  std::optional<std::string> read_error;
  bool over_limit = false;  // a 200 answer's body went past the limit
  // The server's length could not be read, so the answer's end is unknown and it was
  // refused: an answer that came, not a server out of reach.
  bool unreadable_length = false;
};

std::string unreadable_length_text(const std::string& host) { return host + " sent an answer with an unreadable length"; }

// Collects a streamed answer in memory and sorts the ways it can end. An answer with another
// status is a result, not a failure, so callers can judge the status; a broken or oversized 200
// body is a result with read_error; what stays a failure is a transport error or a stop by
// extra_head_check.
SmallGet small_get(const UpdateHttpClient& client, HttpProfile profile, const std::string& url,
                   const std::vector<std::string>& headers, std::uint64_t limit,
                   std::function<std::optional<std::string>(const HttpAnswer&)> extra_head_check = {}) {
  SmallGet out{std::unexpected(HttpFailure{}), {}, {}};
  CappedBody capped{limit, {}};
  HttpAnswer head;
  HttpStream stream;
  stream.on_head = [&](const HttpAnswer& a) -> std::optional<std::string> {
    // Kept aside because http_get returns only a failure once a callback stops it, and the head
    // would be lost. The status stays 0 until this has run.
    head = a;
    if (a.status != 200) return "skip";  // only a 200 answer's body is read
    if (extra_head_check) return extra_head_check(a);
    return std::nullopt;
  };
  // The lambda refers to capped; giving capped itself to the std::function would copy it, and the
  // bytes would gather in the copy.
  stream.on_data = [&](std::string_view chunk) { return capped(chunk); };
  out.result = http_get(client, profile, url, headers, stream);
  // A 200 answer whose body breaks off was an answer with an unreadable body, not a
  // server out of reach.
  if (!out.result && !out.result.error().stopped && head.status == 200) {
    // For example, 10 of 1000 declared bytes arrive and the connection closes: the 200 head
    // becomes the result and libcurl's text the read_error.
    out.read_error = out.result.error().text;
    out.result = std::move(head);
  } else if (!out.result && out.result.error().stopped) {
    if (head.status == 200 && capped.over) {
      out.read_error = out.result.error().text;
      out.over_limit = true;
    }
    // A stop for a status other than 200 or for the cap turns back into an answer. A stop by
    // extra_head_check matches neither and remains a failure, so the caller that passed the check
    // must remember why it stopped.
    if (head.status != 200 || out.read_error) out.result = std::move(head);
  }
  out.unreadable_length = !out.result && out.result.error().unreadable_length;
  out.body = std::move(capped.bytes);
  return out;
}

}  // namespace

UpdateHttpClient::UpdateHttpClient(std::string agent) : user_agent(std::move(agent)) {}

// Reads the system proxy at this point; a client built with the constructor alone has none and
// connects directly.
UpdateHttpClient new_update_http_client(std::string user_agent) {
  UpdateHttpClient c(std::move(user_agent));
  c.proxy = system_proxy_settings();
  return c;
}

// The pointer leads into headers and lasts only as long as this answer. on_header stores names in
// lower case, so "Retry-After" would find nothing.
const std::string* HttpAnswer::header(const std::string& lower_name) const {
  auto it = headers.find(lower_name);
  return it == headers.end() ? nullptr : &it->second;
}

// from_chars takes no plus sign, so one is removed by hand. "+5" gives 5; "++5", "+-5", "-5", "5 "
// and the empty text give nothing, and so does 18446744073709551616, one past the 64-bit range.
std::optional<std::uint64_t> read_decimal_u64(std::string_view s) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty() || s[0] == '+' || s[0] == '-') return std::nullopt;
  std::uint64_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

// The result decides in http_get whether plain http is allowed, whether the proxy is skipped and
// which time limits apply. The host must match exactly, in lower case and without a user part.
bool is_loopback_test_url(std::string_view url) {
  if (url.size() <= 7 || !url.starts_with("http://")) return false;
  std::string_view rest = url.substr(7);
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  // The last colon is the one before the port, since [::1] has colons of its own. Without a port,
  // "[::1]" splits into "[:" and "1]" and is refused by the host comparison.
  std::size_t colon = authority.rfind(':');
  if (colon == std::string_view::npos) return false;
  std::string_view host = authority.substr(0, colon);
  if (host != "localhost" && host != "127.0.0.1" && host != "[::1]") return false;
  auto port = read_decimal_u64(authority.substr(colon + 1));
  return port && *port <= 65535;
}

std::string url_host_text(std::string_view url) {
  std::size_t sep = url.find("://");
  if (sep == std::string_view::npos) return std::string(url);
  std::string_view rest = url.substr(sep + 3);
  return std::string(rest.substr(0, rest.find('/')));
}

// Blocks until the transfer ends. Body bytes go only to the callbacks; the returned answer carries
// status and headers. Any HTTP status counts as success here, so callers must check it themselves.
std::expected<HttpAnswer, HttpFailure> http_get(const UpdateHttpClient& client, HttpProfile profile,
                                                const std::string& url, const std::vector<std::string>& headers,
                                                const HttpStream& stream) {
  global_init();
  const bool loopback = is_loopback_test_url(url);
  Transfer t;
  t.stream = &stream;
  t.limits = profile == HttpProfile::Api ? (loopback ? client.loopback_api : client.api)
                                         : (loopback ? client.loopback_download : client.download);
  CURL* curl = curl_easy_init();
  if (!curl) return std::unexpected(HttpFailure{"the HTTP client could not start", false});
  t.curl = curl;
  // libcurl writes into this buffer during the transfer, so it has to outlive the handle. It stays
  // empty when libcurl has no details, and the general text for the code is used instead.
  char errbuf[CURL_ERROR_SIZE] = {};
  curl_slist* list = nullptr;
  // The append copies each text, but the handle only refers to the list, which is therefore freed
  // after the transfer.
  for (const std::string& h : headers) list = curl_slist_append(list, h.c_str());
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  // Plain http only for a server on this computer; everything else, redirects included,
  // must stay on https, so a redirect cannot move a request off TLS.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, loopback ? "http,https" : "https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, loopback ? "http,https" : "https");
  // Keeps libcurl from using signals for its timeouts, which would affect the whole process.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  if (!client.user_agent.empty()) curl_easy_setopt(curl, CURLOPT_USERAGENT, client.user_agent.c_str());
  // The proxy is set on every request, also to "" for a direct one: libcurl would
  // otherwise read the proxy variables itself and ignore the loopback exceptions.
  std::string proxy_address;
  if (!loopback && client.proxy) {
    std::string host = url_host_text(url);
    if (std::size_t at = host.rfind('@'); at != std::string::npos) host.erase(0, at + 1);
    if (!host.starts_with('[')) host = host.substr(0, host.rfind(':') == std::string::npos ? host.size() : host.rfind(':'));
    else host = host.substr(0, host.find(']') + 1);
    if (!client.proxy->bypasses(host)) proxy_address = client.proxy->address();
  }
  curl_easy_setopt(curl, CURLOPT_PROXY, proxy_address.c_str());
  // The exceptions were applied above by the updater's own rules; libcurl must not read
  // NO_PROXY/no_proxy again by its rules (a leading dot matching the domain itself, an
  // empty NO_PROXY falling through to no_proxy).
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
  // A non-empty address implies that client.proxy is set, as it is assigned only in the branch
  // above.
  if (!proxy_address.empty()) {
    if (client.proxy->user_name) curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, client.proxy->user_name->c_str());
    if (client.proxy->password) curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, client.proxy->password->c_str());
  }
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(t.limits.whole_call.count()));
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(t.limits.connect.count()));
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
  // Progress reports are off by default; without this on_progress would not run and its limits
  // would have no effect.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
  CURLcode rc = curl_easy_perform(curl);
  // An answer without a body never reaches on_body, so its head is delivered here. If the caller
  // refuses it, stop_reason is set and the request fails although libcurl reported success.
  if (rc == CURLE_OK && !t.head_delivered) deliver_head(t);
  curl_slist_free_all(list);
  curl_easy_cleanup(curl);
  // A time limit of the progress callback is a transport failure, not the caller's stop.
  if (t.stop_reason) return std::unexpected(HttpFailure{*t.stop_reason, t.stopped_by_caller});
  // Reached only when no callback left a reason; a stop also ends in a libcurl error, whose text
  // would hide the real cause.
  if (rc != CURLE_OK) {
    // libcurl names no error of its own for this; its text is the only sign.
    const bool bad_length = rc == CURLE_WEIRD_SERVER_REPLY && t.head_at &&
                            std::string_view(errbuf).find("Content-Length") != std::string_view::npos;
    return std::unexpected(HttpFailure{errbuf[0] ? errbuf : curl_easy_strerror(rc), false, bad_length});
  }
  return std::move(t.answer);
}

std::expected<ReleaseQueryOutcome, std::string> query_releases(const UpdateHttpClient& client, const std::string& url) {
  SmallGet got = small_get(client, HttpProfile::Api, url,
                           {"Accept: application/vnd.github+json", "X-GitHub-Api-Version: 2022-11-28"},
                           kReleaseListLimit);
  if (!got.result) return std::unexpected("couldn't reach GitHub (" + got.result.error().text + ")");
  const HttpAnswer& a = *got.result;
  switch (a.status) {
    case 200:
      // Comes before the body is looked at, since the body may be cut short.
      if (got.read_error) return std::unexpected("unreadable answer from GitHub (" + *got.read_error + ")");
      if (!base::is_valid_utf8(got.body))
        return std::unexpected(std::string("unreadable answer from GitHub (stream did not contain valid UTF-8)"));
      return ReleasesFresh{std::move(got.body)};
    case 404: return ReleasesNotFound{};
    case 403:
    case 429: {
      // Accepts a header only if it is present and made of printable ASCII or tabs. A missing one
      // gives false, which guards the dereferences that follow.
      auto readable = [](const std::string* v) {
        if (!v) return false;
        for (char c : *v)
          if (!(c == '\t' || (c >= 0x20 && c < 0x7F))) return false;
        return true;
      };
      const std::string* remaining = a.header("x-ratelimit-remaining");
      if (readable(remaining) && *remaining == "0") return ReleasesRateLimited{};
      // Only a number of seconds in the signed 64-bit range counts; a date does not.
      if (const std::string* retry = a.header("retry-after"); readable(retry)) {
        std::string_view r = base::trim_ascii(*retry);
        // Reading a signed number takes "-" but not "+", so the plus is removed by hand and "+-5"
        // is ruled out below. Only the form matters, not the value: "-5" counts, while
        // 9223372036854775808 is out of range and does not.
        const bool plus = r.starts_with('+');
        if (plus) r.remove_prefix(1);
        std::int64_t seconds = 0;
        auto [end, ec] = std::from_chars(r.data(), r.data() + r.size(), seconds);
        if (!(plus && r.starts_with('-')) && ec == std::errc() && end == r.data() + r.size())
          return ReleasesRateLimited{};
      }
      // A 429 needs no header to count as a rate limit; a 403 without a signal is a plain refusal.
      if (a.status == 429) return ReleasesRateLimited{};
      return std::unexpected("GitHub refused the request (HTTP " + std::to_string(a.status) + ")");
    }
    default: return std::unexpected("GitHub answered HTTP " + std::to_string(a.status));
  }
}

std::expected<std::optional<std::string>, std::string> fetch_release_text(const UpdateHttpClient& client,
                                                                          const std::string& url) {
  const std::string host = url_host_text(url);
  SmallGet got = small_get(client, HttpProfile::Api, url, {}, kTextLimit);
  // Must precede the next check: such an answer has no result either and would be reported as an
  // unreachable host.
  if (got.unreadable_length) return std::unexpected(unreadable_length_text(host));
  if (!got.result) return std::unexpected("couldn't reach " + host + " (" + got.result.error().text + ")");
  // An empty optional inside a success, so a missing file can be told from an error.
  if (got.result->status == 404) return std::optional<std::string>();
  if (got.result->status != 200)
    return std::unexpected(host + " answered HTTP " + std::to_string(got.result->status));
  if (got.read_error) return std::unexpected("unreadable answer (" + *got.read_error + ")");
  if (!base::is_valid_utf8(got.body)) return std::unexpected(std::string("unreadable answer (stream did not contain valid UTF-8)"));
  return std::optional<std::string>(std::move(got.body));
}

FetchedBytes fetch_release_bytes(const UpdateHttpClient& client, const std::string& url, std::uint64_t limit) {
  const std::string host = url_host_text(url);
  // Remembers the reason for the stop, because small_get leaves it as an ordinary failure that
  // would otherwise read as an unreachable host.
  bool too_large = false;
  SmallGet got = small_get(client, HttpProfile::Api, url, {}, limit, [&](const HttpAnswer& a) -> std::optional<std::string> {
    // A length equal to the limit goes on. Without a length that can be read here the body is
    // fetched, and the cap in small_get decides.
    if (const std::string* len = a.header("content-length"))
      if (auto n = read_decimal_u64(*len); n && *n > limit) {
        too_large = true;
        return "too large";
      }
    return std::nullopt;
  });
  // Only a declared length is TooLarge; a body found longer on reading is an unreadable answer.
  if (too_large) return TooLarge{host + " sent more than " + std::to_string(limit) + " bytes"};
  if (got.unreadable_length) return FetchFailed{unreadable_length_text(host)};
  if (!got.result) return FetchFailed{"couldn't reach " + host + " (" + got.result.error().text + ")"};
  if (got.result->status == 404) return Fetched{};
  if (got.result->status != 200) return FetchFailed{host + " answered HTTP " + std::to_string(got.result->status)};
  if (got.read_error) return FetchFailed{"unreadable answer (" + *got.read_error + ")", got.over_limit};
  return Fetched{std::move(got.body)};
}

}  // namespace quodra::update
