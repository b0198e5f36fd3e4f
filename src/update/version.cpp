// Version texts, precedence and the asset naming scheme.
#include "update/version.h"

#include <array>
#include <charconv>
#include <cstdlib>
#include <tuple>

#include "base/ascii.h"
#include "base/utf8.h"
#include "update/app_descriptor.h"
#include "update/release.h"

namespace quodra::update {
namespace {

// Empty text is not a number here. That is what makes the two-number form refuse "1." and ".2",
// where one side of the dot is empty.
bool is_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// A leading zero is refused but a lone "0" is read. The error check matters for long texts:
// 18446744073709551616 is one more than 64 bits hold, so from_chars reports it out of range and no
// number comes back.
std::optional<std::uint64_t> read_number(std::string_view s) {
  if (!is_digits(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  std::uint64_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

// Walks the dot-separated identifiers of a pre-release or build text. The leading-zero rule
// applies only to all-digit pre-release identifiers: "01" fails there but passes in a build text,
// and "0a" passes in both.
bool valid_identifiers(std::string_view s, bool pre_release) {
  std::size_t start = 0;
  while (true) {
    std::size_t dot = s.find('.', start);
    std::string_view id = s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (id.empty()) return false;
    for (char c : id)
      if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-')) return false;
    if (pre_release && is_digits(id) && id.size() > 1 && id[0] == '0') return false;
    if (dot == std::string_view::npos) return true;
    // After a trailing dot, start equals the size of the text; substr then gives an empty
    // identifier, which the next round refuses.
    start = dot + 1;
  }
}

// Cuts the text from its right end, build first, then pre-release, so that the dots and hyphens
// inside those parts cannot be taken for separators of the three numbers.
std::optional<VersionNumber> parse_strict(std::string_view s) {
  VersionNumber v;
  // The build goes before the hyphen is looked for: in 1.2.3+a-b the hyphen belongs to the build
  // and there is no pre-release.
  std::size_t plus = s.find('+');
  if (plus != std::string_view::npos) {
    v.build = std::string(s.substr(plus + 1));
    if (!valid_identifiers(v.build, false)) return std::nullopt;
    s = s.substr(0, plus);
  }
  // Only the first hyphen separates; 1.2.3-1-gabcdef keeps "1-gabcdef" as its pre-release.
  std::size_t hyphen = s.find('-');
  if (hyphen != std::string_view::npos) {
    v.pre_release = std::string(s.substr(hyphen + 1));
    if (!valid_identifiers(v.pre_release, true)) return std::nullopt;
    s = s.substr(0, hyphen);
  }
  std::size_t d1 = s.find('.');
  if (d1 == std::string_view::npos) return std::nullopt;
  std::size_t d2 = s.find('.', d1 + 1);
  if (d2 == std::string_view::npos) return std::nullopt;
  auto ma = read_number(s.substr(0, d1));
  auto mi = read_number(s.substr(d1 + 1, d2 - d1 - 1));
  auto pa = read_number(s.substr(d2 + 1));
  if (!ma || !mi || !pa) return std::nullopt;
  v.major = *ma;
  v.minor = *mi;
  v.patch = *pa;
  return v;
}

int compare_identifier(std::string_view a, std::string_view b) {
  bool an = is_digits(a), bn = is_digits(b);
  if (an && bn) {
    // The longer number is the greater one, so "2" ranks below "11" without a conversion that
    // could overflow. This relies on valid_identifiers having refused leading zeros in
    // pre-releases.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
  }
  // A numeric identifier ranks below one with letters or hyphens, so 1.2.3-1 comes before 1.2.3-a.
  if (an != bn) return an ? -1 : 1;
  int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::optional<std::string> env_text(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !base::is_valid_utf8(v)) return std::nullopt;
  // Copied at once, because the text getenv points to may change when the environment does.
  return std::string(v);
}

// A file name ending and the kind it stands for. Endings are matched byte for byte, so ".MSI" fits
// no entry, nor does a plain ".zip".
struct Ending {
  std::string_view text;
  PackageKind kind;
};
// Tested in this order: the longer, more specific endings first.
constexpr std::array<Ending, 9> kEndings{{{"-portable.zip", PackageKind::PortableZip},
                                          {".tar.gz", PackageKind::Tarball},
                                          {".msi", PackageKind::Msi},
                                          {".dmg", PackageKind::Dmg},
                                          {".AppImage", PackageKind::AppImage},
                                          {".deb", PackageKind::Deb},
                                          {".rpm", PackageKind::Rpm},
                                          {".pkg.tar.zst", PackageKind::ArchPackage},
                                          {".flatpak", PackageKind::Flatpak}}};

}  // namespace

std::string VersionNumber::text() const {
  std::string out = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (!pre_release.empty()) out += "-" + pre_release;
  if (!build.empty()) out += "+" + build;
  return out;
}

// Tries the strict form first and only then the two-number form, which is rewritten with a patch
// of 0 and read by the same strict parser.
std::optional<VersionNumber> parse_version_text(std::string_view text) {
  std::string_view t = base::trim_unicode(text);
  if (!t.empty() && (t[0] == 'v' || t[0] == 'V')) t.remove_prefix(1);
  // Measured after trimming and after the "v" is dropped, so neither counts towards the 64 bytes,
  // and a lone "v" ends here as empty.
  if (t.empty() || t.size() > 64) return std::nullopt;
  std::string s(t);
  if (s.find('~') != std::string::npos) {
    // The cut at the first hyphen must come before the tildes turn into hyphens: 1.2.3~beta.1-2
    // loses "-2" and then becomes 1.2.3-beta.1. In the other order the cut would take "beta.1"
    // away as well.
    s = s.substr(0, s.find('-'));
    for (char& c : s)
      if (c == '~') c = '-';
  }
  if (auto v = parse_strict(s)) return v;
  // Splits off the pre-release and build so that their dots are not counted below: 1.2-rc.1 gives
  // the head "1.2" and the tail "-rc.1", put together again as 1.2.0-rc.1.
  std::size_t cut = s.find_first_of("+-");
  std::string head = s.substr(0, cut);
  std::string tail = cut == std::string::npos ? std::string() : s.substr(cut);
  std::size_t dot = head.find('.');
  if (dot == std::string::npos || head.find('.', dot + 1) != std::string::npos) return std::nullopt;
  if (!is_digits(std::string_view(head).substr(0, dot)) || !is_digits(std::string_view(head).substr(dot + 1)))
    return std::nullopt;
  // The strict parser still applies its own rules, so 1.02 becomes 1.02.0 and is refused for the
  // leading zero.
  return parse_strict(head + ".0" + tail);
}

int compare_precedence(const VersionNumber& a, const VersionNumber& b) {
  if (a.major != b.major) return a.major < b.major ? -1 : 1;
  if (a.minor != b.minor) return a.minor < b.minor ? -1 : 1;
  if (a.patch != b.patch) return a.patch < b.patch ? -1 : 1;
  // With equal numbers, the version without a pre-release is the higher one: 1.0.0 ranks above
  // 1.0.0-rc.1.
  if (a.pre_release.empty() || b.pre_release.empty()) {
    if (a.pre_release.empty() && b.pre_release.empty()) return 0;
    return a.pre_release.empty() ? 1 : -1;
  }
  std::string_view x = a.pre_release, y = b.pre_release;
  while (true) {
    std::size_t dx = x.find('.'), dy = y.find('.');
    if (int c = compare_identifier(x.substr(0, dx), y.substr(0, dy)); c != 0) return c;
    bool ex = dx == std::string_view::npos, ey = dy == std::string_view::npos;
    // All identifiers so far were equal, so the text that ends first ranks lower: alpha comes
    // before alpha.1.
    if (ex || ey) return ex && ey ? 0 : (ex ? -1 : 1);
    x.remove_prefix(dx + 1);
    y.remove_prefix(dy + 1);
  }
}

// Compares the whole first identifier, so "rc.1" is a release stage while "rc1" counts as a
// development build.
bool is_dev_prerelease(const VersionNumber& v) {
  if (v.pre_release.empty()) return false;
  std::string_view first = std::string_view(v.pre_release).substr(0, v.pre_release.find('.'));
  for (std::string_view stage : {"rc", "beta", "alpha", "nightly"})
    if (base::ascii_iequal(first, stage)) return false;
  return true;
}

bool is_newer_release(const VersionNumber& release, const VersionNumber& running) {
  // The release's own pre-release is not looked at here: a running 1.2.0-dev.3 is not offered
  // 1.2.0 but is offered 1.2.1-rc.1.
  if (is_dev_prerelease(running))
    return std::tie(release.major, release.minor, release.patch) > std::tie(running.major, running.minor, running.patch);
  return compare_precedence(release, running) > 0;
}

std::string pretend_version_variable(std::string_view app_id) {
  std::string out;
  for (char c : app_id) out += c == '-' ? '_' : base::ascii_upper(c);
  return out + "_PRETEND_VERSION";
}

// The app's own variable is asked before the launcher's. The result is empty when the built-in
// text is used and does not parse, so callers must check it.
std::optional<VersionNumber> current_app_version(const AppDescriptor& app, std::string_view built_in) {
  // A set override that does not read falls back to the built-in text, never to the
  // next variable, so a typo cannot silently pick up another pretend version.
  for (std::string name : {pretend_version_variable(app.id), std::string("HOLLIN_LAUNCHER_PRETEND_VERSION")}) {
    if (auto value = env_text(name.c_str())) {
      if (auto v = parse_version_text(*value)) return v;
      return parse_version_text(built_in);
    }
  }
  return parse_version_text(built_in);
}

// Works inwards from both ends: the ending and the application name come off first, then the last
// two hyphens mark off os and arch. What is left is the version, which may hold hyphens itself:
// "1.4.0-beta.1-windows-x64" gives 1.4.0-beta.1 and windows-x64.
std::optional<AssetNameParts> parse_asset_name(std::string_view file_name, std::span<const std::string> app_names) {
  if (file_name.size() < 4) return std::nullopt;
  const Ending* ending = nullptr;
  for (const Ending& e : kEndings)
    if (file_name.ends_with(e.text)) {
      ending = &e;
      break;
    }
  if (!ending) return std::nullopt;
  std::string_view stem = file_name.substr(0, file_name.size() - ending->text.size());
  for (const std::string& app : app_names) {
    // The size test comes first because it keeps the index of the hyphen inside the stem.
    if (stem.size() <= app.size() || !stem.starts_with(app) || stem[app.size()] != '-') continue;
    std::string_view rest = stem.substr(app.size() + 1);
    std::size_t h2 = rest.rfind('-');
    // A hyphen at position 0 must be ruled out, or h2 - 1 would wrap round and the next search
    // would cover the whole text.
    if (h2 == std::string_view::npos || h2 == 0) continue;
    std::size_t h1 = rest.rfind('-', h2 - 1);
    if (h1 == std::string_view::npos) continue;
    std::string_view version = rest.substr(0, h1);
    // The digit test is needed because parse_version_text would also take "v1.4.0". It also lets
    // "quodra-cli-1.4.0" pass over the name "quodra" and fit a later "quodra-cli".
    if (version.empty() || version[0] < '0' || version[0] > '9' || !parse_version_text(version)) continue;
    return AssetNameParts{app, std::string(version),
                          std::string(rest.substr(h1 + 1, h2 - h1 - 1)) + "-" + std::string(rest.substr(h2 + 1)),
                          ending->kind};
  }
  return std::nullopt;
}

// The arrays are static, so the returned spans stay valid after the call. A pair of system and
// processor without a list gives an empty span, for which choose_release_asset finds nothing.
std::span<const std::string_view> platform_preferences(TargetOs os, TargetArch arch) {
  static constexpr std::string_view win_x64[] = {"windows-x64", "windows-x86"};
  static constexpr std::string_view win_x86[] = {"windows-x86"};
  static constexpr std::string_view win_arm[] = {"windows-arm64", "windows-x64", "windows-x86"};
  static constexpr std::string_view mac_x64[] = {"macos-universal", "macos-x86_64"};
  // Both spellings of the ARM processor are listed because choose_release_asset compares platform
  // texts exactly.
  static constexpr std::string_view mac_arm[] = {"macos-universal", "macos-aarch64", "macos-arm64", "macos-x86_64"};
  static constexpr std::string_view linux_x64[] = {"linux-x86_64"};
  static constexpr std::string_view linux_arm[] = {"linux-aarch64"};
  static constexpr std::string_view linux_rv[] = {"linux-riscv64"};
  static constexpr std::string_view bsd_x64[] = {"freebsd-x86_64"};
  static constexpr std::string_view bsd_arm[] = {"freebsd-aarch64"};
  switch (os) {
    case TargetOs::Windows:
      if (arch == TargetArch::X86_64) return win_x64;
      if (arch == TargetArch::X86) return win_x86;
      if (arch == TargetArch::Aarch64) return win_arm;
      return {};
    case TargetOs::MacOs:
      if (arch == TargetArch::X86_64) return mac_x64;
      if (arch == TargetArch::Aarch64) return mac_arm;
      return {};
    case TargetOs::Linux:
      if (arch == TargetArch::X86_64) return linux_x64;
      if (arch == TargetArch::Aarch64) return linux_arm;
      if (arch == TargetArch::Riscv64) return linux_rv;
      return {};
    case TargetOs::FreeBsd:
      if (arch == TargetArch::X86_64) return bsd_x64;
      if (arch == TargetArch::Aarch64) return bsd_arm;
      return {};
  }
  return {};
}

TargetOs running_os() {
#if defined(__FreeBSD__)
  return TargetOs::FreeBsd;
#elif defined(__APPLE__)
  return TargetOs::MacOs;
#else
  return TargetOs::Linux;
#endif
}

// Settled when the program is compiled: an x86_64 build run through translation on an ARM machine
// still answers X86_64.
TargetArch running_arch() {
#if defined(__aarch64__)
  return TargetArch::Aarch64;
#elif defined(__riscv)
  return TargetArch::Riscv64;
#elif defined(__i386__)
  return TargetArch::X86;
#else
  return TargetArch::X86_64;
#endif
}

// Parses each name once, then searches by kind, platform and list position. The result points into
// release.assets, so the release must outlive it and its list must stay unchanged. The version in
// the name is not compared with the release.
std::optional<ChosenAsset> choose_release_asset(const Release& release, std::span<const std::string> app_names,
                                                TargetOs os, TargetArch arch, std::span<const PackageKind> kinds) {
  std::vector<std::pair<const ReleaseAsset*, AssetNameParts>> candidates;
  for (const ReleaseAsset& a : release.assets)
    if (auto parts = parse_asset_name(a.name, app_names)) candidates.emplace_back(&a, std::move(*parts));
  for (PackageKind kind : kinds)
    for (std::string_view platform : platform_preferences(os, arch))
      for (const auto& [asset, parts] : candidates)
        if (parts.kind == kind && parts.platform == platform) return ChosenAsset{asset, kind};
  return std::nullopt;
}

}  // namespace quodra::update
