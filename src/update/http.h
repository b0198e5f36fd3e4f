// The updater's HTTP client: the release list query and small fetches of checksum lists
// and signatures, each with its limits, through the system proxy.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "update/proxy.h"

namespace quodra::update {

/// Time limits of one connection profile; zero means no limit.
struct HttpTimeouts {
  std::chrono::milliseconds whole_call{0};
  std::chrono::milliseconds connect{0};
  std::chrono::milliseconds head{0};  // from the request to the answer's head
  std::chrono::milliseconds body{0};  // from the answer's head to the body's end
};

/// Four connection profiles: `api` and `download` through the system proxy,
/// `loopback_api` and `loopback_download` (plain-HTTP loopback test addresses) direct.
/// Built once per check or installation; used by one thread.
class UpdateHttpClient {
 public:
  explicit UpdateHttpClient(std::string user_agent);

  std::string user_agent;
  std::optional<ProxySettings> proxy;  // system_proxy_settings() when built
  HttpTimeouts api{std::chrono::seconds(20), {}, {}, {}};
  HttpTimeouts download{{}, std::chrono::seconds(20), std::chrono::seconds(60), std::chrono::seconds(300)};
  HttpTimeouts loopback_api{std::chrono::seconds(20), std::chrono::seconds(5), {}, {}};
  HttpTimeouts loopback_download{{}, std::chrono::seconds(20), std::chrono::seconds(60), std::chrono::seconds(300)};
  /// The unit of the download's waits between attempts (1, 2, 4 … 30 units); a second in
  /// the program, shorter in tests.
  std::chrono::milliseconds retry_unit{1000};
};

/// The client of a check or installation: the app's name + "/Update" as user agent.
UpdateHttpClient new_update_http_client(std::string user_agent);

/// One answer's status and head; header names in lower case, the last value kept.
struct HttpAnswer {
  long status = 0;
  std::map<std::string, std::string> headers;
  const std::string* header(const std::string& lower_name) const;
};

/// Callbacks of one streamed request. `on_head` runs once, before the first body bytes
/// (or after an answer without body); `on_data` takes each chunk. Either returns a reason
/// to stop the transfer, or nothing to go on.
struct HttpStream {
  std::function<std::optional<std::string>(const HttpAnswer&)> on_head;
  std::function<std::optional<std::string>(std::string_view)> on_data;
};

/// Why a request ended without a complete answer: `stopped` when a callback stopped it
/// (`text` is then the callback's reason), else the transport's error text.
/// `unreadable_length` when the server answered with a length that cannot be read: the
/// answer's end is then unknown, so it is refused rather than read.
struct HttpFailure {
  std::string text;
  bool stopped = false;
  bool unreadable_length = false;
};

enum class HttpProfile { Api, Download };

/// Sends one GET with the headers given ("Name: value"), streams the answer into the
/// callbacks and gives the final answer's head.
std::expected<HttpAnswer, HttpFailure> http_get(const UpdateHttpClient& client, HttpProfile profile,
                                                const std::string& url, const std::vector<std::string>& headers,
                                                const HttpStream& stream);

struct ReleasesFresh {
  std::string body;
};
struct ReleasesNotFound {};
struct ReleasesRateLimited {};
using ReleaseQueryOutcome = std::variant<ReleasesFresh, ReleasesNotFound, ReleasesRateLimited>;

/// The release list: 200 gives the body (at most 16 MiB), 404 not found, a 403 with a
/// rate-limit signal or a 429 rate limited; other answers fail with their message.
std::expected<ReleaseQueryOutcome, std::string> query_releases(const UpdateHttpClient& client, const std::string& url);

/// A text file of at most 4 MiB; none when the server answers 404.
std::expected<std::optional<std::string>, std::string> fetch_release_text(const UpdateHttpClient& client,
                                                                          const std::string& url);

struct Fetched {
  std::optional<std::string> bytes;  // none for 404
};
struct TooLarge {
  std::string message;
};
struct FetchFailed {
  std::string message;
  bool over_limit = false;  // the body ran past the limit with no length told beforehand
};
using FetchedBytes = std::variant<Fetched, TooLarge, FetchFailed>;

/// A small file as bytes, held to `limit`: a declared length over it is TooLarge before
/// any body byte is read; a body that runs past it is FetchFailed with `over_limit`.
FetchedBytes fetch_release_bytes(const UpdateHttpClient& client, const std::string& url, std::uint64_t limit);

/// http://localhost:port, http://127.0.0.1:port or http://[::1]:port (port required).
bool is_loopback_test_url(std::string_view url);
/// The authority of scheme://authority/…, or the whole text without "://".
std::string url_host_text(std::string_view url);

/// Reads an unsigned decimal number with an optional leading "+".
std::optional<std::uint64_t> read_decimal_u64(std::string_view text);

}  // namespace quodra::update
