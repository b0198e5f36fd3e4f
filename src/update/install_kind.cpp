// Install kind detection for this platform.
#include "update/install_kind.h"

#include <cstdlib>

#include "update/folders.h"

namespace quodra::update {
namespace fs = std::filesystem;

const fs::path& install_kind_program_file(const InstallKind& kind) {
  return std::visit([](const auto& k) -> const fs::path& { return k.program_file; }, kind);
}

PackageKind install_kind_package(const InstallKind&) { return PackageKind::PortableZip; }

fs::path canonical_or_given(const fs::path& p) {
  std::error_code ec;
  fs::path c = fs::canonical(p, ec);
  return ec ? p : c;
}

bool is_development_build(const fs::path& program_file) {
  std::error_code ec;
  auto regular = [&](const fs::path& p) { return fs::is_regular_file(p, ec); };
  auto folder = [&](const fs::path& p) { return fs::is_directory(p, ec); };
  for (fs::path d = program_file.parent_path(); !d.empty(); d = d.parent_path()) {
    if (regular(d / "CMakeCache.txt")) return true;
    if (d.has_parent_path() && d.parent_path() != d && folder(d / ".fingerprint") && folder(d / "deps") &&
        folder(d / "build")) {
      const fs::path p = d.parent_path();
      if (regular(p / "CACHEDIR.TAG") || (p.has_parent_path() && regular(p.parent_path() / "CACHEDIR.TAG")))
        return true;
    }
    if (d == d.root_path()) break;
  }
  return false;
}

std::optional<InstallKind> program_install_kind(const fs::path& program_file) {
  const fs::path parent = program_file.parent_path();
  if (parent.empty()) return std::nullopt;
  std::error_code ec;
  if (fs::is_regular_file(parent / "portable.txt", ec)) return KindPortable{program_file};
  if (fs::is_regular_file(program_file, ec)) return KindStandalone{program_file};
  return std::nullopt;
}

std::optional<InstallKind> detect_install_kind(const AppDescriptor&) {
  auto exe = running_program_file();
  if (!exe) return std::nullopt;
  const fs::path resolved = canonical_or_given(*exe);
  if (!std::getenv("VELDER_UPDATE_DEV") && is_development_build(resolved)) return std::nullopt;
  return program_install_kind(resolved);
}

}  // namespace quodra::update
