// Minisign keys and signatures (libsodium's Ed25519 and BLAKE2b), the signed checksum
// list of a release, the choice of the newest signed release and the verified download.
#include "update/signed.h"

#include <sodium.h>
#include <spdlog/spdlog.h>

#include <cstring>

#include "base/utf8.h"
#include "update/app_descriptor.h"
#include "update/http.h"
#include "update/log.h"
#include "update/version.h"

namespace quodra::update {
namespace {

constexpr const char* kSignedLogTarget = "velder_update::signed";
// Both limits are inclusive: a signature of 4096 bytes is still read, one of 4097 counts as too
// large.
constexpr std::uint64_t kSignatureLimit = 4096;
constexpr std::uint64_t kSignedListLimit = 262144;
constexpr std::size_t kMaxCandidates = 5;

// The buffer holds one byte more than `max`, so an input that is one byte too long still decodes
// and is caught by the caller's size check; anything longer fails here. Callers must therefore
// compare the size themselves. Because an end pointer is passed, libsodium stops at the first
// foreign character without failing, and comparing `end` with the end of the text is what refuses
// trailing characters.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text, std::size_t max) {
  std::vector<std::uint8_t> out(max + 1);
  std::size_t len = 0;
  const char* end = nullptr;
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &len, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return std::nullopt;
  out.resize(len);
  return out;
}

// The views point into `text`, which must outlive them. Empty lines are kept, so an index plus one
// is the line number: "a\n" gives "a" and "", and an empty text gives one empty line. One '\r'
// before each line break is dropped.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t lf = text.find('\n', start);
    std::string_view line = text.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  return lines;
}

// The parts of a signature file that verification needs.
struct MinisignSignature {
  std::array<std::uint8_t, 2> algorithm{};
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  // Kept without its "trusted comment: " prefix, since the global signature covers only the text
  // after it.
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};
};

// Checks the form alone: the line count, the prefixes and the decoded sizes. The algorithm bytes
// are copied unchecked, so verify_minisign has to judge them.
std::optional<MinisignSignature> read_signature(std::string_view text) {
  if (!base::is_valid_utf8(text)) return std::nullopt;
  auto lines = split_lines(text);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  if (lines.size() != 4 || !lines[0].starts_with("untrusted comment:") || !lines[2].starts_with("trusted comment: "))
    return std::nullopt;
  // 74 bytes are 2 for the algorithm, 8 for the key id and 64 for the signature, which gives the
  // offsets 0, 2 and 10 below.
  auto sig = base64_decode(lines[1], 74);
  auto global = base64_decode(lines[3], 64);
  if (!sig || sig->size() != 74 || !global || global->size() != 64) return std::nullopt;
  MinisignSignature s;
  std::memcpy(s.algorithm.data(), sig->data(), 2);
  std::memcpy(s.key_id.data(), sig->data() + 2, 8);
  std::memcpy(s.signature.data(), sig->data() + 10, 64);
  // The prefix "trusted comment: " is 17 characters long with its space, and the check above has
  // made sure it is there.
  s.trusted_comment = std::string(lines[2].substr(17));
  std::memcpy(s.global_signature.data(), global->data(), 64);
  return s;
}

std::vector<std::string> app_names(const AppDescriptor& app) {
  std::vector<std::string> names{app.id};
  names.insert(names.end(), app.other_exe_names.begin(), app.other_exe_names.end());
  return names;
}

// The name must match exactly and the first match wins. The pointer leads into `r.assets` and is
// valid only while that vector stays unchanged.
const ReleaseAsset* find_asset(const Release& r, std::string_view name) {
  for (const ReleaseAsset& a : r.assets)
    if (a.name == name) return &a;
  return nullptr;
}

// A type of its own keeps a file that can't be had apart from an empty file, which is an empty
// string.
struct Missing {};
// Bytes, missing (404, or too large while selecting) or an error.
std::expected<std::variant<std::string, Missing>, std::string> fetch_checksum_file(const AppDescriptor& app,
                                                                                   const Release& release,
                                                                                   const UpdateHttpClient& client,
                                                                                   const std::string& url,
                                                                                   std::uint64_t limit, bool strict) {
  auto fail = [](const std::string& reason) {
    return std::unexpected("couldn't fetch the release's checksums (" + reason + "). Try again");
  };
  FetchedBytes got = fetch_release_bytes(client, url, limit);
  if (auto* f = std::get_if<Fetched>(&got)) {
    if (f->bytes) return std::move(*f->bytes);
    return Missing{};
  }
  // A file over its limit, declared so or found so on reading, only passes a candidate over.
  auto* failed = std::get_if<FetchFailed>(&got);
  // Whatever is neither Fetched nor FetchFailed is taken as TooLarge; std::get would throw on
  // another alternative.
  const std::string& reason = failed ? failed->message : std::get<TooLarge>(got).message;
  // In strict mode every failure is an error. Otherwise only a failure unrelated to size is one,
  // so a network fault isn't mistaken for a release without checksums.
  if (strict || (failed && !failed->over_limit)) return fail(reason);
  if (auto log = update_log(kSignedLogTarget)) log->info("{}: {}: {}", app.name, release.tag_name, reason);
  return Missing{};
}

}  // namespace

std::expected<UpdateKeys, std::string> parse_update_keys(std::string_view text) {
  if (text.size() >= 3 && text.starts_with("\xEF\xBB\xBF"))
    return std::unexpected(std::string("the update keys start with a byte order mark"));
  // sodium_init may be called repeatedly: it returns 1 when the library is already running, and
  // only a negative value is a failure.
  if (sodium_init() < 0) return std::unexpected(std::string("the cryptography library could not start"));
  UpdateKeys keys;
  const auto lines = split_lines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    auto bad = [&](const char* reason) {
      return std::unexpected("line " + std::to_string(i + 1) + " of the update keys isn't a minisign public key (" +
                             reason + ")");
    };
    // 42 bytes are 2 for the algorithm, 8 for the key id and 32 for the Ed25519 key.
    auto bytes = base64_decode(line, 42);
    if (!bytes || bytes->size() != 42) return bad("Invalid encoding in minisign data");
    if ((*bytes)[0] != 'E' || ((*bytes)[1] != 'd' && (*bytes)[1] != 'D'))
      return bad("This signature algorithm is not supported by this implementation");
    UpdateKey k;
    std::memcpy(k.key_id.data(), bytes->data() + 2, 8);
    std::memcpy(k.public_key.data(), bytes->data() + 10, 32);
    keys.push_back(k);
  }
  // A text with only comments gives an empty list, not an error; callers must handle that case.
  // Repeated keys stay as separate entries.
  return keys;
}

// True says nothing about validity: no key is involved, and a legacy signature reads as well
// although verify_minisign refuses it.
bool reads_as_minisign_signature(std::string_view signature_text) {
  return read_signature(signature_text).has_value();
}

// The result may be index 0, so test whether the optional holds a value, not the number in it.
std::optional<std::size_t> verify_minisign(const UpdateKeys& keys, std::string_view signature_text,
                                           std::string_view bytes) {
  if (sodium_init() < 0) return std::nullopt;
  auto sig = read_signature(signature_text);
  // Only the pre-hashed mode: the legacy mode signs the raw bytes, which needs the whole
  // file in memory and is refused by current minisign as well.
  if (!sig || sig->algorithm[0] != 'E' || sig->algorithm[1] != 'D') return std::nullopt;
  // crypto_generichash_BYTES_MAX is 64, the BLAKE2b-512 length that minisign signs in pre-hashed
  // mode. A shorter digest would make every signature fail.
  unsigned char digest[crypto_generichash_BYTES_MAX];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                     nullptr, 0);
  // The global signature covers the 64 raw signature bytes followed by the trusted comment. The
  // length is passed explicitly because those bytes may include zeros.
  std::string global_message(reinterpret_cast<const char*>(sig->signature.data()), sig->signature.size());
  global_message += sig->trusted_comment;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const UpdateKey& k = keys[i];
    // The key id only narrows the search and proves nothing. Since a mismatch goes on to the next
    // key, several keys with the same id are all tried.
    if (k.key_id != sig->key_id) continue;
    if (crypto_sign_verify_detached(sig->signature.data(), digest, sizeof digest, k.public_key.data()) != 0) continue;
    if (crypto_sign_verify_detached(sig->global_signature.data(),
                                    reinterpret_cast<const unsigned char*>(global_message.data()),
                                    global_message.size(), k.public_key.data()) != 0)
      continue;
    return i;
  }
  return std::nullopt;
}

// An error means the keys are unreadable or a fetch failed; a list that is absent or doesn't
// verify is the value ChecksumsUnverified. pick_signed_release relies on this difference to pass
// over one release but stop on a fetch error.
std::expected<ChecksumState, std::string> fetch_signed_checksums(const AppDescriptor& app, const Release& release,
                                                                 const UpdateHttpClient& client, bool strict) {
  auto keys = parse_update_keys(app.update_keys);
  if (!keys) {
    if (auto log = update_log(kSignedLogTarget)) log->warn("{}: {}", app.name, keys.error());
    // The exact parse error goes to the log only; the caller gets the general message.
    return std::unexpected(std::string(kNoValidSignature));
  }
  // Returns before any request, so an app without keys causes no traffic here.
  if (keys->empty()) return ChecksumsNoKeys{};
  const ReleaseAsset* list = find_asset(release, kChecksumListName);
  if (!list) return ChecksumsUnverified{};
  const ReleaseAsset* sig_asset = find_asset(release, kSignatureName);
  const std::string sig_url = sig_asset ? sig_asset->browser_download_url : list->browser_download_url + ".minisig";
  // The small signature first: the list is fetched only when the signature reads.
  auto sig = fetch_checksum_file(app, release, client, sig_url, kSignatureLimit, strict);
  if (!sig) return std::unexpected(sig.error());
  if (std::holds_alternative<Missing>(*sig)) return ChecksumsUnverified{};
  const std::string& sig_text = std::get<std::string>(*sig);
  if (!reads_as_minisign_signature(sig_text)) return ChecksumsUnverified{};
  auto body = fetch_checksum_file(app, release, client, list->browser_download_url, kSignedListLimit, strict);
  if (!body) return std::unexpected(body.error());
  if (std::holds_alternative<Missing>(*body)) return ChecksumsUnverified{};
  const std::string& bytes = std::get<std::string>(*body);
  // The signature is checked over the bytes exactly as fetched. Only after that are they parsed,
  // so no entry of an unverified list reaches a caller.
  if (!verify_minisign(*keys, sig_text, bytes) || !base::is_valid_utf8(bytes)) return ChecksumsUnverified{};
  return ChecksumsSigned{parse_checksum_list(bytes)};
}

// The candidates are tried in the order given and the first match is returned without any sorting,
// so the caller must pass them newest first.
std::expected<std::optional<Release>, std::string> pick_signed_release(const AppDescriptor& app,
                                                                       std::vector<Release> candidates,
                                                                       const UpdateHttpClient& client) {
  auto keys = parse_update_keys(app.update_keys);
  if (!keys) return std::unexpected(std::string(kNoValidSignature));
  auto log = update_log(kSignedLogTarget);
  // Without a key nothing can be verified, so nothing is offered: an offer that could
  // never be installed would only mislead.
  if (keys->empty()) {
    if (log && !candidates.empty()) log->info("{}: no update key configured; no release is offered", app.name);
    return std::optional<Release>();
  }
  const auto names = app_names(app);
  // Passed-over candidates count too: with five unsigned releases in front, a signed sixth is
  // never looked at.
  for (std::size_t i = 0; i < candidates.size() && i < kMaxCandidates; ++i) {
    Release& c = candidates[i];
    auto state = fetch_signed_checksums(app, c, client, false);
    // A fetch error ends the whole selection instead of falling back to an older release.
    if (!state) return std::unexpected(state.error());
    auto* signed_list = std::get_if<ChecksumsSigned>(&*state);
    if (!signed_list) {
      if (log) log->info("{}: skipping {}: {}", app.name, c.tag_name, kNoValidSignature);
      continue;
    }
    // One file of the release's own version is enough. A release 2.9.0 whose signed list names
    // only 2.8.0 files is passed over, so a validly signed list from another version can't vouch
    // for it.
    for (const ChecksumEntry& e : signed_list->entries) {
      auto parts = parse_asset_name(e.file_name, names);
      if (!parts) continue;
      auto v = parse_version_text(parts->version);
      // A candidate without a parsed version never matches. Moving from `c` is harmless because
      // the function returns at once.
      if (v && c.version && *v == *c.version) return std::optional<Release>(std::move(c));
    }
    if (log) log->info("{}: skipping {}: its signed checksum list names no file of that version", app.name, c.tag_name);
  }
  return std::optional<Release>();
}

std::expected<DownloadedAsset, std::string> verify_release_checksums(const AppDescriptor& app, const Release& release,
                                                                     const ReleaseAsset& asset,
                                                                     const DownloadTransfer& transfer) {
  // Comes before any request, and before the name is joined to the downloads folder to form a
  // path.
  if (!is_safe_file_name(asset.name)) return std::unexpected(std::string("the release has an unexpected file name"));
  // `transfer.client` is dereferenced unchecked and must be set; `control` and `progress` may be
  // left empty.
  auto state = fetch_signed_checksums(app, release, *transfer.client, true);
  if (!state) return std::unexpected(state.error());
  // No key, or a list no key verifies: never installed on an unsigned digest.
  auto* signed_list = std::get_if<ChecksumsSigned>(&*state);
  if (!signed_list) return std::unexpected(std::string(kNoValidSignature));
  const ChecksumEntry* entry = nullptr;
  for (const ChecksumEntry& e : signed_list->entries)
    if (e.file_name == asset.name) {
      // The name must match exactly, and if the list names a file twice the first entry counts.
      entry = &e;
      break;
    }
  if (!entry)
    return std::unexpected("the release publishes no checksum for " + asset.name +
                           ", so it can't be verified and wasn't installed. Try again later, or report it on GitHub.");
  const std::filesystem::path destination = downloads_folder(transfer.folders) / asset.name;
  // Stands in when the caller passes no control; being static, it outlives every download that
  // refers to it.
  static const DownloadControl kRun{0};
  // The expected digest comes from the signed list, not from the release's asset data.
  auto done = download_release_file(*transfer.client, asset.browser_download_url, destination, asset.size,
                                    entry->digest, transfer.control ? *transfer.control : kRun, transfer.progress);
  if (!done) return std::unexpected(done.error());
  // Sent only once the download has succeeded against the signed digest, so a failed one never
  // reports Verified.
  if (transfer.progress) transfer.progress({DownloadPhase::Verified, asset.size, asset.size});
  return DownloadedAsset{destination, entry->digest};
}

}  // namespace quodra::update
