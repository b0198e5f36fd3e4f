// The proxy the updater's HTTPS requests go through, taken from the usual environment
// variables; loopback hosts are always reached directly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quodra::update {

enum class ProxyProtocol { Http, Https, Socks4, Socks4a, Socks5, Socks5h };

std::string_view proxy_protocol_name(ProxyProtocol p);

/// Invariant: `exceptions` are lower-cased in ASCII; `port` is the given port or the
/// protocol's default.
struct ProxySettings {
  ProxyProtocol protocol = ProxyProtocol::Http;
  std::string host;
  std::uint16_t port = 80;
  std::optional<std::string> user_name;
  std::optional<std::string> password;
  std::vector<std::string> exceptions;

  /// Whether a request to `host` (no port; an IPv6 host in brackets) goes directly.
  bool bypasses(std::string_view host) const;
  /// The address handed to the HTTP client: scheme://host:port.
  std::string address() const;
};

/// Reads a proxy address as the environment variables hold it: an optional scheme
/// (http, https, socks4, socks4a, socks5, socks5h; http when none), optional
/// user:password@, the host and an optional port.
std::optional<ProxySettings> parse_proxy_address(std::string_view text);

/// The first usable of ALL_PROXY, all_proxy, HTTPS_PROXY, https_proxy, HTTP_PROXY and
/// http_proxy with the exceptions of NO_PROXY (else no_proxy) and the loopback hosts;
/// none means direct connections. Read anew on every call; never fails.
std::optional<ProxySettings> system_proxy_settings();

}  // namespace quodra::update
