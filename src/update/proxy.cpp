// Proxy settings from the environment, with the exception entries of NO_PROXY.
#include "update/proxy.h"

#include <spdlog/spdlog.h>

#include <charconv>
#include <cstdlib>

#include "base/ascii.h"
#include "base/utf8.h"
#include "update/log.h"

namespace quodra::update {
namespace {

std::optional<std::string> env_unicode(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !base::is_valid_utf8(v)) return std::nullopt;
  return std::string(v);
}

std::uint16_t default_port(ProxyProtocol p) {
  switch (p) {
    case ProxyProtocol::Http: return 80;
    case ProxyProtocol::Https: return 443;
    default: return 1080;
  }
}

std::optional<std::uint16_t> read_port(std::string_view s) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  unsigned v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || v > 65535) return std::nullopt;
  return std::uint16_t(v);
}

}  // namespace

std::string_view proxy_protocol_name(ProxyProtocol p) {
  switch (p) {
    case ProxyProtocol::Http: return "HTTP";
    case ProxyProtocol::Https: return "HTTPS";
    case ProxyProtocol::Socks4: return "SOCKS4";
    case ProxyProtocol::Socks4a: return "SOCKS4a";
    case ProxyProtocol::Socks5: return "SOCKS5";
    case ProxyProtocol::Socks5h: return "SOCKS5h";
  }
  return "HTTP";
}

bool ProxySettings::bypasses(std::string_view request_host) const {
  const std::string h = base::ascii_to_lower(request_host);
  for (const std::string& e : exceptions) {
    if (e == "*") return true;
    // A lone full stop is a suffix entry too: it matches names written with the root's dot.
    if (!e.empty() && e[0] == '.') {
      if (h.ends_with(e)) return true;
    } else if (e.size() > 1 && e[0] == '*') {
      if (h.ends_with(std::string_view(e).substr(1))) return true;
    } else if (e.size() > 1 && e.back() == '*') {
      if (h.starts_with(std::string_view(e).substr(0, e.size() - 1))) return true;
    } else if (e.size() > 1 && e.back() == '.') {
      if (h.starts_with(e)) return true;
    } else if (h == e) {
      return true;
    }
  }
  return false;
}

std::string ProxySettings::address() const {
  std::string scheme = base::ascii_to_lower(proxy_protocol_name(protocol));
  return scheme + "://" + host + ":" + std::to_string(port);
}

std::optional<ProxySettings> parse_proxy_address(std::string_view text) {
  std::string_view t = base::trim_ascii(text);
  ProxySettings p;
  if (std::size_t sep = t.find("://"); sep != std::string_view::npos) {
    const std::string scheme = base::ascii_to_lower(t.substr(0, sep));
    if (scheme == "http") p.protocol = ProxyProtocol::Http;
    else if (scheme == "https") p.protocol = ProxyProtocol::Https;
    else if (scheme == "socks4") p.protocol = ProxyProtocol::Socks4;
    else if (scheme == "socks4a") p.protocol = ProxyProtocol::Socks4a;
    else if (scheme == "socks5") p.protocol = ProxyProtocol::Socks5;
    else if (scheme == "socks5h") p.protocol = ProxyProtocol::Socks5h;
    else return std::nullopt;
    t.remove_prefix(sep + 3);
  }
  while (t.ends_with('/')) t.remove_suffix(1);
  if (std::size_t at = t.rfind('@'); at != std::string_view::npos) {
    std::string_view cred = t.substr(0, at);
    std::size_t colon = cred.find(':');
    p.user_name = std::string(cred.substr(0, colon));
    if (colon != std::string_view::npos) p.password = std::string(cred.substr(colon + 1));
    t.remove_prefix(at + 1);
  }
  if (t.empty() || t.find_first_of("/?#@ ") != std::string_view::npos) return std::nullopt;
  std::optional<std::uint16_t> port;
  if (t[0] == '[') {
    std::size_t close = t.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    p.host = std::string(t.substr(0, close + 1));
    if (close + 1 < t.size()) {
      if (t[close + 1] != ':' || !(port = read_port(t.substr(close + 2)))) return std::nullopt;
    }
  } else if (std::size_t colon = t.find(':'); colon != std::string_view::npos) {
    p.host = std::string(t.substr(0, colon));
    if (p.host.empty() || !(port = read_port(t.substr(colon + 1)))) return std::nullopt;
  } else {
    p.host = std::string(t);
  }
  p.port = port.value_or(default_port(p.protocol));
  return p;
}

std::optional<ProxySettings> system_proxy_settings() {
  std::optional<ProxySettings> found;
  for (const char* name : {"ALL_PROXY", "all_proxy", "HTTPS_PROXY", "https_proxy", "HTTP_PROXY", "http_proxy"}) {
    if (auto value = env_unicode(name))
      if ((found = parse_proxy_address(*value))) break;
  }
  // Without a proxy in the environment the connections go directly: this platform has
  // no per-user proxy setting beside the environment.
  if (!found) return std::nullopt;
  std::optional<std::string> except = env_unicode("NO_PROXY");
  if (!except) except = env_unicode("no_proxy");
  if (except) {
    std::string_view rest = *except;
    while (true) {
      std::size_t comma = rest.find(',');
      std::string_view chunk = base::trim_unicode(rest.substr(0, comma));
      if (!chunk.empty()) found->exceptions.push_back(base::ascii_to_lower(chunk));
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  for (const char* loopback : {"localhost", "127.0.0.1", "[::1]"}) found->exceptions.emplace_back(loopback);
  if (auto log = update_log("velder_update::proxy"))
    log->info("HTTP proxy: {} {}:{} (from environment variables)", proxy_protocol_name(found->protocol), found->host,
              found->port);
  return found;
}

}  // namespace quodra::update
