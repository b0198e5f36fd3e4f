// The fixed description of the app that the updater serves.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quodra::update {

/// What the updater is told about the program it updates; alive for the whole run.
struct AppDescriptor {
  std::string id = "quodra";   // stem of the program file and of asset names
  std::string name = "Quodra";  // shown in every message; "/Update" follows it in the user agent
  std::string description = "Computer-aided design and drafting";
  std::string repository;  // owner/name of the release repository
  std::vector<std::string> other_exe_names;
  std::string publisher;
  /// Minisign public keys, one a line, "#" comments allowed. Only files named by a
  /// checksum list that one of these keys signed are offered and installed.
  std::string update_keys;
  /// The release host: its REST interface and the origin of its release pages and
  /// downloads (https, no trailing slash). Settings, so that tests can serve releases.
  std::string api_base = "https://api.github.com";
  std::string web_base = "https://github.com";
  /// The app's picture (PNG bytes, may be empty) and its accent colour, for the update
  /// windows' header.
  std::span<const std::uint8_t> icon;
  std::optional<std::array<std::uint8_t, 3>> accent;
};

}  // namespace quodra::update
