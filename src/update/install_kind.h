// How the running copy was installed, which decides whether and how it updates itself.
// This platform has no installer registry: a copy is portable (a "portable.txt" marker
// beside the program file) or standalone; a build output folder is never updated.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <variant>

#include "update/version.h"

namespace quodra::update {

struct AppDescriptor;

struct KindPortable {
  std::filesystem::path program_file;
};
struct KindStandalone {
  std::filesystem::path program_file;
};
using InstallKind = std::variant<KindPortable, KindStandalone>;

/// The program file an install kind holds.
const std::filesystem::path& install_kind_program_file(const InstallKind& kind);
/// The package kind its downloads come as: the portable archive for both.
PackageKind install_kind_package(const InstallKind& kind);

/// The running copy's kind; none for a development build (unless VELDER_UPDATE_DEV is
/// set) or when the program file cannot be found.
std::optional<InstallKind> detect_install_kind(const AppDescriptor& app);
/// The kind of one program file: none without a parent folder or when it is no regular file.
std::optional<InstallKind> program_install_kind(const std::filesystem::path& program_file);
/// Whether a folder above the program file marks a build output folder: a CMakeCache.txt,
/// or the .fingerprint, deps and build folders under a CACHEDIR.TAG.
bool is_development_build(const std::filesystem::path& program_file);

/// The path as the file system resolves it, or unchanged when it cannot be resolved.
std::filesystem::path canonical_or_given(const std::filesystem::path& p);

}  // namespace quodra::update
