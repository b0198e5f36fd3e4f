// Version texts of releases, of the running program and of asset names, the one
// precedence that decides which version is newer, and the asset naming scheme.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quodra::update {

struct AppDescriptor;
struct Release;
struct ReleaseAsset;

/// A Semantic Versioning 2.0.0 version. Invariant: `pre_release` and `build` are empty or
/// dot-separated non-empty identifiers of ASCII letters, digits and hyphens.
struct VersionNumber {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre_release;
  std::string build;

  /// The standard form: 1.2.3, 1.2.3-rc.1, 1.2.3+build.7.
  std::string text() const;
  bool operator==(const VersionNumber&) const = default;
};

/// Reads a version text: white space trimmed, one leading "v" or "V" dropped, at most 64
/// bytes, strict semantic version or the two-number form (1.2 reads as 1.2.0); a tilde
/// form such as 1.2.3~beta.1-2 reads as 1.2.3-beta.1.
std::optional<VersionNumber> parse_version_text(std::string_view text);

/// Negative, zero or positive as a ranks below, equal to or above b; build texts are
/// ignored.
int compare_precedence(const VersionNumber& a, const VersionNumber& b);

/// True when the pre-release's first identifier is not rc, beta, alpha or nightly (in any
/// ASCII case): such a build is not offered the release it was made after.
bool is_dev_prerelease(const VersionNumber& v);

/// Whether `release` counts as newer than the running version: by precedence, or, for a
/// development pre-release, only when its major.minor.patch is greater.
bool is_newer_release(const VersionNumber& release, const VersionNumber& running);

/// The app's own override variable: the id upper-cased, "-" as "_", then
/// "_PRETEND_VERSION" (QUODRA_PRETEND_VERSION).
std::string pretend_version_variable(std::string_view app_id);

/// The version taken for the running copy: the pretend variables, else the built-in text.
std::optional<VersionNumber> current_app_version(const AppDescriptor& app, std::string_view built_in);

enum class TargetOs { Windows = 0, MacOs = 1, Linux = 2, FreeBsd = 3 };
enum class TargetArch { X86_64 = 0, X86 = 1, Aarch64 = 2, Riscv64 = 3 };
enum class PackageKind { Msi, PortableZip, Dmg, AppImage, Deb, Rpm, ArchPackage, Flatpak, Tarball };

struct AssetNameParts {
  std::string app;
  std::string version;   // as written in the file name
  std::string platform;  // os-arch, such as linux-x86_64
  PackageKind kind = PackageKind::Msi;
};

/// Reads {app}-{version}-{os}-{arch}{ending}; the first fitting application name wins.
std::optional<AssetNameParts> parse_asset_name(std::string_view file_name, std::span<const std::string> app_names);

/// The platform texts an asset may carry for a target, best first.
std::span<const std::string_view> platform_preferences(TargetOs os, TargetArch arch);

/// The platform this program is built for.
TargetOs running_os();
TargetArch running_arch();

struct ChosenAsset {
  const ReleaseAsset* asset = nullptr;
  PackageKind kind = PackageKind::Msi;
};

/// The release's asset for the first kind, then the best platform, then asset order.
std::optional<ChosenAsset> choose_release_asset(const Release& release, std::span<const std::string> app_names,
                                                TargetOs os, TargetArch arch, std::span<const PackageKind> kinds);

}  // namespace quodra::update
