// Release records read from the release host, and the gate every address and file name
// from it passes before the updater uses it.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "update/version.h"

namespace quodra::update {

/// One downloadable file of a release. Invariant: `name` passes `is_safe_file_name`,
/// `browser_download_url` passes `is_safe_download_url` for its repository.
struct ReleaseAsset {
  std::string name;
  std::string browser_download_url;
  std::optional<std::string> digest;  // 64 lower-case hex digits, when announced
  std::uint64_t size = 0;             // 0 when not announced
};

struct Release {
  std::string tag_name;  // 1 to 64 bytes
  std::string name;
  std::optional<VersionNumber> version;
  bool prerelease = false;
  std::optional<std::int64_t> published_at;  // seconds since 1970-01-01T00:00:00Z
  std::string html_url;
  std::string body;
  std::vector<ReleaseAsset> assets;
};

/// One line of a checksum list: a digest of 64 lower-case hex digits and a safe name.
struct ChecksumEntry {
  std::string digest;
  std::string file_name;
};

/// Where a repository's release pages and downloads live on the release host.
struct ReleaseSite {
  std::string web_base;    // https origin, no trailing slash
  std::string repository;  // owner/name
  std::string page_address() const { return web_base + "/" + repository + "/releases"; }
  std::string download_base() const { return web_base + "/" + repository + "/releases/download/"; }
};

/// The final releases of a release list answer, newest first; or "unreadable answer from
/// GitHub (…)" / "unexpected answer from GitHub".
std::expected<std::vector<Release>, std::string> parse_release_list(std::string_view answer, const ReleaseSite& site);

/// Stable ordering newest first; entries without a version go last.
void order_by_version(std::vector<Release>& releases);
void order_by_optional_version(std::vector<std::optional<VersionNumber>>& versions);

std::optional<std::string> safe_html_url(std::string_view address, const ReleaseSite& site);
bool is_safe_https_url(std::string_view address);
bool is_safe_download_url(std::string_view address, std::string_view download_base);
bool is_safe_file_name(std::string_view name);

std::vector<ChecksumEntry> parse_checksum_list(std::string_view text);
std::optional<ChecksumEntry> parse_checksum_line(std::string_view line);

/// The text cut to at most n bytes at a character boundary, "…" appended when cut.
std::string clip_text(std::string_view text, std::size_t n);

/// Seconds since the Unix epoch of an RFC 3339 date and time.
std::optional<std::int64_t> parse_rfc3339(std::string_view text);

}  // namespace quodra::update
