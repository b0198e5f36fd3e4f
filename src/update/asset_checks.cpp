// Asset checks before a download, version labels and safe small-file writes.
#include "update/asset_checks.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "update/app_descriptor.h"
#include "update/release.h"
#include "update/version.h"

namespace quodra::update {
namespace fs = std::filesystem;

// Falls back to the raw tag when the release has no parsed version, so messages can still name the
// release.
std::string release_version_label(const Release& release) {
  return release.version ? release.version->text() : release.tag_name;
}

// Compares the release with the asset twice, first through the version in the asset's name and
// then through the tag and filename in its download URL. The name check is skipped when the
// release has no version or the name does not parse.
std::expected<void, std::string> check_release_asset(const AppDescriptor& app, const Release& release,
                                                     const ReleaseAsset& asset) {
  const std::string version_mismatch =
      app.name + "'s download does not match the advertised version " + release_version_label(release) + ".";
  if (release.version) {
    std::vector<std::string> names{app.id};
    names.insert(names.end(), app.other_exe_names.begin(), app.other_exe_names.end());
    if (auto parts = parse_asset_name(asset.name, names)) {
      // A name that splits into parts but whose version text cannot be read counts as a mismatch,
      // not as a name to skip.
      auto v = parse_version_text(parts->version);
      if (!v || !(*v == *release.version)) return std::unexpected(version_mismatch);
    }
  }
  constexpr std::string_view kMarker = "/releases/download/";
  std::string_view url = asset.browser_download_url;
  std::size_t at = url.find(kMarker);
  if (at == std::string_view::npos) return {};
  std::string_view rest = url.substr(at + kMarker.size());
  // Cuts at a second marker, if there is one. For ".../releases/download/v1.0.12/a.zip" the rest
  // is "v1.0.12/a.zip", the slash is at 7, the tag is "v1.0.12" and the file is "a.zip". Nothing
  // is decoded, so a query after the name would stay part of the file.
  rest = rest.substr(0, rest.find(kMarker));
  std::size_t slash = rest.find('/');
  std::string_view tag = rest.substr(0, slash);
  std::string_view file;
  if (slash != std::string_view::npos) {
    file = rest.substr(slash + 1);
    file = file.substr(0, file.find('/'));
  }
  bool tag_ok = !tag.empty() && tag == release.tag_name;
  // A tag spelled differently from the release's still passes if it parses to an equal version; an
  // empty tag never does.
  if (!tag_ok && !tag.empty() && release.version)
    if (auto v = parse_version_text(tag)) tag_ok = *v == *release.version;
  if (!tag_ok) return std::unexpected(version_mismatch);
  if (!file.empty() && file != asset.name)
    return std::unexpected(app.name + "'s download URL filename does not match selected asset " + asset.name + ".");
  return {};
}

// Writes to a temporary file beside the target and renames it over the target, so a reader finds
// either the old content or the complete new one. Sharing the folder keeps the rename within one
// file system. A bare filename is refused, since it has no parent folder.
std::expected<void, std::string> write_file_via_tmp(const fs::path& path, std::string_view bytes) {
  const fs::path folder = path.parent_path();
  if (folder.empty() || !path.has_filename()) return std::unexpected(std::string("no parent folder"));
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return std::unexpected("couldn't create " + folder.string() + " (" + ec.message() + ")");
  // Needed before the random calls below; libsodium returns 1 when already initialised, so only a
  // negative result is a failure.
  if (sodium_init() < 0) return std::unexpected(std::string("the cryptography library could not start"));
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  fs::path tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 65536 && fd < 0; ++attempt) {
    std::string name = ".tmp";
    // Subtracting 1 leaves out the terminating null, so the index runs from 0 to 61.
    for (int i = 0; i < 6; ++i) name += kAlphabet[randombytes_uniform(sizeof kAlphabet - 1)];
    tmp = folder / name;
    // O_EXCL makes creation fail if the name is taken, so an existing file is never overwritten;
    // that case draws a new name, while other errors end the attempt. Mode 0600 carries over to
    // the target through the rename.
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 && errno != EEXIST)
      return std::unexpected("couldn't create a temporary file in " + folder.string() + " (" + std::strerror(errno) + ")");
  }
  if (fd < 0)
    return std::unexpected("couldn't create a temporary file in " + folder.string() + " (too many temporary files exist)");
  // Callers build the message before this runs, so closing and unlinking cannot change the errno
  // it reports.
  auto fail = [&](std::string message) {
    ::close(fd);
    ::unlink(tmp.c_str());
    return std::unexpected(std::move(message));
  };
  // A write may take fewer bytes than asked: if 4 of 10 are taken, the next call starts at byte 4
  // with 6 left. Empty input skips the loop and yields an empty file.
  for (std::size_t done = 0; done < bytes.size();) {
    ssize_t k = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return fail("couldn't write " + tmp.string() + " (" + std::strerror(errno) + ")");
    done += std::size_t(k);
  }
  // Syncing comes before the rename so that the target's name does not point at data that has not
  // reached the disk.
  if (::fsync(fd) != 0) return fail("couldn't sync " + tmp.string() + " (" + std::strerror(errno) + ")");
  if (::rename(tmp.c_str(), path.c_str()) != 0)
    return fail("couldn't replace " + path.string() + " (failed to persist temporary file: " + std::strerror(errno) + ")");
  ::close(fd);
  return {};
}

}  // namespace quodra::update
