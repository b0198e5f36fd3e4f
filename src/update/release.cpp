// Release list answers, release and asset records, address and file-name checks, and
// checksum lines.
#include "update/release.h"

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/json_parse.h"
#include "base/utf8.h"

namespace quodra::update {
namespace {

using Json = nlohmann::ordered_json;

bool is_hex(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  });
}

bool is_control(char32_t c) { return c <= 0x20 || (c >= 0x7F && c <= 0x9F); }

std::optional<ReleaseAsset> asset_from_json(const Json& v, std::string_view download_base) {
  if (!v.is_object()) return std::nullopt;
  auto name = v.find("name");
  if (name == v.end() || !name->is_string() || !is_safe_file_name(name->get_ref<const std::string&>()))
    return std::nullopt;
  auto url = v.find("browser_download_url");
  if (url == v.end() || !url->is_string() || !is_safe_download_url(url->get_ref<const std::string&>(), download_base))
    return std::nullopt;
  ReleaseAsset a;
  a.name = name->get<std::string>();
  a.browser_download_url = url->get<std::string>();
  if (auto d = v.find("digest"); d != v.end() && d->is_string()) {
    const std::string& t = d->get_ref<const std::string&>();
    if (t.size() == 71 && t.starts_with("sha256:") && is_hex(std::string_view(t).substr(7)))
      a.digest = base::ascii_to_lower(std::string_view(t).substr(7));
  }
  if (auto s = v.find("size"); s != v.end()) {
    if (s->is_number_unsigned()) a.size = s->get<std::uint64_t>();
    else if (s->is_number_integer() && s->get<std::int64_t>() >= 0) a.size = std::uint64_t(s->get<std::int64_t>());
  }
  return a;
}

std::optional<Release> release_from_json(const Json& v, const ReleaseSite& site) {
  if (!v.is_object()) return std::nullopt;
  if (auto m = v.find("message"); m != v.end() && m->is_string()) return std::nullopt;
  auto tag = v.find("tag_name");
  if (tag == v.end() || !tag->is_string()) return std::nullopt;
  const std::string& tag_text = tag->get_ref<const std::string&>();
  if (tag_text.empty() || tag_text.size() > 64) return std::nullopt;
  Release r;
  r.tag_name = tag_text;
  r.html_url = site.page_address();
  if (auto h = v.find("html_url"); h != v.end() && h->is_string())
    if (auto safe = safe_html_url(h->get_ref<const std::string&>(), site)) r.html_url = *safe;
  if (auto a = v.find("assets"); a != v.end() && a->is_array()) {
    const std::string base = site.download_base();
    for (const Json& e : *a)
      if (auto asset = asset_from_json(e, base)) r.assets.push_back(std::move(*asset));
  }
  r.version = parse_version_text(tag_text);
  r.name = tag_text;
  if (auto n = v.find("name"); n != v.end() && n->is_string() && !n->get_ref<const std::string&>().empty())
    r.name = clip_text(n->get_ref<const std::string&>(), 120);
  if (auto p = v.find("published_at"); p != v.end() && p->is_string())
    r.published_at = parse_rfc3339(base::trim_unicode(p->get_ref<const std::string&>()));
  if (auto b = v.find("body"); b != v.end() && b->is_string()) r.body = clip_text(b->get_ref<const std::string&>(), 65536);
  if (auto p = v.find("prerelease"); p != v.end() && p->is_boolean()) r.prerelease = p->get<bool>();
  return r;
}

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + std::int64_t(doe) - 719468;
}

bool digits_at(std::string_view s, std::size_t pos, std::size_t n, int& out) {
  if (pos + n > s.size()) return false;
  out = 0;
  for (std::size_t i = pos; i < pos + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    out = out * 10 + (s[i] - '0');
  }
  return true;
}

}  // namespace

std::string clip_text(std::string_view text, std::size_t n) {
  if (text.size() <= n) return std::string(text);
  std::size_t cut = n;
  // Back up to a character boundary: UTF-8 continuation bytes are 10xxxxxx.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "\u2026";
}

std::optional<std::int64_t> parse_rfc3339(std::string_view s) {
  int y, mo, d, h, mi, sec;
  if (s.size() < 20 || !digits_at(s, 0, 4, y) || s[4] != '-' || !digits_at(s, 5, 2, mo) || s[7] != '-' ||
      !digits_at(s, 8, 2, d) || (s[10] != 'T' && s[10] != 't' && s[10] != ' ') || !digits_at(s, 11, 2, h) ||
      s[13] != ':' || !digits_at(s, 14, 2, mi) || s[16] != ':' || !digits_at(s, 17, 2, sec))
    return std::nullopt;
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (mo < 1 || mo > 12 || d < 1 || d > kDays[mo - 1] || (mo == 2 && d == 29 && !leap) || h > 23 || mi > 59 ||
      sec > 60)
    return std::nullopt;
  std::size_t i = 19;
  if (i < s.size() && s[i] == '.') {
    ++i;
    std::size_t start = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    if (i == start) return std::nullopt;
  }
  std::int64_t offset = 0;
  if (i < s.size() && (s[i] == 'Z' || s[i] == 'z')) {
    ++i;
  } else if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    int oh, om;
    if (!digits_at(s, i + 1, 2, oh) || i + 3 >= s.size() || s[i + 3] != ':' || !digits_at(s, i + 4, 2, om) ||
        oh > 23 || om > 59)
      return std::nullopt;
    offset = (s[i] == '+' ? 1 : -1) * (oh * 3600 + om * 60);
    i += 6;
  } else {
    return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  return days_from_civil(y, unsigned(mo), unsigned(d)) * 86400 + h * 3600 + mi * 60 + sec - offset;
}

std::expected<std::vector<Release>, std::string> parse_release_list(std::string_view answer, const ReleaseSite& site) {
  auto json = base::parse_json(answer);
  if (!json) return std::unexpected("unreadable answer from GitHub (" + json.error() + ")");
  if (!json->is_array()) return std::unexpected(std::string("unexpected answer from GitHub"));
  std::vector<Release> out;
  for (const Json& e : *json) {
    if (e.is_object())
      if (auto d = e.find("draft"); d != e.end() && d->is_boolean() && d->get<bool>()) continue;
    auto r = release_from_json(e, site);
    if (!r || r->prerelease || !r->version || !r->version->pre_release.empty()) continue;
    out.push_back(std::move(*r));
  }
  order_by_version(out);
  return out;
}

void order_by_version(std::vector<Release>& releases) {
  std::stable_sort(releases.begin(), releases.end(), [](const Release& a, const Release& b) {
    return a.version && b.version && compare_precedence(*a.version, *b.version) > 0;
  });
}

void order_by_optional_version(std::vector<std::optional<VersionNumber>>& versions) {
  std::stable_sort(versions.begin(), versions.end(), [](const auto& a, const auto& b) {
    if (a && !b) return true;
    return a && b && compare_precedence(*a, *b) > 0;
  });
}

bool is_safe_https_url(std::string_view address) {
  if (address.size() < 8 || !address.starts_with("https://") || address.size() > 2000) return false;
  std::string_view rest = address.substr(8);
  std::string_view authority = rest.substr(0, rest.find_first_of("#/?"));
  if (authority.empty() || authority.find_first_of("@\\") != std::string_view::npos) return false;
  if (!base::is_valid_utf8(address)) return false;
  for (std::size_t i = 0; i < address.size();) {
    char32_t c = base::next_code_point(address, i);
    if (is_control(c) || base::is_unicode_space(c)) return false;
    if (c < 0x80 && std::string_view("!\"$%&'()*;<>[]^`{|}").find(char(c)) != std::string_view::npos) return false;
  }
  return true;
}

std::optional<std::string> safe_html_url(std::string_view address, const ReleaseSite& site) {
  if (!is_safe_https_url(address)) return std::nullopt;
  const std::string page = site.page_address();
  if (address == page) return std::string(address);
  if (address.size() <= page.size() + 1 || !address.starts_with(page) || address[page.size()] != '/')
    return std::nullopt;
  std::string_view rest = address.substr(page.size() + 1);
  if (rest.find_first_of("#?\\") != std::string_view::npos) return std::nullopt;
  for (std::size_t start = 0;;) {
    std::size_t slash = rest.find('/', start);
    std::string_view seg = rest.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (seg.empty() || seg == "." || seg == "..") return std::nullopt;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return std::string(address);
}

bool is_safe_download_url(std::string_view address, std::string_view download_base) {
  if (!address.starts_with(download_base)) return false;
  std::string_view rest = address.substr(download_base.size());
  if (rest.find_first_of("#?\\") != std::string_view::npos) return false;
  std::string lower = base::ascii_to_lower(rest);
  if (lower.find("%2f") != std::string::npos || lower.find("%5c") != std::string::npos) return false;
  std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos || rest.find('/', slash + 1) != std::string_view::npos) return false;
  std::string_view tag = rest.substr(0, slash);
  if (tag.empty() || tag.size() > 64 || tag == "." || tag == "..") return false;
  return is_safe_file_name(rest.substr(slash + 1));
}

bool is_safe_file_name(std::string_view name) {
  if (name.empty() || name.size() > 200 || name[0] == '.') return false;
  if (!base::is_valid_utf8(name)) return false;
  for (std::size_t i = 0; i < name.size();) {
    char32_t c = base::next_code_point(name, i);
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
    if (c < 0x80 && std::string_view("\"*/:<>?\\|").find(char(c)) != std::string_view::npos) return false;
  }
  return true;
}

std::optional<ChecksumEntry> parse_checksum_line(std::string_view line) {
  std::string_view t = base::trim_unicode(line);
  std::size_t i = 0;
  while (i < t.size()) {
    std::size_t at = i;
    if (base::is_unicode_space(base::next_code_point(t, i))) {
      i = at;
      break;
    }
  }
  if (i >= t.size()) return std::nullopt;
  std::string_view digest = t.substr(0, i);
  std::string_view rest = base::trim_unicode(t.substr(i));
  while (!rest.empty() && rest[0] == '*') rest.remove_prefix(1);
  if (digest.size() != 64 || !is_hex(digest) || !is_safe_file_name(rest)) return std::nullopt;
  return ChecksumEntry{base::ascii_to_lower(digest), std::string(rest)};
}

std::vector<ChecksumEntry> parse_checksum_list(std::string_view text) {
  std::vector<ChecksumEntry> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t lf = text.find('\n', start);
    std::string_view line = text.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (auto e = parse_checksum_line(line)) out.push_back(std::move(*e));
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  return out;
}

}  // namespace quodra::update
