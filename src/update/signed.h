// The signed checksum list: the update keys, minisign signatures over a release's
// SHA256SUMS.txt, the newest release whose signed list names its own files, and the
// verified download of a release file. No road installs a file without a valid signature.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "update/download.h"
#include "update/folders.h"
#include "update/release.h"

namespace quodra::update {

struct AppDescriptor;
class UpdateHttpClient;

/// One minisign public key: the algorithm bytes ("Ed"), the key id and the Ed25519 key.
struct UpdateKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> public_key{};
};
using UpdateKeys = std::vector<UpdateKey>;

/// Reads the update keys text: one base64 minisign public key a line; blank lines and
/// "#" comments skipped; one bad line makes the whole text invalid.
std::expected<UpdateKeys, std::string> parse_update_keys(std::string_view text);

/// Whether a minisign signature (the four-line .minisig text) by one of the keys covers
/// `bytes`: pre-hashed mode (BLAKE2b-512) only, the global signature over the trusted
/// comment included. Gives the index of the first key that verifies.
std::optional<std::size_t> verify_minisign(const UpdateKeys& keys, std::string_view signature_text,
                                           std::string_view bytes);

/// Whether a text reads as a minisign signature file at all.
bool reads_as_minisign_signature(std::string_view signature_text);

struct ChecksumsNoKeys {};
struct ChecksumsUnverified {};
struct ChecksumsSigned {
  std::vector<ChecksumEntry> entries;
};
using ChecksumState = std::variant<ChecksumsNoKeys, ChecksumsUnverified, ChecksumsSigned>;

inline constexpr std::string_view kChecksumListName = "SHA256SUMS.txt";
inline constexpr std::string_view kSignatureName = "SHA256SUMS.txt.minisig";
inline constexpr std::string_view kNoValidSignature =
    "the release's checksum list has no valid signature, so it can't be verified and wasn't installed. Try again "
    "later, or report it on GitHub.";

/// Fetches and checks the release's signed checksum list. `strict` (before installing)
/// turns an oversized file into an error instead of an unverified list.
std::expected<ChecksumState, std::string> fetch_signed_checksums(const AppDescriptor& app, const Release& release,
                                                                 const UpdateHttpClient& client, bool strict);

/// The newest of at most five candidates whose signed checksum list names a file of its
/// own version; none without update keys.
std::expected<std::optional<Release>, std::string> pick_signed_release(const AppDescriptor& app,
                                                                       std::vector<Release> candidates,
                                                                       const UpdateHttpClient& client);

struct DownloadTransfer {
  const UpdateHttpClient* client = nullptr;
  AppFolders folders;
  const DownloadControl* control = nullptr;
  ProgressCallback progress;
};

/// A verified download and the signed digest it was checked against.
struct DownloadedAsset {
  std::filesystem::path path;
  std::string signed_digest;
};

/// Settles the asset's digest from the release's signed checksum list and downloads it
/// into the downloads folder.
std::expected<DownloadedAsset, std::string> verify_release_checksums(const AppDescriptor& app, const Release& release,
                                                                     const ReleaseAsset& asset,
                                                                     const DownloadTransfer& transfer);

}  // namespace quodra::update
